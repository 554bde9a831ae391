#pragma once

#include <QWidget>

#include <vector>

class QTableView;

namespace Widgets {

class TableModel;

// The footer row under a grid: each column's summary (count, sum or average) drawn under
// that column, following its width, position and the horizontal scroll. Screen readers see
// it as a footer whose children are the shown summaries, named "Caption: value".
class GridFooter final : public QWidget
{
    Q_OBJECT

public:
    GridFooter(QTableView *view, TableModel *model, QWidget *parent = nullptr);

    // One summary as drawn: under which column, where in the footer, and its text.
    struct Cell
    {
        int column = -1;
        QRect rect;
        QString text;
    };
    // The summaries of the shown columns, left to right as the header orders them.
    std::vector<Cell> cells() const;
    // What a screen reader says for a summary: the column's caption and the value.
    QString accessibleText(const Cell &cell) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void summariesChanged();

    QTableView *m_view;
    TableModel *m_model;
};

} // namespace Widgets
