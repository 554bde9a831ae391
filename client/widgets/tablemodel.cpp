/*
 * Presents a shared client table to Qt views as rows in a chosen order, with column filters,
 * sorting, grouping and footer summaries. bindColumns maps declared columns to table columns and
 * kinds, and rebuild derives m_order and, when grouped, m_entries with group header and footer
 * rows. Every public change brackets a rebuild with a reset or a layout change, and then emits
 * summariesChanged so cached sums are cleared. Per-column sort keys are built lazily and thrown
 * away when the table's contents change. Width estimates and filter choices read the table's raw
 * columns directly, so they stay cheap on large tables.
 */
#include "tablemodel.h"

#include "cellformat.h"
#include "turkishtext.h"

#include <QFontMetrics>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <type_traits>
#include <utility>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace Widgets {

// The table is never null: an empty table stands in until one is set.
TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(std::make_shared<Protocol::ClientTable>())
{
    // Footer sums are added up once per change of the rows, not on every paint. These
    // connections come first, so the sums are forgotten before anyone else hears of the change.
    const auto forget = [this] { m_summaries.clear(); };
    // The cache is cleared both before and after a reset, so a sum computed while the reset is
    // under way is not kept.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    // The only layout change is a sort: it moves rows but adds or drops none, so the sums stay.
    connect(this, &QAbstractItemModel::dataChanged, this, forget);
    // summariesChanged is the signal callers emit after every change that can alter a sum.
    connect(this, &TableModel::summariesChanged, this, forget);
}

TableModel::~TableModel() = default;

// A new set of columns invalidates everything tied to column positions: cell text callbacks,
// filters, the sort and the grouping.
void TableModel::setColumns(std::vector<ColumnSpec> columns)
{
    // Filters, sort and group are cleared before bindColumns and rebuild, because rebuild reads
    // m_sortColumn and m_groupColumn as indexes into the new specs.
    beginResetModel();
    m_specs = std::move(columns);
    m_cellTexts.clear();
    m_filters.clear();
    m_sortColumn = -1;
    m_groupColumn = -1;
    // Binding comes first, since rebuild reads m_bound for the sort and group columns.
    bindColumns();
    rebuild();
    endResetModel();
    emit summariesChanged();
}

