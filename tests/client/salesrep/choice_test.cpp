/*
 * Checks the customer-choice rules of the representative's screen without a window: how typed
 * search text is prepared, how the counter captions read, how a table row becomes a card, what
 * choosing a card writes into the session record, and which request each of the three reports
 * makes. The card, choice and report tests all read the table from customers(). It has one full
 * row and one row with CARINO 0 and mostly empty values.
 */
#include "client/salesrep/customerchoice.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using SalesRep::Report;

// prepareCustomerSearch trims outer blanks and turns lower-case ı into i, leaving the other
// letters and the case as typed. So "kılıç" becomes "kiliç", "KILIÇ" stays, and all-blank input
// gives a null QString.
TEST(CustomerSearch, DotlessIBecomesIAndBlanksAroundGo)
{
    const std::pair<QString, QString> cases[] = {
        {u"kılıç"_s, u"kiliç"_s},
        {u"  KILIÇ  "_s, u"KILIÇ"_s},
        {u"ışık ılık"_s, u"işik ilik"_s}, // blanks inside stay: the server matches word by word
        {u"\t\n"_s, QString()},
        {u"%_'\""_s, u"%_'\""_s}, // passed as typed; the server treats them as letters
    };
    for (const auto &[typed, sent] : cases)
        EXPECT_EQ(SalesRep::prepareCustomerSearch(typed), sent) << typed.toStdString();
}

// The basket counter is blank for zero or a negative count, while the state counter always shows
// its number, 0 included.
TEST(CustomerSearch, CounterCaptions)
{
    EXPECT_EQ(SalesRep::basketCounterCaption(0), QString());
    EXPECT_EQ(SalesRep::basketCounterCaption(-2), QString());
    EXPECT_EQ(SalesRep::basketCounterCaption(3), u"3"_s);
    EXPECT_EQ(SalesRep::stateCounterCaption(0), u"0"_s);
    EXPECT_EQ(SalesRep::stateCounterCaption(1234), u"1234"_s); // decimal digits, no grouping
}

// CARINO is Int32, TLBAKIYE Float and every other column Text; there is no YETKILI column. Row 0
// is complete. Row 1 has CARINO 0, an empty DURUM and a null balance, for the refusal and null
// cases.
Protocol::ClientTable customers()
{
    Protocol::ClientTable t;
    for (const char16_t *name : {u"CARINO", u"CARIKOD", u"CARIADI", u"SATICISI", u"DURUM", u"ADRES1", u"ADRES2",
                                 u"ILCE", u"IL", u"VERGIDAIRESI", u"VERGINO", u"TEL1", u"TEL2"}) {
        const QString n = QString::fromUtf16(name);
        t.addColumn({n, n == u"CARINO"_s ? Protocol::ColumnKind::Int32 : Protocol::ColumnKind::Text});
    }
    t.addColumn({u"TLBAKIYE"_s, Protocol::ColumnKind::Float});
    t.appendRow({1234, u"120.34.001"_s, u"KILIÇ OTO"_s, u"AHMET YILMAZ"_s, u"B"_s, u"ATATÜRK CAD."_s, u"NO 5"_s,
                 u"KARTAL"_s, u"İSTANBUL"_s, u"KARTAL V.D."_s, u"1234567890"_s, u"0(212) 111 22 33"_s, QString(),
                 15780.5});
    t.appendRow({0, u"X"_s, u"SEÇİLEMEZ"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                 QString(), QString(), QString(), QVariant()});
    return t;
}

TEST(CustomerCard, JoinsItsValuesAsTheCardShowsThem)
{
    const Protocol::ClientTable t = customers();
    const SalesRep::CustomerCard card = SalesRep::cardOfRow(t, 0);
    EXPECT_EQ(card.carino, 1234);
    EXPECT_EQ(card.adres, u"ATATÜRK CAD.\nNO 5\nKARTAL/İSTANBUL"_s);
    EXPECT_EQ(card.vergi, u"KARTAL V.D./1234567890"_s);
    EXPECT_EQ(card.telefon, u"0(212) 111 22 33\n"_s);
    EXPECT_EQ(card.bakiye, u"15.780,50 B"_s);
    EXPECT_EQ(card.yetkili, QString()); // a column the table lacks
    // A null balance reads as nothing owed.
    EXPECT_EQ(SalesRep::cardOfRow(t, 1).bakiye, u"0,00 "_s);
    // A row past the end is an empty card, never a crash.
    EXPECT_EQ(SalesRep::cardOfRow(t, 7).carino, 0);
}

