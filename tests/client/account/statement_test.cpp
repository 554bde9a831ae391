// The statement tab with its running balance, the invoice and collection windows and the
// receipt PDF, against a real server.

#include "accountfixture.h"

#include "client/account/ayrintifatura.h"
#include "client/account/ayrintitahsilat.h"
#include "client/account/ekstreview.h"
#include "client/platform/fakeservices.h"
#include "client/session/moneyformat.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace AccountTest {
namespace {

// Fixture that opens and loads the statement view and finds rows by their TURADI text.
class Statement : public AccountFixture
{
protected:
    // Loads the view and waits up to 30 s. A timeout is only recorded, and the view is returned
    // either way.
    std::unique_ptr<Account::EkstreView> loadedView(Protocol::TSonucBilgisi &sbilgi)
    {
        Account::AccountHost host;
        host.bagc = m_bagc.get();
        host.sbilgi = &sbilgi;
        auto view = std::make_unique<Account::EkstreView>(std::move(host));
        view->resize(1400, 700);
        view->show();
        QSignalSpy loaded(view.get(), &Account::EkstreView::loaded);
        view->load();
        EXPECT_TRUE(loaded.wait(30000));
        return view;
    }

    // Returns the first row whose TURADI satisfies the predicate, or -1 when none does.
    int rowOfType(const Protocol::ClientTable &t, const std::function<bool(const QString &)> &matches)
    {
        for (int row = 0; row < t.rowCount(); ++row) {
            if (matches(t.text(row, t.columnIndex(u"TURADI"))))
                return row;
        }
        return -1;
    }
};

// The statement's BAKIYE and D columns must follow a running sum, must start with a carried-over
// row, and must end at the account balance the server reports.
TEST_F(Statement, TheRunningBalanceEndsAtTheAccountsBalance)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    std::unique_ptr<Account::EkstreView> view = loadedView(sbilgi);
    const Protocol::ClientTable &t = view->grid()->table();
    ASSERT_GT(t.rowCount(), 2);
    const int borc = t.columnIndex(u"BORC"), alacak = t.columnIndex(u"ALACAK");
    const int bakiye = t.columnIndex(u"BAKIYE"), d = t.columnIndex(u"D");
    double balance = 0;
    bool devir = false;
    // Each row adds BORC minus ALACAK. D is "B" above zero, "A" below and a space at zero. For
    // example, BORC 100 then ALACAK 30 gives 100 B, then 70 B.
    for (int row = 0; row < t.rowCount(); ++row) {
        balance += t.number(row, borc) - t.number(row, alacak);
        devir = devir || t.text(row, t.columnIndex(u"TURADI")) == u"Devir"_s;
        EXPECT_DOUBLE_EQ(t.number(row, bakiye), balance) << row;
        EXPECT_EQ(t.text(row, d), balance > 0 ? u"B"_s : balance < 0 ? u"A"_s : u" "_s) << row;
    }
    EXPECT_TRUE(devir) << "the seeded statement opens with a carried-over balance";
    auto durum = call([&](Server::TServerMethods1Client &p) { return p.CariDurumVer(sbilgi.FCARINO); });
    ASSERT_TRUE(durum);
    // The final sum, written with two decimals, must equal the string CariDurumVer returns.
    EXPECT_EQ(QString::number(balance, 'f', 2), *durum);
    // The statement keeps the server's order: its headers do not sort.
    EXPECT_FALSE(view->grid()->model()->columns()[0].sortable);
}

// Opening an invoice row must show its lines, a header and totals matching FaturaAltGetir. Opening
// an invoice id that is not present must show an empty window without any message.
TEST_F(Statement, AnInvoiceShowsItsLinesHeaderAndTheServersTotals)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    std::unique_ptr<Account::EkstreView> view = loadedView(sbilgi);
    const Protocol::ClientTable &t = view->grid()->table();
    const int row = rowOfType(t, [](const QString &turadi) { return turadi.contains(u"Fatura"_s); });
    ASSERT_GE(row, 0);
    const qint32 idno = qint32(t.integer(row, t.columnIndex(u"IDNO")));
    auto alt = call([&](Server::TServerMethods1Client &p) { return p.FaturaAltGetir(idno); });
    // FaturaAltGetir must return exactly one row holding the invoice's header values and totals.
    ASSERT_TRUE(alt && alt->rowCount() == 1);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);

    focusRow(view->grid(), row);
    int lines = 0;
    QString genel, evrakNo;
    OnModal<Account::ayrinti_fatura> window([&](Account::ayrinti_fatura *w) {
        lines = w->grid()->table().rowCount();
        // total(4) is compared with KDVDAHIL, and header(3) with EVRAKNO.
        genel = w->total(4)->text();
        evrakNo = w->header(3)->text();
        QTest::mouseClick(w->kapat(), Qt::LeftButton);
    });
    view->hareketIncele();
    ASSERT_TRUE(window.ran());
    EXPECT_GT(lines, 0);
    EXPECT_EQ(genel, Session::moneyText(alt->number(0, alt->columnIndex(u"KDVDAHIL")), turkish));
    EXPECT_EQ(evrakNo, alt->text(0, alt->columnIndex(u"EVRAKNO")));

    // An invoice that no longer exists: an empty window, no crash.
    int emptyLines = -1;
    QString emptyTotal = u"?"_s;
    OnModal<Account::ayrinti_fatura> empty([&](Account::ayrinti_fatura *w) {
        emptyLines = w->grid()->table().rowCount();
        emptyTotal = w->total(0)->text();
        w->reject();
    });
    // Opened directly for an id that has no invoice: zero lines, an empty total and no message.
    Account::ayrinti_fatura::open(nullptr, *m_bagc, sbilgi, 987654);
    ASSERT_TRUE(empty.ran());
    EXPECT_EQ(emptyLines, 0);
    EXPECT_EQ(emptyTotal, QString());
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

