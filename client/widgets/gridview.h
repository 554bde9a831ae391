#pragma once

#include <QElapsedTimer>
#include <QTableView>

namespace Widgets {

class TableModel;

// The table view inside a DataGrid: draws group rows across the whole row, opens and closes
// groups, reports Enter, and moves to rows by incremental search as the user types.
class GridView final : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);

    void setGridModel(TableModel *model);
    QString searchText() const { return m_search; }
    void clearSearch() { m_search.clear(); }
    // The column that typing searches in: the focused one, else the first visible one.
    int searchColumn() const;
    // What the view says across its empty area: that the list is empty, or that the filter
    // hides every row; empty while it has rows or is loading (disabled or detached).
    QString emptyText() const;
    // What an empty list says instead of the general text (a search says what it looked for);
    // an empty text restores the general one.
    void setEmptyListText(const QString &text);

signals:
    void enterPressed(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool toggleGroupAt(int row);
    void search(const QString &text);

    TableModel *m_model = nullptr;
    QString m_search;
    QString m_emptyListText;
    QElapsedTimer m_lastKey;
};

} // namespace Widgets
