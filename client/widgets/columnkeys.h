#pragma once

#include "protocol/clienttable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Widgets {

// Calls `f` once with a pointer to a column's values where they are kept as numbers: doubles,
// 32- or 64-bit integers, date-times as 64-bit milliseconds, booleans as bytes; one row a value.
// False, and no call, for text and bytes columns.
template<typename F> bool withNumbers(const Protocol::ClientTable &table, int column, F &&f)
{
    const Protocol::ClientTable::RawColumn raw = table.raw(column);
    switch (table.column(column).kind) {
    case Protocol::ColumnKind::Float:
    case Protocol::ColumnKind::Currency: f(raw.f64); return true;
    case Protocol::ColumnKind::Int32: f(raw.i32); return true;
    case Protocol::ColumnKind::Int64:
    case Protocol::ColumnKind::DateTime: f(raw.i64); return true;
    case Protocol::ColumnKind::Bool: f(raw.b); return true;
    case Protocol::ColumnKind::Text:
    case Protocol::ColumnKind::Bytes: return false;
    }
    return false;
}

// Typed sort keys of one table column for every row: numbers and dates compare as numbers,
// texts by their Turkish collation order (each distinct text is ranked once, so a sort
// compares integers). Nulls come first. Built once per table and column, as one unsigned key
// a row, so that a sort compares plain numbers inline.
class ColumnKeys final
{
public:
    ColumnKeys() = default;
    ColumnKeys(const Protocol::ClientTable &table, int column);

    // <0, 0, >0 like strcmp; rows equal in value compare equal (callers break ties by row).
    int compare(int a, int b) const
    {
        const std::uint64_t x = key(a), y = key(b);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    // The row's place as one number: rows compare as their keys do; a null is 0.
    std::uint64_t key(int row) const { return m_ordered.empty() ? 0 : m_ordered[size_t(row)]; }

    // Room a sort works in, kept by its caller so that sorting again allocates nothing.
    struct SortScratch
    {
        struct Keyed
        {
            std::uint64_t key;
            int row;
        };
        std::vector<Keyed> from, to;
    };
    // Puts the rows in the order of their keys, ascending or descending. Rows of one value keep
    // their order either way (a stable sort), so a list sorted on one column and then on another
    // is ordered by the second, then by the first.
    void sortRows(std::vector<int> &rows, bool descending, SortScratch &scratch) const;

private:
    std::vector<std::uint64_t> m_ordered; // empty: the column is not sorted (every row compares equal)
};

// The keys a value filter accepts, in one block: built once when the filter is set, and asked
// once for each distinct value of its column. Equal keys are kept once.
class KeySet final
{
public:
    KeySet() = default;
    explicit KeySet(const std::vector<std::string> &keys);

    bool contains(std::string_view key) const;
    // Whether the key of a text cell holding `text` is here, without writing that key out.
    bool containsText(std::string_view text) const;
    std::size_t size() const { return m_ends.size(); }
    std::vector<std::string> keys() const; // in the order first given

private:
    static constexpr std::uint64_t kTagBits = ~std::uint64_t(0xFFFFFFFF); // the upper half of a slot
    // A key is hashed as its first byte (the kind of value) and the bytes after it, so that a
    // cell's value can be looked up as it stands in the table.
    static std::uint64_t hashOf(char first, std::string_view rest);
    static std::uint64_t hashOf(std::string_view key) { return key.empty() ? 0 : hashOf(key.front(), key.substr(1)); }
    // The slot that holds the key `first` + `rest` (the empty key when `empty`), or the empty
    // slot where it would go.
    std::size_t slotOf(std::uint64_t hash, bool empty, char first, std::string_view rest) const;
    std::size_t slotOf(std::uint64_t hash, std::string_view key) const
    {
        return key.empty() ? slotOf(hash, true, 0, {}) : slotOf(hash, false, key.front(), key.substr(1));
    }
    std::string_view at(std::size_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_blob.data() + begin, m_ends[i] - begin);
    }

    std::string m_blob;                // the keys back to back
    std::vector<std::uint32_t> m_ends; // end of each key in m_blob
    // Open addressing, at most half full: the upper half of a key's hash beside its index + 1
    // (0: an empty slot), so that most misses compare no bytes.
    std::vector<std::uint64_t> m_slots;
};

// The identity of a cell's value for value filters: equal values give equal keys within a column.
std::string filterKey(const Protocol::ClientTable &table, int row, int column);
// The same key written into `out` (emptied first), so that a loop over many rows reuses one buffer.
void writeFilterKey(std::string &out, const Protocol::ClientTable &table, int row, int column);

} // namespace Widgets
