/*
 * Stores a table by column: each column has a null bitmap plus one array for its kind, and a text
 * column keeps all its rows' UTF-8 in a single block with an end offset per row. A per-thread
 * cache recycles small cell blocks for the header's allocator. A table can be built in two ways.
 * Appending fills row by row: each append writes the next column, which `appendTarget` advances
 * through, and `endRow` counts the finished row. Bulk filling starts with `beginBulk`, which sizes
 * every array, and then the bulk setters or `fill` write cells by (column, row). All columns must
 * be added before any row exists. Readers convert between kinds, and `m_current` is the cursor
 * behind `field`, `first` and `next`.
 */
#include "clienttable.h"

#include <QTimeZone>

#include <cmath>
#include <cstring>

namespace Protocol {

namespace Detail {
namespace {

// Blocks in size classes of 16 bytes, up to kPerClass of each: at most 256 KB a thread.
constexpr std::size_t kClasses = kKeptCellBytes / 16;
// `kClasses` is 256 / 16 = 16 classes, holding blocks of 16, 32, … 256 bytes, with up to 64 blocks
// kept per class.
constexpr int kPerClass = 64;

// For each class, a stack of freed blocks: the first `counts[c]` entries of `blocks[c]` are valid
// and the top is the last one.
struct KeptCells
{
    // Left unset; only the slots below the class's count are ever read.
    void *blocks[kClasses][kPerClass];
    int counts[kClasses] = {};
    ~KeptCells();
};

// Whether this thread's kept blocks exist. Trivially destroyed, so still readable while the
// thread's other objects are destroyed: a table destroyed after the kept blocks gives its
// blocks back to the C library.
enum class Kept : std::uint8_t { NotYet, Alive, Gone };
// `takeCells` reads `t_kept` only after `giveCells` has set this to `Alive`.
thread_local Kept t_keptState = Kept::NotYet;
thread_local KeptCells t_kept; // made by the first block given back, destroyed with the thread

// Sets `Gone` before freeing, so blocks given back later in this thread's teardown go straight to
// `operator delete`, and `takeCells` falls back to `operator new`.
KeptCells::~KeptCells()
{
    t_keptState = Kept::Gone;
    for (std::size_t c = 0; c < kClasses; ++c) {
        for (int i = 0; i < counts[c]; ++i)
            ::operator delete(blocks[c][i]);
    }
}

// Maps a byte count to its 16-byte class: 1–16 gives 0, 17–32 gives 1, 40 gives 39 / 16 = 2, and
// 256 gives 15, the last class. Zero shares class 0.
std::size_t classOf(std::size_t bytes)
{
    return bytes == 0 ? 0 : (bytes - 1) / 16;
}

} // namespace

// Pops the most recently kept block of the request's class. When none is kept, allocates the whole
// class size, so 40 bytes gets a 48-byte block.
void *takeCells(std::size_t bytes)
{
    const std::size_t c = classOf(bytes);
    if (t_keptState == Kept::Alive && t_kept.counts[c] > 0)
        return t_kept.blocks[c][--t_kept.counts[c]];
    // The class size, not the request, is allocated, so a block kept under any size of a class
    // fits every later request of that class.
    return ::operator new((c + 1) * 16);
}

// The block must come from `takeCells`, since it is released with plain `operator delete` or kept
// for reuse.
void giveCells(void *block, std::size_t bytes)
{
    if (!block)
        return;
    const std::size_t c = classOf(bytes);
    // The first block given back is what makes the thread's cache exist. Once the state is `Gone`
    // it never returns to `Alive`.
    if (t_keptState == Kept::NotYet)
        t_keptState = Kept::Alive;
    // Once a class already holds 64 blocks, or the cache is gone, the block is freed instead of
    // kept.
    if (t_keptState == Kept::Alive && t_kept.counts[c] < kPerClass)
        t_kept.blocks[c][t_kept.counts[c]++] = block;
    else
        ::operator delete(block);
}

} // namespace Detail

namespace {

// Copies the bytes as they are, without checking that they are UTF-8.
void appendUtf8(TextBlock &blob, std::string_view bytes)
{
    blob.insert(blob.end(), bytes.begin(), bytes.end());
}

} // namespace

// A value outside the enum gives an empty string.
QString columnKindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return QStringLiteral("text");
    case ColumnKind::Int32: return QStringLiteral("int32");
    case ColumnKind::Int64: return QStringLiteral("int64");
    case ColumnKind::Float: return QStringLiteral("float");
    case ColumnKind::Currency: return QStringLiteral("currency");
    case ColumnKind::Bool: return QStringLiteral("bool");
    case ColumnKind::DateTime: return QStringLiteral("datetime");
    case ColumnKind::Bytes: return QStringLiteral("bytes");
    }
    return {};
}

