// Previous orders of the account area against the real server: the order list, an order's
// lines and its footer, and what another customer's number gets.

#include "methodcalls.h"

#include "protocol/money.h"

#include <QSet>

#include <cmath>

using namespace MethodTests;
using namespace Qt::StringLiterals;
using Protocol::ColumnKind;

namespace {

// One column a window reads from a returned table, checked by name and kind.
struct ColumnCase
{
    const char *name;
    ColumnKind kind;
    int typeCode = 0; // 0: any code of the kind
};

// ASSERT_GE in this void helper leaves only the helper, so a missing column skips the remaining
// cases while the calling test goes on.
void expectColumns(const Protocol::ClientTable &table, std::initializer_list<ColumnCase> columns, const char *what)
{
    for (const ColumnCase &c : columns) {
        const int index = table.columnIndex(QString::fromLatin1(c.name));
        ASSERT_GE(index, 0) << what << ": no column " << c.name;
        EXPECT_EQ(table.column(index).kind, c.kind) << what << "." << c.name;
        if (c.typeCode) {
            EXPECT_EQ(table.column(index).typeCode, c.typeCode) << what << "." << c.name;
        }
    }
}

class Orders : public ::testing::Test
{
protected:
    // One server and one dealer login serve the whole suite; if the server did not start, the
    // login is skipped and SetUp fails each test with the server's error.
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (s_server->ok())
            s_dealer = Calls(*s_server).login(u"BAYI"_s);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    // A fresh Calls per call, as the default manager user, so no lastStatus carries over between
    // calls.
    Calls calls() const { return Calls(*s_server); }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_dealer;
};

Support::AppServer *Orders::s_server = nullptr;
Protocol::TSonucBilgisi Orders::s_dealer;

TEST_F(Orders, ListAndLinesCarryTheColumnsTheWindowsRead)
{
    // The dealer's customer number from the login record; the ASSERT stops the test if the login
    // gave none.
    const int carino = s_dealer.FCARINO;
    ASSERT_GT(carino, 0);
    // The dealer's order list; its first row's IDNO then picks the lines checked below.
    const Protocol::ClientTable orders = calls().table("OncekiSiparisler", {carino});
    ASSERT_GT(orders.rowCount(), 0);
    // Only TARIH is pinned to a type code here (24, while the lines' TARIH must have 2); the other
    // columns only need the right kind.
    expectColumns(orders,
                  {{"CARINO", ColumnKind::Int32},
                   {"IDNO", ColumnKind::Int32},
                   {"TARIH", ColumnKind::DateTime, 24},
                   {"KUR", ColumnKind::Text},
                   {"KURTL", ColumnKind::Float},
                   {"VERENIDNO", ColumnKind::Int32},
                   {"KARGO", ColumnKind::Text},
                   {"TESLIM", ColumnKind::Text},
                   {"VEREN", ColumnKind::Text},
                   {"CARIKOD", ColumnKind::Text},
                   {"CARIADI", ColumnKind::Text},
                   {"VERGI", ColumnKind::Float},
                   {"NETTUTAR", ColumnKind::Float},
                   {"TUTAR", ColumnKind::Float},
                   {"DURUM", ColumnKind::Text},
                   {"KARGOADI", ColumnKind::Text},
                   {"VERENINNOTU", ColumnKind::Text},
                   {"ALANNOTU", ColumnKind::Text}},
                  "OncekiSiparisler");

    // Lines are asked by customer and order number; IDNO is read as a 64-bit integer and narrowed
    // to the 32-bit input the method takes.
    const Protocol::ClientTable lines =
        calls().table("SiparisAyrintisi2", {carino, qint32(integer(orders, 0, "IDNO"))});
    ASSERT_GT(lines.rowCount(), 0);
    expectColumns(lines,
                  {{"VERILISTARIHI", ColumnKind::DateTime},
                   {"BARKOD", ColumnKind::Text},
                   {"FINISHKOD", ColumnKind::Text},
                   {"OEMNO", ColumnKind::Text},
                   {"STOKADI", ColumnKind::Text},
                   {"MIKTAR", ColumnKind::Float},
                   {"BIRIMFIYAT", ColumnKind::Float},
                   {"TUTAR", ColumnKind::Float},
                   {"INDIRIMYAZI", ColumnKind::Text},
                   {"NETBIRIMFIYAT", ColumnKind::Float},
                   {"KDV", ColumnKind::Int32},
                   {"VERGITUTARI", ColumnKind::Float},
                   {"NETTUTAR", ColumnKind::Float},
                   {"VEREN", ColumnKind::Text},
                   {"TESLIMEDILEN", ColumnKind::Float},
                   {"KALAN", ColumnKind::Float},
                   {"INDIRIMTUTAR", ColumnKind::Float},
                   {"INDIRIMORANI1", ColumnKind::Float},
                   {"SIPARISNO", ColumnKind::Int32},
                   {"STOK_STOKNO", ColumnKind::Int32},
                   {"STOKHAR_NO", ColumnKind::Int32},
                   {"SIRANO", ColumnKind::Int32},
                   {"IDNO", ColumnKind::Int32},
                   {"ELDEKI", ColumnKind::Float},
                   {"DURUM", ColumnKind::Int32},
                   {"TARIH", ColumnKind::DateTime, 2}},
                  "SiparisAyrintisi2");
}

// Every order of the list has its lines, whose amounts add up to the order's, and a footer
// that names the same state, delivery and carrier.
TEST_F(Orders, EachOrderHasItsLinesAndFooter)
{
    const int carino = s_dealer.FCARINO;
    const Protocol::ClientTable orders = calls().table("OncekiSiparisler", {carino});
    // More than three orders so that the ordering checks below compare several neighbours.
    ASSERT_GT(orders.rowCount(), 3);
    QDateTime previous;
    qint32 previousId = 0;
    for (int o = 0; o < orders.rowCount(); ++o) {
        SCOPED_TRACE(o);
        EXPECT_EQ(integer(orders, o, "CARINO"), carino);
        const QDateTime when = cell(orders, o, "TARIH").toDateTime();
        const qint32 idno = qint32(integer(orders, o, "IDNO"));
        // Newest day first; on one day the higher IDNO comes first, e.g. two orders of one day
        // with IDNO 12 and 10 must appear as 12, then 10.
        if (previous.isValid()) {
            EXPECT_LE(when.date(), previous.date()) << "the latest day first";
            if (when.date() == previous.date()) {
                EXPECT_LT(idno, previousId) << "within a day, the order placed last first";
            }
        }
        previous = when;
        previousId = idno;
        // One lines call per order; the sums gathered in the inner loop are compared with the
        // order row afterwards.
        const Protocol::ClientTable lines = calls().table("SiparisAyrintisi2", {carino, idno});
        ASSERT_GT(lines.rowCount(), 0);
        double gross = 0, net = 0, tax = 0;
        for (int l = 0; l < lines.rowCount(); ++l) {
            EXPECT_EQ(integer(lines, l, "SIPARISNO"), idno);
            EXPECT_EQ(integer(lines, l, "CARINO"), carino);
            const double amount = number(lines, l, "TUTAR");
            // Per line: TUTAR is quantity times unit price, e.g. 3 × 12.50 = 37.50; the discount
            // is TUTAR minus NETTUTAR; tax is net times KDV percent, e.g. 100 at KDV 18 gives 18;
            // KALAN is ordered minus delivered.
            EXPECT_NEAR(amount, number(lines, l, "MIKTAR") * number(lines, l, "BIRIMFIYAT"), 0.005);
            EXPECT_NEAR(number(lines, l, "INDIRIMTUTAR"), amount - number(lines, l, "NETTUTAR"), 0.001);
            EXPECT_NEAR(number(lines, l, "VERGITUTARI"), number(lines, l, "NETTUTAR") * number(lines, l, "KDV") / 100.0,
                        0.005);
            EXPECT_NEAR(number(lines, l, "KALAN"), number(lines, l, "MIKTAR") - number(lines, l, "TESLIMEDILEN"),
                        0.001);
            gross += amount;
            net += number(lines, l, "NETTUTAR");
            tax += number(lines, l, "VERGITUTARI");
        }
        // The order's NETTUTAR and VERGI are the sums over its lines, and its TUTAR is net plus
        // tax rather than the gross sum, which must not fall below net.
        EXPECT_NEAR(number(orders, o, "NETTUTAR"), net, 0.005);
        EXPECT_NEAR(number(orders, o, "VERGI"), tax, 0.005);
        EXPECT_NEAR(number(orders, o, "TUTAR"), net + tax, 0.005) << "what the customer owes";
        EXPECT_GE(gross, net);

        // The footer is asked with customer number 0 and the order number alone; each text field
        // must match the same order's list row.
        const Protocol::Value footer = calls().value("SiparisAytintisiDip", {qint32(0), idno});
        const auto *dip = std::get_if<Protocol::TSiparisDipAyrinti>(&footer);
        ASSERT_NE(dip, nullptr);
        EXPECT_EQ(dip->FDurumu, text(orders, o, "DURUM"));
        EXPECT_EQ(dip->FTeslimCinsi, text(orders, o, "TESLIM"));
        EXPECT_EQ(dip->FKargoCinsi, text(orders, o, "KARGO"));
        EXPECT_EQ(dip->FKargo, text(orders, o, "KARGOADI"));
        EXPECT_EQ(dip->FVeren, text(orders, o, "VEREN"));
        EXPECT_EQ(dip->FSizinMesaj, text(orders, o, "VERENINNOTU"));
        EXPECT_EQ(dip->FBizimMesaj, text(orders, o, "ALANNOTU"));
        EXPECT_FALSE(dip->FDurumu.isEmpty());
    }
}

// The discount text lists the rates that apply, and the net unit price follows them.
TEST_F(Orders, DiscountTextAndNetPriceFollowTheRates)
{
    const int carino = s_dealer.FCARINO;
    // Lines from TumSiparislerVer with a second argument of 0; each line is checked on its own.
    const Protocol::ClientTable lines = calls().table("TumSiparislerVer", {carino, qint32(0)});
    ASSERT_GT(lines.rowCount(), 0);
    for (int l = 0; l < lines.rowCount(); ++l) {
        QStringList rates;
        double net = number(lines, l, "TUTAR");
        // Rates compound: each positive rate applies to what is left after the earlier ones, e.g.
        // 100 with rates 10 and 5 gives 90, then 85.5, and the text 10+5.
        for (const char *column : {"INDIRIMORANI1", "INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMORANI4"}) {
            const double rate = number(lines, l, column);
            if (rate > 0) {
                rates.append(QString::number(rate));
                net -= net * rate / 100.0;
            }
        }
        // With no positive rate the text is "0" rather than empty.
        EXPECT_EQ(text(lines, l, "INDIRIMYAZI"), rates.isEmpty() ? u"0"_s : rates.join(u'+'));
        EXPECT_NEAR(number(lines, l, "NETTUTAR"), net, 0.006);
        const double quantity = number(lines, l, "MIKTAR");
        // Rounded by the one rule for money (on the stored value: x.xx5 stored below the half
        // goes down, although × 100 may land exactly on it).
        EXPECT_EQ(number(lines, l, "NETBIRIMFIYAT"), Protocol::Yuvarla2(number(lines, l, "NETTUTAR") / quantity));
    }
}

// Another customer's order number gives no lines; an order number that names nothing gives
// no footer but an error; a customer number of another customer gives no footer either.
TEST_F(Orders, OtherCustomersOrdersAreNotShown)
{
    const int carino = s_dealer.FCARINO;
    const Protocol::ClientTable mine = calls().table("OncekiSiparisler", {carino});
    ASSERT_GT(mine.rowCount(), 0);
    const qint32 idno = qint32(integer(mine, 0, "IDNO"));
    // The next customer number stands for another customer; the ASSERT below requires that it has
    // orders of its own.
    const qint32 other = carino + 1;

    // The dealer's order number under the other customer's number gives an empty table, not an
    // error.
    EXPECT_EQ(calls().table("SiparisAyrintisi2", {other, idno}).rowCount(), 0);
    const Protocol::ClientTable theirs = calls().table("OncekiSiparisler", {other});
    ASSERT_GT(theirs.rowCount(), 0);
    for (int o = 0; o < theirs.rowCount(); ++o) {
        EXPECT_EQ(integer(theirs, o, "CARINO"), other);
    }

    struct Case
    {
        qint32 carino;
        qint32 idno;
    };
    // Customer 0 with order -1, 0 and the largest qint32, which name no order, and the other
    // customer with the dealer's order: each footer call must fail with a non-empty message.
    for (const Case c : {Case{0, -1}, Case{0, 0}, Case{0, 2147483647}, Case{other, idno}}) {
        auto footer = calls().call("SiparisAytintisiDip", {c.carino, c.idno});
        ASSERT_FALSE(footer) << c.carino << "/" << c.idno;
        EXPECT_FALSE(footer.error().message.isEmpty());
    }
    // 0 is a representative's "none chosen yet"; numbers of no customer are refused.
    EXPECT_EQ(calls().table("OncekiSiparisler", {qint32(0)}).rowCount(), 0);
    // Customer 0 gives an empty table for the lines too, not a refusal.
    EXPECT_EQ(calls().table("SiparisAyrintisi2", {qint32(0), idno}).rowCount(), 0);
    // A negative number and the largest qint32 name no customer, and both methods must answer them
    // with status 403.
    for (const qint32 bad : {-5, 2147483647}) {
        EXPECT_TRUE(calls().refused("OncekiSiparisler", {bad}));
        EXPECT_TRUE(calls().refused("SiparisAyrintisi2", {bad, idno}));
    }
}

} // namespace