// Names are matched without case; the first match wins, and -1 means no such column.
int TableModel::columnOf(QStringView name) const
{
    for (size_t i = 0; i < m_specs.size(); ++i) {
        if (m_specs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

namespace {
// Part codes, OEM numbers, customer and document codes: texts that are read as one piece.
bool isCodeColumn(const QString &name)
{
    // Text columns listed here are measured as whole texts, since their values are not broken into
    // words.
    static const QStringList codes{u"BARKOD"_s,    u"OEMNO"_s,    u"STOKKODU"_s, u"STOKCARIKOD"_s,
                                   u"CARIKOD"_s,   u"EVRAK"_s,    u"EVRAKNO"_s,  u"BELGENO"_s,
                                   u"SIPARISNO"_s, u"FATURANO"_s, u"ESDEGER"_s,  u"URETICIKOD"_s};
    return codes.contains(name, Qt::CaseInsensitive);
}

// True for kinds whose widest value is measured as a whole; other text columns are measured word
// by word in widestTexts.
bool wholeKind(CellKind kind, const QString &name)
{
    switch (kind) {
    case CellKind::Number:
    case CellKind::Money:
    case CellKind::Date:
    case CellKind::DateTime: return true;
    case CellKind::Text: return isCodeColumn(name);
    default: return false;
    }
}
} // namespace

// m_bound, m_kinds and m_whole run parallel to m_specs, one entry per declared column. -1 in
// m_bound means the table has no such column.
void TableModel::bindColumns()
{
    m_bound.assign(m_specs.size(), -1);
    m_kinds.assign(m_specs.size(), CellKind::Text);
    m_whole.assign(m_specs.size(), false);
    for (size_t i = 0; i < m_specs.size(); ++i) {
        // An empty name never binds, even if the table had a column with an empty name.
        m_bound[i] = m_specs[i].name.isEmpty() ? -1 : m_table->columnIndex(m_specs[i].name);
        m_kinds[i] = resolveKind(m_specs[i].kind, *m_table, m_bound[i]);
        if (m_bound[i] < 0 && m_specs[i].kind != CellKind::OwnerDrawn)
            m_kinds[i] = CellKind::Text;                     // a declared column the table lacks shows empty cells
        m_whole[i] = wholeKind(m_kinds[i], m_specs[i].name); // asked at every painted cell
    }
    // The keys cache is indexed by table column, not by declared column, so it is sized to the
    // table and emptied for the new one.
    m_keys.clear();
    m_keys.resize(size_t(m_table->columnCount()));
}

void TableModel::setTable(Protocol::ClientTable &&table)
{
    setTable(std::make_shared<Protocol::ClientTable>(std::move(table)));
}

namespace {
// A value's bits, as a value filter tells values apart (0 and -0 are two values).
std::uint64_t valueBits(double v)
{
    // The raw bits of a double stand for its value, so equal bits mean equal values for the lookup
    // cache below.
    return std::bit_cast<std::uint64_t>(v);
}

// Integers are widened unchanged; a negative value becomes a large unsigned one, which is still
// distinct.
template<typename Integer> std::uint64_t valueBits(Integer v)
{
    return std::uint64_t(v);
}

// Giving back a large table's memory takes milliseconds (every page of it is unmapped): when
// nobody else holds the table, a worker thread lets it go rather than the window's thread.
void letGo(std::shared_ptr<Protocol::ClientTable> table)
{
    constexpr int kRowsWorthAThread = 5000;
    // Only the last owner of a large table hands it off. A table still shared, or a small one, is
    // released right here when the argument goes out of scope.
    if (!table || table.use_count() != 1 || table->rowCount() < kRowsWorthAThread)
        return;
    // The pointer is moved onto the heap so that the task owns the last reference, and the table
    // dies on the worker thread.
    auto *last = new std::shared_ptr<Protocol::ClientTable>(std::move(table));
    QThreadPool::globalInstance()->start([last] { delete last; });
}
} // namespace

// A null table is replaced by an empty one, keeping the invariant that m_table is never null.
void TableModel::setTable(std::shared_ptr<Protocol::ClientTable> table)
{
    beginResetModel();
    // The previous table is kept alive until after the reset, so nothing tied to it is freed while
    // views still use it.
    std::shared_ptr<Protocol::ClientTable> previous =
        std::exchange(m_table, table ? std::move(table) : std::make_shared<Protocol::ClientTable>());
    // Setting a table always reattaches the model.
    m_detached = false;
    bindColumns();
    rebuild();
    endResetModel();
    emit summariesChanged();
    // Released last, once views have seen the new table.
    letGo(std::move(previous));
}

// Tells the model that one table row's values changed in place; the set of rows is unchanged, so
// there is no reset.
void TableModel::tableRowChanged(int tableRow)
{
    for (auto &k : m_keys)
        k.reset(); // the changed value must sort by its new content next time
    // A row that is filtered out or inside a collapsed group has no view row, and gets no
    // dataChanged.
    const int row = rowOfTableRow(tableRow);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit summariesChanged();
}

// Like tableRowChanged, for several rows: one dataChanged covers the span from the first to the
// last shown row, and rows between them are included.
void TableModel::tableRowsChanged(const std::vector<int> &tableRows)
{
    if (tableRows.empty())
        return;
    for (auto &k : m_keys)
        k.reset();
    // first and last remain -1 when none of the rows is shown.
    int first = -1, last = -1;
    for (const int tableRow : tableRows) {
        const int row = rowOfTableRow(tableRow);
        if (row < 0)
            continue;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    emit summariesChanged();
}

// Detaching empties the view's rows but keeps the table, so a caller can change the table without
// views reading it halfway. attach shows it again.
void TableModel::detach()
{
    if (m_detached)
        return;
    beginResetModel();
    m_detached = true;
    // The key caches are dropped, because the table may change while detached.
    m_keys.clear();
    m_order.clear();
    m_groups.clear();
    m_entries.clear();
    endResetModel();
    emit summariesChanged();
}

// Unlike detach, this always resets, because bindColumns and rebuild must reread a table that may
// have changed.
void TableModel::attach()
{
    beginResetModel();
    m_detached = false;
    bindColumns();
    rebuild();
    endResetModel();
    emit summariesChanged();
}

// The keys are built on first use for each table column. The reference stays valid until m_keys is
// cleared or reset.
const ColumnKeys &TableModel::keys(int tableColumn) const
{
    auto &slot = m_keys[size_t(tableColumn)];
    if (!slot)
        slot = std::make_unique<ColumnKeys>(*m_table, tableColumn);
    return *slot;
}

// Returns one byte per table row, 1 when the row passes every filter. One column's filter can be
// left out, so that its own choices stay listed in distinctValues.
std::vector<std::uint8_t> TableModel::filterPasses(int exceptColumn) const
{
    const Protocol::ClientTable &table = *m_table;
    const int rows = table.rowCount();
    // Every row starts out passing, and each filter can only clear rows.
    std::vector<std::uint8_t> passes(size_t(rows), 1);
    for (const auto &filter : m_filters) {
        const int column = filter.first;
        const KeySet &accepted = filter.second;
        // The excepted column is skipped; -1 skips none.
        if (column == exceptColumn)
            continue;
        // Filters are held by declared column and are mapped to the table column here.
        const int bound = m_bound[size_t(column)];
        if (bound < 0) { // every cell of a column the table lacks is empty
            if (!accepted.contains({}))
                std::fill(passes.begin(), passes.end(), 0);
            continue;
        }
        // The raw column gives the null check and the typed values that the fast paths below read.
        const Protocol::ClientTable::RawColumn raw = table.raw(bound);
        std::string probe;
        // The general path writes a row's filter key into a reused string and looks it up.
        const auto acceptedRow = [&](int r) -> std::uint8_t {
            writeFilterKey(probe, table, r, bound);
            return accepted.contains(probe);
        };
        // Nulls match the empty key, so a null row passes only when the accepted set holds the
        // empty key.
        const std::uint8_t nullPasses = accepted.contains({});
        // Lists repeat their values: each distinct value is looked up once, by its bits.
        const auto byBits = [&](auto bitsOf) {
            // Caches each distinct value's result, so a column of 100,000 rows with 50 values
            // needs only 50 lookups.
            std::unordered_map<std::uint64_t, std::uint8_t> decided;
            for (int r = 0; r < rows; ++r) {
                if (!passes[size_t(r)])
                    continue;
                if (raw.isNull(r)) {
                    passes[size_t(r)] = nullPasses;
                    continue;
                }
                // try_emplace inserts a placeholder the first time a value is seen; only then is
                // the row looked up.
                const auto [it, added] = decided.try_emplace(bitsOf(r), 0);
                if (added)
                    it->second = acceptedRow(r);
                passes[size_t(r)] = it->second;
            }
        };
        // Reads each value as raw bits, so 0 and -0 are decided separately.
        const auto numbers = [&](const auto *values) { byBits([&](int r) { return valueBits(values[r]); }); };
        // Text columns use their sort keys as small integers standing for distinct texts.
        if (table.column(bound).kind == Protocol::ColumnKind::Text) {
            // Equal texts have equal sort keys and different texts different ones.
            const ColumnKeys &k = keys(bound);
            std::vector<std::int8_t> decided;
            for (int r = 0; r < rows; ++r) {
                if (!passes[size_t(r)])
                    continue;
                // A key of 0 marks a null text.
                const std::uint64_t key = k.key(r);
                // For example, keys 1 and 3 are two texts; the second row with key 3 reuses the
                // answer stored at index 3.
                if (key == 0) {
                    passes[size_t(r)] = nullPasses;
                    continue;
                }
                // The vector grows to at least the key plus one, doubling when that is larger,
                // with new entries at -1 for undecided.
                if (key >= decided.size())
                    decided.resize(std::max<std::size_t>(key + 1, decided.size() * 2), -1);
                // -1 means not decided yet, while 0 and 1 are cached answers.
                std::int8_t &d = decided[size_t(key)];
                if (d < 0) // looked up as it stands in the table, without writing its key out
                    d = std::int8_t(accepted.containsText(table.utf8(r, bound)));
                passes[size_t(r)] = std::uint8_t(d);
            }
        } else if (!withNumbers(table, bound, numbers)) { // bytes
            // When withNumbers does not handle the column, each still-passing row is checked by
            // its written key.
            for (int r = 0; r < rows; ++r) {
                if (passes[size_t(r)])
                    passes[size_t(r)] = acceptedRow(r);
            }
        }
    }
    return passes;
}

// Derives the visible rows in stages: filter into m_order, sort, then group into m_groups and
// m_entries. Each stage works on what the previous one left.
void TableModel::rebuild()
{
    m_order.clear();
    m_groups.clear();
    m_entries.clear();
    // A detached model shows no rows, since the three lists were already cleared.
    if (m_detached)
        return;
    const int rows = m_table->rowCount();
    // With no filters, every table row is shown in table order: 0, 1, 2 and so on.
    if (m_filters.empty()) {
        m_order.resize(size_t(rows));
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        const std::vector<std::uint8_t> passes = filterPasses(-1);
        // Reserving the count of passing rows avoids regrowing on large tables.
        m_order.reserve(size_t(std::count(passes.begin(), passes.end(), 1)));
        for (int r = 0; r < rows; ++r) {
            if (passes[size_t(r)])
                m_order.push_back(r);
        }
    }
    // A sort on a column the table lacks leaves the filtered table order.
    if (m_sortColumn >= 0 && m_bound[size_t(m_sortColumn)] >= 0) {
        // Stable: rows of one value keep the table's order either way.
        keys(m_bound[size_t(m_sortColumn)]).sortRows(m_order, m_sortOrder == Qt::DescendingOrder, m_sortScratch);
    }
    // -1 when not grouped, or when the group column is missing from the table.
    const int groupBound = m_groupColumn >= 0 ? m_bound[size_t(m_groupColumn)] : -1;
    if (m_groupColumn >= 0) {
        if (groupBound >= 0) {
            // Sorting by the group column is stable, so after the column sort above, rows inside
            // each group keep that sort.
            keys(groupBound).sortRows(m_order, false, m_sortScratch);
        }
        // Groups are runs of equal group keys in the sorted order; each is stored as a half-open
        // range [begin, end) of positions in m_order.
        for (int i = 0; i < int(m_order.size());) {
            int end = i + 1;
            while (end < int(m_order.size()) && groupBound >= 0 &&
                   keys(groupBound).compare(m_order[size_t(i)], m_order[size_t(end)]) == 0)
                ++end;
            // A group's remembered expanded state is found by the filter key of its first row, so
            // the state survives rebuilds as long as the value does.
            const auto known = m_groupExpanded.find(filterKey(*m_table, m_order[size_t(i)], groupBound));
            // Groups seen for the first time take the default last set by expandAll or
            // collapseAll.
            m_groups.push_back({i, end, known != m_groupExpanded.end() ? known->second : m_newGroupsExpanded});
            i = end;
        }
        rebuildEntries();
    }
}

// Writes the flat row list for grouped views: data rows carry their table row (0 or more), and
// each group adds two negative markers.
void TableModel::rebuildEntries()
{
    m_entries.clear();
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const Group &group = m_groups[g];
        // The header marker of group g is -(2g + 1), so group 0 gives -1 and group 1 gives -3.
        m_entries.push_back(-(2 * qint32(g) + 1));
        if (group.expanded)
            m_entries.insert(m_entries.end(), m_order.begin() + group.begin, m_order.begin() + group.end);
        // The footer marker of group g is -(2g + 2), so group 0 gives -2 and group 1 gives -4. A
        // collapsed group is left with only these two rows.
        m_entries.push_back(-(2 * qint32(g) + 2));
    }
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Grouped views count headers, footers and expanded rows, while ungrouped views count the
    // filtered rows.
    return m_groupColumn >= 0 ? int(m_entries.size()) : int(m_order.size());
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_specs.size());
}

// Tells data rows from group headers and footers by the entry's sign and parity.
TableModel::RowKind TableModel::rowKind(int row) const
{
    if (m_groupColumn < 0)
        return RowKind::Data;
    const qint32 e = m_entries[size_t(row)];
    // An odd magnitude marks a header: -3 is the header of group 1, and -4 is its footer.
    return e >= 0 ? RowKind::Data : (-e) % 2 == 1 ? RowKind::GroupHeader : RowKind::GroupFooter;
}

// Maps a view row to the table row it shows, or -1 for a header, a footer or a row outside the
// range.
int TableModel::tableRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // Without grouping, m_order is the view's row list.
    if (m_groupColumn < 0)
        return m_order[size_t(row)];
    const qint32 e = m_entries[size_t(row)];
    return e >= 0 ? e : -1;
}

// Returns the group a view row belongs to, or -1 when the view is not grouped.
int TableModel::groupOfRow(int row) const
{
    if (m_groupColumn < 0 || row < 0 || row >= rowCount())
        return -1;
    // Scans upwards to the nearest marker. (-e - 1) / 2 gives the group from either a header or a
    // footer: -3 gives 1 and -4 gives (4 - 1) / 2 = 1.
    for (; row >= 0; --row) {
        const qint32 e = m_entries[size_t(row)];
        if (e < 0)
            return (-e - 1) / 2; // the group's own row or footer, or the header above a data row
    }
    return -1;
}

// A linear search; -1 when the table row is filtered out or hidden in a collapsed group.
int TableModel::rowOfTableRow(int tableRow) const
{
    if (m_groupColumn < 0) {
        // The same table row never appears twice in m_order, so the first match is the only one.
        const auto it = std::find(m_order.begin(), m_order.end(), tableRow);
        return it == m_order.end() ? -1 : int(it - m_order.begin());
    }
    const auto it = std::find(m_entries.begin(), m_entries.end(), tableRow);
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

// Icon columns are shown by the name mapped to their value; all other kinds are formatted by kind.
QString TableModel::displayText(int tableRow, int column) const
{
    const int bound = m_bound[size_t(column)];
    if (m_kinds[size_t(column)] == CellKind::IconMap)
        return valueName(*m_table, tableRow, bound, CellKind::IconMap, m_specs[size_t(column)]);
    return cellText(*m_table, tableRow, bound, m_kinds[size_t(column)]);
}

// Out-of-range columns count as not kept whole.
bool TableModel::keepsWhole(int column) const
{
    return column >= 0 && column < columnCount() && m_whole[size_t(column)];
}

// Returns a few candidate texts whose exact width decides the column's width; the caller measures
// them.
QStringList TableModel::widestTexts(int column, const QFontMetrics &metrics) const
{
    const int bound = column >= 0 && column < columnCount() ? m_bound[size_t(column)] : -1;
    // Detached, unbound or empty columns give no candidates.
    if (m_detached || bound < 0 || m_table->rowCount() == 0)
        return {};
    // Plain text columns are judged by their widest words; columns of other kinds that are not
    // kept whole give no candidates.
    if (!keepsWhole(column))
        return m_kinds[size_t(column)] == CellKind::Text ? widestPieces(column, metrics, true) : QStringList();
    const Protocol::ClientTable &table = *m_table;
    const int rows = table.rowCount();
    QStringList texts;
    // Each kind that is kept whole has its own cheap way of finding its widest value.
    switch (m_kinds[size_t(column)]) {
    case CellKind::Number:
    case CellKind::Money: {
        // With thousands separators and the same width for every digit, the widest shown
        // number is the largest or the most negative one.
        int largest = -1, smallest = -1;
        // Reading the typed values directly avoids formatting every row.
        const Protocol::ClientTable::RawColumn raw = table.raw(bound);
        // Rows past the null bits hold no null: that stretch is read without asking.
        const int maybeNull = std::min(rows, int(raw.nullBytes * 8));
        // Records the rows holding the largest and the smallest value. -1 means no non-null row
        // has been seen yet, so the first value seeds both.
        const auto extremes = [&](const auto *values) {
            using Value = std::remove_cv_t<std::remove_pointer_t<decltype(values)>>;
            Value high{}, low{};
            const auto look = [&](int row) {
                const Value v = values[row];
                if (largest < 0 || v > high) {
                    largest = row;
                    high = v;
                }
                if (smallest < 0 || v < low) {
                    smallest = row;
                    low = v;
                }
            };
            // Only this first stretch of rows can hold nulls, so only here is each row checked.
            for (int row = 0; row < maybeNull; ++row) {
                if (!raw.isNull(row))
                    look(row);
            }
            // For example, with 1,000 rows and 16 null bytes, rows 128 and up are read without
            // asking.
            for (int row = maybeNull; row < rows; ++row)
                look(row);
        };
        // Numbers held as text are converted once into a vector, and the same extremes search runs
        // over it; nulls are still skipped by the raw null bits.
        if (!withNumbers(table, bound, extremes)) { // numbers kept as text
            std::vector<double> numbers(static_cast<std::size_t>(rows));
            for (int row = 0; row < rows; ++row)
                numbers[size_t(row)] = table.number(row, bound);
            extremes(numbers.data());
        }
        // Both rows are formatted, since a negative sign can make the smallest value the widest.
        for (int row : {largest, smallest}) {
            if (row >= 0)
                texts.append(displayText(row, column));
        }
        break;
    }
    // The first four non-null rows are taken.
    case CellKind::Date:
    case CellKind::DateTime: {
        // Dates are written in one fixed form; a handful of rows gives its width.
        for (int row = 0, seen = 0; row < rows && seen < 4; ++row) {
            if (!table.isNull(row, bound)) {
                texts.append(displayText(row, column));
                ++seen;
            }
        }
        break;
    }
    // Code columns and other whole texts fall back to the widest whole texts.
    default: texts = widestPieces(column, metrics, false); break;
    }
    return texts;
}

// The few texts (or, by words, the few words) of a text column that are widest in a font. Each
// row's width is estimated from a table of letter advances over its UTF-8 bytes, which costs
// next to nothing for 100,000 rows; the caller measures the few kept exactly.
QStringList TableModel::widestPieces(int column, const QFontMetrics &metrics, bool byWords) const
{
    // Only ASCII 32 to 126 gets a measured advance; other bytes below 0x80 count as zero width.
    const int bound = m_bound[size_t(column)];
    const Protocol::ClientTable &table = *m_table;
    std::array<int, 128> advance{};
    for (int c = 32; c < 127; ++c)
        advance[size_t(c)] = metrics.horizontalAdvance(QChar(c));
    // A letter beyond ASCII (a Turkish one) is counted as wide as the widest capital.
    const int other = metrics.horizontalAdvance(u'Ş');

    // A piece is a byte range within one row's UTF-8 text, with its estimated width.
    struct Piece
    {
        int width;
        int row;
        std::size_t offset;
        std::size_t length;
        bool operator>(const Piece &p) const { return width > p.width; }
    };
    // At most eight candidates are kept, however many rows there are.
    constexpr std::size_t kCandidates = 8;
    // With std::greater the heap's front is the narrowest candidate kept, which is the one a wider
    // piece replaces.
    std::vector<Piece> widest; // a min-heap of the widest pieces so far
    // For example, with eight candidates whose narrowest is 120 pixels, a piece of 150 replaces
    // it, and one of 110 is dropped.
    auto keep = [&widest](const Piece &piece) {
        if (widest.size() < kCandidates) {
            widest.push_back(piece);
            std::push_heap(widest.begin(), widest.end(), std::greater<>());
        } else if (piece.width > widest.front().width) {
            std::pop_heap(widest.begin(), widest.end(), std::greater<>());
            widest.back() = piece;
            std::push_heap(widest.begin(), widest.end(), std::greater<>());
        }
    };
    // A description's words only guide its column's width (a longer one may still end in "…"):
    // the first rows tell enough, and a statement of 100,000 rows is not read word by word.
    constexpr int kRowsForWords = 2000;
    // Only word mode is limited to the first rows.
    const int rows = byWords ? std::min(table.rowCount(), kRowsForWords) : table.rowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string_view text = table.utf8(row, bound);
        // Only each row's widest piece is offered to the heap, so one row never fills several
        // candidate places.
        Piece best{0, row, 0, 0};
        std::size_t start = 0;
        int width = 0;
        // The loop goes one past the end, so that the last piece is closed there like a break.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            // The byte past the end is read as 0; it is never used as an index, because that
            // position is a break.
            const unsigned char byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
            // In whole-text mode only the end breaks, so each row is one piece; in word mode,
            // spaces, line feeds and carriage returns also break.
            const bool breaks = i == text.size() || (byWords && (byte == ' ' || byte == '\n' || byte == '\r'));
            if (breaks) {
                if (width > best.width)
                    best = {width, row, start, i - start};
                start = i + 1;
                width = 0;
            } else if (byte < 0x80) {
                width += advance[byte];
            } else if (byte >= 0xC0) {
                width += other; // the lead byte of a letter; its continuation bytes add nothing
            }
        }
        // Empty rows, and rows made only of breaks, offer nothing.
        if (best.length > 0)
            keep(best);
    }
    // The pieces come out in heap order, not sorted by width.
    QStringList pieces;
    // Words are cut from the stored UTF-8 text, while whole texts are formatted as the cell shows
    // them.
    for (const Piece &p : widest) {
        if (byWords)
            pieces.append(QString::fromUtf8(table.utf8(p.row, bound).substr(p.offset, p.length)));
        else
            pieces.append(displayText(p.row, column));
    }
    return pieces;
}