// Any other value falls back to 26, the same code `Text` gets.
int defaultTypeCode(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return 26;
    case ColumnKind::Int32: return 6;
    case ColumnKind::Int64: return 18;
    case ColumnKind::Float: return 7;
    case ColumnKind::Currency: return 25;
    case ColumnKind::Bool: return 4;
    case ColumnKind::DateTime: return 24;
    case ColumnKind::Bytes: return 33;
    }
    return 26;
}

// Keeps the date and clock reading of `dt` in its own zone and reads them as UTC, dropping the
// offset. For example, 10:00 in a zone two hours east is stored as 10:00 UTC, not 08:00.
qint64 toNaiveMsecs(const QDateTime &dt)
{
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}

// Inverse of `toNaiveMsecs`: the milliseconds are read as UTC, and the same date and clock reading
// are rebuilt as local time, so a stored 10:00 shows as 10:00.
QDateTime fromNaiveMsecs(qint64 msecs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

// Linear scan; with duplicate names, the first column wins.
int ClientTable::columnIndex(QStringView name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].info.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// The bitmap may be shorter than the rows, and rows past its end read as not null. Row 10, for
// example, is byte 1, bit 2.
bool ClientTable::isNull(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    const size_t byte = size_t(row) >> 3;
    return byte < c.nulls.size() && (c.nulls[byte] >> (row & 7) & 1);
}

// Clearing a bit past the bitmap does nothing, since those rows already read as not null. Setting
// one grows the bitmap with zero bytes, so it only reaches the last null row.
void ClientTable::setNull(Column &col, int row, bool null)
{
    const size_t byte = size_t(row) >> 3;
    if (byte >= col.nulls.size()) {
        if (!null)
            return;
        col.nulls.resize(byte + 1, 0);
    }
    if (null)
        col.nulls[byte] |= std::uint8_t(1u << (row & 7));
    else
        col.nulls[byte] &= std::uint8_t(~(1u << (row & 7)));
}

// A cell runs from the previous row's end (0 for row 0) to its own end. With ends {3,3,8}, row 1
// is empty and row 2 is bytes 3–8. Null and empty both give an empty view; `isNull` tells them
// apart.
std::string_view ClientTable::utf8(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    if (c.info.kind != ColumnKind::Text)
        return {};
    const quint32 begin = row == 0 ? 0 : c.ends[size_t(row) - 1];
    return std::string_view(c.blob.data() + begin, c.ends[size_t(row)] - begin);
}

// Floats are truncated toward zero by the cast. Text is parsed through `text()`, so unparsable or
// null text gives 0.
qint64 ClientTable::integer(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    switch (c.info.kind) {
    case ColumnKind::Int32: return c.i32[size_t(row)];
    case ColumnKind::Int64:
    case ColumnKind::DateTime: return c.i64[size_t(row)];
    case ColumnKind::Float:
    case ColumnKind::Currency: return qint64(c.f64[size_t(row)]);
    case ColumnKind::Bool: return c.b[size_t(row)];
    case ColumnKind::Text: return text(row, col).toLongLong();
    case ColumnKind::Bytes: return 0;
    }
    return 0;
}

// Integer, Bool and DateTime cells go through `integer`.
double ClientTable::number(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    switch (c.info.kind) {
    case ColumnKind::Float:
    case ColumnKind::Currency: return c.f64[size_t(row)];
    case ColumnKind::Text: return text(row, col).toDouble();
    default: return double(integer(row, col));
    }
}

// Non-Bool kinds are true when their number is non-zero.
bool ClientTable::boolean(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    if (c.info.kind == ColumnKind::Bool)
        return c.b[size_t(row)] != 0;
    return number(row, col) != 0;
}

// A null DateTime cell also holds 0, so callers check `isNull` to tell them apart.
qint64 ClientTable::dateTimeMsecs(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    return c.info.kind == ColumnKind::DateTime ? c.i64[size_t(row)] : 0;
}

// A null cell or another kind gives an invalid `QDateTime`.
QDateTime ClientTable::dateTime(int row, int col) const
{
    if (isNull(row, col) || column(col).kind != ColumnKind::DateTime)
        return {};
    return fromNaiveMsecs(dateTimeMsecs(row, col));
}

// A text cell gives a copy of its raw UTF-8.
QByteArray ClientTable::bytes(int row, int col) const
{
    const Column &c = m_columns[size_t(col)];
    if (c.info.kind == ColumnKind::Bytes)
        return c.bytes[size_t(row)];
    if (c.info.kind == ColumnKind::Text) {
        const auto s = utf8(row, col);
        return QByteArray(s.data(), qsizetype(s.size()));
    }
    return {};
}

// Checks null before the kind, so a null cell of any kind gives a null `QString`. Floats use 17
// significant digits, so parsing the text gives back the same double.
QString ClientTable::text(int row, int col) const
{
    if (isNull(row, col))
        return {};
    const Column &c = m_columns[size_t(col)];
    switch (c.info.kind) {
    case ColumnKind::Text: {
        const auto s = utf8(row, col);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case ColumnKind::Int32:
    case ColumnKind::Int64: return QString::number(integer(row, col));
    case ColumnKind::Float:
    case ColumnKind::Currency: return QString::number(c.f64[size_t(row)], 'g', 17);
    case ColumnKind::Bool: return c.b[size_t(row)] ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnKind::DateTime: return dateTime(row, col).toString(Qt::ISODateWithMs);
    case ColumnKind::Bytes: return QString::fromLatin1(c.bytes[size_t(row)].toHex());
    }
    return {};
}

// The only reader that checks row and column bounds; the others index directly.
QVariant ClientTable::value(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= columnCount() || isNull(row, col))
        return {};
    const Column &c = m_columns[size_t(col)];
    switch (c.info.kind) {
    case ColumnKind::Text: return text(row, col);
    case ColumnKind::Int32: return QVariant(c.i32[size_t(row)]);
    case ColumnKind::Int64: return QVariant(c.i64[size_t(row)]);
    case ColumnKind::Float:
    case ColumnKind::Currency: return QVariant(c.f64[size_t(row)]);
    case ColumnKind::Bool: return QVariant(c.b[size_t(row)] != 0);
    case ColumnKind::DateTime: return QVariant(dateTime(row, col));
    case ColumnKind::Bytes: return QVariant(c.bytes[size_t(row)]);
    }
    return {};
}

// A cursor at -1 or past the end (`rowCount()`) gives an invalid `QVariant`.
QVariant ClientTable::field(QStringView name) const
{
    const int col = columnIndex(name);
    if (col < 0 || m_current < 0 || m_current >= m_rows)
        return {};
    return value(m_current, col);
}

// The null bit is set before the kind's cell. A null non-text cell stores zero or empty, matching
// what `appendNull` writes.
void ClientTable::setValue(int row, int col, const QVariant &v)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= columnCount())
        return;
    Column &c = m_columns[size_t(col)];
    const bool null = !v.isValid() || v.isNull();
    setNull(c, row, null);
    switch (c.info.kind) {
    case ColumnKind::Text: {
        // Rare (edits of a shown table): rebuild the block with the one cell replaced.
        const QByteArray utf = null ? QByteArray() : v.toString().toUtf8();
        // Splices the new UTF-8 into place and shifts every end from this row on by the change in
        // length. For example, ends {3,8,12} with row 1 going from five bytes to two become
        // {3,5,9}.
        const quint32 begin = row == 0 ? 0 : c.ends[size_t(row) - 1];
        const quint32 oldLen = c.ends[size_t(row)] - begin;
        c.blob.erase(c.blob.begin() + begin, c.blob.begin() + begin + oldLen);
        c.blob.insert(c.blob.begin() + begin, utf.constData(), utf.constData() + utf.size());
        const qint64 delta = qint64(utf.size()) - qint64(oldLen);
        // Starts at the edited row itself, because its own end moves too.
        for (size_t r = size_t(row); r < c.ends.size(); ++r)
            c.ends[r] = quint32(qint64(c.ends[r]) + delta);
        break;
    }
    case ColumnKind::Int32: c.i32[size_t(row)] = null ? 0 : v.toInt(); break;
    case ColumnKind::Int64: c.i64[size_t(row)] = null ? 0 : v.toLongLong(); break;
    case ColumnKind::Float:
    case ColumnKind::Currency: c.f64[size_t(row)] = null ? 0 : v.toDouble(); break;
    case ColumnKind::Bool: c.b[size_t(row)] = !null && v.toBool(); break;
    case ColumnKind::DateTime: c.i64[size_t(row)] = null ? 0 : toNaiveMsecs(v.toDateTime()); break;
    case ColumnKind::Bytes: c.bytes[size_t(row)] = null ? QByteArray() : v.toByteArray(); break;
    }
}

