/*
 * Turns Space on a focused "SEC" cell, or a left press on a "SEC" cell of a data row in an enabled
 * grid, into one call of the toggle callback. It does this by filtering the grid view's key events
 * and its viewport's mouse events. The double-click that follows such a press is consumed, so it
 * adds no second toggle.
 */
#include "sectoggle.h"

#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"

#include <QKeyEvent>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace Basket {

SecToggle::SecToggle(Widgets::DataGrid *grid, std::function<void()> toggle)
    : QObject(grid)
    , m_grid(grid)
    , m_toggle(std::move(toggle))
{
    // Both filters are needed because key presses reach the view itself, while mouse presses land
    // on its viewport.
    grid->view()->installEventFilter(this);
    grid->view()->viewport()->installEventFilter(this);
}

bool SecToggle::isSecColumn(int column) const
{
    return column >= 0 && m_grid->model()->column(column).name == u"SEC"_s;
}

bool SecToggle::eventFilter(QObject *watched, QEvent *event)
{
    Widgets::GridView *view = m_grid->view();
    if (watched == view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier ||
            !isSecColumn(view->currentIndex().column()))
            return false;
        m_toggle();
        return true;
    }
    if (watched != view->viewport() ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QModelIndex index = view->indexAt(mouse->position().toPoint());
    if (mouse->button() != Qt::LeftButton || !index.isValid() || !isSecColumn(index.column()) ||
        m_grid->model()->tableRow(index.row()) < 0 || !m_grid->isEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonDblClick)
        return true; // its first press has toggled already
    // The pressed cell is made current first, because the callback finds its row and column from
    // the view's current index.
    view->setCurrentIndex(index);
    m_toggle();
    // Returning false lets the view still handle the press after the toggle.
    return false;
}

} // namespace Basket
