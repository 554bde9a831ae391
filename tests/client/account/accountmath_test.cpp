/*
 * Tests for the account windows' calculations on in-memory tables, with no server. They cover
 * order totals, money text, the running balance of a statement, which document kinds open a
 * window, the seller's note, balance editor input, net prices, which controls each user type sees,
 * report column checks and saving receipts. The orderLines and statement helpers build ClientTable
 * rows from optional numbers, where an absent number becomes a null cell.
 */
#include "client/account/accountcalls.h"
#include "client/account/accountmath.h"
#include "client/account/receipt.h"
#include "client/session/moneyformat.h"

#include "protocol/clienttable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Protocol::ClientTable;
using Protocol::ColumnKind;

// The Turkish locale puts dots between thousands and a comma before the decimals, as in 1.234,50.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

// An order-line table with TUTAR, INDIRIMTUTAR and VERGITUTARI.
ClientTable orderLines(const std::vector<std::array<std::optional<double>, 3>> &rows)
{
    ClientTable t;
    t.addColumn({u"TUTAR"_s, ColumnKind::Float});
    t.addColumn({u"INDIRIMTUTAR"_s, ColumnKind::Float});
    t.addColumn({u"VERGITUTARI"_s, ColumnKind::Float});
    for (const auto &row : rows) {
        QVariantList values;
        for (const auto &v : row)
            values.append(v ? QVariant(*v) : QVariant());
        t.appendRow(values);
    }
    return t;
}

TEST(OrderTotals, RoundEveryStepAndSumTheLinesOwnTax)
{
    struct Case
    {
        const char *what;
        std::vector<std::array<std::optional<double>, 3>> lines;
        Account::SiparisToplamlari expected;
    };
    // In the second case, TUTAR is 60+40=100 and the discount 4+6=10, leaving 90. The tax is
    // 5.6+6.8=12.4, not 18 (20 % of 90), so the grand total is 102.4. In the third case, each
    // 0.004 rounds to 0 before it is added, so the sum is 0 rather than the 0.01 that rounding
    // 0.012 would give. In the fourth, 10.125 and its tax of 0.125 each round up, giving 10.13 +
    // 0.13 = 10.26.
    const Case cases[] = {
        {"no lines", {}, {0, 0, 0, 0, 0}},
        {"each line's tax at its own rate, not 20 % of the net",
         {{60.0, 4.0, 5.6}, {40.0, 6.0, 6.8}},
         {100, 10, 90, 12.4, 102.4}},
        {"every addition rounded", {{0.004, 0.0, 0.004}, {0.004, 0.0, 0.004}, {0.004, 0.0, 0.004}}, {0, 0, 0, 0, 0}},
        {"a half cent rounds up", {{10.125, 0.0, 0.125}}, {10.13, 0, 10.13, 0.13, 10.26}},
        {"empty cells count as 0", {{std::nullopt, std::nullopt, std::nullopt}, {50.0, 5.0, 9.0}}, {50, 5, 45, 9, 54}},
    };
    for (const Case &c : cases) {
        const Account::SiparisToplamlari t = Account::SepetHesapla(orderLines(c.lines));
        EXPECT_EQ(t.toplam, c.expected.toplam) << c.what;
        EXPECT_EQ(t.indirim, c.expected.indirim) << c.what;
        EXPECT_EQ(t.araToplam, c.expected.araToplam) << c.what;
        EXPECT_EQ(t.vergi, c.expected.vergi) << c.what;
        EXPECT_EQ(t.genelToplam, c.expected.genelToplam) << c.what;
    }
}

