// The customer's own prices in the catalogue lists: which discount row applies (make and
// group, make, group, general), a special price and a campaign price without discounts, the
// net and tax-inclusive prices computed from them; the new and campaign lists with the same
// prices; a part's movements.

#include "dbedit.h"

#include "tests/appserver/account/methodcalls.h"

#include <QSqlQuery>

using namespace CatalogueTests;
using namespace MethodTests;
using namespace Qt::StringLiterals;
using Protocol::ColumnKind;

namespace {

// All tests in this suite share one server for the whole run. Rows a test writes (discounts,
// prices, special prices) stay there for the tests that follow.
class Prices : public ::testing::Test
{
protected:
    // If the server fails to start, no login happens and s_dealer keeps its default value. SetUp
    // then fails every test with the server's error.
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (!s_server->ok())
            return;
        s_dealer = Calls(*s_server).login(u"BAYI"_s);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    Calls calls() const { return Calls(*s_server); }

    // The row of one part in a list, -1 when it is not there.
    static int rowOf(const Protocol::ClientTable &table, int stokno)
    {
        for (int r = 0; r < table.rowCount(); ++r) {
            if (integer(table, r, "STOK_STOKNO") == stokno)
                return r;
        }
        return -1;
    }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_dealer;
};

// Static members need one definition outside the class.
Support::AppServer *Prices::s_server = nullptr;
Protocol::TSonucBilgisi Prices::s_dealer;

TEST_F(Prices, TheMostSpecificDiscountRowASpecialPriceOrTheCampaignPrice)
{
    const DatabaseEdit db(*s_server);
    const int carino = s_dealer.FCARINO;
    ASSERT_GT(carino, 0);
    // Clearing the dealer's discount rows and special prices first means only the four rows
    // inserted below can apply.
    db.exec(u"DELETE FROM cari_iskontolari WHERE carino = ?"_s, {carino});
    db.exec(u"DELETE FROM cari_ozel_fiyatlar WHERE carino = ?"_s, {carino});
    const QString insertDiscount =
        u"INSERT INTO cari_iskontolari (carino, marka, anagrup, ind1, ind2, ind3, ind4) VALUES (?, ?, ?, ?, ?, ?, ?)"_s;
    // A row with an empty make and an empty group is the general row that applies to every part.
    db.exec(insertDiscount, {carino, u""_s, u""_s, 10, 5, 0, 0});
    db.exec(insertDiscount, {carino, u"FORD"_s, u""_s, 20, 0, 0, 0});
    db.exec(insertDiscount, {carino, u""_s, u"FREN SİSTEMİ"_s, 12, 0, 0, 0});
    db.exec(insertDiscount, {carino, u"FORD"_s, u"FİLTRE"_s, 25, 2, 0, 0});

    // Picks the lowest matching stock number among parts with no campaign. If there is none,
    // scalar yields 0, which the ASSERT_GT below rejects.
    const auto partWhere = [&](const QString &condition) {
        return db.scalar(u"SELECT stokno FROM stoklar WHERE kampanya = 0 AND "_s + condition + u" ORDER BY stokno"_s)
            .toInt();
    };
    // RENAULT parts outside the brake group match no make or group row, so only the general row
    // applies.
    const int general = partWhere(u"marka = 'RENAULT' AND anagrup <> 'FREN SİSTEMİ'"_s);
    // A FORD brake part matches both the FORD row and the brake-group row. The expected rate of 20
    // means the make row wins over the group row.
    const int make = partWhere(u"marka = 'FORD' AND anagrup = 'FREN SİSTEMİ'"_s);
    // A FIAT brake part matches only the group row, so the expected rate is 12.
    const int group = partWhere(u"marka = 'FIAT' AND anagrup = 'FREN SİSTEMİ'"_s);
    const int makeAndGroup = partWhere(u"marka = 'FORD' AND anagrup = 'FİLTRE'"_s);
    // An OPEL part gets the special price inserted below, and the expected rates of zero mean no
    // discount is applied on top of it.
    const int special = partWhere(u"marka = 'OPEL'"_s);
    const int campaign =
        db.scalar(u"SELECT stokno FROM stoklar WHERE kampanya > 0 AND kampfiyat > 0 ORDER BY stokno"_s).toInt();
    for (const int stokno : {general, make, group, makeAndGroup, special, campaign})
        ASSERT_GT(stokno, 0) << "the demo catalogue lacks a part this case needs";

    // Known list prices and tax, so the expected figures are plain numbers.
    for (const int stokno : {general, make, group, makeAndGroup, special})
        db.exec(u"UPDATE stoklar SET fiyat = 100, kdv = 20 WHERE stokno = ?"_s, {stokno});
    // The campaign part gets a list price of 200 and a campaign price of 150, so the list price
    // and the charged price can be told apart.
    db.exec(u"UPDATE stoklar SET fiyat = 200, kampfiyat = 150, kdv = 20 WHERE stokno = ?"_s, {campaign});
    db.exec(u"INSERT INTO cari_ozel_fiyatlar (carino, stokno, fiyat) VALUES (?, ?, 77.7)"_s, {carino, special});

    struct Case
    {
        const char *what;
        int stokno;
        double fiyat;
        double rates[4];
        const char *text;
        double net;
        double withTax;
        double list;
        double campaignPrice;
    };
    // Rates are applied one after another, and tax comes last. For example: 100 less 10% is 90,
    // less 5% is 85.5, plus 20% tax is 102.6. Likewise 100 less 25% is 75, less 2% is 73.5, and
    // with tax 88.2. Also 77.7 × 1.2 = 93.24, and 150 × 1.2 = 180.
    const Case cases[] = {
        {"general row", general, 100, {10, 5, 0, 0}, "10+5", 85.5, 102.6, 100, 0},
        {"make row over group row", make, 100, {20, 0, 0, 0}, "20", 80, 96, 100, 0},
        {"group row", group, 100, {12, 0, 0, 0}, "12", 88, 105.6, 100, 0},
        {"make and group row", makeAndGroup, 100, {25, 2, 0, 0}, "25+2", 73.5, 88.2, 100, 0},
        {"special price, no discount", special, 77.7, {0, 0, 0, 0}, "0", 77.7, 93.24, 100, 0},
        {"campaign price, no discount", campaign, 150, {0, 0, 0, 0}, "0", 150, 180, 200, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = db.scalar(u"SELECT barkod FROM stoklar WHERE stokno = ?"_s, {c.stokno}).toString();
        const Protocol::ClientTable table = calls().table("StokAraGetirZerva", {code, s_dealer});
        const int r = rowOf(table, c.stokno);
        ASSERT_GE(r, 0);
        EXPECT_DOUBLE_EQ(number(table, r, "FIYAT"), c.fiyat);
        EXPECT_DOUBLE_EQ(number(table, r, "IND1"), c.rates[0]);
        EXPECT_DOUBLE_EQ(number(table, r, "IND2"), c.rates[1]);
        EXPECT_DOUBLE_EQ(number(table, r, "IND3"), c.rates[2]);
        EXPECT_DOUBLE_EQ(number(table, r, "IND4"), c.rates[3]);
        EXPECT_EQ(text(table, r, "INDIRIMYAZI"), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(number(table, r, "NETFIYAT"), c.net);
        EXPECT_DOUBLE_EQ(number(table, r, "KDVDAHIL"), c.withTax);
        EXPECT_DOUBLE_EQ(number(table, r, "LISTEFIYAT1"), c.list);
        EXPECT_DOUBLE_EQ(number(table, r, "KAMPFIYAT"), c.campaignPrice);
        // The K mark is positive exactly for the case that expects a campaign price.
        EXPECT_EQ(integer(table, r, "K") > 0, c.campaignPrice > 0);
        EXPECT_EQ(integer(table, r, "KDV"), 20);
    }

    // Another customer without these rows sees list prices with his own discounts.
    Protocol::TSonucBilgisi other = Calls(*s_server).login(u"BAYI2"_s);
    const QString code = db.scalar(u"SELECT barkod FROM stoklar WHERE stokno = ?"_s, {special}).toString();
    const Protocol::ClientTable theirs = calls().table("StokAraGetirZerva", {code, other});
    const int r = rowOf(theirs, special);
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(number(theirs, r, "FIYAT"), 100);

    // The campaign list prices the same way and names the list price it replaces.
    const Protocol::ClientTable campaignList = calls().table("KampanyaliVer2", {qint32(carino), qint32(3)});
    const int c = rowOf(campaignList, campaign);
    ASSERT_GE(c, 0);
    EXPECT_DOUBLE_EQ(number(campaignList, c, "FIYAT"), 150);
    EXPECT_DOUBLE_EQ(number(campaignList, c, "ESKIFIYAT"), 200);
    EXPECT_DOUBLE_EQ(number(campaignList, c, "NETFIYAT"), 150);
}

TEST_F(Prices, NewAndCampaignListsHoldTheMarkedPartsWithTheStockListColumns)
{
    const DatabaseView view(*s_server);
    const int carino = s_dealer.FCARINO;
    struct ListCase
    {
        const char *operation;
        Values inputs;
        const char *condition;
        bool listPrice;
    };
    const ListCase lists[] = {
        {"YenilerVer2", {qint32(carino)}, "yeni = 1", false},
        {"KampanyaliVer2", {qint32(carino), qint32(3)}, "kampanya > 0", true},
    };
    for (const ListCase &list : lists) {
        SCOPED_TRACE(list.operation);
        const Protocol::ClientTable table = calls().table(list.operation, list.inputs);
        // The row count must equal the number of marked parts in the database, so the list holds
        // each of them.
        const int expected =
            view.scalar(u"SELECT COUNT(*) FROM stoklar WHERE "_s + QString::fromLatin1(list.condition)).toInt();
        ASSERT_GT(expected, 0);
        EXPECT_EQ(table.rowCount(), expected);
        for (const char *column :
             {"STOK_STOKNO", "BARKOD",   "ADI",      "MARKA",       "FINISHKOD", "MODEL",       "KDV",
              "FIYAT",       "IND1",     "IND2",     "IND3",        "IND4",      "INDIRIMYAZI", "INDIRIM",
              "K",           "NETFIYAT", "KDVDAHIL", "LISTEFIYAT1", "KAMPFIYAT", "RESIM",       "DURUM"}) {
            EXPECT_TRUE(table.hasColumn(QString::fromLatin1(column))) << column;
        }
        // ESKIFIYAT is expected only in the campaign list.
        EXPECT_EQ(table.hasColumn(u"ESKIFIYAT"), list.listPrice);
        EXPECT_EQ(table.column(table.columnIndex(u"K")).kind, ColumnKind::Int32);
    }
    // A representative who has not chosen a customer yet (0) gets list prices; a number that
    // names nobody's customer is refused.
    EXPECT_TRUE(calls().refused("YenilerVer2", {qint32(-5)}));
    // Each row of this list must show an IND1 rate of zero.
    const Protocol::ClientTable nobody = calls().table("YenilerVer2", {qint32(0)});
    for (int r = 0; r < nobody.rowCount(); ++r)
        EXPECT_DOUBLE_EQ(number(nobody, r, "IND1"), 0);
}

TEST_F(Prices, StockMovementsOfAPartForTheCustomer)
{
    const DatabaseView view(*s_server);
    QSqlQuery pick(view.db());
    // Picks the customer and part with the most movements, breaking ties by the lowest numbers, so
    // the comparison covers the largest list the data holds.
    ASSERT_TRUE(pick.exec(u"SELECT carino, stokno, COUNT(*) FROM stok_hareketleri GROUP BY carino, stokno"
                          u" ORDER BY COUNT(*) DESC, carino, stokno LIMIT 1"_s));
    ASSERT_TRUE(pick.next());
    const int carino = pick.value(0).toInt();
    const int stokno = pick.value(1).toInt();
    const int count = pick.value(2).toInt();

    const Protocol::ClientTable table = calls().table("StokHareketVer", {qint32(carino), qint32(stokno)});
    ASSERT_EQ(table.rowCount(), count);
    // Each column is checked for presence and for the kind the client reads it as.
    const std::pair<const char *, ColumnKind> columns[] = {
        {"BARKOD", ColumnKind::Text},         {"TARIH", ColumnKind::DateTime},
        {"TURU", ColumnKind::Text},           {"EVRAKSERI", ColumnKind::Text},
        {"EVRAKSIRA", ColumnKind::Int32},     {"MIKTAR", ColumnKind::Float},
        {"TLBIRIMFIYAT", ColumnKind::Float},  {"TLVERGI", ColumnKind::Float},
        {"TLTUTAR", ColumnKind::Float},       {"INDIRIM1", ColumnKind::Float},
        {"INDIRIM8", ColumnKind::Float},      {"TOPLAMINDIRIM", ColumnKind::Float},
        {"MASRAF1", ColumnKind::Float},       {"MASRAF2", ColumnKind::Float},
        {"TOPLAMMASRAF", ColumnKind::Float},  {"NETBIRIMFIYAT", ColumnKind::Float},
        {"NETTLTUTAR", ColumnKind::Float},    {"VADE", ColumnKind::Int32},
        {"STOKCARIKOD", ColumnKind::Text},    {"KDVDAHILBIRIMFIYAT", ColumnKind::Float},
        {"KDVDAHILTUTAR", ColumnKind::Float}, {"SATICI", ColumnKind::Text},
    };
    for (const auto &[name, kind] : columns) {
        const int index = table.columnIndex(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(table.column(index).kind, kind) << name;
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        // The amounts reconcile: gross − discount = net; net + tax = the amount with tax.
        EXPECT_NEAR(number(table, r, "TLTUTAR") - number(table, r, "TOPLAMINDIRIM"), number(table, r, "NETTLTUTAR"),
                    0.011);
        EXPECT_NEAR(number(table, r, "NETTLTUTAR") + number(table, r, "TLVERGI"), number(table, r, "KDVDAHILTUTAR"),
                    0.011);
        EXPECT_FALSE(text(table, r, "STOKCARIKOD").isEmpty());
    }
    // A part that never moved for the customer, or numbers that name nothing: no rows.
    EXPECT_EQ(calls().table("StokHareketVer", {qint32(carino), qint32(999999)}).rowCount(), 0);
    EXPECT_TRUE(calls().refused("StokHareketVer", {qint32(-1), qint32(stokno)}));
}

} // namespace
