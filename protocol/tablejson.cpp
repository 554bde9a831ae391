#include "tablejson.h"

#include "jsondates.h"
#include "jsonwriter.h"
#include "largebuffers.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>
#include <cstring>

namespace Protocol {

namespace {

using namespace simdjson;

bool kindOfTypeCode(int64_t code, ColumnKind &kind)
{
    switch (code) {
    case 1:
    case 26: kind = ColumnKind::Text; return true;
    case 5:
    case 6:
    case 12:
    case 28:
    case 29: kind = ColumnKind::Int32; return true;
    case 13: // UInt32: its upper half does not fit a 32-bit signed integer
    case 18:
    case 19: kind = ColumnKind::Int64; return true;
    case 7:
    case 27: kind = ColumnKind::Float; return true;
    case 25:
    case 8: kind = ColumnKind::Currency; return true;
    case 4: kind = ColumnKind::Bool; return true;
    case 2:
    case 10:
    case 11:
    case 24: kind = ColumnKind::DateTime; return true;
    case 3:
    case 9:
    case 15:
    case 33: kind = ColumnKind::Bytes; return true;
    default: return false;
    }
}

Error malformed(const QString &what)
{
    return Error{QStringLiteral("Sunucu cevabı bozuk: ") + what};
}

QString name(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Reads a number that may be written as a string (numeric columns accept both).
bool readNumber(const dom::element &v, double &out)
{
    switch (v.type()) {
    case dom::element_type::INT64: out = double(int64_t(v)); return true;
    case dom::element_type::UINT64: out = double(uint64_t(v)); return true;
    case dom::element_type::DOUBLE: out = double(v); return true;
    case dom::element_type::STRING: {
        const std::string_view s = v.get_string().value_unsafe();
        const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
        return res.ec == std::errc() && res.ptr == s.data() + s.size();
    }
    default: return false;
    }
}

// A whole number that a 64-bit signed integer holds; numbers beyond it (a UInt64 above
// 2^63 - 1, a double of 1e300) are refused rather than wrapped or converted out of range.
bool readInteger(const dom::element &v, int64_t &out)
{
    switch (v.type()) {
    case dom::element_type::INT64: out = int64_t(v); return true;
    case dom::element_type::UINT64: return false; // only numbers above INT64_MAX come as UINT64
    case dom::element_type::DOUBLE: {
        const double d = double(v);
        if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d))
            return false;
        out = int64_t(d);
        return true;
    }
    case dom::element_type::STRING: {
        const std::string_view s = v.get_string().value_unsafe();
        const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
        return res.ec == std::errc() && res.ptr == s.data() + s.size();
    }
    default: return false;
    }
}

// Sets one cell; false when the value has the wrong kind.
bool readCell(ClientTable &t, int col, int row, ColumnKind kind, int typeCode, const dom::element &v)
{
    if (v.is_null()) {
        t.bulkNull(col, row);
        return true;
    }
    switch (kind) {
    case ColumnKind::Text: {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        t.bulkText(col, row, s);
        return true;
    }
    case ColumnKind::Int32:
    case ColumnKind::Int64: {
        int64_t i = 0;
        if (!readInteger(v, i))
            return false;
        if (kind == ColumnKind::Int32 && (i < INT32_MIN || i > INT32_MAX))
            return false;
        if ((typeCode == 13 && (i < 0 || i > UINT32_MAX)) || (typeCode == 19 && i < 0))
            return false;
        t.bulkInteger(col, row, i);
        return true;
    }
    case ColumnKind::Float:
    case ColumnKind::Currency: {
        double d = 0;
        if (!readNumber(v, d))
            return false;
        t.bulkNumber(col, row, d);
        return true;
    }
    case ColumnKind::Bool: {
        bool b = false;
        if (v.get_bool().get(b))
            return false;
        t.bulkBool(col, row, b);
        return true;
    }
    case ColumnKind::DateTime: {
        std::string_view s;
        qint64 msecs = 0;
        if (v.get_string().get(s) || !Dates::parse(s, msecs))
            return false;
        t.bulkDateTimeMsecs(col, row, msecs);
        return true;
    }
    case ColumnKind::Bytes: {
        if (v.is_string()) {
            const std::string_view s = v.get_string().value_unsafe();
            t.bulkBytes(col, row, QByteArray(s.data(), qsizetype(s.size())));
            return true;
        }
        dom::array arr;
        if (v.get_array().get(arr))
            return false;
        QByteArray bytes;
        bytes.reserve(qsizetype(arr.size()));
        for (dom::element b : arr) {
            int64_t x = 0;
            if (b.get_int64().get(x) || x < 0 || x > 255)
                return false;
            bytes.append(char(x));
        }
        t.bulkBytes(col, row, std::move(bytes));
        return true;
    }
    }
    return false;
}

// A column's values are read straight from the parser's tape, the form simdjson documents for
// its parsed documents: one 64-bit word per value (its kind in the top byte), a number's value
// in the word after it, a string as an offset into the string buffer where its 32-bit length
// and bytes lie, an array's first word pointing past its last.
class Tape
{
public:
    Tape(const internal::tape_ref &at)
        : m_words(at.doc->tape.get())
        , m_strings(at.doc->string_buf.get())
    {}
    char kind(std::size_t i) const { return char(m_words[i] >> 56); }
    std::size_t after(std::size_t array) const { return std::uint32_t(m_words[array]); }
    std::uint64_t next(std::size_t i) const { return m_words[i + 1]; }
    std::size_t stringAt(std::size_t i) const { return std::size_t(m_words[i] & internal::JSON_VALUE_MASK); }
    std::uint32_t length(std::size_t at) const
    {
        std::uint32_t n = 0;
        std::memcpy(&n, m_strings + at, sizeof n);
        return n;
    }
    std::string_view string(std::size_t i) const
    {
        const std::size_t at = stringAt(i);
        return {reinterpret_cast<const char *>(m_strings + at + 4), length(at)};
    }
private:
    const std::uint64_t *m_words;
    const std::uint8_t *m_strings;
};

} // namespace
} // namespace Protocol