TEST(MoneyFormat, GrandTotalsShowAtLeastTwoDigitsBeforeTheComma)
{
    // The integer part always has at least two digits (5 gives 05,00). 9.999 rounds up to 10,00,
    // and -0.001 rounds to zero and loses its minus sign.
    const std::pair<double, QString> cases[] = {
        {0, u"00,00"_s},         {5, u"05,00"_s},   {9.999, u"10,00"_s},  {12, u"12,00"_s},
        {1234.5, u"1.234,50"_s}, {-5, u"-05,00"_s}, {-0.001, u"00,00"_s}, {180, u"180,00"_s},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(Session::moneyTextTwoDigits(value, kTurkish), text) << value;
}

ClientTable statement(const std::vector<std::pair<std::optional<double>, std::optional<double>>> &rows)
{
    ClientTable t;
    t.addColumn({u"TURADI"_s, ColumnKind::Text});
    t.addColumn({u"BORC"_s, ColumnKind::Float});
    t.addColumn({u"ALACAK"_s, ColumnKind::Float});
    t.addColumn({u"BAKIYE"_s, ColumnKind::Float});
    t.addColumn({u"D"_s, ColumnKind::Text});
    for (const auto &[borc, alacak] : rows)
        t.appendRow(
            {u"Hareket"_s, borc ? QVariant(*borc) : QVariant(), alacak ? QVariant(*alacak) : QVariant(), 0.0, u""_s});
    return t;
}

TEST(RunningBalance, FollowsTheRowsInTheOrderReceived)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<std::optional<double>, std::optional<double>>> rows;
        std::vector<double> balances;
        QStringList marks;
    };
    // Each balance is the previous balance plus BORC minus ALACAK. D is B for a positive balance,
    // A for a negative one, and a blank for zero: 100, 70, 0, -10 gives B, B, blank, A. In the
    // unrounded case, 0.1+0.2-0.3 in doubles is a tiny positive number, not zero, so the mark
    // stays B.
    const Case cases[] = {
        {"debit, credits down to zero and below",
         {{100.0, 0.0}, {0.0, 30.0}, {0.0, 70.0}, {0.0, 10.0}},
         {100, 70, 0, -10},
         {u"B"_s, u"B"_s, u" "_s, u"A"_s}},
        {"an opening balance (devir) on the credit side",
         {{0.0, 250.0}, {100.0, 0.0}, {200.0, 0.0}},
         {-250, -150, 50},
         {u"A"_s, u"A"_s, u"B"_s}},
        {"empty cells count as 0", {{std::nullopt, 5.0}, {5.0, std::nullopt}}, {-5, 0}, {u"A"_s, u" "_s}},
        {"not rounded on the way",
         {{0.1, 0.0}, {0.2, 0.0}, {0.0, 0.3}},
         {0.1, 0.1 + 0.2, 0.1 + 0.2 - 0.3},
         {u"B"_s, u"B"_s, u"B"_s}},
        {"an empty statement", {}, {}, {}},
    };
    for (const Case &c : cases) {
        ClientTable t = statement(c.rows);
        const double final = Account::runningBalance(t);
        ASSERT_EQ(t.rowCount(), int(c.balances.size())) << c.what;
        for (int row = 0; row < t.rowCount(); ++row) {
            EXPECT_DOUBLE_EQ(t.number(row, t.columnIndex(u"BAKIYE")), c.balances[size_t(row)]) << c.what;
            EXPECT_EQ(t.text(row, t.columnIndex(u"D")), c.marks[row]) << c.what << " row " << row;
            EXPECT_EQ(t.text(row, t.columnIndex(u"TURADI")), u"Hareket"_s);
        }
        // The returned balance is the last row's, or 0 for an empty statement.
        EXPECT_DOUBLE_EQ(final, c.balances.empty() ? 0.0 : c.balances.back()) << c.what;
    }
}

TEST(DocumentKind, OnlyExactCollectionNamesAndInvoicesOpenAWindow)
{
    using Account::DocumentKind;
    // Matching is exact and case-sensitive. Lower-case spellings, longer names such as Tahsilat
    // Makbuzu, and an empty name all give None.
    const std::pair<QString, DocumentKind> cases[] = {
        {u"Tahsilat"_s, DocumentKind::Collection},
        {u"Tediye"_s, DocumentKind::Collection},
        {u"Satış Faturası"_s, DocumentKind::Invoice},
        {u"Fatura"_s, DocumentKind::Invoice},
        {u"İade Faturası"_s, DocumentKind::Invoice},
        {u"tahsilat"_s, DocumentKind::None},
        {u"Tahsilat Makbuzu"_s, DocumentKind::None},
        {u"satış faturası"_s, DocumentKind::None},
        {u"Devir"_s, DocumentKind::None},
        {QString(), DocumentKind::None},
    };
    for (const auto &[turadi, kind] : cases)
        EXPECT_EQ(Account::documentKind(turadi), kind) << turadi.toStdString();
}