// Reserves the block once for the total length, then appends each row, recording its end.
void ClientTable::setTextColumn(int col, const std::vector<std::string> &utf8PerRow)
{
    if (col < 0 || col >= columnCount() || utf8PerRow.size() != size_t(m_rows))
        return;
    Column &c = m_columns[size_t(col)];
    if (c.info.kind != ColumnKind::Text)
        return;
    std::size_t total = 0;
    for (const std::string &text : utf8PerRow)
        total += text.size();
    c.blob.clear();
    c.blob.reserve(total);
    c.ends.resize(size_t(m_rows));
    for (size_t r = 0; r < utf8PerRow.size(); ++r) {
        appendUtf8(c.blob, utf8PerRow[r]);
        c.ends[r] = quint32(c.blob.size());
    }
    // Every row now holds a text, empty ones included, so no row stays null.
    c.nulls.clear();
}

// Asserts there are no rows yet, since existing rows would have no cell in the new column. Returns
// the new column's index.
int ClientTable::addColumn(ColumnInfo info)
{
    Q_ASSERT(m_rows == 0);
    Column c;
    c.info = std::move(info);
    m_columns.push_back(std::move(c));
    return columnCount() - 1;
}

// Reserves only the array of each column's kind; bitmaps and text blocks are not reserved.
void ClientTable::reserveRows(int rows)
{
    for (Column &c : m_columns) {
        switch (c.info.kind) {
        case ColumnKind::Text: c.ends.reserve(size_t(rows)); break;
        case ColumnKind::Int32: c.i32.reserve(size_t(rows)); break;
        case ColumnKind::Int64:
        case ColumnKind::DateTime: c.i64.reserve(size_t(rows)); break;
        case ColumnKind::Float:
        case ColumnKind::Currency: c.f64.reserve(size_t(rows)); break;
        case ColumnKind::Bool: c.b.reserve(size_t(rows)); break;
        case ColumnKind::Bytes: c.bytes.reserve(size_t(rows)); break;
        }
    }
}

