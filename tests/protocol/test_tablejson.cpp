#include "protocol/tablejson.h"
#include "protocol/jsonwriter.h"

#include <gtest/gtest.h>

#include <charconv>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <cmath>
#include <string>

using namespace Protocol;

namespace {

std::string meta(const char *name, int code)
{
    return std::string("[\"") + name + "\"," + std::to_string(code) + ",0,0,0,4,4,0,true,false,0,false,false]";
}

std::string oneColumn(const char *name, int code, const std::string &values)
{
    return "{\"table\":[" + meta(name, code) + "],\"" + name + "\":" + values + "}";
}

} // namespace

TEST(TableJson, everyTypeCodeGivesItsKindAndRoundTrips)
{
    struct Case
    {
        int code;
        ColumnKind kind;
        std::string values;
    };
    const Case cases[] = {
        {1, ColumnKind::Text, R"(["a","Ğü",null])"},
        {26, ColumnKind::Text, R"(["FREN \"BALATA\"\n"])"},
        {5, ColumnKind::Int32, "[-32768,7]"},
        {6, ColumnKind::Int32, "[2147483647,-2147483648]"},
        {12, ColumnKind::Int32, "[65535]"},
        {13, ColumnKind::Int64, "[1,4294967295]"},
        {28, ColumnKind::Int32, "[-5]"},
        {29, ColumnKind::Int32, "[200]"},
        {18, ColumnKind::Int64, "[9007199254740993,-1]"},
        {19, ColumnKind::Int64, "[42,9223372036854775807]"},
        {7, ColumnKind::Float, "[125.5,0.1,-3]"},
        {27, ColumnKind::Float, "[1.5E20]"},
        {25, ColumnKind::Currency, "[10.25]"},
        {8, ColumnKind::Currency, "[3.5]"},
        {4, ColumnKind::Bool, "[true,false,null]"},
        {2, ColumnKind::DateTime, R"(["2024-03-05"])"},
        {10, ColumnKind::DateTime, R"(["12:34:56"])"},
        {11, ColumnKind::DateTime, R"(["2024-03-05 12:34:56.7"])"},
        {24, ColumnKind::DateTime, R"(["2024-02-29 23:59:59.999"])"},
        {3, ColumnKind::Bytes, "[[0,1,255]]"},
        {9, ColumnKind::Bytes, "[[]]"},
        {15, ColumnKind::Bytes, "[[7]]"},
        {33, ColumnKind::Bytes, "[null]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto table = tableFromJson(oneColumn("C", c.code, c.values));
        ASSERT_TRUE(table.has_value()) << table.error().message.toStdString();
        EXPECT_EQ(table->column(0).kind, c.kind);
        // Writing and reading again gives the same cells.
        auto again = tableFromJson(tableToJson(*table));
        ASSERT_TRUE(again.has_value()) << again.error().message.toStdString();
        ASSERT_EQ(again->rowCount(), table->rowCount());
        EXPECT_EQ(again->column(0).typeCode, c.code);
        for (int r = 0; r < table->rowCount(); ++r)
            EXPECT_EQ(again->value(r, 0), table->value(r, 0)) << "row " << r;
    }
}

TEST(TableJson, datesKeepMillisecondsAndDefaultToMidnight)
{
    auto t = tableFromJson(oneColumn("T", 24, R"(["2024-03-05 12:34:56.7","2024-03-05","2024-03-05 12:34:56.70"])"));
    ASSERT_TRUE(t.has_value()) << t.error().message.toStdString();
    EXPECT_EQ(t->dateTime(0, 0), QDateTime(QDate(2024, 3, 5), QTime(12, 34, 56, 7)));
    EXPECT_EQ(t->dateTime(1, 0), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(t->dateTime(2, 0), QDateTime(QDate(2024, 3, 5), QTime(12, 34, 56, 70)));
    EXPECT_EQ(tableToJson(*t).find("12:34:56.7\"") != std::string::npos, true);

    auto time = tableFromJson(oneColumn("T", 10, R"(["08:05:00"])"));
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->dateTime(0, 0).time(), QTime(8, 5));
}

TEST(TableJson, emptyForms)
{
    auto none = tableFromJson(R"({"table":[]})");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->columnCount(), 0);
    EXPECT_EQ(none->rowCount(), 0);

    auto noRows = tableFromJson(oneColumn("A", 26, "[]"));
    ASSERT_TRUE(noRows.has_value());
    EXPECT_EQ(noRows->columnCount(), 1);
    EXPECT_EQ(noRows->rowCount(), 0);
    EXPECT_EQ(tableToJson(ClientTable()), R"({"table":[]})");
}

