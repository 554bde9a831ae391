#include "columnkeys.h"

#include "turkishtext.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_map>

namespace Widgets {

using Protocol::ColumnKind;

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

// A number's bits turned so that unsigned order is numeric order (zero of either sign alike).
std::uint64_t orderedBits(double x)
{
    if (x == 0)
        x = 0; // -0 and 0 are equal
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return bits >> 63 ? ~bits : bits | kSignBit;
}

// Each distinct text's place in the Turkish collation order, for every row: lists repeat their
// values, and a text is ranked only once. Distinct texts get distinct places.
std::vector<qint32> textRanks(const Protocol::ClientTable &table, int column)
{
    const int rows = table.rowCount();
    std::unordered_map<std::string_view, qint32> ids;
    std::vector<std::string_view> distinct;
    std::vector<qint32> ranks(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const std::string_view text = table.utf8(r, column);
        const auto [it, added] = ids.emplace(text, qint32(distinct.size()));
        if (added)
            distinct.push_back(text);
        ranks[size_t(r)] = it->second;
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
    for (qint32 &rank : ranks)
        rank = rankOfId[size_t(rank)];
    return ranks;
}

} // namespace

ColumnKeys::ColumnKeys(const Protocol::ClientTable &table, int column)
{
    if (column < 0)
        return;
    // A null is 0, every value above it; only the very least number or integer gives 0 and is
    // put beside the next above it.
    const auto fill = [&](auto keyOf) {
        m_ordered.resize(size_t(table.rowCount()));
        for (int r = 0; r < table.rowCount(); ++r)
            m_ordered[size_t(r)] = table.isNull(r, column) ? 0 : std::max<std::uint64_t>(keyOf(r), 1);
    };
    switch (table.column(column).kind) {
    case ColumnKind::Float:
    case ColumnKind::Currency: fill([&](int r) { return orderedBits(table.number(r, column)); }); break;
    case ColumnKind::Int32:
    case ColumnKind::Int64:
    case ColumnKind::Bool: fill([&](int r) { return std::uint64_t(table.integer(r, column)) ^ kSignBit; }); break;
    case ColumnKind::DateTime:
        fill([&](int r) { return std::uint64_t(table.dateTimeMsecs(r, column)) ^ kSignBit; });
        break;
    case ColumnKind::Text: {
        const std::vector<qint32> ranks = textRanks(table, column);
        fill([&](int r) { return std::uint64_t(ranks[size_t(r)]) + 1; });
        break;
    }
    case ColumnKind::Bytes: break; // not sorted: every row compares equal
    }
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
