#include "columnkeys.h"

#include "turkishtext.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_map>

namespace Widgets {

using Protocol::ColumnKind;

ColumnKeys::ColumnKeys(const Protocol::ClientTable &table, int column)
{
    if (column < 0)
        return;
    const int rows = table.rowCount();
    m_null.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_null[size_t(r)] = table.isNull(r, column);
    switch (table.column(column).kind) {
    case ColumnKind::Float:
    case ColumnKind::Currency:
        m_mode = Mode::Number;
        m_numbers.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_numbers[size_t(r)] = table.number(r, column);
        break;
    case ColumnKind::Int32:
    case ColumnKind::Int64:
    case ColumnKind::Bool:
        m_mode = Mode::Integer;
        m_integers.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_integers[size_t(r)] = table.integer(r, column);
        break;
    case ColumnKind::DateTime:
        m_mode = Mode::Integer;
        m_integers.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_integers[size_t(r)] = table.dateTimeMsecs(r, column);
        break;
    case ColumnKind::Text: {
        m_mode = Mode::Text;
        // Distinct texts first: lists repeat their values, and a text is ranked only once.
        std::unordered_map<std::string_view, qint32> ids;
        std::vector<std::string_view> distinct;
        m_ranks.resize(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const std::string_view text = table.utf8(r, column);
            const auto [it, added] = ids.emplace(text, qint32(distinct.size()));
            if (added)
                distinct.push_back(text);
            m_ranks[size_t(r)] = it->second;
        }
        std::string keys;
        std::vector<quint32> ends(distinct.size());
        for (size_t i = 0; i < distinct.size(); ++i) {
            appendTurkishSortKey(keys, distinct[i]);
            ends[i] = quint32(keys.size());
        }
        auto key = [&](qint32 i) {
            const quint32 begin = i == 0 ? 0 : ends[size_t(i) - 1];
            return std::string_view(keys.data() + begin, ends[size_t(i)] - begin);
        };
        std::vector<qint32> order(distinct.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
            const int c = key(a).compare(key(b));
            return c != 0 ? c < 0 : distinct[size_t(a)] < distinct[size_t(b)];
        });
        std::vector<qint32> rankOfId(distinct.size());
        for (size_t place = 0; place < order.size(); ++place)
            rankOfId[size_t(order[place])] = qint32(place);
        for (qint32 &rank : m_ranks)
            rank = rankOfId[size_t(rank)];
        break;
    }
    case ColumnKind::Bytes: break;
    }
    orderKeys();
}

namespace {

// A number's bits turned so that unsigned order is numeric order (zero of either sign alike).
std::uint64_t orderedBits(double x)
{
    if (x == 0)
        x = 0; // -0 and 0 are equal
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

} // namespace

// One unsigned key a row, in the column's order: a null is 0, every value above it.
void ColumnKeys::orderKeys()
{
    if (m_mode == Mode::None)
        return;
    const size_t rows = m_null.size();
    m_ordered.resize(rows);
    for (size_t r = 0; r < rows; ++r) {
        std::uint64_t key = 0;
        switch (m_mode) {
        case Mode::Number: key = orderedBits(m_numbers[r]); break;
        case Mode::Integer: key = std::uint64_t(m_integers[r]) ^ (std::uint64_t(1) << 63); break;
        case Mode::Text: key = std::uint64_t(m_ranks[r]) + 1; break;
        case Mode::None: break;
        }
        // Only the very least number or integer gives 0: it is put beside the next above it.
        m_ordered[r] = m_null[r] ? 0 : std::max<std::uint64_t>(key, 1);
    }
    // What the keys were made from is not needed again.
    m_null = {};
    m_numbers = {};
    m_integers = {};
    m_ranks = {};
}


std::string filterKey(const Protocol::ClientTable &table, int row, int column)
{
    if (column < 0 || table.isNull(row, column))
        return {};
    std::string key(1, '\1'); // non-null values never give the empty key
    auto put = [&key](auto v) { key.append(reinterpret_cast<const char *>(&v), sizeof v); };
    switch (table.column(column).kind) {
    case ColumnKind::Text: key.append(table.utf8(row, column)); break;
    case ColumnKind::Float:
    case ColumnKind::Currency: put(table.number(row, column)); break;
    case ColumnKind::DateTime: put(table.dateTimeMsecs(row, column)); break;
    case ColumnKind::Bytes: {
        const QByteArray b = table.bytes(row, column);
        key.append(b.constData(), size_t(b.size()));
        break;
    }
    default: put(table.integer(row, column)); break;
    }
    return key;
}

} // namespace Widgets