// Registers the callback that gives an owner-drawn column's cells their accessible text; an
// invalid column is ignored.
void TableModel::setCellText(int column, CellText text)
{
    if (column < 0 || column >= columnCount())
        return;
    // The map is keyed by declared column, so setColumns clears it.
    m_cellTexts[column] = std::move(text);
}

// Only icon columns and owner-drawn columns with a callback give screen readers a text; for other
// kinds the display text serves.
QString TableModel::accessibleText(int tableRow, int column) const
{
    switch (m_kinds[size_t(column)]) {
    case CellKind::IconMap: return displayText(tableRow, column);
    // An owner-drawn column with no callback, or with an empty one, gives an empty text.
    case CellKind::OwnerDrawn: {
        const auto found = m_cellTexts.find(column);
        return found != m_cellTexts.end() && found->second ? found->second(*m_table, tableRow) : QString();
    }
    default: return {};
    }
}

// Builds the header caption from the column header and the value of the group's first row. Every
// row in the group has the same key, so any row would give the same value.
QString TableModel::groupText(int group) const
{
    const ColumnSpec &columnSpec = m_specs[size_t(m_groupColumn)];
    const int first = m_order[size_t(m_groups[size_t(group)].begin)];
    QString value =
        valueName(*m_table, first, m_bound[size_t(m_groupColumn)], m_kinds[size_t(m_groupColumn)], columnSpec);
    // A missing column or a null value is shown as "(Boş)" instead of the formatted value.
    if (m_bound[size_t(m_groupColumn)] < 0 || m_table->isNull(first, m_bound[size_t(m_groupColumn)]))
        value = u"(Boş)"_s;
    return columnSpec.headerText() + u" : "_s + value;
}

