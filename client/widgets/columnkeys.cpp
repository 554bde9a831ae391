#include "columnkeys.h"

#include "turkishtext.h"

#include <algorithm>
#include <array>
#include <functional>
#include <bit>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Widgets {

using Protocol::ColumnKind;

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

// A number's bits turned so that unsigned order is numeric order (zero of either sign alike).
std::uint64_t orderedKey(double x)
{
    if (x == 0)
        x = 0; // -0 and 0 are equal
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return bits >> 63 ? ~bits : bits | kSignBit;
}

// An integer's, date-time's or boolean's: the sign bit turned, so that unsigned order is numeric.
template<typename Integer>
requires std::is_integral_v<Integer> std::uint64_t orderedKey(Integer v)
{
    return std::uint64_t(qint64(v)) ^ kSignBit;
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
    // put beside the next above it. Each kind reads its own storage in a loop of its own.
    const Protocol::ClientTable::RawColumn raw = table.raw(column);
    const int rows = table.rowCount();
    const auto fill = [&](auto keyOf) {
        m_ordered.resize(size_t(rows));
        std::uint64_t *out = m_ordered.data();
        for (int r = 0; r < rows; ++r)
            out[r] = std::max<std::uint64_t>(keyOf(r), 1);
        // Nulls are few and kept as bits: they are set afterwards, a byte of rows at a time.
        for (std::size_t byte = 0; byte < raw.nullBytes; ++byte) {
            for (unsigned bits = raw.nulls[byte]; bits != 0; bits &= bits - 1) {
                const std::size_t r = byte * 8 + std::size_t(std::countr_zero(bits));
                if (r < std::size_t(rows))
                    out[r] = 0;
            }
        }
    };
    const bool numbers =
        withNumbers(table, column, [&](const auto *values) { fill([&](int r) { return orderedKey(values[r]); }); });
    if (!numbers && table.column(column).kind == ColumnKind::Text) {
        const std::vector<qint32> ranks = textRanks(table, column);
        fill([&](int r) { return std::uint64_t(ranks[size_t(r)]) + 1; });
    }
    // Bytes are not sorted: every row compares equal.
}

// A least-significant-digit radix sort on bytes of the keys: each pass is stable, so rows of one
// key stay in the order they came in. Bytes that every key shares (the high bytes of small
// integers and of text ranks) order nothing and are skipped.
void ColumnKeys::sortRows(std::vector<int> &rows, bool descending, SortScratch &scratch) const
{
    const std::size_t n = rows.size();
    if (m_ordered.empty() || n < 2)
        return;
    const std::uint64_t flip = descending ? ~std::uint64_t(0) : 0;
    auto &from = scratch.from;
    auto &to = scratch.to;
    from.resize(n);
    to.resize(n);
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    const std::uint64_t first = m_ordered[size_t(rows[0])] ^ flip;
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = m_ordered[size_t(rows[i])] ^ flip;
        from[i] = {key, rows[i]};
        differ |= key ^ first;
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(key >> (8 * d)) & 0xFF];
    }
    for (int d = 0; d < 8; ++d) {
        const int shift = 8 * d;
        if (((differ >> shift) & 0xFF) == 0)
            continue;
        auto &count = counts[size_t(d)];
        std::uint32_t place = 0;
        for (std::uint32_t &c : count)
            place += std::exchange(c, place);
        for (const auto &e : from)
            to[count[(e.key >> shift) & 0xFF]++] = e;
        from.swap(to);
    }
    for (std::size_t i = 0; i < n; ++i)
        rows[i] = from[i].row;
}

KeySet::KeySet(const std::vector<std::string> &keys)
{
    std::size_t room = 16;
    while (room < keys.size() * 2)
        room *= 2;
    m_slots.assign(room, 0);
    m_ends.reserve(keys.size());
    std::size_t bytes = 0;
    for (const std::string &key : keys)
        bytes += key.size();
    m_blob.reserve(bytes);
    for (const std::string &key : keys) {
        const std::uint64_t hash = hashOf(key);
        const std::size_t slot = slotOf(hash, key);
        if (m_slots[slot] != 0)
            continue; // given twice
        m_blob.append(key);
        m_ends.push_back(std::uint32_t(m_blob.size()));
        m_slots[slot] = (hash & kTagBits) | m_ends.size();
    }
}

bool KeySet::contains(std::string_view key) const
{
    return !m_slots.empty() && m_slots[slotOf(hashOf(key), key)] != 0;
}

bool KeySet::containsText(std::string_view text) const
{
    return !m_slots.empty() && m_slots[slotOf(hashOf('\1', text), false, '\1', text)] != 0;
}

namespace {

std::uint64_t load64(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint32_t load32(const char *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The finaliser of MurmurHash3: every bit of the input moves every bit of the output, so that
// both the slot (low bits) and the tag (high bits) are well spread.
std::uint64_t avalanche(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

} // namespace

// Filter keys are short (a code, a name, eight bytes of a number): eight bytes a step, the last
// step overlapping the one before it instead of a loop over the tail.
std::uint64_t KeySet::hashOf(char first, std::string_view rest)
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char *p = rest.data();
    const std::size_t n = rest.size();
    std::uint64_t h = (std::uint64_t(std::uint8_t(first)) + 1) * kMul ^ n;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            h = std::rotl((h ^ load64(p + i)) * kMul, 31);
        h = (h ^ load64(p + n - 8)) * kMul;
    } else if (n >= 4) {
        h = (h ^ (std::uint64_t(load32(p)) << 32 | load32(p + n - 4))) * kMul;
    } else if (n > 0) {
        const std::uint64_t v = std::uint64_t(std::uint8_t(p[0])) << 16 | std::uint64_t(std::uint8_t(p[n / 2])) << 8 |
                                std::uint8_t(p[n - 1]);
        h = (h ^ v) * kMul;
    }
    return avalanche(h);
}

std::size_t KeySet::slotOf(std::uint64_t hash, bool empty, char first, std::string_view rest) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    for (; m_slots[i] != 0; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if ((slot & kTagBits) != (hash & kTagBits))
            continue;
        const std::string_view key = at((slot & ~kTagBits) - 1);
        if (empty ? key.empty()
                  : key.size() == rest.size() + 1 && key.front() == first &&
                        std::memcmp(key.data() + 1, rest.data(), rest.size()) == 0)
            break;
    }
    return i;
}

std::vector<std::string> KeySet::keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_ends.size());
    for (std::size_t i = 0; i < m_ends.size(); ++i)
        keys.emplace_back(at(i));
    return keys;
}

std::string filterKey(const Protocol::ClientTable &table, int row, int column)
{
    std::string key;
    writeFilterKey(key, table, row, column);
    return key;
}

void writeFilterKey(std::string &key, const Protocol::ClientTable &table, int row, int column)
{
    key.clear();
    if (column < 0 || table.isNull(row, column))
        return;
    key.push_back('\1'); // non-null values never give the empty key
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
}

} // namespace Widgets
