/*
 * Copies a ClientTable into one plain vector per column, chosen by the column's kind, and serves
 * it to views through m_order, a list of stored row indices. Sorting reorders m_order, filtering
 * erases entries from it, and reset restores the identity order, so the column data itself never
 * moves. data and headerData read through that indirection, and persistent indexes are remapped
 * after each sort.
 */
#include "plainmodel.h"

#include <QTimeZone>

#include <algorithm>
#include <numeric>

using Protocol::ColumnKind;

namespace PlainGrid {

PlainModel::PlainModel(const Protocol::ClientTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(table.rowCount())
{
    const auto rows = size_t(m_rows);
    for (int c = 0; c < table.columnCount(); ++c) {
        Column column;
        column.kind = table.column(c).kind;
        column.name = table.column(c).name;
        switch (column.kind) {
        case ColumnKind::Int32:
        case ColumnKind::Int64:
        case ColumnKind::Bool:
            column.integers.resize(rows);
            for (int r = 0; r < m_rows; ++r)
                column.integers[size_t(r)] = int(table.integer(r, c));
            break;
        case ColumnKind::Float:
        case ColumnKind::Currency:
            column.numbers.resize(rows);
            for (int r = 0; r < m_rows; ++r)
                column.numbers[size_t(r)] = table.number(r, c);
            break;
        case ColumnKind::DateTime:
            column.dates.resize(rows);
            for (int r = 0; r < m_rows; ++r)
                column.dates[size_t(r)] = QDateTime::fromMSecsSinceEpoch(table.dateTimeMsecs(r, c), QTimeZone::utc());
            break;
        // Any kind not handled above is stored as its text and marked Text, so data and sort look
        // in texts for it.
        default:
            column.kind = ColumnKind::Text;
            column.texts.resize(rows);
            for (int r = 0; r < m_rows; ++r)
                column.texts[size_t(r)] = table.text(r, c);
            break;
        }
        m_columns.push_back(std::move(column));
    }
    // Identity order, e.g. 3 rows give {0, 1, 2}: view row r shows stored row r until a sort or
    // filter changes it.
    m_order.resize(rows);
    std::iota(m_order.begin(), m_order.end(), 0);
}

int PlainModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int PlainModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PlainModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const Column &column = m_columns[size_t(index.column())];
    // The view's row is looked up in m_order to find the stored row, which is how sorting and
    // filtering take effect without copying values.
    const auto row = size_t(m_order[size_t(index.row())]);
    switch (column.kind) {
    case ColumnKind::Text: return column.texts[row];
    case ColumnKind::Float: return column.numbers[row];
    case ColumnKind::DateTime: return column.dates[row];
    default: return column.integers[row];
    }
}

QVariant PlainModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_columns[size_t(section)].name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PlainModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index's stored row is recorded before m_order changes, because afterwards
    // its view row no longer leads back to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> rowsBefore;
    rowsBefore.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        rowsBefore.push_back(m_order[size_t(index.row())]);

    const Column &c = m_columns[size_t(column)];
    // A stable sort keeps equal values in their previous order; descending swaps the comparison's
    // arguments instead of reversing, so ties stay in that order too.
    auto sortBy = [this, order](const auto &values) {
        if (order == Qt::AscendingOrder)
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&values](int a, int b) { return values[size_t(a)] < values[size_t(b)]; });
        else
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&values](int a, int b) { return values[size_t(b)] < values[size_t(a)]; });
    };
    switch (c.kind) {
    case ColumnKind::Text: sortBy(c.texts); break;
    case ColumnKind::Float: sortBy(c.numbers); break;
    case ColumnKind::DateTime: sortBy(c.dates); break;
    default: sortBy(c.integers); break;
    }

    if (!before.isEmpty()) {
        // placeOf inverts m_order: {2, 0, 1} gives {1, 2, 0}, so an index that was on stored row 0
        // moves to view row 1. Rows filtered out keep -1.
        std::vector<int> placeOf(size_t(m_rows), -1);
        for (size_t place = 0; place < m_order.size(); ++place)
            placeOf[size_t(m_order[place])] = int(place);
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.push_back(index(placeOf[size_t(rowsBefore[size_t(i)])], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PlainModel::setValueFilter(int column, const QSet<QString> &accepted)
{
    const std::vector<QString> &texts = m_columns[size_t(column)].texts;
    beginResetModel();
    // Erases from the current order, so a second filter narrows the first; reset brings back every
    // row. The column must be a text column, since only texts is read.
    std::erase_if(m_order, [&](int row) { return !accepted.contains(texts[size_t(row)]); });
    endResetModel();
}

void PlainModel::reset()
{
    beginResetModel();
    m_order.resize(size_t(m_rows));
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

QStringList PlainModel::distinctTexts(int column) const
{
    const std::vector<QString> &texts = m_columns[size_t(column)].texts;
    QSet<QString> seen(texts.begin(), texts.end());
    // Sorted so that each call lists the values in the same order, whatever order the set yields.
    QStringList out(seen.begin(), seen.end());
    out.sort();
    return out;
}

} // namespace PlainGrid