TEST(TableJson, scaleIsASigned16BitValue)
{
    auto t = tableFromJson(R"({"table":[["F",7,0,0,65534,8,8,0,true,false,0,false,false]],"F":[1]})");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->column(0).scale, -2);
}

TEST(TableJson, numericColumnsAcceptNumbersWrittenAsText)
{
    auto t = tableFromJson(
        R"({"table":[["N",6,0,0,0,4,4,0,true,false,0,false,false],["F",7,1,0,0,8,8,0,true,false,0,false,false]],"N":["12"],"F":["1.25"]})");
    ASSERT_TRUE(t.has_value()) << t.error().message.toStdString();
    EXPECT_EQ(t->integer(0, 0), 12);
    EXPECT_DOUBLE_EQ(t->number(0, 1), 1.25);
}

// A table is sized before its cells are read, without zeroing: a null cell's value is written
// as 0 all the same, for the sums and sorts that read a column's values straight.
TEST(TableJson, nullCellsOfEveryKindReadAsZero)
{
#ifdef M_PERTURB
    mallopt(M_PERTURB, 0x5A); // what malloc hands out is filled, not left as the kernel's zeros
#endif
    const struct
    {
        int code;
        const char *values;
    } cases[] = {{6, "[null,7,null]"},      {18, "[null,7,null]"},   {7, "[null,7.5,null]"},
                 {5, "[null,null,7]"},      {4, "[null,true,null]"}, {11, R"([null,"2024-01-02",null])"},
                 {26, R"([null,"a",null])"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values);
        std::string values = c.values;
        for (int i = 0; i < 200; ++i) // rows enough for the cells to come from the heap's fresh memory
            values.insert(values.size() - 1, ",null");
        const auto table = tableFromJson(oneColumn("C", c.code, values));
        ASSERT_TRUE(table.has_value()) << table.error().message.toStdString();
        for (int r = 0; r < table->rowCount(); ++r) {
            if (!table->isNull(r, 0))
                continue;
            if (table->column(0).kind == ColumnKind::Text)
                EXPECT_EQ(table->utf8(r, 0), "") << r;
            else if (table->column(0).kind == ColumnKind::DateTime)
                EXPECT_EQ(table->dateTimeMsecs(r, 0), 0) << r;
            else
                EXPECT_EQ(table->number(r, 0), 0.0) << r;
        }
    }
#ifdef M_PERTURB
    mallopt(M_PERTURB, 0);
#endif
}

TEST(TableJson, malformedTablesAreErrors)
{
    const std::string twoCols = "{\"table\":[" + meta("A", 6) + "," + meta("B", 6) + "],";
    const std::string cases[] = {
        twoCols + R"("A":[1,2],"B":[1]})",  // column arrays of different length
        oneColumn("A", 99, "[1]"),          // unknown type code
        oneColumn("A", 6, R"(["x"])"),      // text in a number column
        oneColumn("A", 26, "[5]"),          // number in a text column
        oneColumn("A", 26, R"(["a",5])"),   // after a string: a number's second word is no kind
        oneColumn("A", 26, R"(["a",1.5e300,"b"])"),
        oneColumn("A", 26, R"(["a",true])"),
        oneColumn("A", 26, R"([null,"a",[],"b"])"),
        oneColumn("A", 26, R"([null,"a",{}])"),
        oneColumn("A", 4, "[1]"),           // number in a boolean column
        oneColumn("A", 6, "[1.5]"),         // fraction in an integer column
        oneColumn("A", 6, "[3000000000]"),  // out of 32-bit range
        oneColumn("A", 13, "[4294967296]"), // out of UInt32 range
        oneColumn("A", 13, "[-1]"),
        oneColumn("A", 19, "[18446744073709551615]"), // UInt64 beyond what a table holds
        oneColumn("A", 19, "[-1]"),
        oneColumn("A", 18, "[1e300]"), // no integer holds it
        oneColumn("A", 18, "[9.3e18]"),
        oneColumn("A", 6, "[-1e300]"),
        oneColumn("A", 24, R"(["2024-13-01"])"), // impossible date
        oneColumn("A", 24, R"(["yesterday"])"),
        oneColumn("A", 3, "[[256]]"),                                          // not a byte
        "{\"table\":[" + meta("A", 6) + "]}",                                  // no values for a column
        R"({"table":[["A",6,0,0,0,4,4,0,true,false,0,false,false]],"A":[1,2)", // truncated
        R"({"tablo":[]})",
        R"([1,2,3])",
        "",
    };
    for (const std::string &json : cases) {
        SCOPED_TRACE(json);
        auto t = tableFromJson(json);
        ASSERT_FALSE(t.has_value());
        EXPECT_FALSE(t.error().message.isEmpty());
    }
}

