// The open balances window in its uses, its changes as the server sees them, and the rules of
// the quantity and price windows.

#include "accountfixture.h"

#include "client/account/bakiyedegistir.h"
#include "client/account/bakiyesiparisler.h"
#include "client/account/fiyatdegistir.h"
#include "client/account/ordersummary.h"
#include "client/session/moneyformat.h"
#include "client/widgets/moneyedit.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace AccountTest {
namespace {

using Session::DialogButton;
using Session::DialogKind;

// Fixture that adds two helpers for reading the server's balance table directly, so each test can
// compare what the window shows with a fresh fetch from the server instead of with the window's
// own data.
class Balances : public AccountFixture
{
protected:
    // Fetches the balances of the given account through call(). A failed call records a non-fatal
    // failure and returns an empty table, so callers get rowCount() 0 and a negative rowWhere
    // result rather than a crash.
    Protocol::ClientTable serverBalances(qint32 carino)
    {
        auto t = call([&](Server::TServerMethods1Client &p) { return p.BakiyelerVer2(carino); });
        EXPECT_TRUE(t);
        return t ? std::move(*t) : Protocol::ClientTable();
    }

    // Looks up the column by name on every read, so it also works on a table read again after a
    // reload, where only the name is stable.
    static double cell(const Protocol::ClientTable &t, int row, QStringView column)
    {
        return t.number(row, t.columnIndex(column));
    }
};

// A signIn(false) account opened in Modal mode. The window's rows and grand total must match the
// server, and the footer of the focused line must arrive as a signal after the load has returned.
TEST_F(Balances, ADealersBalancesWithTotalsAndTheFocusedLinesFooter)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    Account::bakiyesiparisler window(*m_bagc, sbilgi, Account::BalanceMode::Modal);
    window.resize(1400, 800);
    window.show();
    QSignalSpy footer(&window, &Account::bakiyesiparisler::footerShown);
    ASSERT_TRUE(window.BakiyeAlalim());
    const Protocol::ClientTable &t = window.grid()->table();
    ASSERT_GT(t.rowCount(), 1);
    // The row count must equal a direct fetch for the same FCARINO, so the window neither filters
    // nor repeats lines.
    EXPECT_EQ(t.rowCount(), serverBalances(sbilgi.FCARINO).rowCount());
    // A dealer of type 3: no status, no price change, no stock column.
    EXPECT_FALSE(window.grid()->isColumnVisible(u"DURUM"_s));
    EXPECT_FALSE(window.F1()->isVisible());
    EXPECT_FALSE(window.grid()->isColumnVisible(u"ELDEKI"_s));
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // The summary's fifth total (index 4) is the grand total. The expected value is computed with
    // SepetHesapla over the very table the grid holds and is formatted with two digits in the
    // Turkish locale.
    EXPECT_EQ(window.summary()->total(4)->text(),
              Session::moneyTextTwoDigits(Account::SepetHesapla(t).genelToplam, turkish));

    // The first line is focused after the load; its footer arrives without holding the window.
    ASSERT_TRUE(footer.wait(30000));
    // The signal's first argument is the order's IDNO, and it must be the IDNO of the grid's
    // current row.
    const qint32 idno = footer.first().first().toInt();
    EXPECT_EQ(idno, t.integer(window.grid()->currentTableRow(), t.columnIndex(u"IDNO")));
    // The result wraps an optional, which is why both levels are checked and dereferenced twice
    // before comparing.
    auto dip = call([&](Server::TServerMethods1Client &p) { return p.SiparisAytintisiDip(0, idno); });
    ASSERT_TRUE(dip && dip->has_value());
    EXPECT_EQ(window.asagi(), **dip);
    // Here the distributor's memo never carries the seller's note.
    EXPECT_EQ(window.summary()->bizim()->toPlainText(), (*dip)->FBizimMesaj);
    EXPECT_EQ(window.summary()->veren()->text(), (*dip)->FVeren);