// applyChoice refuses a card with CARINO 0 and returns false. Otherwise it copies only the number,
// code and name. Comparing the whole record proves FADI, FSIFRE and FSaticiNo stay as they were.
TEST(CustomerCard, ChoiceWritesNumberCodeAndNameOnly)
{
    Protocol::TSonucBilgisi record;
    record.FADI = u"TEMSILCI"_s;
    record.FSIFRE = u"1234"_s;
    record.FSaticiNo = 1;
    const Protocol::ClientTable t = customers();

    Protocol::TSonucBilgisi expected = record;
    EXPECT_FALSE(SalesRep::applyChoice(record, SalesRep::cardOfRow(t, 1))); // CARINO 0
    EXPECT_EQ(record.FCARINO, 0);

    ASSERT_TRUE(SalesRep::applyChoice(record, SalesRep::cardOfRow(t, 0)));
    expected.FCARINO = 1234;
    expected.Fcarikod = u"120.34.001"_s;
    expected.FCariAdi = u"KILIÇ OTO"_s;
    EXPECT_EQ(record, expected);
}

// The two per-customer reports give nullopt without a focused row or for customer 0. The summary's
// file number is 6 plus CARINO: 6 + 1234 makes rapor1240.pdf. The receivables report ignores any
// focused row and uses customer 0. Its third value is "." for user type 2 and the representative's
// FADI for type 1.
TEST(CustomerReports, RequestsOfTheThreeReports)
{
    const Protocol::ClientTable t = customers();
    const SalesRep::CustomerCard row = SalesRep::cardOfRow(t, 0);
    const SalesRep::CustomerCard none = SalesRep::cardOfRow(t, 1);
    Protocol::TSonucBilgisi rep;
    rep.FADI = u"YONETICI"_s;
    rep.FCARINO = 0; // right after the login

    struct
    {
        const char *name;
        Report report;
        const SalesRep::CustomerCard *focused;
        int userType;
        std::optional<SalesRep::ReportRequest> expected;
    } cases[] = {
        {"summary", Report::CustomerSummary, &row, 2,
         SalesRep::ReportRequest{6, 1234, u"AHMET YILMAZ"_s, false, u"rapor1240.pdf"_s}},
        {"summary without a row", Report::CustomerSummary, nullptr, 2, std::nullopt},
        {"summary of customer 0", Report::CustomerSummary, &none, 2, std::nullopt},
        // The focused customer's table, under a name of its own (7 + 0 would be customer 1's summary).
        {"purchases and sales", Report::PurchasesAndSales, &row, 2,
         SalesRep::ReportRequest{7, 1234, u"AHMET YILMAZ"_s, true, u"rapor7-1234.pdf"_s}},
        {"purchases and sales without a row", Report::PurchasesAndSales, nullptr, 2, std::nullopt},
        {"receivables, type 2", Report::ReceivablesByDueDate, nullptr, 2,
         SalesRep::ReportRequest{6, 0, u"."_s, false, u"rapor6.pdf"_s}},
        {"receivables, type 1", Report::ReceivablesByDueDate, &row, 1,
         SalesRep::ReportRequest{6, 0, u"YONETICI"_s, false, u"rapor6.pdf"_s}},
    };
    for (const auto &c : cases) {
        // rep is shared by all cases, so the user type is set anew for each one; it is the only
        // field the cases change.
        rep.FMusteriTipi = c.userType;
        EXPECT_EQ(SalesRep::reportRequest(c.report, c.focused, rep), c.expected) << c.name;
    }
}

} // namespace
