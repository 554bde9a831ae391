#include "deskkeys.h"

#include "mainwindow.h"
#include "searchbar.h"
#include "tabhost.h"

#include "client/session/uppercaseedit.h"
#include "client/widgets/gridview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

#include <functional>

namespace App {

namespace {

void addShortcut(QWidget *window, const QList<QKeySequence> &keys, QObject *context, const std::function<void()> &act)
{
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, context, act);
    }
}

} // namespace

DeskKeys::DeskKeys(TForm1 *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("deskKeys"));
    addShortcut(form, {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}, this, [this] { focusSearch(); });
    addShortcut(form, {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, this,
                [this] { stepTab(1); });
    addShortcut(form,
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                 QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                this, [this] { stepTab(-1); });
    // The lists are made by each tab's own code, some only when their tab is first shown, so
    // the filter watches the whole application and lets through at once whatever is not a
    // plain Down in the search box or a plain Escape in a list of this window.
    qApp->installEventFilter(this);
}

void DeskKeys::focusSearch()
{
    Session::UppercaseEdit *araedit = m_form->searchBar()->araedit();
    if (!araedit->isEnabled())
        return;
    araedit->selectAll();
    araedit->setFocus(Qt::ShortcutFocusReason);
}

QAbstractItemView *DeskKeys::listOf(QWidget *page)
{
    const QList<QAbstractItemView *> views = page->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        if (view->isVisible() && view->focusPolicy() != Qt::NoFocus && view->model())
            return view;
    }
    return nullptr;
}

bool DeskKeys::focusCurrentList()
{
    QAbstractItemView *view = listOf(m_form->tabs()->page(m_form->tabs()->current()));
    if (!view || !view->isEnabled())
        return false;
    QAbstractItemModel *model = view->model();
    if (model->rowCount() > 0) {
        const int column = std::max(0, view->currentIndex().column());
        auto *grid = qobject_cast<Widgets::GridView *>(view);
        view->setCurrentIndex(model->index(0, grid ? std::max(0, grid->searchColumn()) : column));
        view->scrollToTop();
    }
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

void DeskKeys::stepTab(int step)
{
    TabHost *tabs = m_form->tabs();
    // A list left behind on the previous page would take the focus with it, and Qt would hand
    // it to whatever comes next in the chain: from a list the keyboard goes on in the new
    // page's list (at its current row), or in the search box where the page has none.
    const bool fromPage = tabs->isAncestorOf(QApplication::focusWidget());
    int index = int(tabs->current());
    for (int tried = 0; tried < kTabCount; ++tried) {
        index = (index + step + kTabCount) % kTabCount;
        if (!tabs->isTabShown(TabId(index)))
            continue;
        tabs->setCurrent(TabId(index));
        QAbstractItemView *list = fromPage ? listOf(tabs->page(TabId(index))) : nullptr;
        if (list && list->isEnabled()) {
            list->setFocus(Qt::TabFocusReason);
            return;
        }
        const QWidget *focused = QApplication::focusWidget();
        if (fromPage || !focused || !focused->isVisible())
            focusSearch();
        return;
    }
}

bool DeskKeys::isListOfThisWindow(QObject *watched) const
{
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    return view && m_form->tabs()->isAncestorOf(view);
}

bool DeskKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    if (watched == m_form->searchBar()->araedit())
        return key->key() == Qt::Key_Down && focusCurrentList();
    if (key->key() != Qt::Key_Escape || !isListOfThisWindow(watched) || !m_form->searchBar()->araedit()->isEnabled())
        return false;
    if (auto *grid = qobject_cast<Widgets::GridView *>(watched))
        grid->clearSearch();
    focusSearch();
    return true;
}

} // namespace App