    // Moving to a line of another order brings that order's footer.
    const int other = [&] {
        for (int row = 0; row < t.rowCount(); ++row) {
            if (t.integer(row, t.columnIndex(u"IDNO")) != idno)
                return row;
        }
        return -1;
    }();
    if (other >= 0) {
        // Cleared so that first() is the footer sent for the new focus, not the one from the load.
        footer.clear();
        focusRow(window.grid(), other);
        ASSERT_TRUE(footer.wait(30000));
        EXPECT_EQ(footer.first().first().toInt(), t.integer(other, t.columnIndex(u"IDNO")));
    }
}

// Changes a quantity to 5 and then deletes another line. Both changes must be visible on the
// server and in the reloaded window. Answering "Hayır" must leave the server's row count
// unchanged.
TEST_F(Balances, AQuantityChangeAndADeleteReachTheServer)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    Account::bakiyesiparisler window(*m_bagc, sbilgi, Account::BalanceMode::Modal);
    window.show();
    ASSERT_TRUE(window.BakiyeAlalim());
    // Every load replaces the window's table: it is read afresh after each change.
    const auto shown = [&window]() -> const Protocol::ClientTable & { return window.grid()->table(); };
    ASSERT_GE(shown().rowCount(), 2);
    const int stokharNo = shown().columnIndex(u"STOKHAR_NO");

    // "Bakiye Değiştir": asked with "Evet" first, the window, 5, "Değiştir", then the message.
    const qint32 changed = qint32(shown().integer(0, stokharNo));
    focusRow(window.grid(), 0);
    // The queued Yes answers the confirmation question. The OnModal handler then drives the
    // quantity dialog once it opens.
    m_answerer.enqueue(DialogButton::Yes);
    OnModal<Account::bakiyedegistir> quantity([](Account::bakiyedegistir *w) {
        w->adet()->selectAll();
        QTest::keyClicks(w->adet(), u"5"_s);
        QTest::mouseClick(w->degistir(), Qt::LeftButton);
    });
    window.changeQuantity();
    ASSERT_TRUE(quantity.ran());
    // The answerer records only its own dialogs: the question and the closing message. The
    // quantity dialog itself is not counted.
    ASSERT_EQ(m_answerer.shown().size(), 2);
    EXPECT_EQ(m_answerer.shown()[0].text, u"Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"_s);
    EXPECT_EQ(m_answerer.shown()[0].firstButton, DialogButton::Yes);
    EXPECT_EQ(m_answerer.shown()[1].text, u"Bakiye Değiştirildi !"_s);
    EXPECT_EQ(m_answerer.shown()[1].kind, DialogKind::Information);
    Protocol::ClientTable onServer = serverBalances(sbilgi.FCARINO);
    int at = rowWhere(onServer, u"STOKHAR_NO", changed);
    ASSERT_GE(at, 0);
    EXPECT_EQ(cell(onServer, at, u"KALAN"), 5.0);
    at = rowWhere(shown(), u"STOKHAR_NO", changed);
    ASSERT_GE(at, 0);
    EXPECT_EQ(cell(shown(), at, u"KALAN"), 5.0) << "the list was loaded again";

    // "Bakiyeyi Sil": asked with "Hayır" first; "Evet" deletes it, without a message after.
    const int victim = at == 0 ? 1 : 0;
    const qint32 deleted = qint32(shown().integer(victim, stokharNo));
    focusRow(window.grid(), victim);
    m_answerer.clear();
    m_answerer.enqueue(DialogButton::Yes);
    window.deleteBalance();
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown()[0].text, u"Sipariş Bakiyesini Silmek İstiyor musunuz ?"_s);
    // The delete question opens with No as its first button, unlike the quantity question, which
    // opens with Yes.
    EXPECT_EQ(m_answerer.shown()[0].firstButton, DialogButton::No);
    EXPECT_LT(rowWhere(serverBalances(sbilgi.FCARINO), u"STOKHAR_NO", deleted), 0);
    EXPECT_LT(rowWhere(shown(), u"STOKHAR_NO", deleted), 0);

    // "Hayır" changes nothing.
    const int before = shown().rowCount();
    focusRow(window.grid(), 0);
    m_answerer.clear();
    m_answerer.enqueue(DialogButton::No);
    window.deleteBalance();
    EXPECT_EQ(serverBalances(sbilgi.FCARINO).rowCount(), before);
}

