// One order, one set of amounts: what the confirmation showed from the basket's totals, the
// previous orders' row, the reports' row and the order detail's totals, for orders with
// discount chains, lines taxed at 1, 10 and 20 per cent and amounts on half cents; and the
// order just sent heads the previous orders.

#include "figures.h"

#include "client/account/accountmath.h"
#include "client/basket/basketmath.h"

#include <QDateTime>

using namespace FigureTests;
using namespace MethodTests;
using namespace Qt::StringLiterals;

namespace {

// Linear search by order number; IDNO is read as a double and rounded. Returns -1 when no row has
// it.
int rowOfOrder(const Protocol::ClientTable &table, int idno)
{
    for (int r = 0; r < table.rowCount(); ++r) {
        if (qRound(number(table, r, "IDNO")) == idno)
            return r;
    }
    return -1;
}

TEST_F(Figures, AnOrderHasOneSetOfAmountsInTheConfirmationTheListsAndTheDetail)
{
    const CatalogueTests::DatabaseEdit db(*s_server);
    // The representative's login, which SetUpTestSuite put on the dealer's customer.
    const int carino = s_rep.FCARINO;
    ASSERT_GT(carino, 0);
    struct Part
    {
        int stokno = 0;
        QString barkod, adi;
    };
    QList<Part> parts;
    const int taxRates[] = {1, 10, 20};
    for (const int kdv : taxRates) {
        Part p;
        // Offsets 20, 21 and 22 in stock-number order, because parts grows each pass; the three
        // parts get tax rates 1, 10 and 20 in turn.
        p.stokno = db.scalar(u"SELECT stokno FROM stoklar WHERE kampanya = 0 ORDER BY stokno LIMIT 1 OFFSET ?"_s,
                             {20 + int(parts.size())})
                       .toInt();
        ASSERT_GT(p.stokno, 0);
        p.barkod = db.scalar(u"SELECT barkod FROM stoklar WHERE stokno = ?"_s, {p.stokno}).toString();
        p.adi = db.scalar(u"SELECT adi FROM stoklar WHERE stokno = ?"_s, {p.stokno}).toString();
        db.exec(u"UPDATE stoklar SET kdv = ? WHERE stokno = ?"_s, {kdv, p.stokno});
        parts.append(p);
    }

    // An order of today stamped later in the day than now, as the demo data has them: an order
    // sent now is newer and must still come first.
    const QDate today = QDate::currentDate();
    // The customer's latest order is restamped today at 23:59:59, later than now. A list sorted by
    // date alone would put it above the orders sent here, and the test requires the new ones on
    // top.
    const int older = db.scalar(u"SELECT MAX(idno) FROM siparisler WHERE carino = ?"_s, {carino}).toInt();
    ASSERT_GT(older, 0);
    db.exec(u"UPDATE siparisler SET tarih = ? WHERE idno = ?"_s,
            {QString(today.toString(Qt::ISODate) + u" 23:59:59"_s), older});

    struct Line
    {
        int part;
        double quantity;
        double price;
        double rates[4];
    };
    const struct
    {
        const char *what;
        QList<Line> lines;
    } orders[] = {
        {"three tax rates and discount chains",
         {{0, 3, 1374.98, {25, 0, 0, 0}}, {1, 7, 87.35, {12.5, 7.5, 3, 1}}, {2, 2, 1299.99, {15, 10, 5, 0}}}},
        {"one line without a discount", {{2, 1, 1000.02, {0, 0, 0, 0}}}},
        {"amounts on half cents",
         {{1, 3, 0.35, {33.3, 0, 0, 0}}, {2, 1, 1000.02, {25, 0, 0, 0}}, {0, 11, 1178.52, {12.5, 0, 0, 0}}}},
    };
    // Prepended, so the list ends newest first, the order in which the previous orders should show
    // them.
    QList<int> placed;
    for (const auto &order : orders) {
        SCOPED_TRACE(order.what);
        // Each order starts from an empty basket, holding only its own lines.
        db.exec(u"DELETE FROM sepet WHERE carino = ?"_s, {carino});
        for (const Line &l : order.lines) {
            const Part &p = parts.at(l.part);
            auto added = calls().call("SepetEkle2", {s_rep, qint32(carino), qint32(p.stokno), p.barkod, p.adi,
                                                     l.quantity, 20.0, l.price, l.rates[0], qint32(s_rep.FSirano),
                                                     qint32(0), l.rates[1], l.rates[2], l.rates[3]});
            ASSERT_TRUE(added) << added.error().message.toStdString();
        }
        Protocol::ClientTable basket = calls().table("SepetVer2", {qint32(carino)});
        ASSERT_EQ(basket.rowCount(), order.lines.size());
        // Every line is ticked by its SIRANO, then the basket is read again so the totals are
        // taken from the ticked lines.
        for (int r = 0; r < basket.rowCount(); ++r) {
            auto ticked = calls().call("SepetSecimGuncelle", {qint32(integer(basket, r, "SIRANO")), qint32(1)});
            ASSERT_TRUE(ticked) << ticked.error().message.toStdString();
        }
        basket = calls().table("SepetVer2", {qint32(carino)});

        // What the basket's totals show and the confirmation repeats as "Tutar".
        const Basket::SepetToplamlari confirmed = Basket::sepetToplamlari(basket);

        auto sent = calls().call(
            "SiparisKaydet", {s_rep, qint32(carino), qint32(2), qint32(1), u""_s, qint32(s_rep.FSirano), qint32(1)});
        ASSERT_TRUE(sent) << sent.error().message.toStdString();
        // The call's last returned value is the success flag.
        ASSERT_TRUE(std::get<bool>(sent->back()));
        // The order just sent is taken to be the customer's highest idno.
        const int idno = db.scalar(u"SELECT MAX(idno) FROM siparisler WHERE carino = ?"_s, {carino}).toInt();
        placed.prepend(idno);

        const Protocol::ClientTable list = calls().table("OncekiSiparisler", {qint32(carino)});
        const Protocol::ClientTable report =
            calls().table("RaporAlinanSiparisler", {s_rep, oleDay(today), oleDay(today)});
        const int inList = rowOfOrder(list, idno);
        const int inReport = rowOfOrder(report, idno);
        // The new order must be row 0 in the previous orders; in the report for today it may be
        // anywhere.
        ASSERT_EQ(inList, 0) << "the order just sent comes first";
        ASSERT_GE(inReport, 0);
        // The same three amounts are checked in both tables: TUTAR against the grand total,
        // NETTUTAR against the subtotal, VERGI against the tax.
        for (const auto &[table, row, where] :
             {std::tuple{&list, inList, "Önceki Siparişler"}, std::tuple{&report, inReport, "Raporlar"}}) {
            EXPECT_EQ(number(*table, row, "TUTAR"), confirmed.genelToplam) << where << ": what the customer owes";
            EXPECT_EQ(number(*table, row, "NETTUTAR"), confirmed.araToplam) << where;
            EXPECT_EQ(number(*table, row, "VERGI"), confirmed.vergi) << where;
        }

        // The detail's totals are worked out again on the client from the order's lines and must
        // match the basket's exactly, discount included.
        const Account::SiparisToplamlari detail =
            Account::SepetHesapla(calls().table("SiparisAyrintisi2", {qint32(carino), qint32(idno)}));
        EXPECT_EQ(detail.toplam, confirmed.toplam);
        EXPECT_EQ(detail.indirim, confirmed.indirim);
        EXPECT_EQ(detail.araToplam, confirmed.araToplam);
        EXPECT_EQ(detail.vergi, confirmed.vergi);
        EXPECT_EQ(detail.genelToplam, confirmed.genelToplam);
    }

    // Newest first: the orders just sent, the last one on top, then the one stamped later today.
    const Protocol::ClientTable list = calls().table("OncekiSiparisler", {qint32(carino)});
    // At least one row more than the orders placed, for the restamped order that must follow them.
    ASSERT_GT(list.rowCount(), placed.size());
    for (int r = 0; r < placed.size(); ++r)
        EXPECT_EQ(integer(list, r, "IDNO"), placed.at(r)) << r;
    EXPECT_EQ(integer(list, int(placed.size()), "IDNO"), older);
}

} // namespace
