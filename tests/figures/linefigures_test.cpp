// One line, one net: the stock list's net price and price with tax, the basket line's net and
// net price of a piece, and what the add/change dialog computes from that basket line, for
// list prices and discount chains whose net lands on or near half a cent.

#include "figures.h"

#include "client/catalogue/prices.h"

using namespace FigureTests;
using namespace MethodTests;
using namespace Qt::StringLiterals;

namespace {

TEST_F(Figures, ALineHasOneNetInTheStockListTheBasketAndTheChangeDialog)
{
    // Edits the server's database directly, so each case can set prices, discounts and tax before
    // asking the server.
    const CatalogueTests::DatabaseEdit db(*s_server);
    const int carino = s_dealer.FCARINO;
    ASSERT_GT(carino, 0);
    // The lowest-numbered part outside any campaign and without a customer price, so only the
    // dealer's discount chain shapes its net.
    const int stokno = db.scalar(u"SELECT stokno FROM stoklar WHERE kampanya = 0 AND stokno NOT IN"
                                 u" (SELECT stokno FROM cari_ozel_fiyatlar) ORDER BY stokno"_s)
                           .toInt();
    ASSERT_GT(stokno, 0);
    const QString code = db.scalar(u"SELECT barkod FROM stoklar WHERE stokno = ?"_s, {stokno}).toString();
    const QString name = db.scalar(u"SELECT adi FROM stoklar WHERE stokno = ?"_s, {stokno}).toString();

    // Each case gives the list price, four chained discount rates, the tax rate and the quantity.
    // For example, 1299.99 × 0.85 × 0.90 × 0.95 = 944.7677…, which rounds to 944.77.
    const struct
    {
        const char *what;
        double listPrice;
        double rates[4];
        int kdv;
        int quantity;
        double net; // of the whole line, worked out by hand on the stored values
    } cases[] = {
        {"25 % off 1374.98: 1031.2350…01", 1374.98, {25, 0, 0, 0}, 20, 1, 1031.24},
        {"12.5 % off 1178.52: 1031.2049…", 1178.52, {12.5, 0, 0, 0}, 20, 1, 1031.20},
        {"25 % off 1000.02: × 100 is exactly a half, the value below it", 1000.02, {25, 0, 0, 0}, 20, 1, 750.01},
        {"three discounts", 1299.99, {15, 10, 5, 0}, 20, 1, 944.77},
        {"four discounts, 10 % tax, 7 pieces", 87.35, {12.5, 7.5, 3, 1}, 10, 7, 475.25},
        {"a third off, 1 % tax, 3 pieces", 0.35, {33.3, 0, 0, 0}, 1, 3, 0.70},
    };
    // Any customer price for this dealer would override the chain, so all of them are removed
    // once, before the cases.
    db.exec(u"DELETE FROM cari_ozel_fiyatlar WHERE carino = ?"_s, {carino});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty basket and a single discount row, with empty brand and
        // main group.
        db.exec(u"DELETE FROM sepet WHERE carino = ?"_s, {carino});
        db.exec(u"DELETE FROM cari_iskontolari WHERE carino = ?"_s, {carino});
        db.exec(u"INSERT INTO cari_iskontolari (carino, marka, anagrup, ind1, ind2, ind3, ind4)"
                u" VALUES (?, '', '', ?, ?, ?, ?)"_s,
                {carino, c.rates[0], c.rates[1], c.rates[2], c.rates[3]});
        // The same part is repriced in place for every case.
        db.exec(u"UPDATE stoklar SET fiyat = ?, kdv = ? WHERE stokno = ?"_s, {c.listPrice, c.kdv, stokno});

        // The stock list.
        const Protocol::ClientTable stock = calls().table("StokAraGetirZerva", {code, s_dealer});
        // A search by code can return several rows; the one with this stock number is kept.
        int s = -1;
        for (int r = 0; r < stock.rowCount(); ++r) {
            if (integer(stock, r, "STOK_STOKNO") == stokno)
                s = r;
        }
        ASSERT_GE(s, 0);
        // Confirms that the stock list sees the price just written.
        ASSERT_EQ(number(stock, s, "FIYAT"), c.listPrice);

        // The basket line, added as the dialog adds it.
        auto added =
            calls().call("SepetEkle2", {s_dealer, qint32(carino), qint32(stokno), code, name, double(c.quantity),
                                        double(c.kdv), c.listPrice, c.rates[0], qint32(s_dealer.FSirano), qint32(0),
                                        c.rates[1], c.rates[2], c.rates[3]});
        ASSERT_TRUE(added) << added.error().message.toStdString();
        const Protocol::ClientTable basket = calls().table("SepetVer2", {qint32(carino)});
        // One row, since the basket was emptied for this case.
        ASSERT_EQ(basket.rowCount(), 1);

        // The change dialog opened on that line.
        Catalogue::PriceInputs in;
        // The dialog's inputs come from the stored basket line, not from the case, so it sees the
        // values exactly as the server stored them.
        in.price = number(basket, 0, "BIRIMFIYAT");
        in.rates = {number(basket, 0, "INDIRIMORANI1"), number(basket, 0, "INDIRIMORANI2"),
                    number(basket, 0, "INDIRIMORANI3"), number(basket, 0, "INDIRIMORANI4")};
        in.taxRate = number(basket, 0, "KDV");
        in.quantity = number(basket, 0, "MIKTAR");
        const Catalogue::PriceLine dialog = Catalogue::SatirHesapla(in);

        // All comparisons are exact on doubles: the stock list, the basket and the dialog must
        // give the same value to the last bit.
        EXPECT_EQ(number(basket, 0, "NETTUTAR"), c.net);
        EXPECT_EQ(dialog.net, c.net);
        EXPECT_EQ(number(stock, s, "NETFIYAT"), number(basket, 0, "NETBIRIMFIYAT")) << "stock list and basket";
        EXPECT_EQ(dialog.unitNet, number(basket, 0, "NETBIRIMFIYAT")) << "dialog and basket";
        EXPECT_EQ(number(stock, s, "KDVDAHIL"), dialog.kdvdahiltutar) << "stock list and dialog, with tax";
        // Only for a single piece does the line's net equal the unit net price, and only then is
        // the stock list compared with the line.
        if (c.quantity == 1) {
            EXPECT_EQ(number(stock, s, "NETFIYAT"), c.net);
            EXPECT_EQ(Catalogue::Yuvarla2(number(basket, 0, "NETTUTAR") + number(basket, 0, "VERGITUTARI")),
                      dialog.geneltutar)
                << "the basket's line with tax and the dialog's total";
        }
    }
    // The basket is emptied at the end; the discount row and the changed price and tax stay.
    db.exec(u"DELETE FROM sepet WHERE carino = ?"_s, {carino});
}

} // namespace