TEST(DistributorNote, AddsTheSellersNoteOnlyWhenItSaysSomething)
{
    Protocol::TSiparisDipAyrinti dip;
    dip.FBizimMesaj = u"Hazırlanıyor."_s;
    // A note of blanks alone counts as saying nothing. A note with text is appended untrimmed,
    // after a separator line and a heading, and only when the flag is true.
    dip.FSaticiNotu = u"   "_s;
    EXPECT_EQ(Account::distributorNote(dip, true), u"Hazırlanıyor."_s);
    dip.FSaticiNotu = u" Vade farkı yok "_s;
    EXPECT_EQ(Account::distributorNote(dip, true),
              u"Hazırlanıyor.\n----------------------\nSatıcı Notu:\n Vade farkı yok "_s);
    EXPECT_EQ(Account::distributorNote(dip, false), u"Hazırlanıyor."_s);
}

TEST(BalanceEditorRules, LimitsWhenLeftAndEnterChecksOnlyAboveZero)
{
    // limitedBalance holds the value between 1 and 1000, and text that is not a number gives 1.
    // typedBalance returns the number as typed, without limits, and nullopt for empty text.
    const std::pair<QString, qint32> limited[] = {
        {u"0"_s, 1}, {u"1"_s, 1}, {u"7"_s, 7}, {u"1000"_s, 1000}, {u"1500"_s, 1000}, {u""_s, 1}, {u"abc"_s, 1},
    };
    for (const auto &[typed, value] : limited)
        EXPECT_EQ(Account::limitedBalance(typed), value) << typed.toStdString();
    EXPECT_EQ(Account::typedBalance(u"0"_s), 0);
    EXPECT_EQ(Account::typedBalance(u"1500"_s), 1500);
    EXPECT_EQ(Account::typedBalance(u""_s), std::nullopt);
}

TEST(PriceWindow, NetAndTaxInclusivePrices)
{
    struct Case
    {
        double price, rate;
        QString net, withTax;
    };
    // The net price is the price less rate percent, rounded to cents, and the price with tax is
    // that net times 1.2: 200 at 10 % gives 180 and then 216. A rate of 0 or below leaves the
    // price whole. In the last case the net 1.031,24 is taxed, giving 1237.488, which shows as
    // 1.237,49.
    const Case cases[] = {
        {200, 10, u"180,00"_s, u"216,00"_s},
        {200, 0, u"200,00"_s, u"240,00"_s},
        {5, 0, u"05,00"_s, u"06,00"_s},
        {1000, -5, u"1.000,00"_s, u"1.200,00"_s}, // a negative rate is no discount
        // The net rounded first, as the stock list and the basket round it, then the tax.
        {1000.02, 25, u"750,01"_s, u"900,01"_s},
        {1374.98, 25, u"1.031,24"_s, u"1.237,49"_s},
    };
    for (const Case &c : cases) {
        const Account::NetPrice p = Account::netPrice(c.price, c.rate);
        EXPECT_EQ(Session::moneyTextTwoDigits(p.net, kTurkish), c.net);
        EXPECT_EQ(Session::moneyTextTwoDigits(p.withTax, kTurkish), c.withTax);
    }
}

