// The server-side basket and the order against the real server: a line added (priced by the
// server for a dealer, by the representative when he sets it), changed, selected, ordered
// and gone from the basket, the order holding exactly the selected lines; nothing selected
// orders nothing; the overdue warning.

#include "tests/appserver/account/methodcalls.h"
#include "tests/appserver/catalogue/dbedit.h"

#include "protocol/money.h"

#include <QDate>
#include <QSqlQuery>

#include <cmath>

using namespace CatalogueTests;
using namespace MethodTests;
using namespace Qt::StringLiterals;
using Protocol::ColumnKind;

namespace {

// The one rounding of money both programs use (checked on its own in the wire library's test).
double round2(double v)
{
    // Every expected amount below goes through this one rounding, so the exact comparisons use the
    // same two-decimal values as the server.
    return Protocol::Yuvarla2(v);
}

// Fixture sharing one server and two logins across all tests of the suite. The tests run on the
// same data, so a basket left by one test is what the next one finds.
class Basket : public ::testing::Test
{
protected:
    // If start-up failed, the logins are skipped and SetUp fails each test with the server's
    // error.
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (!s_server->ok())
            return;
        const Calls calls(*s_server);
        // Logs in as the demo dealer and the demo representative. Each record is sent as the first
        // input of most calls below.
        s_dealer = calls.login(u"BAYI"_s);
        s_rep = calls.login(u"TEMSILCI"_s);
        s_rep.FCARINO = s_dealer.FCARINO; // one of this representative's customers
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    Calls calls() const { return Calls(*s_server); }
    // The basket of the dealer's customer. The representative works on the same basket, since both
    // records share FCARINO.
    Protocol::ClientTable basket() const { return calls().table("SepetVer2", {qint32(s_dealer.FCARINO)}); }

    // A part outside any campaign, with its code and name.
    struct Part
    {
        int stokno = 0;
        QString barkod;
        QString adi;
        // Pack size, 1 by default; quantities below are multiples of it.
        int koliadet = 1;
    };
    // nth counts from zero in stokno order, leaving out campaign parts and parts with a
    // customer-specific price. The same nth gives the same part as long as stoklar is unchanged.
    Part part(int nth) const
    {
        const DatabaseView view(*s_server);
        QSqlQuery query(view.db());
        query.prepare(u"SELECT stokno, barkod, adi, koliadet FROM stoklar WHERE kampanya = 0"
                      u" AND stokno NOT IN (SELECT stokno FROM cari_ozel_fiyatlar) ORDER BY stokno LIMIT 1 OFFSET ?"_s);
        query.addBindValue(nth);
        // A missing part is a test failure. The default Part returned then has stokno 0, so the
        // calls that use it fail too.
        if (!query.exec() || !query.next()) {
            ADD_FAILURE() << "no part " << nth;
            return {};
        }
        return {query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(), query.value(3).toInt()};
    }

    // SepetEkle2 as the add dialog sends it.
    Protocol::Expected<Values> add(const Protocol::TSonucBilgisi &record, const Part &p, double quantity,
                                   double price = 0, double ind1 = 0, double ind2 = 0, double ind3 = 0, double ind4 = 0,
                                   qint32 carino = -1) const
    {
        return calls().call("SepetEkle2",
                            {record, carino < 0 ? qint32(record.FCARINO) : carino, qint32(p.stokno), p.barkod, p.adi,
                             quantity, 20.0, price, ind1, qint32(record.FSirano), qint32(0), ind2, ind3, ind4});
    }
    // SepetGuncelle2 as the change dialog sends it.
    Protocol::Expected<Values> change(const Protocol::TSonucBilgisi &record, int sirano, double quantity, double price,
                                      double ind1 = 0, qint32 carino = -1) const
    {
        // Same layout as SepetEkle2, but with part 0, placeholder code and name, and the basket
        // line's number in the line slot. Rates two to four are always sent as 0.
        return calls().call("SepetGuncelle2",
                            {record, carino < 0 ? qint32(record.FCARINO) : carino, qint32(0), u"B"_s, u"A"_s, quantity,
                             20.0, price, ind1, qint32(record.FSirano), qint32(sirano), 0.0, 0.0, 0.0});
    }