// An element keeps its place on the tape to itself, but lets simdjson's string builder see it:
// the table reader is given that sight through a builder of its own.
namespace Protocol {
namespace {
struct TapeSight;
}
} // namespace Protocol
template<> class simdjson::internal::string_builder<Protocol::TapeSight>
{
public:
    static internal::tape_ref of(const dom::array &a) { return a.tape; }
};

namespace Protocol {
namespace {

using TapeSightOf = simdjson::internal::string_builder<TapeSight>;

template<typename T> bool fromText(std::string_view s, T &out)
{
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Fills column c from its array of values; returns the row of the first value of the wrong
// kind, or -1 when every value fits. The rules are readCell's, one loop per kind.
int readColumn(ClientTable &t, int c, ColumnKind kind, int typeCode, const dom::array &values)
{
    const Tape tape(TapeSightOf::of(values));
    const std::size_t first = TapeSightOf::of(values).json_index + 1;
    const std::size_t last = tape.after(first - 1) - 1; // the closing ']'
    ClientTable::FillColumn f = t.fill(c);
    int r = 0;
    switch (kind) {
    case ColumnKind::Text: {
        // The column's strings lie one after another in the parser's string buffer, each with
        // its length before it and a zero after it: from the first to the last is room enough
        // for all, and exactly enough less five bytes a row when none is null. Only when every
        // value takes one word (a string, null, true or false) is the tape walked back to the
        // last string: the second word of a number is not a kind.
        std::size_t spanEnd = 0;
        std::size_t room = 0;
        std::size_t from = first;
        std::size_t to = last;
        if (last - first == std::size_t(t.rowCount())) {
            while (from < last && tape.kind(from) == 'n')
                ++from;
            while (to > from && tape.kind(to - 1) == 'n')
                --to;
            if (from == last) { // a column nobody filled in
                f.setAllNull(t.rowCount());
                std::fill(f.ends, f.ends + t.rowCount(), 0);
                f.blob->clear();
                return -1;
            }
        }
        if (from < to && tape.kind(from) == '"' && tape.kind(to - 1) == '"' && last - first == std::size_t(t.rowCount())) {
            const std::size_t begin = tape.stringAt(from);
            spanEnd = tape.stringAt(to - 1) + 4 + tape.length(tape.stringAt(to - 1)) + 1;
            const std::size_t span = spanEnd - begin;
            const std::size_t separators = std::size_t(t.rowCount()) * 5;
            room = span > separators ? span - separators : 0;
        }
        // Strings are copied 16 bytes at a time, past their end: the string buffer has the
        // parser's padding after its last string, the blob kSlack bytes of room after its room.
        constexpr std::size_t kSlack = 16;
        TextBlock &blob = *f.blob;
        blob.resize(room + kSlack);
        char *out = blob.data();
        std::size_t used = 0;
        for (std::size_t i = first; i < last; ++i, ++r) {
            const char k = tape.kind(i);
            if (k == '"') {
                const std::size_t at = tape.stringAt(i);
                const std::uint32_t n = tape.length(at);
                if (used + n > room) {
                    // Nulls made the first guess short: what is left of the span is enough.
                    room = spanEnd > at ? used + (spanEnd - at) : std::max(room * 2, used + n);
                    blob.resize(room + kSlack);
                    out = blob.data();
                }
                const char *from = tape.string(i).data();
                for (std::size_t done = 0; done < n; done += kSlack)
                    std::memcpy(out + used + done, from + done, kSlack);
                used += n;
            } else if (k == 'n') {
                f.setNull(r);
            } else {
                blob.resize(used);
                return r;
            }
            f.ends[r] = quint32(used);
        }
        blob.resize(used);
        return -1;
    }
    case ColumnKind::Int32:
    case ColumnKind::Int64: {
        const std::int64_t low = kind == ColumnKind::Int32 ? INT32_MIN : INT64_MIN;
        std::int64_t high = kind == ColumnKind::Int32 ? INT32_MAX : INT64_MAX;
        std::int64_t least = low;
        if (typeCode == 13) {
            least = 0;
            high = UINT32_MAX;
        } else if (typeCode == 19) {
            least = 0;
        }
        for (std::size_t i = first; i < last; ++i, ++r) {
            std::int64_t v = 0;
            switch (tape.kind(i)) {
            case 'l': v = std::int64_t(tape.next(i)); ++i; break;
            case 'd': {
                double d = 0;
                const std::uint64_t bits = tape.next(i);
                std::memcpy(&d, &bits, sizeof d);
                ++i;
                if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d))
                    return r;
                v = std::int64_t(d);
                break;
            }
            case '"':
                if (!fromText(tape.string(i), v))
                    return r;
                break;
            case 'n': f.setNull(r); break; // written as 0, in range of every kind
            default: return r; // a number beyond 64 bits, a boolean, an array, an object
            }
            if (v < least || v > high)
                return r;
            if (kind == ColumnKind::Int32)
                f.i32[r] = qint32(v);
            else
                f.i64[r] = v;
        }
        return -1;
    }
    case ColumnKind::Float:
    case ColumnKind::Currency:
        for (std::size_t i = first; i < last; ++i, ++r) {
            double d = 0;
            switch (tape.kind(i)) {
            case 'd': {
                const std::uint64_t bits = tape.next(i);
                std::memcpy(&d, &bits, sizeof d);
                ++i;
                break;
            }
            case 'l': d = double(std::int64_t(tape.next(i))); ++i; break;
            case 'u': d = double(tape.next(i)); ++i; break;
            case '"':
                if (!fromText(tape.string(i), d))
                    return r;
                break;
            case 'n': f.setNull(r); break; // written as 0
            default: return r;
            }
            f.f64[r] = d;
        }
        return -1;
    case ColumnKind::Bool:
        for (std::size_t i = first; i < last; ++i, ++r) {
            switch (tape.kind(i)) {
            case 't': f.b[r] = 1; break;
            case 'f': f.b[r] = 0; break;
            case 'n':
                f.setNull(r);
                f.b[r] = 0;
                break;
            default: return r;
            }
        }
        return -1;
    case ColumnKind::DateTime:
        for (std::size_t i = first; i < last; ++i, ++r) {
            qint64 msecs = 0;
            switch (tape.kind(i)) {
            case '"':
                if (!Dates::parse(tape.string(i), msecs))
                    return r;
                f.i64[r] = msecs;
                break;
            case 'n':
                f.setNull(r);
                f.i64[r] = 0;
                break;
            default: return r;
            }
        }
        return -1;
    case ColumnKind::Bytes:
        // Rare and small: cell by cell.
        for (dom::element v : values) {
            if (!readCell(t, c, r, kind, typeCode, v))
                return r;
            ++r;
        }
        return -1;
    }
    return -1;
}

} // namespace