TEST_F(Statement, OtherRowTypesOpenNothing)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    std::unique_ptr<Account::EkstreView> view = loadedView(sbilgi);
    const Protocol::ClientTable &t = view->grid()->table();
    // A "Devir" row has nothing to open.
    const int row = rowOfType(t, [](const QString &turadi) { return turadi == u"Devir"_s; });
    ASSERT_GE(row, 0);
    focusRow(view->grid(), row);
    view->hareketIncele();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A card payment's receipt must be saved whole into the documents folder and opened. A collection
// without a card payment must not offer the PDF button.
TEST_F(Statement, ACardPaymentsReceiptIsSavedWholeAndOpened)
{
    // The fake services point the documents folder at a temporary directory and record opened
    // URLs. ScopedServices installs them for this test only.
    Platform::FakeServices fake;
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    fake.documents = documents.path();
    Platform::ScopedServices scoped(fake);

    // The first card-paid collection: the statement movement's idno and the sanalpos record's
    // sirano.
    QSqlQuery q = sql(u"SELECT ch.idno, p.sirano FROM cari_hareketler ch JOIN sanalpos p ON p.tahsilat = ch.tahsilat"
                      u" ORDER BY ch.idno LIMIT 1"_s);
    ASSERT_TRUE(q.next()) << "the demo data has a card payment";
    const qint32 idno = q.value(0).toInt();
    const qint32 sirano = q.value(1).toInt();
    // Whoever's the payment is, the manager (user type 1) may fetch its receipt.
    Server::ServerSession::instance().setCredentials(u"YONETICI"_s, s_dealer.password);
    auto pdf = call([&](Server::TServerMethods1Client &p) { return p.SAnalPosPdfVer(sirano); });
    ASSERT_TRUE(pdf && pdf->bytes.size() > 0);

    bool pdfButton = false;
    int rows = 0;
    QString saved;
    OnModal<Account::ayrinti_tahsilat> window([&](Account::ayrinti_tahsilat *w) {
        pdfButton = w->belgeyaz()->isVisible();
        rows = w->grid()->table().rowCount();
        // The click saves and opens the receipt, and lastReceipt() then returns the saved path.
        QTest::mouseClick(w->belgeyaz(), Qt::LeftButton);
        saved = w->lastReceipt();
        w->accept();
    });
    Account::ayrinti_tahsilat::open(nullptr, *m_bagc, idno);
    ASSERT_TRUE(window.ran());
    EXPECT_TRUE(pdfButton);
    EXPECT_GT(rows, 0);
    // The file name is sanalposodeme followed by sirano and .pdf, in native separators. The opened
    // URL is compared after converting it back.
    EXPECT_EQ(saved, QDir::toNativeSeparators(documents.filePath(u"sanalposodeme%1.pdf"_s.arg(sirano))));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf->bytes);
    ASSERT_EQ(fake.openedUrls().size(), 1);
    EXPECT_EQ(fake.openedUrls().first().toLocalFile(), QDir::fromNativeSeparators(saved));
    EXPECT_TRUE(m_answerer.shown().isEmpty());

    // A collection without a card payment has no "PDF Al".
    QSqlQuery plain = sql(u"SELECT ch.idno FROM cari_hareketler ch WHERE ch.tahsilat IS NOT NULL AND NOT EXISTS"
                          u" (SELECT 1 FROM sanalpos p WHERE p.tahsilat = ch.tahsilat) LIMIT 1"_s);
    ASSERT_TRUE(plain.next());
    bool shown = true;
    OnModal<Account::ayrinti_tahsilat> other([&](Account::ayrinti_tahsilat *w) {
        shown = w->belgeyaz()->isVisible();
        w->accept();
    });
    Account::ayrinti_tahsilat::open(nullptr, *m_bagc, plain.value(0).toInt());
    ASSERT_TRUE(other.ran());
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace AccountTest