    // Gives the first row holding that part, or -1 when no row does.
    static int rowOfPart(const Protocol::ClientTable &table, int stokno)
    {
        for (int r = 0; r < table.rowCount(); ++r) {
            if (integer(table, r, "STOKNO") == stokno)
                return r;
        }
        return -1;
    }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_dealer;
    static Protocol::TSonucBilgisi s_rep;
};

Support::AppServer *Basket::s_server = nullptr;
// Default-constructed until SetUpTestSuite logs in.
Protocol::TSonucBilgisi Basket::s_dealer;
Protocol::TSonucBilgisi Basket::s_rep;

TEST_F(Basket, HasTheColumnsOfTheBasketGridInOrder)
{
    const Protocol::ClientTable table = basket();
    ASSERT_GT(table.rowCount(), 0) << "the demo dealer starts with a basket";
    using K = ColumnKind;
    // Every column in the grid's order with its kind. The count is asserted first, so the index
    // loop cannot read past the array.
    const std::pair<const char *, ColumnKind> columns[] = {
        {"SEC", K::Int32},
        {"VERILISTARIHI", K::DateTime},
        {"SIRANO", K::Int32},
        {"SIPARISNO", K::Int32},
        {"CARINO", K::Int32},
        {"TARIH", K::DateTime},
        {"AKTAR", K::Int32},
        {"STOKNO", K::Int32},
        {"BARKOD", K::Text},
        {"FINISHKOD", K::Text},
        {"OEMNO", K::Text},
        {"STOKADI", K::Text},
        {"MIKTAR", K::Float},
        {"BIRIMFIYAT", K::Float},
        {"TUTAR", K::Float},
        {"INDIRIMYAZI", K::Text},
        {"INDIRIMORANI1", K::Float},
        {"INDIRIMORANI2", K::Float},
        {"INDIRIMORANI3", K::Float},
        {"INDIRIMTUTAR", K::Float},
        {"NETBIRIMFIYAT", K::Float},
        {"KDV", K::Int32},
        {"VERGITUTARI", K::Float},
        {"NETTUTAR", K::Float},
        {"KUR", K::Text},
        {"KURTL", K::Float},
        {"VERENIDNO", K::Int32},
        {"SAAT", K::Text},
        {"TESLIMID", K::Int32},
        {"KARGOID", K::Int32},
        {"ACIKLAMA", K::Text},
        {"IDNO", K::Int32},
        {"VERENSIRANO", K::Int32},
        {"VEREN", K::Text},
        {"CARIKOD", K::Text},
        {"CARIADI", K::Text},
        {"OEM1", K::Text},
        {"OEM2", K::Text},
        {"OEM3", K::Text},
        {"OEM4", K::Text},
        {"STOK_STOKNO", K::Int32},
        {"URETICIKODU", K::Text},
        {"DIGERADI", K::Text},
        {"DPKOD", K::Text},
        {"MARKA", K::Text},
        {"MODEL", K::Text},
        {"ANAGRUP", K::Text},
        {"OZELKOD", K::Text},
        {"PKOD", K::Text},
        {"DURUM", K::Int32},
        {"KALAN", K::Float},
        {"INDIRIMORANI4", K::Float},
    };
    ASSERT_EQ(table.columnCount(), int(std::size(columns)));
    for (int c = 0; c < table.columnCount(); ++c) {
        EXPECT_EQ(table.column(c).name, QString::fromLatin1(columns[c].first));
        EXPECT_EQ(table.column(c).kind, columns[c].second) << columns[c].first;
    }
    // The line amounts are the server's: gross, discount, net and tax agree with each other.
    for (int r = 0; r < table.rowCount(); ++r) {
        // Gross is quantity times unit price, rounded to two decimals; for example, 3 × 100.10 =
        // 300.30.
        EXPECT_DOUBLE_EQ(number(table, r, "TUTAR"),
                         round2(number(table, r, "MIKTAR") * number(table, r, "BIRIMFIYAT")));
        // Net is gross less the discount amount. The 1e-9 tolerance allows only floating error, no
        // further rounding.
        EXPECT_NEAR(number(table, r, "TUTAR") - number(table, r, "INDIRIMTUTAR"), number(table, r, "NETTUTAR"), 1e-9);
        // Tax is net times the KDV percentage, rounded: 270.27 at 20 gives 54.054, kept as 54.05.
        EXPECT_DOUBLE_EQ(number(table, r, "VERGITUTARI"),
                         round2(number(table, r, "NETTUTAR") * number(table, r, "KDV") / 100.0));
    }
}

TEST_F(Basket, ALineAddedChangedSelectedOrderedAndGone)
{
    // Emptying the basket first makes the row counts below exact, whatever earlier tests left.
    ASSERT_TRUE(calls().call("SepetHepsiniSil", {s_dealer}));
    ASSERT_EQ(basket().rowCount(), 0);
    const Part a = part(3);
    const Part b = part(4);

    // A dealer's price and rates are the server's, whatever his client sends.
    const Protocol::ClientTable listed = calls().table("StokAraGetirZerva", {a.barkod, s_dealer});
    int listedRow = -1;
    for (int r = 0; r < listed.rowCount(); ++r) {
        // If several rows hold the part, the last one wins; the barcode search may also return
        // other parts.
        if (integer(listed, r, "STOK_STOKNO") == a.stokno)
            listedRow = r;
    }
    ASSERT_GE(listedRow, 0);
    // Two packs at a price of 0.01 with a first rate of 99; for a dealer the server must replace
    // both with its own figures.
    auto added = add(s_dealer, a, 2 * a.koliadet, 0.01, 99);
    ASSERT_TRUE(added) << added.error().message.toStdString();
    // The last answer value is 1 on success.
    EXPECT_EQ(std::get<qint32>(added->back()), 1);
    ASSERT_TRUE(add(s_dealer, b, b.koliadet));
    // Adding a part already in the basket adds to its line. Two packs and then one make three,
    // e.g. 18 for a pack of 6, and the basket keeps two lines.
    ASSERT_TRUE(add(s_dealer, a, a.koliadet)) << "a part already in the basket gets the quantity added";

    Protocol::ClientTable lines = basket();
    ASSERT_EQ(lines.rowCount(), 2);
    const int ra = rowOfPart(lines, a.stokno);
    ASSERT_GE(ra, 0);
    EXPECT_DOUBLE_EQ(number(lines, ra, "MIKTAR"), 3 * a.koliadet);
    EXPECT_DOUBLE_EQ(number(lines, ra, "BIRIMFIYAT"), number(listed, listedRow, "FIYAT"));
    EXPECT_DOUBLE_EQ(number(lines, ra, "INDIRIMORANI1"), number(listed, listedRow, "IND1"));
    EXPECT_EQ(text(lines, ra, "INDIRIMYAZI"), text(listed, listedRow, "INDIRIMYAZI"));
    EXPECT_EQ(integer(lines, ra, "SEC"), 0);
    EXPECT_EQ(text(lines, ra, "BARKOD"), a.barkod);
    // The line's number, used to change and select it and later to find it in the order.
    const int lineA = int(integer(lines, ra, "SIRANO"));

    // Sets quantity 5, again with the price and rate a dealer cannot set.
    auto changed = change(s_dealer, lineA, 5, 0.01, 99);
    ASSERT_TRUE(changed) << changed.error().message.toStdString();
    EXPECT_EQ(std::get<qint32>(changed->back()), 1);
    // Only selected lines go into an order, so b stays unselected.
    ASSERT_TRUE(calls().call("SepetSecimGuncelle", {qint32(lineA), qint32(1)}));

    lines = basket();
    const int rc = rowOfPart(lines, a.stokno);
    ASSERT_GE(rc, 0);
    EXPECT_DOUBLE_EQ(number(lines, rc, "MIKTAR"), 5);
    EXPECT_DOUBLE_EQ(number(lines, rc, "BIRIMFIYAT"), number(listed, listedRow, "FIYAT")) << "a dealer keeps the price";
    EXPECT_EQ(integer(lines, rc, "SEC"), 1);
    // Kept for comparison with the order line, which must carry the same amounts.
    const double basketGross = number(lines, rc, "TUTAR");
    const double basketNet = number(lines, rc, "NETTUTAR");

    // The confirmation window's choices.
    const Protocol::ClientTable delivery = calls().table("TeslimVer");
    const Protocol::ClientTable cargoTypes = calls().table("KargoVer");
    // At least two delivery options are needed, because the second one is used below.
    ASSERT_GT(delivery.rowCount(), 1);
    ASSERT_GT(cargoTypes.rowCount(), 0);
    // Each option table has an Int32 id in column 0 and its text in column 1.
    for (const Protocol::ClientTable *options : {&delivery, &cargoTypes}) {
        EXPECT_EQ(options->column(0).kind, ColumnKind::Int32);
        EXPECT_EQ(options->column(1).kind, ColumnKind::Text);
    }
    // Takes the first cargo type's id; its carrier list gives the carrier, the first SIRANO.
    const qint32 cargoType = qint32(cargoTypes.integer(0, 0));
    const Protocol::ClientTable carriers = calls().table("KargolarVer", {cargoType});
    ASSERT_GT(carriers.rowCount(), 0);
    for (const char *column : {"ADI", "SIRANO", "UYARI"})
        ASSERT_TRUE(carriers.hasColumn(QString::fromLatin1(column))) << column;
    const qint32 carrier = qint32(integer(carriers, 0, "SIRANO"));
    // Row 1 is the second delivery option.
    const qint32 deliveryId = qint32(delivery.integer(1, 0));

    const DatabaseView view(*s_server);
    // Counted before ordering, so exactly one new order can be checked.
    const int ordersBefore = view.scalar(u"SELECT COUNT(*) FROM siparisler"_s).toInt();
    // Inputs: record, customer, delivery, cargo type, message, the record's FSirano, carrier.
    auto placed =
        calls().call("SiparisKaydet", {s_dealer, qint32(s_dealer.FCARINO), deliveryId, cargoType,
                                       u"Öğleden sonra teslim alacağız."_s, qint32(s_dealer.FSirano), carrier});
    ASSERT_TRUE(placed) << placed.error().message.toStdString();
    // The last value is true when an order was placed.
    EXPECT_EQ(std::get<bool>(placed->back()), true);

    // Gone from the basket; the other line stays.
    lines = basket();
    // Only b remains, since a was selected and moved into the order.
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(integer(lines, 0, "STOKNO"), b.stokno);

    // One new order with exactly the selected line.
    EXPECT_EQ(view.scalar(u"SELECT COUNT(*) FROM siparisler"_s).toInt(), ordersBefore + 1);
    // This customer's newest order is the one just placed.
    const int idno = view.scalar(u"SELECT MAX(idno) FROM siparisler WHERE carino = ?"_s, {s_dealer.FCARINO}).toInt();
    EXPECT_EQ(view.scalar(u"SELECT aciklama FROM siparisler WHERE idno = ?"_s, {idno}).toString(),
              u"Öğleden sonra teslim alacağız."_s);
    // Packs the three choices into one number: delivery 2, cargo type 1 and carrier 3 give 2000 +
    // 100 + 3 = 2103. This tells them apart only while the cargo type is below 10 and the carrier
    // below 100.
    EXPECT_EQ(view.scalar(u"SELECT teslim * 1000 + kargo_turu * 100 + kargo FROM siparisler WHERE idno = ?"_s, {idno})
                  .toInt(),
              deliveryId * 1000 + cargoType * 100 + carrier);
    const Protocol::ClientTable orderLines =
        calls().table("SiparisAyrintisi2", {qint32(s_dealer.FCARINO), qint32(idno)});
    ASSERT_EQ(orderLines.rowCount(), 1);
    EXPECT_EQ(integer(orderLines, 0, "STOKNO"), a.stokno);
    EXPECT_EQ(integer(orderLines, 0, "SIRANO"), lineA) << "the basket line it came from";
    EXPECT_DOUBLE_EQ(number(orderLines, 0, "MIKTAR"), 5);
    EXPECT_DOUBLE_EQ(number(orderLines, 0, "TUTAR"), basketGross);
    EXPECT_DOUBLE_EQ(number(orderLines, 0, "NETTUTAR"), basketNet);
    EXPECT_DOUBLE_EQ(number(orderLines, 0, "KALAN"), 5) << "a new order is an open balance";
    const Protocol::ClientTable previous = calls().table("OncekiSiparisler", {qint32(s_dealer.FCARINO)});
    bool found = false;
    for (int r = 0; r < previous.rowCount(); ++r)
        found = found || integer(previous, r, "IDNO") == idno;
    EXPECT_TRUE(found) << "the order is among the previous orders";
}

TEST_F(Basket, NothingSelectedOrdersNothing)
{
    // part(5) is looked up twice, once for the part and once for its pack size; both lookups give
    // the same row.
    ASSERT_TRUE(add(s_dealer, part(5), part(5).koliadet));
    const Protocol::ClientTable before = basket();
    ASSERT_GT(before.rowCount(), 0);
    // Every line is deselected, so an order would have nothing to take.
    for (int r = 0; r < before.rowCount(); ++r)
        ASSERT_TRUE(calls().call("SepetSecimGuncelle", {qint32(integer(before, r, "SIRANO")), qint32(0)}));
    const DatabaseView view(*s_server);
    const int orders = view.scalar(u"SELECT COUNT(*) FROM siparisler"_s).toInt();
    const int orderLines = view.scalar(u"SELECT COUNT(*) FROM siparis_satirlari"_s).toInt();

    // Delivery 2, cargo type 1, carrier 1 and no message.
    auto placed = calls().call("SiparisKaydet", {s_dealer, qint32(s_dealer.FCARINO), qint32(2), qint32(1), u""_s,
                                                 qint32(s_dealer.FSirano), qint32(1)});
    ASSERT_TRUE(placed) << placed.error().message.toStdString();
    // An order with nothing selected answers false rather than an error.
    EXPECT_EQ(std::get<bool>(placed->back()), false);
    EXPECT_EQ(view.scalar(u"SELECT COUNT(*) FROM siparisler"_s).toInt(), orders);
    EXPECT_EQ(view.scalar(u"SELECT COUNT(*) FROM siparis_satirlari"_s).toInt(), orderLines);
    EXPECT_EQ(basket().rowCount(), before.rowCount());
}

TEST_F(Basket, ARepresentativeSetsPriceAndRatesADealerOnlyTheQuantity)
{
    const Part c = part(6);
    // The representative adds one pack at 123.45 with rates 10 and 5, and the line must keep them
    // as sent.
    auto added = add(s_rep, c, c.koliadet, 123.45, 10, 5);
    ASSERT_TRUE(added) << added.error().message.toStdString();
    Protocol::ClientTable lines = basket();
    int r = rowOfPart(lines, c.stokno);
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(number(lines, r, "BIRIMFIYAT"), 123.45);
    EXPECT_DOUBLE_EQ(number(lines, r, "INDIRIMORANI1"), 10);
    EXPECT_DOUBLE_EQ(number(lines, r, "INDIRIMORANI2"), 5);
    EXPECT_EQ(text(lines, r, "INDIRIMYAZI"), u"10+5"_s);
    // VEREN holds the name of the login that added the line.
    EXPECT_EQ(text(lines, r, "VEREN"), s_rep.FADI);
    const int sirano = int(integer(lines, r, "SIRANO"));
    // The representative's change sets quantity 2, price 100.10 and rate 10. Since change always
    // sends 0 for rates two to four, the second rate of 5 goes.
    ASSERT_TRUE(change(s_rep, sirano, 2, 100.10, 10));
    // The dealer's change sends a price of 1.0 and no rate; only the quantity of 3 may take
    // effect.
    ASSERT_TRUE(change(s_dealer, sirano, 3, 1.0, 0)) << "a dealer's change keeps price and rates";
    lines = basket();
    r = rowOfPart(lines, c.stokno);
    // 3 × 100.10 = 300.30, less 10 % = 270.27, 20 % tax 54.05, 90.09 a piece.
    EXPECT_DOUBLE_EQ(number(lines, r, "MIKTAR"), 3);
    EXPECT_DOUBLE_EQ(number(lines, r, "BIRIMFIYAT"), 100.10);
    // 0, because the representative's change sent 0 for the second rate.
    EXPECT_DOUBLE_EQ(number(lines, r, "INDIRIMORANI2"), 0);
    EXPECT_DOUBLE_EQ(number(lines, r, "TUTAR"), 300.30);
    EXPECT_DOUBLE_EQ(number(lines, r, "NETTUTAR"), 270.27);
    // The discount is the difference 300.30 − 270.27.
    EXPECT_DOUBLE_EQ(number(lines, r, "INDIRIMTUTAR"), 30.03);
    EXPECT_DOUBLE_EQ(number(lines, r, "VERGITUTARI"), 54.05);
    EXPECT_DOUBLE_EQ(number(lines, r, "NETBIRIMFIYAT"), 90.09);
}

} // namespace