// Each append consumes one column in order; `endRow` asserts that all were used.
ClientTable::Column &ClientTable::appendTarget()
{
    Q_ASSERT(m_appendCol < columnCount());
    return m_columns[size_t(m_appendCol++)];
}

// Uses `m_rows` as the row being built, since `endRow` has not counted it yet. A text null records
// the current block size as its end, giving a zero-length cell.
void ClientTable::appendNull()
{
    Column &c = appendTarget();
    setNull(c, m_rows, true);
    switch (c.info.kind) {
    case ColumnKind::Text: c.ends.push_back(quint32(c.blob.size())); break;
    case ColumnKind::Int32: c.i32.push_back(0); break;
    case ColumnKind::Int64:
    case ColumnKind::DateTime: c.i64.push_back(0); break;
    case ColumnKind::Float:
    case ColumnKind::Currency: c.f64.push_back(0); break;
    case ColumnKind::Bool: c.b.push_back(0); break;
    case ColumnKind::Bytes: c.bytes.emplace_back(); break;
    }
}

void ClientTable::appendText(std::string_view s)
{
    Column &c = appendTarget();
    // The kind does not match, so the column index is stepped back and `appendNull` takes the same
    // column.
    if (c.info.kind != ColumnKind::Text) {
        // A numeric column may arrive as text; callers convert first. Keep the shape consistent.
        --m_appendCol;
        appendNull();
        return;
    }
    appendUtf8(c.blob, s);
    c.ends.push_back(quint32(c.blob.size()));
}

