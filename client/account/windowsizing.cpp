/*
 * Helpers that the account windows share for their grids and detail windows. They cover one common
 * grid setup, a pair of steps around a background load, a column sizing rule that never cuts
 * content, sizing relative to the screen, and the shared Excel file question.
 */
#include "windowsizing.h"

#include "client/widgets/datagrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Account {

void configureGrid(Widgets::DataGrid *grid, const QString &name)
{
    grid->setObjectName(name);
    grid->setWholeRowSelection(true);
    grid->setRowHeight(40);
    grid->setHeaderHeight(40);
    grid->setAlternatingRowColors(true);
    grid->setFilterButtons(true);
    grid->setFooterVisible(true);
    grid->setColumnCustomisation(true);
}

Server::FetchSteps gridLoadSteps(Widgets::DataGrid *grid, const std::function<void(bool on)> &busy)
{
    Server::FetchSteps steps;
    // busy may be empty, so it is checked before each call. begin disables the grid before
    // detaching it, and end reattaches it before enabling it, so the user cannot act on a grid
    // while it is detached.
    steps.begin = [grid, busy] {
        if (busy)
            busy(true);
        grid->setEnabled(false);
        grid->detach();
    };
    steps.end = [grid, busy] {
        grid->attach();
        grid->setEnabled(true);
        if (busy)
            busy(false);
    };
    return steps;
}

void kolonBoyutlaNotBelowContent(Widgets::DataGrid *grid)
{
    // First each visible column is fitted to its content and that width is remembered. After
    // kolonBoyutla runs, any column it made narrower is widened back. Example: content 120 with
    // proportional 90 gives 120, while proportional 200 stays 200.
    grid->fitColumnsToContent();
    const QStringList columns = grid->visibleColumnsInOrder();
    std::vector<int> content;
    content.reserve(size_t(columns.size()));
    for (const QString &name : columns)
        content.push_back(grid->columnWidth(name));
    grid->kolonBoyutla();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (grid->columnWidth(columns[i]) < content[size_t(i)])
            grid->setColumnWidth(columns[i], content[size_t(i)]);
    }
}

void sizeToScreen(QWidget *window, QWidget *owner, int widthLess, int heightLess)
{
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The size is never below 400x300. Example: a 1920x1040 area with widthLess 100 and heightLess
    // 150 gives 1820x890.
    const QSize size(std::max(area.width() - widthLess, 400), std::max(area.height() - heightLess, 300));
    window->resize(size);
    QRect frame(QPoint(), size);
    frame.moveCenter(owner ? owner->window()->geometry().center() : area.center());
    // Never partly off the screen, whatever the owner's position.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - size.width())));
    // The upper bound of the clamp is kept at least at the area's top, so the clamp never gets a
    // reversed range and a window taller than the area sits at the top.
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    window->move(frame.topLeft());
}

Widgets::FileNameQuestion &excelFileQuestion()
{
    // A single static function object that starts as askExcelFileName. It can be replaced through
    // the returned reference.
    static Widgets::FileNameQuestion ask = Widgets::askExcelFileName;
    return ask;
}

} // namespace Account