// The line is changed on the server after the load, so the window's copy is stale. A delete must
// then be refused with a warning and the list refreshed from the server.
TEST_F(Balances, ALineChangedMeanwhileIsRefusedAndTheListReloaded)
{
    Protocol::TSonucBilgisi sbilgi = signIn(false);
    Account::bakiyesiparisler window(*m_bagc, sbilgi, Account::BalanceMode::Modal);
    window.show();
    ASSERT_TRUE(window.BakiyeAlalim());
    const auto shown = [&window]() -> const Protocol::ClientTable & { return window.grid()->table(); };
    ASSERT_GT(shown().rowCount(), 0);
    const qint32 line = qint32(shown().integer(0, shown().columnIndex(u"STOKHAR_NO")));
    const double kalan = cell(shown(), 0, u"KALAN");
    // Somebody else delivers one more piece of it.
    sql(u"UPDATE siparis_satirlari SET kalan = kalan - 1, teslim_edilen = teslim_edilen + 1 WHERE sirano = ?"_s,
        {line});

    focusRow(window.grid(), 0);
    m_answerer.enqueue(DialogButton::Yes);
    // The queued Yes passes the question. The second dialog must be a warning whose text contains
    // "değişmiş".
    window.deleteBalance();
    ASSERT_EQ(m_answerer.shown().size(), 2);
    EXPECT_EQ(m_answerer.shown()[1].kind, DialogKind::Warning);
    EXPECT_TRUE(m_answerer.shown()[1].text.contains(u"değişmiş"_s)) << m_answerer.shown()[1].text.toStdString();
    const int at = rowWhere(shown(), u"STOKHAR_NO", line);
    ASSERT_GE(at, 0) << "the balance was not deleted";
    // For example, if KALAN was 4 at the load, the reloaded list shows 3 for the same STOKHAR_NO,
    // and the line is still there.
    EXPECT_EQ(cell(shown(), at, u"KALAN"), kalan - 1) << "the list shows the server's line now";
}

