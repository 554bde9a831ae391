// The previous orders tab, the order detail with its totals and footer, and the order lines of
// "Sipariş Hareketleri", against a real server.

#include "accountfixture.h"

#include "client/account/accountmath.h"
#include "client/account/ayrintisiparis.h"
#include "client/account/oncekiview.h"
#include "client/account/ordersummary.h"
#include "client/account/tumsiparisler.h"
#include "client/account/windowsizing.h"
#include "client/session/moneyformat.h"
#include "tests/client/widgets/xlsreadback.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace AccountTest {
namespace {

// Fixture that builds an OncekiView on the shared connection and records the view's busy callback
// into m_busy.
class Orders : public AccountFixture
{
protected:
    // The host holds a pointer to the caller's sbilgi, so that object must outlive the view. The
    // busy callback stores its flag into m_busy.
    std::unique_ptr<Account::OncekiView> openView(Protocol::TSonucBilgisi &sbilgi)
    {
        Account::AccountHost host;
        host.bagc = m_bagc.get();
        host.sbilgi = &sbilgi;
        host.busy = [this](bool on) { m_busy = on; };
        auto view = std::make_unique<Account::OncekiView>(std::move(host));
        view->resize(1400, 700);
        view->show();
        return view;
    }

    // Set by the view's busy callback. It is true from the start of a load until loaded fires.
    bool m_busy = false;
};

// The previous-orders tab must match the server's order list and its column setup. "Siparişi
// İncele" on an order with known notes must show the server's lines, totals computed from them,
// and both notes.
TEST_F(Orders, TheTabListsTheOrdersAndTheDetailTotalsAndFooter)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    // One of the customer's orders, with notes of both sides and a seller's note.
    QSqlQuery q = sql(u"SELECT idno FROM siparisler WHERE carino = ? ORDER BY idno LIMIT 1"_s, {sbilgi.FCARINO});
    ASSERT_TRUE(q.next());
    const qint32 idno = q.value(0).toInt();
    sql(u"UPDATE siparisler SET aciklama = 'Acil lütfen', alan_notu = 'Hazırlanıyor', satici_notu = 'Vade 60 gün'"
        u" WHERE idno = ?"_s,
        {idno});

    std::unique_ptr<Account::OncekiView> view = openView(sbilgi);
    // Nothing focused yet: "Siparişi İncele" does nothing.
    view->siparisiIncele();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QSignalSpy loaded(view.get(), &Account::OncekiView::loaded);
    view->load();
    // busy turns on as soon as load() starts and off again when loaded fires.
    EXPECT_TRUE(m_busy);
    ASSERT_TRUE(loaded.wait(30000));
    // loaded's bool argument is false after a successful load. The failure test below expects
    // true.
    EXPECT_FALSE(loaded.first().first().toBool());
    EXPECT_FALSE(m_busy);
    auto orders = call([&](Server::TServerMethods1Client &p) { return p.OncekiSiparisler(sbilgi.FCARINO); });
    ASSERT_TRUE(orders);
    const Protocol::ClientTable &shown = view->grid()->table();
    EXPECT_EQ(shown.rowCount(), orders->rowCount());
    // Both note columns are 200 wide. CARIADI is hidden but offered for customising, while KURTL
    // is not offered at all.
    EXPECT_EQ(view->grid()->columnWidth(u"VERENINNOTU"_s), 200);
    EXPECT_EQ(view->grid()->columnWidth(u"ALANNOTU"_s), 200);
    EXPECT_FALSE(view->grid()->isColumnVisible(u"CARIADI"_s));
    EXPECT_TRUE(view->grid()->customisableColumns().contains(u"CARIADI"_s));
    EXPECT_FALSE(view->grid()->customisableColumns().contains(u"KURTL"_s));

    auto lines = call([&](Server::TServerMethods1Client &p) { return p.SiparisAyrintisi2(sbilgi.FCARINO, idno); });
    ASSERT_TRUE(lines && lines->rowCount() > 0);
    // The expected totals are computed from the server's detail lines for this order.
    const Account::SiparisToplamlari expected = Account::SepetHesapla(*lines);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);

    const int row = rowWhere(shown, u"IDNO", idno);
    ASSERT_GE(row, 0);
    focusRow(view->grid(), row);
    int lineCount = -1;
    QStringList totals;
    QString durum, sizin, bizim, title;
    OnModal<Account::ayrinti_siparis> detail([&](Account::ayrinti_siparis *w) {
        title = w->windowTitle();
        lineCount = w->grid()->table().rowCount();
        // Five totals: the first four use moneyText, and the last one, the grand total, uses
        // moneyTextTwoDigits.
        for (int i = 0; i < 5; ++i)
            totals.append(w->summary()->total(i)->text());
        durum = w->summary()->sipdurun()->text();
        sizin = w->summary()->sizin()->toPlainText();
        bizim = w->summary()->bizim()->toPlainText();
        // The values are read inside the handler because the dialog is modal. Closing it through
        // kapat lets siparisiIncele return.
        QTest::mouseClick(w->summary()->kapat(), Qt::LeftButton);
    });
    view->siparisiIncele();
    ASSERT_TRUE(detail.ran());
    EXPECT_EQ(title, u"Sipariş Ayrıntısı"_s);
    EXPECT_EQ(lineCount, lines->rowCount());
    EXPECT_EQ(totals,
              (QStringList{Session::moneyText(expected.toplam, turkish), Session::moneyText(expected.indirim, turkish),
                           Session::moneyText(expected.araToplam, turkish), Session::moneyText(expected.vergi, turkish),
                           Session::moneyTextTwoDigits(expected.genelToplam, turkish)}));
    EXPECT_FALSE(durum.isEmpty());
    EXPECT_EQ(sizin, u"Acil lütfen"_s);
    // The distributor's memo joins the receiving side's note, a dashed separator, a "Satıcı Notu:"
    // caption and the seller's note, each on its own line.
    EXPECT_EQ(bizim, u"Hazırlanıyor\n----------------------\nSatıcı Notu:\nVade 60 gün"_s);
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

