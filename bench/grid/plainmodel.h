#pragma once

// The yardstick the grid's sort and filter are read against: a plain QTableView over a model
// that holds the same table as typed columns (QString, int, double, date) and sorts and filters
// in the model itself, through a row order, as a Qt program without our grid would do it.
// It knows no Turkish order, no groups, no footer: what it costs is the least a view of these
// rows can cost.

#include "protocol/clienttable.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

namespace PlainGrid {

class PlainModel final : public QAbstractTableModel
{
public:
    explicit PlainModel(const Protocol::ClientTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows only the rows whose text in `column` is one of `accepted`, in the current order.
    void setValueFilter(int column, const QSet<QString> &accepted);
    // Every row in the table's own order again, unsorted and unfiltered.
    void reset();
    // The distinct texts of a text column, in code-unit order.
    QStringList distinctTexts(int column) const;

private:
    struct Column
    {
        Protocol::ColumnKind kind = Protocol::ColumnKind::Text;
        QString name;
        std::vector<QString> texts;
        std::vector<int> integers;
        std::vector<double> numbers;
        std::vector<QDateTime> dates;
    };
    std::vector<Column> m_columns;
    int m_rows = 0;
    std::vector<int> m_order; // the shown rows, as indexes into the columns
};

} // namespace PlainGrid
