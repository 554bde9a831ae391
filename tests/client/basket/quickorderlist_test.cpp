// The quick order's list reading without a server: what pasted texts become (separators,
// either order, header rows, bad quantities, duplicates), what is refused whole, and the
// matching of a code against the codes of a search answer.

#include "client/basket/quickorder.h"
#include "client/basket/quickorderlist.h"

#include "protocol/clienttable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Basket::LineState;

// One expected line: code, quantity asked (0 when refused) and the start of the problem.
struct Want
{
    // Code as the parsed line keeps it, compared exactly, so case and punctuation stay as typed
    // (e.g. "abc-1").
    QString code;
    // Compared only when problem is empty; lines with a problem have their quantity left
    // unchecked.
    int quantity;
    // Prefix of the expected problem text; empty means the line must carry no problem at all.
    QString problem = {};
};

// One pasted text and everything its parse must yield.
struct Case
{
    const char *name;
    QString text;
    std::vector<Want> lines;
    // Expected value of headerSkipped: true only where the first row names the columns.
    bool header = false;
    // Expected list.merged; only the duplicates case folds a line into another, giving 1.
    int merged = 0;
};

// Each case parses one pasted text on its own and checks the whole result: no refusal, the header
// flag, the count of merged duplicates, and then every line in order.
TEST(QuickOrderList, PastedTexts)
{
    // Some cases pin down choices the parser makes. "5 1234567" takes 1234567 as the code because
    // it is above the largest quantity; the "too many" case shows that 1000000 is already refused.
    // In the duplicates case, "abc-1" and "ABC1" are one code, so the first line shows 2 + 3 = 5
    // while the third keeps its own 3.
    const std::vector<Case> cases = {
        {"tab", u"170400EL22\t4\n8200768913\t10\n"_s, {{u"170400EL22"_s, 4}, {u"8200768913"_s, 10}}},
        {"semicolon and CRLF", u"ABC-1;3\r\nDEF/2;7\r\n"_s, {{u"ABC-1"_s, 3}, {u"DEF/2"_s, 7}}},
        {"comma", u"ABC1,3\nDEF2 , 7"_s, {{u"ABC1"_s, 3}, {u"DEF2"_s, 7}}},
        {"blanks", u"  ABC1    3  \n"_s, {{u"ABC1"_s, 3}}},
        {"quantity first", u"3 ABC1\n5;DEF2\n"_s, {{u"ABC1"_s, 3}, {u"DEF2"_s, 5}}},
        {"code with blanks", u"17040 0EL22 4\n"_s, {{u"17040 0EL22"_s, 4}}},
        {"numeric code first", u"123456 2\n"_s, {{u"123456"_s, 2}}},
        {"numeric code after an impossible quantity", u"5 1234567\n"_s, {{u"1234567"_s, 5}}},
        {"code alone asks one", u"ABC1\n"_s, {{u"ABC1"_s, 1}}},
        {"empty lines left out", u"\n\nABC1 2\n\n\n"_s, {{u"ABC1"_s, 2}}},
        {"header skipped", u"Parça Kodu;Miktar\nABC1;2\n"_s, {{u"ABC1"_s, 2}}, true},
        {"header in either order", u"ADET\tKOD\n2\tABC1\n"_s, {{u"ABC1"_s, 2}}, true},
        {"thousands", u"ABC1;1.000\n"_s, {{u"ABC1"_s, 1000}}},
        {"whole decimal", u"ABC1;2,00\n"_s, {{u"ABC1"_s, 2}}},
        {"decimal comma with blanks", u"ABC1 2,5\n"_s, {{u"ABC1"_s, 0, u"Tam sayı"_s}}},
        {"zero", u"ABC1;0\n"_s, {{u"ABC1"_s, 0, u"Sıfır"_s}}},
        {"negative", u"ABC1;-3\n"_s, {{u"ABC1"_s, 0, u"Eksi"_s}}},
        {"fraction", u"ABC1;2.5\n"_s, {{u"ABC1"_s, 0, u"Tam sayı"_s}}},
        {"exponent", u"ABC1;1e9\n"_s, {{u"ABC1"_s, 0, u"Sayı değil"_s}}},
        {"too many", u"ABC1;1000000\n"_s, {{u"ABC1"_s, 0, u"Çok büyük"_s}}},
        {"huge", u"ABC1;99999999999999999999\n"_s, {{u"ABC1"_s, 0, u"Çok büyük"_s}}},
        {"text", u"ABC1;beş\n"_s, {{u"ABC1"_s, 0, u"Sayı değil"_s}}},
        {"long code", QString(60, u'X') + u";1"_s, {{QString(60, u'X'), 0, u"Kod çok uzun"_s}}},
        {"no code", u"---;4\n"_s, {{u"---"_s, 0, u"Kod yok"_s}}},
        {"duplicates merged",
         u"abc-1;2\nDEF2;1\nABC1;3\n"_s,
         {{u"abc-1"_s, 5}, {u"DEF2"_s, 1}, {u"ABC1"_s, 3}},
         false,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Basket::QuickOrderList list = Basket::parseQuickOrderText(c.text);
        // A bad quantity or code marks only its own line; refused stays empty for every text in
        // this table.
        EXPECT_TRUE(list.refused.isEmpty()) << list.refused.toStdString();
        EXPECT_EQ(list.headerSkipped, c.header);
        EXPECT_EQ(list.merged, c.merged);
        // ASSERT rather than EXPECT, so the loop below never indexes past the lines actually
        // parsed.
        ASSERT_EQ(list.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const Basket::QuickOrderLine &got = list.lines[i];
            EXPECT_EQ(got.code, c.lines[i].code) << i;
            // A good line must have no problem and the exact quantity; for a refused line only the
            // start of its problem is checked.
            if (c.lines[i].problem.isEmpty()) {
                EXPECT_TRUE(got.problem.isEmpty()) << i << " " << got.problem.toStdString();
                EXPECT_EQ(got.quantity, c.lines[i].quantity) << i;
            } else {
                // startsWith lets the message carry detail after the fixed prefix.
                EXPECT_TRUE(got.problem.startsWith(c.lines[i].problem)) << i << " " << got.problem.toStdString();
            }
        }
    }
}

// The same text as the duplicates case, checked for where each line points once merged.
TEST(QuickOrderList, DuplicateLineStaysWithItsOwnState)
{
    const Basket::QuickOrderList list = Basket::parseQuickOrderText(u"abc-1;2\nDEF2;1\nABC1;3\n"_s);
    ASSERT_EQ(list.lines.size(), 3u);
    // source is the 1-based line number in the pasted text.
    EXPECT_EQ(list.lines[0].source, 1);
    EXPECT_EQ(list.lines[2].source, 3);
    // mergedInto is the index of the line that absorbed this one, here the first line (0).
    EXPECT_EQ(list.lines[2].mergedInto, 0);
    // mergedCount on the absorbing line counts how many lines were folded into it.
    EXPECT_EQ(list.lines[0].mergedCount, 1);
    // itemsOf gives one item per parsed line, in the same order, so indexes match list.lines.
    const std::vector<Basket::QuickOrderItem> items = Basket::itemsOf(list);
    EXPECT_EQ(items[0].state, LineState::Waiting);
    EXPECT_EQ(items[2].state, LineState::Merged);
    // The merged item's note names the line it went into as "1. satır", using that line's source
    // number.
    EXPECT_TRUE(items[2].note.contains(u"1. satır"_s)) << items[2].note.toStdString();
}

TEST(QuickOrderList, RefusesWholeInputs)
{
    // One line over kQuickOrderMaxLines, to hit the line limit exactly.
    QString manyLines;
    for (int i = 0; i < Basket::kQuickOrderMaxLines + 1; ++i)
        manyLines += u"A%1;1\n"_s.arg(i);
    const struct
    {
        const char *name;
        QString text;
        QString starts;
    } cases[] = {
        {"too many lines", manyLines, u"Liste çok uzun"_s},
        {"too large", QString(Basket::kQuickOrderMaxBytes + 1, u'A'), u"Liste çok büyük"_s},
        {"binary", u"PK\u0003\u0004\u0000\u0000ABC;1"_s, u"Yapıştırılan veri bir parça listesi değil"_s},
        {"100 000 lines", QString(u"X;1\n"_s).repeated(100000), u"Liste çok"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Basket::QuickOrderList list = Basket::parseQuickOrderText(c.text);
        EXPECT_TRUE(list.refused.startsWith(c.starts)) << list.refused.toStdString();
        // A refused input yields no lines at all, not a partial list.
        EXPECT_TRUE(list.lines.empty());
    }
    // Exactly at the limit is still a list.
    QString atLimit;
    for (int i = 0; i < Basket::kQuickOrderMaxLines; ++i)
        atLimit += u"A%1;1\n"_s.arg(i);
    // kQuickOrderMaxLines lines exactly are accepted, so the limit is inclusive.
    EXPECT_TRUE(Basket::parseQuickOrderText(atLimit).refused.isEmpty());
}

TEST(QuickOrderList, SpreadsheetRowsFollowTheHeader)
{
    // The basket's own export: many columns, the code under "Barkod", the quantity under "Miktar".
    const std::vector<QStringList> rows = {
        {u"Seç"_s, u"Sipariş Tarihi"_s, u"Barkod"_s, u"FinishKod"_s, u"OEMNo"_s, u"Stok Açıklama"_s, u"Miktar"_s},
        {u"1"_s, u"2026-12-01"_s, u"ABC1"_s, u"F1"_s, u"OE-9"_s, u"FREN BALATASI"_s, u"12"_s},
        {},
        {u"0"_s, u"2026-12-01"_s, u"DEF2"_s, u""_s, u""_s, u"FİLTRE"_s, u"3"_s},
        {u""_s, u""_s, u""_s, u""_s, u""_s, u"Toplam"_s, u"15"_s},
    };
    // The header row decides which columns hold the code and the quantity. The blank row and the
    // totals row, whose Barkod cell is empty, give no line.
    const Basket::QuickOrderList list = Basket::quickOrderFromRows(rows);
    EXPECT_TRUE(list.headerSkipped);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].code, u"ABC1"_s);
    EXPECT_EQ(list.lines[0].quantity, 12);
    // source counts rows from 1, header and blank row included, so ABC1 is row 2 and DEF2 row 4.
    EXPECT_EQ(list.lines[0].source, 2);
    EXPECT_EQ(list.lines[1].code, u"DEF2"_s);
    EXPECT_EQ(list.lines[1].quantity, 3);
    EXPECT_EQ(list.lines[1].source, 4);
}