void ClientTable::appendText(const QString &text)
{
    const QByteArray utf = text.toUtf8();
    appendText(std::string_view(utf.constData(), size_t(utf.size())));
}

// Text columns get the decimal digits. Bytes columns get an empty value marked null.
void ClientTable::appendInteger(qint64 v)
{
    Column &c = appendTarget();
    switch (c.info.kind) {
    case ColumnKind::Int32: c.i32.push_back(qint32(v)); break;
    case ColumnKind::Int64:
    case ColumnKind::DateTime: c.i64.push_back(v); break;
    case ColumnKind::Float:
    case ColumnKind::Currency: c.f64.push_back(double(v)); break;
    case ColumnKind::Bool: c.b.push_back(v != 0); break;
    case ColumnKind::Text: {
        const std::string s = std::to_string(v);
        appendUtf8(c.blob, s);
        c.ends.push_back(quint32(c.blob.size()));
        break;
    }
    case ColumnKind::Bytes: c.bytes.emplace_back(); setNull(c, m_rows, true); break;
    }
}

// Text columns get 17 significant digits, so 0.1 becomes "0.10000000000000001". Integer kinds get
// the value truncated by the cast.
void ClientTable::appendNumber(double v)
{
    Column &c = appendTarget();
    switch (c.info.kind) {
    case ColumnKind::Float:
    case ColumnKind::Currency: c.f64.push_back(v); break;
    case ColumnKind::Int32: c.i32.push_back(qint32(v)); break;
    case ColumnKind::Int64:
    case ColumnKind::DateTime: c.i64.push_back(qint64(v)); break;
    case ColumnKind::Bool: c.b.push_back(v != 0); break;
    case ColumnKind::Text: {
        const QByteArray s = QByteArray::number(v, 'g', 17);
        appendUtf8(c.blob, std::string_view(s.constData(), size_t(s.size())));
        c.ends.push_back(quint32(c.blob.size()));
        break;
    }
    case ColumnKind::Bytes: c.bytes.emplace_back(); setNull(c, m_rows, true); break;
    }
}

// Other kinds go through `appendInteger` with 1 or 0, so a text column gets "1" or "0".
void ClientTable::appendBool(bool v)
{
    Column &c = appendTarget();
    if (c.info.kind == ColumnKind::Bool) {
        c.b.push_back(v);
        return;
    }
    --m_appendCol;
    appendInteger(v ? 1 : 0);
}

// Any other kind stores null rather than the milliseconds.
void ClientTable::appendDateTimeMsecs(qint64 msecs)
{
    Column &c = appendTarget();
    if (c.info.kind == ColumnKind::DateTime) {
        c.i64.push_back(msecs);
        return;
    }
    --m_appendCol;
    appendNull();
}

// Other kinds go through `appendText`, so a text column gets the raw bytes and any non-text column
// gets null.
void ClientTable::appendBytes(QByteArray v)
{
    Column &c = appendTarget();
    if (c.info.kind == ColumnKind::Bytes) {
        c.bytes.push_back(std::move(v));
        return;
    }
    --m_appendCol;
    appendText(std::string_view(v.constData(), size_t(v.size())));
}

// Only here does the row count grow, which makes the new row readable through the bounds-checked
// readers.
void ClientTable::endRow()
{
    Q_ASSERT(m_appendCol == columnCount());
    m_appendCol = 0;
    ++m_rows;
}

// Missing trailing values count as null. Every column is appended exactly once, so the assertion
// in `endRow` holds.
void ClientTable::appendRow(const QVariantList &values)
{
    for (int col = 0; col < columnCount(); ++col) {
        const QVariant v = col < values.size() ? values[col] : QVariant();
        if (!v.isValid() || v.isNull()) {
            appendNull();
            continue;
        }
        switch (column(col).kind) {
        case ColumnKind::Text: appendText(v.toString()); break;
        case ColumnKind::Int32:
        case ColumnKind::Int64: appendInteger(v.toLongLong()); break;
        case ColumnKind::Float:
        case ColumnKind::Currency: appendNumber(v.toDouble()); break;
        case ColumnKind::Bool: appendBool(v.toBool()); break;
        case ColumnKind::DateTime: appendDateTimeMsecs(toNaiveMsecs(v.toDateTime())); break;
        case ColumnKind::Bytes: appendBytes(v.toByteArray()); break;
        }
    }
    endRow();
}