TEST(BalanceRules, WhatEachUseAndUserTypeShows)
{
    using Account::BalanceMode;
    struct Case
    {
        BalanceMode mode;
        qint32 tip;
        bool ilkFiyat, priceChange, eldeki, alinanVerilen, hideDurum;
    };
    // In these cases, only user type 2 (in Tab or Representative mode) gets ilkFiyat and
    // priceChange. Type 3 loses eldeki and alinanVerilen and hides durum, and Modal mode shows no
    // alinanVerilen.
    const Case cases[] = {
        {BalanceMode::Tab, 2, true, true, true, true, false},
        {BalanceMode::Tab, 1, false, false, true, true, false},
        {BalanceMode::Tab, 3, false, false, false, false, true},
        {BalanceMode::Modal, 1, false, false, true, false, false},
        {BalanceMode::Modal, 3, false, false, false, false, true},
        {BalanceMode::Representative, 2, true, true, true, true, false},
        {BalanceMode::Representative, 1, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        const Account::BalanceRules r = Account::balanceRules(c.mode, c.tip);
        EXPECT_EQ(r.ilkFiyat, c.ilkFiyat) << int(c.mode) << " " << c.tip;
        EXPECT_EQ(r.priceChange, c.priceChange) << int(c.mode) << " " << c.tip;
        EXPECT_EQ(r.eldeki, c.eldeki) << int(c.mode) << " " << c.tip;
        EXPECT_EQ(r.alinanVerilen, c.alinanVerilen) << int(c.mode) << " " << c.tip;
        EXPECT_EQ(r.hideDurum, c.hideDurum) << int(c.mode) << " " << c.tip;
    }
}

TEST(ReportColumns, AResultWithoutTheDeclaredColumnsIsRefused)
{
    ClientTable stok;
    for (const char16_t *name : {u"BARKOD", u"KOD", u"ADI", u"DEPARTMAN"})
        stok.addColumn({QString::fromUtf16(name), ColumnKind::Text});
    // MIKTAR is an Int32 column, yet only TUTAR is reported missing, so a whole-number column is
    // accepted where a float is declared.
    stok.addColumn({u"MIKTAR"_s, ColumnKind::Int32}); // a whole number where a float is declared
    stok.addColumn({u"NETTUTAR"_s, ColumnKind::Float});
    stok.addColumn({u"TLVERGI"_s, ColumnKind::Float});
    EXPECT_EQ(Account::missingReportColumns(stok, Account::stokReportColumns()),
              u"Sunucunun gönderdiği rapor beklenen sütunları taşımıyor: TUTAR"_s);
    stok.addColumn({u"TUTAR"_s, ColumnKind::Text});
    // A TUTAR column holding text still does not satisfy the declared float column, so the report
    // is still refused.
    EXPECT_TRUE(Account::missingReportColumns(stok, Account::stokReportColumns()).has_value());
}

// The receipt is kept whole or not at all, and a copy that cannot be replaced is never taken
// for the new one.
TEST(Receipt, SavedWholeUnderItsNameOrAFreshOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The receipt path is sanalposodeme followed by the number and .pdf in the given folder, with
    // native separators.
    const QString path = Account::receiptFileName(folder.path(), 42);
    EXPECT_EQ(path, QDir::toNativeSeparators(folder.path() + u"/sanalposodeme42.pdf"_s));

    const QByteArray pdf = QByteArray(1024, 'x');
    // Exactly 1024 bytes are a whole receipt.
    auto saved = Account::saveReceipt(folder.path(), 42, {1024, pdf});
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(*saved, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    file.close();

    // Shorter than announced, or announced as nothing: refused, and the older copy stays as it was.
    EXPECT_FALSE(Account::saveReceipt(folder.path(), 42, {2000, QByteArray(1000, 'y')}));
    EXPECT_FALSE(Account::saveReceipt(folder.path(), 42, {0, {}}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    file.close();

    // An older "copy" that cannot be removed (here a folder in its place): a fresh name.
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"sanalposodeme7.pdf/kilitli"_s));
    saved = Account::saveReceipt(folder.path(), 7, {3, QByteArray("pdf")});
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(*saved, QDir::toNativeSeparators(folder.path() + u"/sanalposodeme7-1.pdf"_s));
}

} // namespace