// The group's row kind is also reported through RowKindRole, so delegates can draw headers and
// footers differently.
QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int column = index.column();
    const RowKind kind = rowKind(index.row());
    if (role == RowKindRole)
        return int(kind);
    // Headers and footers are answered from their marker; no table row stands behind them.
    if (kind != RowKind::Data) {
        const qint32 e = m_entries[size_t(index.row())];
        // The same decoding as groupOfRow, applied to this row's own marker.
        const int group = (-e - 1) / 2;
        // The header text is shown in column 0 and is also available in any column through
        // GroupTextRole; footers give none.
        if (role == GroupTextRole || (role == Qt::DisplayRole && kind == RowKind::GroupHeader && column == 0))
            return kind == RowKind::GroupHeader ? QVariant(groupText(group)) : QVariant();
        if (role == TableRowRole)
            return -1;
        // Footers show their group's summary in each column that has one.
        if (kind == RowKind::GroupFooter && role == Qt::DisplayRole && m_specs[size_t(column)].summary != Summary::None)
            return summaryText(column, group);
        if (kind == RowKind::GroupFooter && role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // From here on the row is a data row, so the table row is valid.
    const int row = tableRow(index.row());
    const int bound = m_bound[size_t(column)];
    const CellKind cellKind = m_kinds[size_t(column)];
    const ColumnSpec &columnSpec = m_specs[size_t(column)];
    switch (role) {
    case Qt::DisplayRole: return cellText(*m_table, row, bound, cellKind);
    // An unbound column has no raw value.
    case RawValueRole: return bound < 0 ? QVariant() : m_table->value(row, bound);
    case TableRowRole: return row;
    case Qt::DecorationRole:
        if (cellKind == CellKind::IconMap && bound >= 0 && !m_table->isNull(row, bound)) {
            // The icon is chosen by the cell's integer value; a value with no mapped icon shows
            // none.
            if (const IconEntry *e = iconFor(columnSpec, m_table->integer(row, bound)))
                return e->icon;
        }
        return {};
    case Qt::ToolTipRole: return cellKind == CellKind::IconMap ? QVariant(displayText(row, column)) : QVariant();
    case Qt::AccessibleTextRole: {
        const QString text = accessibleText(row, column);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::CheckStateRole:
        // Only check box columns answer; other kinds give no check state, so views draw no box.
        if (cellKind != CellKind::CheckBox)
            return {};
        // Any non-zero number is ticked, and a null cell is unticked.
        return bound >= 0 && !m_table->isNull(row, bound) && m_table->number(row, bound) != 0 ? Qt::Checked
                                                                                              : Qt::Unchecked;
    // A declared alignment wins in each direction; only what it leaves open is filled in by kind.
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = columnSpec.alignment;
        // Numbers align right, check boxes and icons centre, and everything else aligns left.
        if (!(a & Qt::AlignHorizontal_Mask)) {
            a |= cellKind == CellKind::Number || cellKind == CellKind::Money       ? Qt::AlignRight
                 : cellKind == CellKind::CheckBox || cellKind == CellKind::IconMap ? Qt::AlignHCenter
                                                                                   : Qt::AlignLeft;
        }
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return int(a);
    }
    default: return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < int(m_specs.size())) {
        if (role == Qt::DisplayRole)
            return m_specs[size_t(section)].headerText();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Vertical headers number the view rows from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

// Headers and footers are selectable like data rows but are never checkable.
Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A check box cell says it is one, so that an unticked box is not taken for an empty cell.
    // The lists toggle it themselves (the grid's delegate leaves clicks alone).
    if (m_kinds[size_t(index.column())] == CellKind::CheckBox && rowKind(index.row()) == RowKind::Data)
        return flags | Qt::ItemIsUserCheckable;
    return flags;
}

// Rebuilds in place and moves persistent indexes to the rows now holding their table rows, so
// selections follow the data through a sort.
void TableModel::relayout()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each index's table row is noted before the rebuild changes what the view rows mean.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> tableRows;
    tableRows.reserve(size_t(before.size()));
    // Indexes on headers or footers note -1 and become invalid afterwards.
    for (const QModelIndex &i : before)
        tableRows.push_back(tableRow(i.row()));
    rebuild();
    std::vector<int> rowOf;
    // The reverse map from table row to view row is built only when an index needs it.
    if (!before.isEmpty()) {
        rowOf.assign(size_t(m_table->rowCount()), -1);
        for (int r = 0; r < rowCount(); ++r) {
            const int t = tableRow(r);
            if (t >= 0)
                rowOf[size_t(t)] = r;
        }
    }
    QModelIndexList after;
    // Rows no longer shown map to an invalid index; each index keeps its column.
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int t = tableRows[size_t(i)];
        const int row = t >= 0 ? rowOf[size_t(t)] : -1;
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// m_rowsOnly is true only while the change runs inside the reset.
void TableModel::resetChoosingRows(const std::function<void()> &change)
{
    m_rowsOnly = true;
    beginResetModel();
    change();
    endResetModel();
    m_rowsOnly = false;
}

// -1 clears the sort. Columns past the end, and columns not marked sortable, leave the order as it
// is.
void TableModel::sort(int column, Qt::SortOrder order)
{
    // relayout is used instead of a reset, since a sort moves rows but neither adds nor drops any.
    if (column >= int(m_specs.size()) || (column >= 0 && !m_specs[size_t(column)].sortable))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    relayout();
}

// Replaces the column's accepted keys. An empty list accepts nothing, which is not the same as
// clearing the filter.
void TableModel::setValueFilter(int column, const std::vector<std::string> &accepted)
{
    resetChoosingRows([&] {
        // The keys are taken as written filter keys, and the empty key stands for empty or null
        // cells.
        m_filters[column] = KeySet(accepted);
        rebuild();
    });
    emit summariesChanged();
}

// Does nothing when the column has no filter, so no needless reset is made.
void TableModel::clearValueFilter(int column)
{
    if (!m_filters.count(column))
        return;
    resetChoosingRows([&] {
        m_filters.erase(column);
        rebuild();
    });
    emit summariesChanged();
}

void TableModel::clearFilters()
{
    if (m_filters.empty())
        return;
    resetChoosingRows([&] {
        m_filters.clear();
        rebuild();
    });
    emit summariesChanged();
}

// Returns the column's accepted keys, or an empty list when the column is not filtered.
std::vector<std::string> TableModel::acceptedKeys(int column) const
{
    const auto it = m_filters.find(column);
    if (it == m_filters.end())
        return {};
    return it->second.keys();
}

// Returns one entry per distinct value among rows that pass the other columns' filters, ordered as
// the column sorts, for a filter chooser.
std::vector<FilterValue> TableModel::distinctValues(int column) const
{
    std::vector<FilterValue> values;
    const int bound = m_bound[size_t(column)];
    if (m_detached || bound < 0)
        return values;
    // Maps each key to the first row holding it, so each value is labelled from that row.
    std::unordered_map<std::string, int> firstRow;
    std::vector<int> rows;
    const std::vector<std::uint8_t> passes = filterPasses(column);
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (!passes[size_t(r)])
            continue;
        // Only the first row of each key is kept; duplicates fail the emplace.
        if (firstRow.emplace(filterKey(*m_table, r, bound), r).second)
            rows.push_back(r);
    }
    const ColumnKeys &k = keys(bound);
    // Values are ordered by sort key, and ties fall back to table order so the result is
    // deterministic.
    std::sort(rows.begin(), rows.end(), [&k](int a, int b) {
        const int c = k.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (int r : rows) {
        std::string key = filterKey(*m_table, r, bound);
        // The empty key gets the "(Boş)" label; other values are shown as their cells show them.
        QString label =
            key.empty() ? u"(Boş)"_s : valueName(*m_table, r, bound, m_kinds[size_t(column)], m_specs[size_t(column)]);
        values.push_back({std::move(key), std::move(label)});
    }
    return values;
}

// Returns the first view row at or after fromRow whose cell starts with the prefix, wrapping past
// the end, or -1 when none does.
int TableModel::findIncremental(int column, const QString &prefix, int fromRow) const
{
    const int rows = rowCount();
    if (prefix.isEmpty() || rows == 0 || column < 0 || column >= columnCount())
        return -1;
    const QString wanted = turkishUpper(prefix);
    // An out-of-range start is clamped rather than rejected.
    fromRow = std::clamp(fromRow, 0, rows - 1);
    for (int i = 0; i < rows; ++i) {
        // With 10 rows from row 7, rows 7, 8, 9 and then 0 to 6 are tried.
        const int row = (fromRow + i) % rows;
        const int t = tableRow(row);
        // Both sides are upper-cased with the Turkish rules, so case does not matter. Headers and
        // footers are skipped.
        if (t >= 0 && turkishUpper(displayText(t, column)).startsWith(wanted))
            return row;
    }
    return -1;
}

// Any invalid column turns grouping off. Remembered group states are dropped, since they belonged
// to the old column's values.
void TableModel::setGroupColumn(int column)
{
    resetChoosingRows([&] {
        m_groupColumn = column >= 0 && column < int(m_specs.size()) ? column : -1;
        m_groupExpanded.clear();
        rebuild();
    });
    emit summariesChanged();
}

// Finds the header or footer row of a group in m_entries by its marker.
int TableModel::entryRow(int group, bool footer) const
{
    const qint32 wanted = -(2 * qint32(group) + (footer ? 2 : 1));
    const auto it = std::find(m_entries.begin(), m_entries.end(), wanted);
    return int(it - m_entries.begin());
}

// Expands or collapses one group by inserting or removing its rows right after the header, so the
// rest of the view keeps its rows and selection.
void TableModel::setGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= groupCount() || m_groups[size_t(group)].expanded == expanded)
        return;
    Group &g = m_groups[size_t(group)];
    const int header = entryRow(group, false);
    const int count = g.end - g.begin;
    m_groupExpanded[filterKey(*m_table, m_order[size_t(g.begin)], m_bound[size_t(m_groupColumn)])] = expanded;
    // An empty group has no rows to move; only its flag changes.
    if (count == 0) {
        g.expanded = expanded;
        return;
    }
    // The group's rows are copied from its range in m_order, so they keep their sorted order.
    if (expanded) {
        beginInsertRows({}, header + 1, header + count);
        g.expanded = true;
        m_entries.insert(m_entries.begin() + header + 1, m_order.begin() + g.begin, m_order.begin() + g.end);
        endInsertRows();
    } else {
        beginRemoveRows({}, header + 1, header + count);
        g.expanded = false;
        m_entries.erase(m_entries.begin() + header + 1, m_entries.begin() + header + 1 + count);
        endRemoveRows();
    }
}

void TableModel::expandAll()
{
    setEveryGroupExpanded(true);
}

void TableModel::collapseAll()
{
    setEveryGroupExpanded(false);
}

// Sets every current group and the default for groups not yet seen. Remembered states are dropped,
// so none of them overrides the new choice.
void TableModel::setEveryGroupExpanded(bool expanded)
{
    resetChoosingRows([&] {
        // Only m_entries is rebuilt; the filter, sort and group ranges stay as they are.
        m_newGroupsExpanded = expanded;
        m_groupExpanded.clear();
        for (Group &g : m_groups)
            g.expanded = expanded;
        rebuildEntries();
    });
}

// Cached until the next change clears m_summaries. A group of -1 stands for all shown rows.
double TableModel::summaryValue(int column, int group) const
{
    // The column goes in the high 32 bits and the group plus one in the low 32, so group -1
    // becomes 0. Column 3 with group -1 gives 3 << 32.
    const quint64 key = (quint64(quint32(column)) << 32) | quint32(group + 1);
    if (const auto kept = m_summaries.find(key); kept != m_summaries.end())
        return kept->second;
    const double value = computeSummary(column, group);
    m_summaries.emplace(key, value);
    return value;
}

// Adds up one column over a group's range in m_order, or over all filtered rows, including those
// in collapsed groups.
double TableModel::computeSummary(int column, int group) const
{
    const Summary summary = m_specs[size_t(column)].summary;
    int begin = 0, end = int(m_order.size());
    // An out-of-range group, such as -1, covers every filtered row.
    if (group >= 0 && group < groupCount()) {
        begin = m_groups[size_t(group)].begin;
        end = m_groups[size_t(group)].end;
    }
    // Count counts rows, nulls included, and needs no bound column.
    if (summary == Summary::Count)
        return end - begin;
    const int bound = m_bound[size_t(column)];
    if (summary == Summary::None || bound < 0)
        return 0;
    double sum = 0;
    // counted skips nulls, so an average is taken over non-null values only.
    int counted = 0;
    const Protocol::ClientTable::RawColumn raw = m_table->raw(bound);
    const auto add = [&](auto valueOf) {
        for (int i = begin; i < end; ++i) {
            const int r = m_order[size_t(i)];
            if (!raw.isNull(r)) {
                sum += double(valueOf(r));
                ++counted;
            }
        }
    };
    // Typed values are read directly when withNumbers can; otherwise each value is read as a
    // number.
    const bool numbers =
        withNumbers(*m_table, bound, [&](const auto *values) { add([&](int r) { return values[r]; }); });
    if (!numbers)
        add([&](int r) { return m_table->number(r, bound); });
    // An average over no values is 0 rather than a division by zero.
    return summary == Summary::Sum ? sum : counted ? sum / counted : 0;
}

// Formats a summary for a footer or total: counts and integer sums as whole numbers, and
// everything else in the money format.
QString TableModel::summaryText(int column, int group) const
{
    const Summary summary = m_specs[size_t(column)].summary;
    if (summary == Summary::None)
        return {};
    const double v = summaryValue(column, group);
    if (summary == Summary::Count)
        return QString::number(qint64(v));
    const int bound = m_bound[size_t(column)];
    if (bound < 0)
        return {}; // nothing to add up in a column the table does not have
    // Only Int32 and Int64 columns print whole sums; averages always use the money format.
    const bool whole = bound >= 0 && (m_table->column(bound).kind == Protocol::ColumnKind::Int32 ||
                                      m_table->column(bound).kind == Protocol::ColumnKind::Int64);
    if (summary == Summary::Sum && whole)
        return QString::number(qint64(v));
    // Sums of decimal columns and all averages go through moneyText.
    return moneyText(v);
}

} // namespace Widgets