TEST_F(Balances, ARepresentativeChangesAPriceForHisCustomer)
{
    Protocol::TSonucBilgisi sbilgi = signIn(true);
    // signIn(true) must yield customer type 2. With Representative mode this shows F1 and the
    // stock, order and status columns.
    ASSERT_EQ(sbilgi.FMusteriTipi, 2);
    Account::bakiyesiparisler window(*m_bagc, sbilgi, Account::BalanceMode::Representative);
    window.show();
    ASSERT_TRUE(window.BakiyeAlalim());
    EXPECT_TRUE(window.F1()->isVisible());
    for (const QString &c : {u"ILKFIYAT"_s, u"ELDEKI"_s, u"ALINANSIPARIS"_s, u"VERILENSIPARIS"_s, u"DURUM"_s})
        EXPECT_TRUE(window.grid()->isColumnVisible(c)) << c.toStdString();
    ASSERT_GT(window.grid()->table().rowCount(), 0);
    const qint32 line = qint32(window.grid()->table().integer(0, window.grid()->table().columnIndex(u"STOKHAR_NO")));
    focusRow(window.grid(), 0);

    QString net, withTax;
    OnModal<Account::fiyatdegistir> price([&](Account::fiyatdegistir *w) {
        // Each edit is focused and fully selected, so the typed text replaces it: 200 goes into
        // the price and 10 into the discount.
        for (auto [edit, text] : {std::pair{w->fiyat(), u"200"_s}, std::pair{w->iskonto(), u"10"_s}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        // The labels are read before "Değiştir" is clicked, while the modal dialog is still open.
        net = w->LBLNET()->text();
        withTax = w->LABELKDV()->text();
        QTest::mouseClick(w->degistir(), Qt::LeftButton);
    });
    window.changePrice();
    ASSERT_TRUE(price.ran());
    // 200 less 10 % gives 180,00. Adding 20 % tax gives 216,00. The Turkish locale writes a
    // decimal comma.
    EXPECT_EQ(net, u"180,00"_s);
    EXPECT_EQ(withTax, u"216,00"_s);
    ASSERT_FALSE(m_answerer.shown().isEmpty());
    EXPECT_EQ(m_answerer.shown().last().text, u"Fiyat Değiştirildi !"_s);
    EXPECT_EQ(m_answerer.shown().last().kind, DialogKind::Information);
    // plain false means the message is titled and carries an icon, as the streamed text says.
    EXPECT_FALSE(m_answerer.shown().last().plain) << "titled \"Bilgi\", with the information icon";
    const Protocol::ClientTable onServer = serverBalances(sbilgi.FCARINO);
    const int at = rowWhere(onServer, u"STOKHAR_NO", line);
    ASSERT_GE(at, 0);
    // The server's line must now hold a unit price of 200 and a first discount rate of 10.
    EXPECT_EQ(cell(onServer, at, u"BIRIMFIYAT"), 200.0);
    EXPECT_EQ(cell(onServer, at, u"INDIRIMORANI1"), 10.0);
}

// The editor of "Yeni bakiye:": Enter only checks that the typed value is above 0; leaving it
// (as a click on "Değiştir" does) puts it into 1 … 1000.
TEST_F(Balances, TheQuantityEditorsRules)
{
    // One input to the quantity dialog: the text typed, whether it is confirmed by Enter or by a
    // click, the expected outcome, and the value adet() must hold when accepted.
    struct Case
    {
        QString typed;
        bool byEnter;
        int result;  // QDialog::Accepted or Rejected (still open)
        qint32 sent; // the value the window hands over when accepted
    };
    // Traced against the rule above: "0" by Enter stays open because it is not above 0, while "0"
    // by click is clamped to 1. "1500" ends at 1000 either way. "7" by Enter passes unchanged.
    // Empty text by Enter stays open.
    const Case cases[] = {
        {u"0"_s, true, QDialog::Rejected, 0},        {u"0"_s, false, QDialog::Accepted, 1},
        {u"1500"_s, false, QDialog::Accepted, 1000}, {u"7"_s, true, QDialog::Accepted, 7},
        {u"1500"_s, true, QDialog::Accepted, 1000},  {u""_s, true, QDialog::Rejected, 0},
    };
    // The same line data serves every case. Only the typed value matters here, not the line's
    // miktar or kalan.
    Account::BalanceLine line;
    line.barkod = u"BRK-1"_s;
    line.miktar = 12;
    line.kalan = 4.5;
    for (const Case &c : cases) {
        // A fresh dialog for each case, so no value or result carries over from the previous one.
        Account::bakiyedegistir w(line, true);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.adet()->setFocus();
        w.adet()->selectAll();
        // selectAll followed by Backspace empties the field before typing. In the empty-text case
        // nothing is typed after it.
        QTest::keyClick(w.adet(), Qt::Key_Backspace);
        QTest::keyClicks(w.adet(), c.typed);
        if (c.byEnter)
            QTest::keyClick(w.adet(), Qt::Key_Return);
        else
            QTest::mouseClick(w.degistir(), Qt::LeftButton);
        // Counted as accepted only if the dialog has closed with Accepted. A dialog that is still
        // visible counts as rejected whatever result() says.
        const bool accepted = !w.isVisible() && w.result() == QDialog::Accepted;
        EXPECT_EQ(accepted, c.result == QDialog::Accepted) << c.typed.toStdString() << " " << c.byEnter;
        if (accepted) {
            EXPECT_EQ(w.adet()->value(), c.sent) << c.typed.toStdString();
        }
    }
}

} // namespace
} // namespace AccountTest