// Drops all cells, then resizes each kind's array so any row index is valid. The numeric cells are
// left unwritten by `UnsetCells`, so every cell must be set afterwards. The text block stays empty
// and grows as cells arrive.
void ClientTable::beginBulk(int rows)
{
    clearRows();
    m_rows = rows;
    const size_t n = size_t(rows);
    for (Column &c : m_columns) {
        switch (c.info.kind) {
        case ColumnKind::Text: c.ends.resize(n); break;
        case ColumnKind::Int32: c.i32.resize(n); break;
        case ColumnKind::Int64:
        case ColumnKind::DateTime: c.i64.resize(n); break;
        case ColumnKind::Float:
        case ColumnKind::Currency: c.f64.resize(n); break;
        case ColumnKind::Bool: c.b.resize(n); break;
        case ColumnKind::Bytes: c.bytes.resize(n); break;
        }
    }
}

void ClientTable::reserveText(int col, std::size_t bytes)
{
    m_columns[size_t(col)].blob.reserve(bytes);
}

// A text null's end is the current block size, which is a zero-length cell only while cells come
// in row order. Bytes cells are already empty from the resize.
void ClientTable::bulkNull(int col, int row)
{
    Column &c = m_columns[size_t(col)];
    setNull(c, row, true);
    switch (c.info.kind) {
    case ColumnKind::Text: c.ends[size_t(row)] = quint32(c.blob.size()); break;
    case ColumnKind::Int32: c.i32[size_t(row)] = 0; break;
    case ColumnKind::Int64:
    case ColumnKind::DateTime: c.i64[size_t(row)] = 0; break;
    case ColumnKind::Float:
    case ColumnKind::Currency: c.f64[size_t(row)] = 0; break;
    case ColumnKind::Bool: c.b[size_t(row)] = 0; break;
    case ColumnKind::Bytes: break;
    }
}

// Does not check the kind. A cell's start is the previous row's end, so rows must come in order:
// "ab" then "cde" give ends {2,5}.
void ClientTable::bulkText(int col, int row, std::string_view s)
{
    Column &c = m_columns[size_t(col)];
    appendUtf8(c.blob, s);
    c.ends[size_t(row)] = quint32(c.blob.size());
}

// Text and Bytes columns store null instead.
void ClientTable::bulkInteger(int col, int row, qint64 v)
{
    Column &c = m_columns[size_t(col)];
    switch (c.info.kind) {
    case ColumnKind::Int32: c.i32[size_t(row)] = qint32(v); break;
    case ColumnKind::Int64:
    case ColumnKind::DateTime: c.i64[size_t(row)] = v; break;
    case ColumnKind::Float:
    case ColumnKind::Currency: c.f64[size_t(row)] = double(v); break;
    case ColumnKind::Bool: c.b[size_t(row)] = v != 0; break;
    case ColumnKind::Text:
    case ColumnKind::Bytes: bulkNull(col, row); break;
    }
}

// Non-float kinds get the value truncated to `qint64` and go through `bulkInteger`, so text
// columns get null.
void ClientTable::bulkNumber(int col, int row, double v)
{
    Column &c = m_columns[size_t(col)];
    if (c.info.kind == ColumnKind::Float || c.info.kind == ColumnKind::Currency)
        c.f64[size_t(row)] = v;
    else
        bulkInteger(col, row, qint64(v));
}

void ClientTable::bulkBool(int col, int row, bool v)
{
    bulkInteger(col, row, v ? 1 : 0);
}

// Unlike `appendDateTimeMsecs`, an Int32, Int64, Float or Bool column takes the milliseconds as a
// number.
void ClientTable::bulkDateTimeMsecs(int col, int row, qint64 msecs)
{
    bulkInteger(col, row, msecs);
}

