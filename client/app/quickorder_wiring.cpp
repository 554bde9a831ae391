/*
 * Connects the basket tab, the general menu, a Ctrl+Shift+V shortcut and the reorder actions to a
 * single quick order window. Every entry point goes through the `window` lambda. If a window is
 * already open, the lambda raises it. Otherwise it builds one from the main connection, the
 * session record and a basket reload hook. The window deletes itself when closed, which empties
 * the shared pointer, so the next request builds a fresh one. A customer change closes it.
 */
#include "quickorder_wiring.h"

#include "generalmenu.h"
#include "mainwindow.h"

#include "client/account/ayrintisiparis.h"
#include "client/account/oncekiview.h"
#include "client/basket/quickorderwindow.h"
#include "client/basket/sepetview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>

#include <memory>

namespace App {

void installQuickOrder(TForm1 &form, Basket::SepetView *basket, Account::OncekiView *onceki)
{
    TForm1 *main = &form;
    // Shared so that every copy of the lambdas sees the same pointer. The QPointer turns null once
    // the window is deleted, so a null `data()` means no window is open.
    auto current = std::make_shared<QPointer<Basket::QuickOrderWindow>>();
    const auto window = [main, basket, current]() -> Basket::QuickOrderWindow * {
        if (Basket::QuickOrderWindow *open = current->data()) {
            open->raise();
            open->activateWindow();
            return open;
        }
        Basket::QuickOrderHost host;
        host.bagc = &main->bagc();
        host.sbilgi = &main->sbilgi();
        // The totals are recomputed only when SepetYukle reports that the basket loaded.
        host.reloadBasket = [basket] {
            if (basket->SepetYukle())
                basket->SepetToplamlari();
        };
        // Parented to the main window, so it is destroyed with it.
        auto *created = new Basket::QuickOrderWindow(std::move(host), main);
        created->setAttribute(Qt::WA_DeleteOnClose);
        *current = created;
        created->show();
        return created;
    };
    const auto open = [window] { window()->editor()->setFocus(); };
    // An empty or whitespace-only clipboard, or a window still busy with a check, only focuses the
    // editor. The window is still opened or raised first in both cases.
    const auto paste = [window] {
        Basket::QuickOrderWindow *w = window();
        const QString text = QApplication::clipboard()->text();
        if (text.trimmed().isEmpty() || w->isBusy()) {
            w->editor()->setFocus();
            return;
        }
        w->checkText(text);
    };

    QObject::connect(basket, &Basket::SepetView::quickOrderRequested, main, open);
    QObject::connect(main->Genelmenu()->quickOrderItem(), &QAction::triggered, main, open);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), main);
    // WindowShortcut makes Ctrl+Shift+V fire only while the main window is the active window.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, main, paste);

    // A list checked for one customer has that customer's prices: it does not stay for the next.
    QObject::connect(main, &TForm1::customerChanged, main, [current] {
        // close() also deletes the window (WA_DeleteOnClose), which empties `current`.
        if (Basket::QuickOrderWindow *open = current->data())
            open->close();
    });

    // The same action serves the previous-orders view, when one is given, and the order detail
    // window's static hook.
    const auto reorder = [window](qint32 idno) { window()->reorder(idno); };
    if (onceki)
        QObject::connect(onceki, &Account::OncekiView::reorderRequested, main, reorder);
    Account::ayrinti_siparis::setReorderAction(reorder);
}

} // namespace App