// A reload against a dead port must keep the rows already shown, report failure through loaded,
// and show the connection failure message exactly once.
TEST_F(Orders, AFailedLoadKeepsTheRowsAndSaysSoOnce)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    std::unique_ptr<Account::OncekiView> view = openView(sbilgi);
    QSignalSpy loaded(view.get(), &Account::OncekiView::loaded);
    view->load();
    ASSERT_TRUE(loaded.wait(30000));
    const int rows = view->grid()->table().rowCount();
    ASSERT_GT(rows, 0);

    // Nobody listens there any more.
    Server::Connection dead = *m_bagc;
    m_bagc->setPort(u"1"_s);
    m_answerer.clear();
    view->load();
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(loaded.last().first().toBool());
    EXPECT_EQ(view->grid()->table().rowCount(), rows);
    // Counts only the connection failure messages among everything the answerer recorded.
    int failures = 0;
    for (const Session::DialogRequest &r : m_answerer.shown())
        failures += r.text == Session::connectionFailureText() ? 1 : 0;
    EXPECT_EQ(failures, 1);
    *m_bagc = dead;
}

// Loads the order lines of one part and then of all parts, and exports the single-part list to an
// .xls file that is read back.
TEST_F(Orders, OrderMovementsOfOnePartOrOfAll)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    // The part that appears in the most order lines of this account, so its own listing has rows
    // to check.
    QSqlQuery q = sql(u"SELECT l.stokno FROM siparis_satirlari l JOIN siparisler s ON s.idno = l.idno"
                      u" WHERE s.carino = ? GROUP BY l.stokno ORDER BY COUNT(*) DESC LIMIT 1"_s,
                      {sbilgi.FCARINO});
    ASSERT_TRUE(q.next());
    const qint32 stokno = q.value(0).toInt();

    Account::tumsiparisler one(*m_bagc, sbilgi, stokno);
    ASSERT_TRUE(one.Getir());
    const Protocol::ClientTable &lines = one.grid()->table();
    ASSERT_GT(lines.rowCount(), 0);
    for (int row = 0; row < lines.rowCount(); ++row)
        EXPECT_EQ(lines.integer(row, lines.columnIndex(u"STOK_STOKNO")), stokno);
    // A dealer of type 3 neither sees nor is offered the status column.
    EXPECT_FALSE(one.grid()->isColumnVisible(u"DURUM"_s));
    EXPECT_FALSE(one.grid()->customisableColumns().contains(u"DURUM"_s));

    // Passing 0 instead of a part number must list more lines than the single part does.
    Account::tumsiparisler all(*m_bagc, sbilgi, 0);
    ASSERT_TRUE(all.Getir());
    EXPECT_GT(all.grid()->table().rowCount(), lines.rowCount());
    EXPECT_TRUE(m_answerer.shown().isEmpty());

    // "Excel Kaydet" writes the window's rows under the captions to the file the user named,
    // as another program reads it back.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"hareketler.xls"_s);
    // excelFileQuestion() returns a hook by reference. It is replaced so the save dialog yields
    // the temporary path without asking, and it is restored right after the click.
    const Widgets::FileNameQuestion previous = Account::excelFileQuestion();
    Account::excelFileQuestion() = [&path](QWidget *) { return path; };
    auto *excel = one.findChild<QPushButton *>(u"excelkaydet"_s);
    ASSERT_NE(excel, nullptr);
    excel->click();
    Account::excelFileQuestion() = previous;
    QString error;
    const QJsonObject book = readWorkbookBack(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Rows of the first sheet: one caption row followed by each line, with the captions as wide as
    // the grid's visible columns.
    const QJsonArray rows = book.value(u"sheets").toArray()[0].toObject().value(u"rows").toArray();
    ASSERT_EQ(rows.size(), lines.rowCount() + 1) << "a caption row, then every line";
    EXPECT_EQ(rows[0].toArray().size(), one.grid()->visibleColumnsInOrder().size());
}

} // namespace
} // namespace AccountTest
