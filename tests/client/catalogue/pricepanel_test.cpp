// The price panel as the add/change dialog uses it: opener texts, the results on quantity and
// key releases, the discount line decided once, F4.
#include "client/widgets/moneyedit.h"
#include "client/catalogue/pricepanel.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every row gets the discount text 10+5 whatever rates are passed in ind, so the opener's caption
// is checked apart from the computed amounts; the test below opens a row with k of 1 to get the
// campaign captions.
Catalogue::StockRow stockRow(double fiyat, std::array<double, 4> ind, double kdv, qint32 k = 0)
{
    Catalogue::StockRow row;
    row.fiyat = fiyat;
    row.ind = ind;
    row.kdv = kdv;
    row.k = k;
    row.indirimyazi = u"10+5"_s;
    return row;
}

TEST(PricePanel, OpensWithTheOpenersTextsAndComputes)
{
    Catalogue::PricePanel panel;
    panel.open(Catalogue::openerTexts(stockRow(100, {10, 5, 0, 0}, 20)));
    panel.setQuantity(1);
    EXPECT_EQ(panel.indirimoran()->text(), u"İndirim: %10+5"_s);
    EXPECT_EQ(panel.Label2()->text(), u"Fiyat:"_s);
    // Traced: 100 less 10 % is 90, less 5 % is 85.50, so the discount is 14.50; adding 20 % tax to
    // 85.50 gives 102.60, and at quantity 1 the total is the same.
    EXPECT_EQ(panel.indtutar()->text(), u"14,50"_s);
    EXPECT_EQ(panel.kdvdahiltutar()->text(), u"102,60"_s);
    EXPECT_EQ(panel.geneltutar()->text(), u"102,60"_s);
    EXPECT_TRUE(panel.discountLineShown());
    // The panel is never shown in this test, so visibility is asked relative to the panel and not
    // of the screen.
    EXPECT_TRUE(panel.indtutar()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.indtutar()->isReadOnly());

    panel.setQuantity(1000);
    // 1000 × 102.60, written with a dot between thousands and a comma before the decimals.
    EXPECT_EQ(panel.geneltutar()->text(), u"102.600,00"_s);

    // A campaign part, then a basket row: the captions follow, a basket row resets them.
    panel.open(Catalogue::openerTexts(stockRow(80, {0, 0, 0, 0}, 18, 1)));
    EXPECT_EQ(panel.Label2()->text(), u"Kampanyalı Fiyat:"_s);
    EXPECT_EQ(panel.indirimoran()->text(), u"Kampanyalı 10+5"_s);
    EXPECT_FALSE(panel.discountLineShown());
    panel.open(Catalogue::basketOpenerTexts(10, {0, 0, 0, 0}, 18));
    panel.setQuantity(3);
    EXPECT_EQ(panel.Label2()->text(), u"Fiyat:"_s);
    EXPECT_EQ(panel.indirimoran()->text(), u"İndirim:"_s);
    // 10 plus 18 % tax is 11.80 per unit; 3 units make 35.40.
    EXPECT_EQ(panel.kdvdahiltutar()->text(), u"11,80"_s);
    EXPECT_EQ(panel.geneltutar()->text(), u"35,40"_s);
}

TEST(PricePanel, KeyReleasesRecomputeAndTheDiscountLineStaysAsOpened)
{
    Catalogue::PricePanel panel;
    // The rate boxes are made visible and the panel is shown, so isVisible below reflects what the
    // user would see.
    panel.setRatesVisible(true);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.open(Catalogue::openerTexts(stockRow(100, {0.5, 0.5, 0, 0}, 20)));
    panel.setQuantity(1);
    EXPECT_FALSE(panel.indtutar()->isVisible()) << "exactly 1 percent hides the discount line";

    // Typing a rate recomputes on the key release; the line stays hidden all the same.
    Widgets::MoneyEdit *rate = panel.edindirim(3);
    rate->setFocus();
    rate->selectAll();
    QTest::keyClicks(rate, u"10"_s);
    EXPECT_DOUBLE_EQ(panel.rates()[2], 10);
    EXPECT_DOUBLE_EQ(panel.line().net, 89.1) << "100 less 0.5 %, 0.5 % and 10 %";
    EXPECT_FALSE(panel.indtutar()->isVisible());
}

TEST(PricePanel, F4TakesTheTaxOutOfThePriceInEveryBox)
{
    Catalogue::PricePanel panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.open(Catalogue::basketOpenerTexts(120, {0, 0, 0, 0}, 20));
    panel.setQuantity(2);
    // 120 plus 20 % tax is 144 per unit; 2 units make 288.
    EXPECT_EQ(panel.geneltutar()->text(), u"288,00"_s);

    panel.birimfiyat()->setFocus();
    QTest::keyClick(panel.birimfiyat(), Qt::Key_F4);
    // F4 divides the price by 1.2, so 120 becomes 100; with tax back on, one unit is 120 and two
    // are 240.
    EXPECT_DOUBLE_EQ(panel.price(), 100);
    EXPECT_EQ(panel.kdvdahiltutar()->text(), u"120,00"_s);
    EXPECT_EQ(panel.geneltutar()->text(), u"240,00"_s);

    // From a read-only result box, and with a price box the user may not edit.
    panel.setPriceEditable(false);
    panel.geneltutar()->setFocus();
    QTest::keyClick(panel.geneltutar(), Qt::Key_F4);
    // A second F4 divides again: 100 / 1.2 is about 83.33, and with 20 % tax on two units the
    // total comes to 200.
    EXPECT_NEAR(panel.price(), 100 / 1.2, 1e-9);
    EXPECT_EQ(panel.geneltutar()->text(), u"200,00"_s);
}

TEST(MoneyEdit, ReadsTypedAmounts)
{
    // A dot followed by three digits counts as a thousands separator ("1.234" is 1234), while a
    // lone dot with other digits counts as the decimal mark; empty text reads as 0, and more than
    // one comma is unreadable.
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"1.234,5"_s, 1234.5}, {u"1234,5"_s, 1234.5}, {u"1234.5"_s, 1234.5}, {u"12"_s, 12.0},
        {u"1.234"_s, 1234.0},   {u""_s, 0.0},          {u"-3,25"_s, -3.25},   {u"1,2,3"_s, std::nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(Widgets::MoneyEdit::parse(text), value) << text.toStdString();
}

} // namespace
