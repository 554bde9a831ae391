#pragma once

#include "client/server/tawait.h"
#include "client/widgets/gridexport.h"

#include <QString>

#include <functional>

class QWidget;

namespace Widgets {
class DataGrid;
}

namespace Account {

// The look every grid of the account shares: read-only, 40-pixel rows and header, alternating
// colours, a filter button in every header, no grouping unless asked.
void configureGrid(Widgets::DataGrid *grid, const QString &name);

// What a tab does around its background load: the busy indicator on, the grid disabled and
// detached while the worker fills its table; then attached, enabled and the indicator off.
Server::FetchSteps gridLoadSteps(Widgets::DataGrid *grid, const std::function<void(bool on)> &busy);

// The proportional sizing by weights, but no column narrower than its caption and the values
// in view: on a narrow screen an amount is never cut, the grid scrolls sideways instead.
void kolonBoyutlaNotBelowContent(Widgets::DataGrid *grid);

// A detail window as wide as the screen less widthLess and as high as it less heightLess,
// centred over the window of its owner (or the screen without one).
void sizeToScreen(QWidget *window, QWidget *owner, int widthLess, int heightLess);

// Where every "Excel Kaydet" of the account asks for its file; tests answer it themselves.
Widgets::FileNameQuestion &excelFileQuestion();

} // namespace Account