TEST(QuickOrderList, NormalisedCodes)
{
    // Blanks, '-', '.' and '/' are dropped and letters are upper-cased; Turkish letters become
    // their plain Latin forms.
    EXPECT_EQ(Basket::normalizedCode(u"17040 0el22"), u"170400EL22"_s);
    EXPECT_EQ(Basket::normalizedCode(u"17040-0EL.22/"), u"170400EL22"_s);
    EXPECT_EQ(Basket::normalizedCode(u"çğışöü"), u"CGISOU"_s);
}

TEST(QuickOrderList, ExactMatchesOnCodeOeNumberOrSpecialCode)
{
    Protocol::ClientTable found;
    // STOK_STOKNO and the DURUM columns are Int32; every other column is Text.
    for (const char16_t *name : {u"STOK_STOKNO", u"BARKOD", u"OEMNO", u"OZELKOD", u"ADI", u"DURUM", u"DURUM2"}) {
        const QString n = QString::fromUtf16(name);
        found.addColumn({n, n == u"STOK_STOKNO"_s || n.startsWith(u"DURUM"_s) ? Protocol::ColumnKind::Int32
                                                                              : Protocol::ColumnKind::Text});
    }
    // Row 1 matches on BARKOD; row 2 matches on OEMNO once normalised; row 3 matches on OZELKOD.
    // Row 4's BARKOD is one character short, so it does not match. Row 5 repeats stokno 1 and must
    // be counted once.
    found.appendRow({1, u"170400EL22"_s, u"X1"_s, QVariant(), u"A"_s, 1, 0});
    found.appendRow({2, u"170400EL223"_s, u"17040-0EL22"_s, QVariant(), u"B"_s, 0, 0});
    found.appendRow({3, u"ZZZ"_s, u"Q"_s, u"17040 0el22"_s, u"C"_s, 0, 1});
    found.appendRow({4, u"170400EL2"_s, u"Y"_s, QVariant(), u"D"_s, 1, 1});
    found.appendRow({1, u"170400EL22"_s, u"X1"_s, QVariant(), u"A"_s, 1, 0}); // the same part twice

    const std::vector<Basket::PartMatch> matches = Basket::exactMatches(found, u"170400el22");
    // Three parts: the duplicate is dropped and the prefix-only barcode is not taken; order
    // follows the table.
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].row.stokno, 1);
    EXPECT_EQ(matches[1].row.stokno, 2);
    EXPECT_EQ(matches[2].row.stokno, 3);
    // Row 1 has DURUM 1; row 2 has DURUM and DURUM2 both 0, so it is not in stock.
    EXPECT_TRUE(matches[0].inStock());
    EXPECT_FALSE(matches[1].inStock());
    // A code that is only a prefix of every candidate matches nothing.
    EXPECT_TRUE(Basket::exactMatches(found, u"17040").empty());
}