Expected<ClientTable> tableFromElement(const dom::element &element)
{
    dom::object obj;
    if (element.get_object().get(obj))
        return malformed(QStringLiteral("tablo bir nesne değil"));
    dom::array meta;
    if (obj.at_key("table").get_array().get(meta))
        return malformed(QStringLiteral("\"table\" üyesi yok"));

    ClientTable table;
    for (dom::element m : meta) {
        dom::array item;
        if (m.get_array().get(item) || item.size() < 2)
            return malformed(QStringLiteral("sütun tanımı geçersiz"));
        std::string_view colName;
        int64_t code = 0;
        if (item.at(0).get_string().get(colName) || item.at(1).get_int64().get(code))
            return malformed(QStringLiteral("sütun tanımı geçersiz"));
        ColumnInfo info;
        info.name = name(colName);
        if (!kindOfTypeCode(code, info.kind))
            return malformed(QStringLiteral("bilinmeyen sütun tipi %1 (%2)").arg(code).arg(info.name));
        info.typeCode = int(code);
        int64_t n = 0;
        if (item.size() > 4 && !item.at(4).get_int64().get(n))
            info.scale = qint16(static_cast<uint16_t>(n)); // a signed 16-bit value on the wire
        if (item.size() > 5 && !item.at(5).get_int64().get(n))
            info.size = int(n);
        if (item.size() > 6 && !item.at(6).get_int64().get(n))
            info.precision = int(n);
        bool nullable = true;
        if (item.size() > 8 && !item.at(8).get_bool().get(nullable))
            info.nullable = nullable;
        table.addColumn(std::move(info));
    }

    const int cols = table.columnCount();
    std::vector<dom::array> data(static_cast<size_t>(cols));
    std::vector<bool> seen(static_cast<size_t>(cols), false);
    for (dom::key_value_pair kv : obj) {
        if (kv.key == "table")
            continue;
        const int c = table.columnIndex(name(kv.key));
        if (c < 0)
            continue; // members that name no column carry nothing for us
        if (kv.value.get_array().get(data[size_t(c)]))
            return malformed(QStringLiteral("%1 sütunu bir dizi değil").arg(table.column(c).name));
        seen[size_t(c)] = true;
    }
    size_t rows = 0;
    for (int c = 0; c < cols; ++c) {
        if (!seen[size_t(c)])
            return malformed(QStringLiteral("%1 sütununun değerleri yok").arg(table.column(c).name));
        if (c == 0)
            rows = data[0].size();
        else if (data[size_t(c)].size() != rows)
            return malformed(QStringLiteral("sütun uzunlukları farklı"));
    }
    if (rows > size_t(INT32_MAX))
        return malformed(QStringLiteral("çok fazla satır"));

    // The JSON is column-major, so is the table: fill one column at a time, each in one loop
    // of its kind straight over the parsed values.
    table.beginBulk(int(rows));
    for (int c = 0; c < cols; ++c) {
        const ColumnInfo &info = table.column(c);
        const int row = readColumn(table, c, info.kind, info.typeCode, data[size_t(c)]);
        if (row >= 0)
            return malformed(QStringLiteral("%1 sütununda %2. satırda yanlış türde değer").arg(info.name).arg(row + 1));
    }
    return table;
}

Expected<ClientTable> tableFromJson(std::string_view json)
{
    dom::parser parser;
    dom::element root;
    if (auto err = parser.parse(json.data(), json.size(), true).get(root))
        return malformed(QString::fromUtf8(error_message(err)));
    return tableFromElement(root);
}

} // namespace Protocol
