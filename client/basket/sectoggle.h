#pragma once

#include <QObject>

#include <functional>

namespace Widgets {
class DataGrid;
}

namespace Basket {

// "Seç" of the basket grid answers the keyboard and a single click, not only a double-click:
// Space on the focused "Seç" cell and a press of the left button on a "Seç" cell toggle it.
// The double-click that follows such a press toggles nothing more, so a double-click still
// toggles exactly once, and Enter on "Seç" still toggles through the grid's activation.
class SecToggle final : public QObject
{
    Q_OBJECT

public:
    SecToggle(Widgets::DataGrid *grid, std::function<void()> toggle);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isSecColumn(int column) const;

    Widgets::DataGrid *m_grid;
    std::function<void()> m_toggle;
};

} // namespace Basket