// Numbers of whole cents take a fast path; it must give exactly what the general shortest
// form gives, or the same table would travel differently depending on its values.
TEST(TableJson, numbersWrittenByTheFastPathMatchTheShortestForm)
{
    const auto general = [](double v) {
        char buf[32];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    const auto written = [](double v) {
        char buf[32];
        return std::string(buf, Protocol::Json::writeDouble(buf, v));
    };
    const double cases[] = {0.0,     0.5,     0.01,     0.05,  0.1,      0.29,      1.0,       -1.0,
                            10.5,    100,     12345.67, -0.07, 99999.99, -99999.99, 100000,    100000.01,
                            1e5 - 1, 1e7,     0.125,    1.005, 0.001,    1e-9,      123.456,   2.675,
                            400.45,  -304.34, 3e-5,     1e15,  65535.35, 0.3,       0.1 + 0.2, 1.0 / 3};
    for (const double v : cases)
        EXPECT_EQ(written(v), general(v)) << "value " << general(v);
    // Every cent of the first thousand units, and the same values computed the way prices
    // are (a rate applied, then rounded).
    for (int cents = -100000; cents <= 100000; ++cents) {
        const double v = cents / 100.0;
        ASSERT_EQ(written(v), general(v));
        const double discounted = std::round(v * 0.85 * 100.0) / 100.0;
        ASSERT_EQ(written(discounted), general(discounted));
    }
    // The doubles next to a whole number of cents are not that number, however near: at every
    // scale of the fast path's range, and around the powers of two, where the gap between
    // doubles halves below.
    for (const double unit : {0.01, 1.0, 100.0, 10000.0, 99999.0}) {
        for (int step = -300; step <= 300; ++step) {
            const double v = unit + step / 100.0;
            for (const double near : {std::nextafter(v, 1e9), std::nextafter(v, -1e9), v})
                ASSERT_EQ(written(near), general(near));
        }
    }
    for (int e = -10; e <= 17; ++e) {
        const double power = std::ldexp(1.0, e);
        double v = power;
        for (int n = 0; n < 4; ++n, v = std::nextafter(v, 0.0)) {
            ASSERT_EQ(written(v), general(v));
            ASSERT_EQ(written(-v), general(-v));
        }
        v = power;
        for (int n = 0; n < 4; ++n, v = std::nextafter(v, 1e9))
            ASSERT_EQ(written(v), general(v));
    }
}

// Numbers at the edges of what a double holds are written in a form that reads back as the
// same double: 2^64 and above with an exponent (as a plain integer no reader takes it),
// negative zero with its sign.
TEST(TableJson, extremeNumbersReadBackAsTheSameDouble)
{
    const double cases[] = {
        0x1p63, 0x1p64, 1e19, -1e19, 1e300, -1.7976931348623157e308, 4.9e-324, -0.0, 123456789012345678.0};
    for (const int code : {7, 25}) {
        for (const double v : cases) {
            SCOPED_TRACE(v);
            ClientTable table;
            table.addColumn(
                ColumnInfo{QStringLiteral("N"), code == 7 ? ColumnKind::Float : ColumnKind::Currency, code});
            table.appendNumber(v);
            table.endRow();
            const std::string json = tableToJson(table);
            auto again = tableFromJson(json);
            ASSERT_TRUE(again.has_value()) << json << ": " << again.error().message.toStdString();
            EXPECT_EQ(again->number(0, 0), v) << json;
            EXPECT_EQ(std::signbit(again->number(0, 0)), std::signbit(v)) << json;
        }
    }
}

// Text is searched for what needs an escape a word at a time: an escape is found wherever it
// lies in a word, in a cell that ends inside a word or at the end of the column, and the
// cells around it are written unchanged.
TEST(TableJson, escapesAreFoundAtEveryPlaceOfAWord)
{
    struct Escape
    {
        char byte;
        const char *written;
    };
    const Escape escapes[] = {
        {'"', R"(\")"}, {'\\', R"(\\)"}, {'\n', R"(\n)"}, {'\t', R"(\t)"}, {'\x01', R"(\u0001)"},
        {'\x1f', R"(\u001f)"}, {'\b', R"(\u0008)"}, {'\f', R"(\u000c)"},
    };
    for (const Escape &e : escapes) {
        SCOPED_TRACE(int(e.byte));
        ClientTable table;
        table.addColumn(ColumnInfo{QStringLiteral("T"), ColumnKind::Text, 26});
        std::string expected = "[";
        // Bytes next to the escapes that need none: the last of the controls' neighbours, a
        // space, and the bytes of a UTF-8 letter (high bit set).
        const std::string around[] = {"x", " ", "\x7f", "\xc4\x9f"};
        int row = 0;
        for (int length = 1; length <= 19; ++length) {
            for (int at = 0; at < length; ++at) {
                const std::string &fill = around[size_t(row++) % 4];
                std::string cell;
                std::string json = "\"";
                for (int i = 0; i < length; ++i) {
                    cell += i == at ? std::string(1, e.byte) : fill;
                    json += i == at ? std::string(e.written) : fill;
                }
                json += '"';
                table.appendText(std::string_view(cell));
                table.endRow();
                expected += (expected.size() > 1 ? "," : "") + json;
                if (row % 7 == 0) { // a null between, and an empty cell
                    table.appendNull();
                    table.endRow();
                    table.appendText(std::string_view());
                    table.endRow();
                    expected += ",null,\"\"";
                }
            }
        }
        // The last cells are short and end the column's text: an escape in its last bytes.
        for (const int length : {1, 3, 7}) {
            const std::string cell = std::string(size_t(length - 1), 'y') + e.byte;
            table.appendText(std::string_view(cell));
            table.endRow();
            expected += ",\"" + std::string(size_t(length - 1), 'y') + e.written + "\"";
        }
        expected += "]";

        const std::string json = tableToJson(table);
        const std::size_t values = json.find("\"T\":[");
        ASSERT_NE(values, std::string::npos);
        EXPECT_EQ(json.substr(values + 4, json.size() - values - 5), expected);
        auto again = tableFromJson(json);
        ASSERT_TRUE(again.has_value()) << again.error().message.toStdString();
        ASSERT_EQ(again->rowCount(), table.rowCount());
        for (int r = 0; r < table.rowCount(); ++r) {
            ASSERT_EQ(again->utf8(r, 0), table.utf8(r, 0)) << "row " << r;
            ASSERT_EQ(again->isNull(r, 0), table.isNull(r, 0)) << "row " << r;
        }
    }
}

// A text column is read in one pass into room guessed from where its strings lie in the
// parser's buffer; nulls make that guess short and the room grows while it is read.
TEST(TableJson, textColumnsWithNullsAnywhereReadWhole)
{
    const std::string cases[] = {
        R"(["abc",null,null,"defgh",null])",
        R"([null,null,"a","bb",null,"ccc"])",
        R"([null,null,null])",
        R"([null,null,null,null,null,null,null,null])",
        R"([null,null,null,null,null,null,null,null,null])",
        R"(["",null,""])",
        R"(["only"])",
        R"([null,"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",null,null,null,null,null,null,null,"y"])",
    };
    for (const std::string &values : cases) {
        SCOPED_TRACE(values);
        auto table = tableFromJson(oneColumn("T", 26, values));
        ASSERT_TRUE(table.has_value()) << table.error().message.toStdString();
        const std::string json = tableToJson(*table);
        EXPECT_EQ(json.substr(json.find("\"T\":[") + 4), values + "}");
    }
}

// A date far outside the calendar's usual years (a damaged value in a database) is written
// with its whole year: a year of more than eight characters once overran its room and wrote
// stray bytes into the answer.
TEST(TableJson, datesOfAnyYearAreWrittenWhole)
{
    const struct
    {
        qint64 msecs;
        const char *written;
    } cases[] = {
        {0, R"("1970-01-01 00:00:00.0")"},
        {-4'000'000'000'000'000'000, R"("-126752985-12-22 16:53:20.0")"},
        {4'000'000'000'000'000'000, R"("126756924-01-11 07:06:40.0")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msecs);
        ClientTable table;
        table.addColumn(ColumnInfo{QStringLiteral("D"), ColumnKind::DateTime, 24});
        table.appendDateTimeMsecs(c.msecs);
        table.endRow();
        const std::string json = tableToJson(table);
        EXPECT_EQ(json.substr(json.find("\"D\":[") + 5), std::string(c.written) + "]}");
    }
}
