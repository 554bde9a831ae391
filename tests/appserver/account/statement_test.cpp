// The account statement against the real server: its rows reconcile with the invoices and
// collections behind them, and a card payment's receipt is a real PDF of the announced size.

#include "methodcalls.h"

#include <QSqlQuery>

using namespace MethodTests;
using namespace Qt::StringLiterals;
using Protocol::ColumnKind;

namespace {

// Fixture sharing one server across every test of the suite. It is made once before the first test
// and deleted after the last, so rows one test writes, such as the receipt row inserted below, are
// seen by the tests after it.
class Statement : public ::testing::Test
{
protected:
    // The server is started once per suite rather than per test. A failed start is reported by
    // SetUp, not here.
    static void SetUpTestSuite() { s_server = new Support::AppServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // When start-up failed, each test stops at once with the server's own error text instead of
    // failing on its first call.
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    // A new Calls is built around the shared server on each use.
    Calls calls() const { return Calls(*s_server); }

    static Support::AppServer *s_server;
};

// Stays null until SetUpTestSuite runs.
Support::AppServer *Statement::s_server = nullptr;

TEST_F(Statement, ColumnsAreThoseTheTabRelies)
{
    // Customer 1 must have statement rows in the demo data; the test stops here if it has none.
    const Protocol::ClientTable rows = calls().table("CariEkstreVer", {qint32(1)});
    ASSERT_GT(rows.rowCount(), 0);
    // Each expected column with the kind its values must arrive as. columnIndex gives a negative
    // index for a missing name, and the assertion then reports that name.
    const struct
    {
        const char *name;
        ColumnKind kind;
    } columns[] = {{"CARINO", ColumnKind::Int32}, {"TARIH", ColumnKind::DateTime}, {"TURADI", ColumnKind::Text},
                   {"EVRAK", ColumnKind::Text},   {"BORC", ColumnKind::Float},     {"ALACAK", ColumnKind::Float},
                   {"KUR", ColumnKind::Text},     {"BAKIYE", ColumnKind::Float},   {"D", ColumnKind::Text},
                   {"IDNO", ColumnKind::Int32},   {"ACIKLAMA", ColumnKind::Text}};
    for (const auto &c : columns) {
        const int index = rows.columnIndex(QString::fromLatin1(c.name));
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(rows.column(index).kind, c.kind) << c.name;
    }
    // The invoice window reads its header from the first line and its totals from one row.
    const Protocol::ClientTable invoice = calls().table("FaturaGetir", {qint32(0), qint32(0)});
    // Only hasColumn is used here, so these checks hold whatever rows customer 0 and document 0
    // give, including none.
    for (const char *name : {"STOKHAR_HAREKETTARIHI", "STOKHAR_HAREKETTIPI2", "SATICIADI", "EVRAKNO", "STOKHAR_VADE",
                             "OEMNO", "STOKADI", "STOKHAR_MIKTAR", "STOKHAR_NETTLTUTAR", "STOKHAR_INDIRIM8", "IDNO"})
        EXPECT_TRUE(invoice.hasColumn(QString::fromLatin1(name))) << name;
    const Protocol::ClientTable totals = calls().table("FaturaAltGetir", {qint32(0)});
    // Each totals column must also be Float, since RowsReconcile adds and compares these as
    // numbers.
    for (const char *name : {"TOPLAM", "TOPLAMINDIRIM", "MATRAH", "KDVDAHIL", "KDVTUTAR"}) {
        ASSERT_TRUE(totals.hasColumn(QString::fromLatin1(name))) << name;
        EXPECT_EQ(totals.column(totals.columnIndex(QString::fromLatin1(name))).kind, ColumnKind::Float) << name;
    }
    const Protocol::ClientTable collection = calls().table("Tahsilat", {qint32(0)});
    // These names hold non-Latin-1 letters, so they are built as UTF-16 literals;
    // QString::fromLatin1, used above, would mangle them.
    for (const QString &name : {u"Tarih"_s, u"Türü"_s, u"Cins"_s, u"Vade"_s, u"Tutar"_s, u"Açıklama"_s, u"EvrakNo"_s,
                                u"Ref"_s, u"Saat"_s, u"Kur"_s, u"KurTL"_s, u"Döviz Tutar"_s})
        EXPECT_TRUE(collection.hasColumn(name)) << name.toStdString();
}

// Every statement row stands for a document whose own figures give its debit or credit,
// and the rows' sum is the balance the payment page is given.
TEST_F(Statement, RowsReconcileWithTheirDocuments)
{
    // Three customers are checked. SCOPED_TRACE tags every failure below with the customer it
    // happened for.
    for (const qint32 carino : {qint32(1), qint32(2), qint32(7)}) {
        SCOPED_TRACE(carino);
        const Protocol::ClientTable rows = calls().table("CariEkstreVer", {carino});
        ASSERT_GT(rows.rowCount(), 0);
        // Both counters must end above zero, so each customer's rows cover invoices and
        // collections alike.
        int invoices = 0, collections = 0;
        double balance = 0;
        // Default-constructed and so invalid until the first row, which therefore skips the order
        // check.
        QDateTime previous;
        for (int r = 0; r < rows.rowCount(); ++r) {
            EXPECT_EQ(integer(rows, r, "CARINO"), carino);
            const QDateTime day = cell(rows, r, "TARIH").toDateTime();
            if (previous.isValid()) {
                // Rows must come in non-decreasing date order; equal dates are allowed.
                EXPECT_GE(day, previous) << "statement order";
            }
            previous = day;
            const double debit = number(rows, r, "BORC");
            const double credit = number(rows, r, "ALACAK");
            // Running balance of debit minus credit. For example, rows of 1000/0 and 0/300 leave
            // 700, which must match CariDurumVer at the end.
            balance += debit - credit;
            const QString type = text(rows, r, "TURADI");
            const qint32 idno = qint32(integer(rows, r, "IDNO"));
            // Any type text containing Fatura counts as an invoice. Only the two exact collection
            // types below are checked further; other types only add to the balance.
            if (type.contains(u"Fatura"_s)) {
                ++invoices;
                const Protocol::ClientTable totals = calls().table("FaturaAltGetir", {idno});
                // An invoice has exactly one totals row.
                ASSERT_EQ(totals.rowCount(), 1) << idno;
                // Half-cent tolerance: amounts are rounded to two decimals, so a correct figure
                // differs only by floating error.
                EXPECT_NEAR(number(totals, 0, "KDVDAHIL"), debit, 0.005) << idno;
                EXPECT_NEAR(number(totals, 0, "MATRAH") + number(totals, 0, "KDVTUTAR"), debit, 0.005);
                // The invoice total less its total discount is its base, and base plus tax is the
                // gross checked just above.
                EXPECT_NEAR(number(totals, 0, "TOPLAM") - number(totals, 0, "TOPLAMINDIRIM"),
                            number(totals, 0, "MATRAH"), 0.005);
                const Protocol::ClientTable lines = calls().table("FaturaGetir", {carino, idno});
                ASSERT_GT(lines.rowCount(), 0) << idno;
                double net = 0, tax = 0;
                // Net and tax are summed over the invoice's lines. The tolerance is 0.01 because
                // each line is rounded on its own, and several half-cent differences can add up.
                for (int l = 0; l < lines.rowCount(); ++l) {
                    net += number(lines, l, "STOKHAR_NETTLTUTAR");
                    tax += number(lines, l, "STOKHAR_TLVERGI");
                }
                EXPECT_NEAR(net, number(totals, 0, "MATRAH"), 0.01);
                EXPECT_NEAR(tax, number(totals, 0, "KDVTUTAR"), 0.01);
                // The first line carries the document number shown in the statement's EVRAK
                // column.
                EXPECT_EQ(text(lines, 0, "EVRAKNO"), text(rows, r, "EVRAK"));
                EXPECT_FALSE(text(lines, 0, "SATICIADI").isEmpty());
                // Nothing of it for another customer's number.
                EXPECT_EQ(calls().table("FaturaGetir", {qint32(carino + 1), idno}).rowCount(), 0);
            } else if (type == u"Tahsilat"_s || type == u"Tediye"_s) {
                ++collections;
                // The parts of one collection; their Tutar values must add up to the statement
                // row's amount.
                const Protocol::ClientTable parts = calls().table("Tahsilat", {idno});
                ASSERT_GT(parts.rowCount(), 0) << idno;
                double sum = 0;
                for (int p = 0; p < parts.rowCount(); ++p)
                    sum += number(parts, p, "Tutar");
                // A Tahsilat is compared with the row's credit and a Tediye with its debit.
                EXPECT_NEAR(sum, type == u"Tahsilat"_s ? credit : debit, 0.005) << idno;
                EXPECT_EQ(text(parts, 0, "Türü"), type);
                EXPECT_EQ(text(parts, 0, "EvrakNo"), text(rows, r, "EVRAK"));
            }
        }
        EXPECT_GT(invoices, 0);
        EXPECT_GT(collections, 0);
        const Protocol::Value shown = calls().value("CariDurumVer", {carino});
        ASSERT_TRUE(std::holds_alternative<QString>(shown));
        EXPECT_NEAR(std::get<QString>(shown).toDouble(), balance, 0.005);
    }
}

// A collection paid by card through the payment page has a receipt: a PDF whose announced
// size is its length. Other rows have none, and an unknown receipt number answers size 0.
TEST_F(Statement, CardPaymentReceiptIsAPdfOfTheAnnouncedSize)
{
    int receipts = 0;
    int withoutReceipt = 0;
    // Walks customers 1 to 12 and stops at the next customer once two receipts have been seen. A
    // customer with several receipts can push the count past two.
    for (qint32 carino = 1; carino <= 12 && receipts < 2; ++carino) {
        const Protocol::ClientTable rows = calls().table("CariEkstreVer", {carino});
        for (int r = 0; r < rows.rowCount(); ++r) {
            const qint32 idno = qint32(integer(rows, r, "IDNO"));
            // Each row's receipt number is asked for; an answer of zero or below means the row has
            // no receipt.
            const Protocol::Value number = calls().value("SanalposSiranoVer", {idno});
            ASSERT_TRUE(std::holds_alternative<qint32>(number));
            const qint32 sirano = std::get<qint32>(number);
            if (sirano <= 0) {
                ++withoutReceipt;
                continue;
            }
            // Only a Tahsilat row may carry a receipt.
            EXPECT_EQ(text(rows, r, "TURADI"), u"Tahsilat"_s);
            // The answer holds two values: the announced size as a qint64, then the bytes as a
            // Stream. std::get throws if either value has another type.
            auto answer = calls().call("SAnalPosPdfVer", {sirano});
            ASSERT_TRUE(answer) << answer.error().message.toStdString();
            ASSERT_EQ(answer->size(), 2u);
            const qint64 size = std::get<qint64>(answer->at(0));
            const auto &stream = std::get<Protocol::Stream>(answer->at(1));
            // A PDF file starts with the %PDF marker; on failure its first 16 bytes are printed.
            EXPECT_TRUE(stream.bytes.startsWith("%PDF")) << stream.bytes.left(16).toStdString();
            EXPECT_EQ(size, stream.bytes.size());
            // Over 200 bytes, so an almost empty file is not taken for a receipt.
            EXPECT_GT(size, 200);
            ++receipts;
        }
    }
    EXPECT_GT(receipts, 0) << "the demo data has card payments";
    EXPECT_GT(withoutReceipt, 0);

    // Zero, a negative number and one past the data are answered with size 0 and no bytes, not
    // with an error. SanalposSiranoVer answers 0 for them, as it does for rows without a receipt.
    for (const qint32 unknown : {qint32(0), qint32(-1), qint32(999999)}) {
        auto answer = calls().call("SAnalPosPdfVer", {unknown});
        ASSERT_TRUE(answer) << answer.error().message.toStdString();
        EXPECT_EQ(std::get<qint64>(answer->at(0)), 0);
        EXPECT_TRUE(std::get<Protocol::Stream>(answer->at(1)).bytes.isEmpty());
        EXPECT_EQ(std::get<qint32>(calls().value("SanalposSiranoVer", {unknown})), 0);
    }
}

// A card payment stored without its receipt (as the payment page leaves it) gets one made
// when it is asked for.
TEST_F(Statement, MissingReceiptIsMadeOnDemand)
{
    qint32 sirano = 0;
    {
        // The inner block limits the view and its query to the insert, so both are gone before the
        // server is called.
        const DatabaseView view(*s_server, true);
        QSqlQuery insert(view.db());
        // The row is stored with no receipt, and RETURNING hands back the sirano the database gave
        // it.
        ASSERT_TRUE(insert.prepare(u"INSERT INTO sanalpos (carino, tarih, tutar, kart_sahibi, kart_no, onay_kodu)"
                                   u" VALUES (1, '2025-01-10 10:00:00', 1234.5, 'ŞÜKRÜ ÇELİK', '5890 **** **** 1234',"
                                   u" '654321') RETURNING sirano"_s));
        // exec must succeed, and next() must reach the one returned row, before value(0) can be
        // read.
        ASSERT_TRUE(insert.exec() && insert.next());
        sirano = insert.value(0).toInt();
    }
    // Asking for the receipt is what makes it.
    auto answer = calls().call("SAnalPosPdfVer", {sirano});
    ASSERT_TRUE(answer) << answer.error().message.toStdString();
    const qint64 size = std::get<qint64>(answer->at(0));
    const QByteArray &bytes = std::get<Protocol::Stream>(answer->at(1)).bytes;
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // trimmed drops trailing whitespace, such as a final newline after the end marker.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(size, bytes.size());
}

// Numbers that name nothing give empty tables, never an error or a crash.
TEST_F(Statement, UnknownNumbersGiveEmptyTables)
{
    // A customer that is nobody's is refused; a document that does not exist answers empty.
    EXPECT_TRUE(calls().refused("CariEkstreVer", {qint32(-1)}));
    // The largest qint32 is refused just as -1 is.
    EXPECT_TRUE(calls().refused("CariEkstreVer", {qint32(2147483647)}));
    EXPECT_TRUE(calls().refused("CariDurumVer", {qint32(-1)}));
    // Each case names an operation and inputs that match no row.
    const struct
    {
        const char *operation;
        Values inputs;
    } cases[] = {
        {"FaturaGetir", {qint32(1), qint32(-7)}},
        {"FaturaAltGetir", {qint32(-2147483647 - 1)}},
        {"Tahsilat", {qint32(999999)}},
    };
    for (const auto &c : cases) {
        auto answer = calls().call(c.operation, c.inputs);
        ASSERT_TRUE(answer) << c.operation << ": " << answer.error().message.toStdString();
        // The table is the answer's last value. get_if gives null when that value is anything
        // else, which the next assertion catches.
        const auto *table = std::get_if<Protocol::ClientTable>(&answer->back());
        ASSERT_NE(table, nullptr) << c.operation;
        EXPECT_EQ(table->rowCount(), 0) << c.operation;
        // An empty answer still has its columns.
        EXPECT_GT(table->columnCount(), 0) << c.operation;
    }
}

} // namespace