void ClientTable::bulkBytes(int col, int row, QByteArray v)
{
    Column &c = m_columns[size_t(col)];
    if (c.info.kind == ColumnKind::Bytes)
        c.bytes[size_t(row)] = std::move(v);
    else
        bulkNull(col, row);
}

// The pointers point into the column's vectors, so they hold only until those vectors reallocate
// or are cleared. Bytes cells are not exposed here.
ClientTable::RawColumn ClientTable::raw(int col) const
{
    const Column &c = m_columns[size_t(col)];
    RawColumn r;
    r.nulls = c.nulls.data();
    r.nullBytes = c.nulls.size();
    r.i32 = c.i32.data();
    r.i64 = c.i64.data();
    r.f64 = c.f64.data();
    r.b = c.b.data();
    r.blob = c.blob.data();
    r.ends = c.ends.data();
    return r;
}

// The bitmap and text block are handed out as containers because they grow during the fill. The
// other arrays were sized by `beginBulk`, so their pointers are fixed.
ClientTable::FillColumn ClientTable::fill(int col)
{
    Column &c = m_columns[size_t(col)];
    FillColumn f;
    f.nulls = &c.nulls;
    f.i32 = c.i32.data();
    f.i64 = c.i64.data();
    f.f64 = c.f64.data();
    f.b = c.b.data();
    f.blob = &c.blob;
    f.ends = c.ends.data();
    f.bytes = c.bytes.data();
    return f;
}

// A fixed 64, plus 96 per column, plus a per-kind share. Text adds its block, an eighth more, and
// 3 per row, so 800 bytes over 100 rows adds 1,200. Bytes add four times each value plus 3, and
// every other kind adds 26 per row.
std::size_t ClientTable::estimatedJsonBytes() const
{
    std::size_t total = 64 + m_columns.size() * 96;
    for (const Column &c : m_columns) {
        switch (c.info.kind) {
        case ColumnKind::Text: total += c.blob.size() + c.blob.size() / 8 + size_t(m_rows) * 3; break;
        case ColumnKind::Bytes:
            for (const QByteArray &b : c.bytes)
                total += size_t(b.size()) * 4 + 3;
            break;
        default: total += size_t(m_rows) * 26;
        }
    }
    return total;
}

void ClientTable::clear()
{
    m_columns.clear();
    m_rows = 0;
    m_appendCol = 0;
    m_current = -1;
}

// Replaces each column with a fresh one, so its storage is released rather than just emptied; only
// its `ColumnInfo` is carried over.
void ClientTable::clearRows()
{
    for (Column &c : m_columns) {
        ColumnInfo info = std::move(c.info);
        c = Column();
        c.info = std::move(info);
    }
    m_rows = 0;
    m_appendCol = 0;
    m_current = -1;
}

// Clamps the row to the range -1 to `m_rows`, where `m_rows` means past the end; with 5 rows, 9
// becomes 5.
void ClientTable::setCurrentRow(int row)
{
    m_current = row < 0 ? -1 : std::min(row, m_rows);
}

bool ClientTable::first()
{
    m_current = m_rows > 0 ? 0 : -1;
    return m_rows > 0;
}

// Starting from -1, the first call moves to row 0. At the end it stays at `m_rows`.
bool ClientTable::next()
{
    if (m_current < m_rows)
        ++m_current;
    return m_current < m_rows;
}

// Also clears the flag on every other kind, Currency included.
void ClientTable::applyMoneyFormat()
{
    for (Column &c : m_columns)
        c.info.moneyFormat = c.info.kind == ColumnKind::Float;
}

// Counts capacities, not sizes, so reserved but unused space is included, along with each
// `QByteArray` object and its capacity.
std::size_t ClientTable::memoryBytes() const
{
    std::size_t total = sizeof(*this);
    for (const Column &c : m_columns) {
        total += sizeof(Column) + c.nulls.capacity() + c.i32.capacity() * 4 + c.i64.capacity() * 8
                 + c.f64.capacity() * 8 + c.b.capacity() + c.blob.capacity() + c.ends.capacity() * 4;
        for (const QByteArray &b : c.bytes)
            total += sizeof(QByteArray) + size_t(b.capacity());
    }
    return total;
}

} // namespace Protocol