TEST(QuickOrderList, SettledStates)
{
    Basket::PartMatch inStock;
    inStock.row.stokno = 7;
    inStock.durum = 1;
    inStock.netFiyat = 100;
    Basket::PartMatch none = inStock;
    none.row.stokno = 8;
    none.durum = 0;
    none.durum2 = 0;

    // Builds an item for code "X" with the quantity asked, the parts found and the package size
    // koli.
    const auto item = [](int quantity, std::vector<Basket::PartMatch> matches, int koli) {
        Basket::QuickOrderItem i;
        i.input.code = u"X"_s;
        i.input.quantity = quantity;
        i.matches = std::move(matches);
        i.koliadet = koli;
        return i;
    };
    struct
    {
        const char *name;
        Basket::QuickOrderItem item;
        LineState state;
        int put;
    } cases[] = {
        {"ready", item(4, {inStock}, 1), LineState::Ready, 4},
        {"rounded", item(7, {inStock}, 6), LineState::Rounded, 12},
        {"exact package", item(12, {inStock}, 6), LineState::Ready, 12},
        {"not found", item(1, {}, 1), LineState::NotFound, 0},
        {"ambiguous", item(1, {inStock, none}, 1), LineState::Ambiguous, 0},
        {"out of stock", item(2, {none}, 1), LineState::OutOfStock, 2},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // settle sets state and put from quantity, matches and package size.
        Basket::settle(c.item);
        EXPECT_EQ(c.item.state, c.state);
        EXPECT_EQ(c.item.put, c.put);
    }
    // Out of stock but wanted anyway; a reorder line whose part costs more than half a percent more.
    Basket::QuickOrderItem anyway = item(2, {none}, 1);
    anyway.outOfStockOk = true;
    Basket::settle(anyway);
    EXPECT_EQ(anyway.state, LineState::Ready);
    Basket::QuickOrderItem dearer = item(2, {inStock}, 1);
    // 100 against an old price of 99.4 is about a 0.6% rise, over the half percent, so the price
    // counts as changed.
    dearer.previousNet = 99.4;
    Basket::settle(dearer);
    EXPECT_EQ(dearer.state, LineState::PriceChanged);
    Basket::QuickOrderItem same = item(2, {inStock}, 1);
    // 100 against 99.6 is about 0.4%, so the line stays Ready.
    same.previousNet = 99.6;
    Basket::settle(same);
    EXPECT_EQ(same.state, LineState::Ready);
    // Of several parts the one the old order had is taken.
    Basket::QuickOrderItem previous = item(1, {inStock, none}, 1);
    // With two parts found, previousStokno 8 picks the second. outOfStockOk is also set because
    // that part has DURUM and DURUM2 of 0.
    previous.previousStokno = 8;
    previous.previousNet = 100;
    previous.outOfStockOk = true;
    Basket::settle(previous);
    // part() points at the chosen match; checked non-null before it is dereferenced.
    ASSERT_NE(previous.part(), nullptr);
    EXPECT_EQ(previous.part()->row.stokno, 8);
}

} // namespace
