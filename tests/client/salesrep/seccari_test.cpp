// The customer window against a real varsel-appserver, as the representative TEMSILCI uses
// it: searching, the state buttons and their counts, the card, choosing, cancelling and the
// three reports saved in the (fake) documents folder.

#include "client/platform/fakeservices.h"
#include "client/salesrep/customercardbox.h"
#include "client/salesrep/seccari.h"
#include "client/salesrep/tarihsec.h"
#include "client/server/openretry.h"
#include "client/server/servermethods.h"
#include "client/server/serversession.h"
#include "client/session/messagedialog.h"
#include "client/session/programexit.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "client/widgets/tablemodel.h"
#include "tests/support/appserver.h"
#include "tests/support/uiwait.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <type_traits>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SalesRep::ChoiceMode;
using SalesRep::CustomerState;
using Support::OnModal;
using Support::typeText;
using Support::waitFor;

// Reads CARINO of each row in table order. A table without that column gives an empty list, since
// the loop stops while c is negative.
QList<qint32> customerNumbers(const Protocol::ClientTable &t)
{
    QList<qint32> numbers;
    const int c = t.columnIndex(u"CARINO");
    for (int row = 0; c >= 0 && row < t.rowCount(); ++row)
        numbers << qint32(t.integer(row, c));
    return numbers;
}

// One application server serves the whole suite. Each test gets a fresh login record from it, its
// own window, and its own fake platform services and dialog answerer.
class CustomerWindow : public ::testing::Test
{
protected:
    // Registers the computer name that SetUp later looks up with BuyukGetir, and takes TEMSILCI's
    // password from the demo users. If the server did not start, nothing is registered and SetUp's
    // assertion reports the server's error for every test.
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (!s_server->ok())
            return;
        s_server->registerComputer(u"SECCARI-TEMSILCI"_s, u"TEMSILCI"_s);
        for (const Support::DemoUser &user : s_server->users()) {
            if (user.name == u"TEMSILCI"_s)
                s_password = user.password;
        }
    }
    static void TearDownTestSuite()
    {
        // The named SQLite connection that sql() opened on the server's database is removed before
        // the server is deleted.
        QSqlDatabase::removeDatabase(u"seccari-test"_s);
        delete s_server;
        s_server = nullptr;
    }

    // The server override and production values are set before the credentials and before m_bag is
    // rebuilt, so that connection uses the test server. The retry policy is short, to keep the
    // unreachable-server tests quick. Exit codes are recorded instead of ending the process.
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
        auto &session = Server::ServerSession::instance();
        session.setServerOverride(QString::fromStdString(s_server->host()), s_server->port());
        session.applyProductionValues();
        Server::setDefaultRetryPolicy({2, 20ms});
        Session::setExitFunction([this](int code) { m_exits.append(code); });
        session.setCredentials(u"TEMSILCI"_s, s_password);
        m_bag = Server::Connection(); // with the server just named
        // The session record is fetched anew for each test, so a customer chosen in one test does
        // not carry into the next.
        auto found = call([](Server::TServerMethods1Client &p) { return p.BuyukGetir(u"SECCARI-TEMSILCI"_s); });
        ASSERT_TRUE(found && found->has_value());
        m_bilgim = **found;
        ASSERT_EQ(m_bilgim.FCARINO, 0); // a representative starts without a customer
    }
    void TearDown() override
    {
        // The window is destroyed first, so it is gone before the exit hook, retry policy and
        // credentials it may use are reset.
        m_window.reset();
        Session::setExitFunction({});
        Server::setDefaultRetryPolicy({});
        Server::ServerSession::instance().clearCredentials();
    }

    // Opens its own connection for each call, runs body on a proxy over it and closes it. It
    // returns whatever body returns, which callers test with operator bool and then dereference.
    // This keeps the test's reference reads apart from the window's m_bag.
    template<typename Body> std::invoke_result_t<Body &, Server::TServerMethods1Client &> call(Body body)
    {
        Server::Connection c;
        EXPECT_TRUE(c.open());
        Server::TServerMethods1Client proxy(c);
        auto result = body(proxy);
        c.close();
        return result;
    }

    // Runs a statement straight on the server's database file, to set up or undo states the window
    // must then see. The connection is opened once under "seccari-test" and reused. Its busy
    // timeout lets a statement wait while the server holds a lock. Values bind in order to the '?'
    // placeholders, and a failed statement is reported but still returned.
    static QSqlQuery sql(const QString &statement, const QVariantList &values = {})
    {
        QSqlDatabase db = QSqlDatabase::contains(u"seccari-test"_s)
                              ? QSqlDatabase::database(u"seccari-test"_s)
                              : QSqlDatabase::addDatabase(u"QSQLITE"_s, u"seccari-test"_s);
        if (!db.isOpen()) {
            db.setDatabaseName(s_server->dbPath());
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        }
        QSqlQuery q(db);
        q.prepare(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q;
    }

    // Replaces any earlier window with a new one over m_bag and m_bilgim, the record a choice
    // writes into. Both counters are filled before it is shown, so their captions are set when the
    // tests read them.
    SalesRep::seccari &open(ChoiceMode mode = ChoiceMode::FromMainWindow)
    {
        m_window = std::make_unique<SalesRep::seccari>(m_bag, m_bilgim, mode);
        m_window->SepetSayisiYaz();
        m_window->TusSonuclari();
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // Types into the search box and presses Enter; true when the list came back.
    bool search(const QString &typed)
    {
        // The spy exists before the Enter key is pressed, so a loaded signal sent during the key
        // press is not missed. The last signal's first argument tells success, and on failure the
        // last message shown is printed to explain it.
        QSignalSpy loaded(m_window.get(), &SalesRep::seccari::loaded);
        m_window->NEdit1()->setFocus();
        m_window->NEdit1()->clear();
        typeText(m_window->NEdit1(), typed);
        QTest::keyClick(m_window->NEdit1(), Qt::Key_Return);
        const bool ok = loaded.wait(30000) && loaded.last().at(0).toBool();
        if (!ok && !m_answerer.shown().isEmpty())
            std::cerr << "search: " << m_answerer.shown().last().text.toStdString() << "\n";
        return ok;
    }

    // Clicks a button that reloads the list and waits for loaded the same way as search does.
    bool press(QPushButton *button)
    {
        QSignalSpy loaded(m_window.get(), &SalesRep::seccari::loaded);
        QTest::mouseClick(button, Qt::LeftButton);
        return loaded.wait(30000) && loaded.last().at(0).toBool();
    }

    static Support::AppServer *s_server;
    static inline QString s_password;
    Platform::FakeServices m_fake;
    // Installs m_fake for the fixture's lifetime. It is declared after m_fake, so it is built
    // after it and destroyed before it.
    Platform::ScopedServices m_installed{m_fake};
    // Records each dialog the window would show, so tests read its kind and text instead of
    // clicking it away.
    Session::ScriptedAnswerer m_answerer;
    // The window's connection; tests break it by giving it port 1.
    Server::Connection m_bag;
    Protocol::TSonucBilgisi m_bilgim;
    std::unique_ptr<SalesRep::seccari> m_window;
    // Codes passed to the exit function that SetUp installs.
    QList<int> m_exits;
};

Support::AppServer *CustomerWindow::s_server = nullptr;

// The first search's customer numbers become the expected list. The upper-case spelling without
// cedillas, the mixed ı/i spelling and the padded one must each return the same numbers in the
// same order.
TEST_F(CustomerWindow, TurkishSpellingsOfANameFindTheSameCustomers)
{
    open();
    EXPECT_EQ(QApplication::focusWidget(), m_window->NEdit1());
    ASSERT_TRUE(search(u"kılıç"_s));
    const QList<qint32> expected = customerNumbers(m_window->grid()->table());
    ASSERT_FALSE(expected.isEmpty());
    // The name matches (the contact's name may too).
    const Protocol::ClientTable &t = m_window->grid()->table();
    int named = 0;
    for (int row = 0; row < t.rowCount(); ++row)
        named += t.text(row, t.columnIndex(u"CARIADI")).contains(u"KILIÇ"_s) ? 1 : 0;
    EXPECT_GT(named, 0);

    for (const QString &typed : {u"KILIC"_s, u"kiliç"_s, u"  Kılıç "_s}) {
        ASSERT_TRUE(search(typed)) << typed.toStdString();
        EXPECT_EQ(customerNumbers(m_window->grid()->table()), expected) << typed.toStdString();
        // The first row is focused and its card shown; the box keeps the focus, text selected.
        EXPECT_EQ(m_window->grid()->currentTableRow(), 0);
        EXPECT_TRUE(m_window->card()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), m_window->NEdit1());
        EXPECT_EQ(m_window->NEdit1()->selectedText(), m_window->NEdit1()->text());
    }
    EXPECT_TRUE(m_answerer.shown().isEmpty());

    // An empty box lists every customer of the representative.
    QSqlQuery count = sql(u"SELECT COUNT(*) FROM satici_cariler WHERE saticino = ?"_s, {m_bilgim.FSaticiNo});
    ASSERT_TRUE(count.next());
    // The count is read first, so the All list is compared with the same database state it was
    // loaded from.
    ASSERT_TRUE(press(m_window->allButton()));
    EXPECT_EQ(m_window->grid()->table().rowCount(), count.value(0).toInt());
    EXPECT_TRUE(m_window->NEdit1()->text().isEmpty());
}

// Very long text, text shaped like SQL, and the LIKE wildcards % and _ must each load successfully
// with no rows, no card and no dialog. Ara is called directly so ten thousand keys are not typed.
// A final empty search shows every customer is still listed.
TEST_F(CustomerWindow, HostileSearchTextsListNobodyAndLoseNothing)
{
    open();
    for (const QString &typed : {QString(10000, u'A'), u"'\"; DROP TABLE cariler; --"_s, u"%"_s, u"_"_s}) {
        m_window->NEdit1()->setText(typed);
        QSignalSpy loaded(m_window.get(), &SalesRep::seccari::loaded);
        m_window->Ara();
        ASSERT_TRUE(loaded.wait(30000));
        EXPECT_TRUE(loaded.last().at(0).toBool()) << typed.left(20).toStdString();
        EXPECT_EQ(m_window->grid()->table().rowCount(), 0) << typed.left(20).toStdString();
        EXPECT_FALSE(m_window->card()->isVisible());
    }
    EXPECT_TRUE(m_answerer.shown().isEmpty());
    EXPECT_TRUE(search(QString())); // the customers are all still there
    EXPECT_GT(m_window->grid()->table().rowCount(), 0);
}

// Sets one order in each state 1 to 6, each in the first order of a different customer of the
// representative. Each state button's caption must equal the server's own count, and its list must
// equal CariSepetVer's for the same number. The basket caption is blank below 1.
TEST_F(CustomerWindow, StateButtonsListWhatTheServerReturnsAndShowTheirCounts)
{
    // Something in a basket and an order in every state, for the representative's customers.
    QSqlQuery mine =
        sql(u"SELECT carino FROM satici_cariler WHERE saticino = ? ORDER BY carino"_s, {m_bilgim.FSaticiNo});
    QList<int> customers;
    while (mine.next())
        customers << mine.value(0).toInt();
    // At least seven customers are needed, because states 1 to 6 use customers[1] to customers[6].
    ASSERT_GE(customers.size(), 7);
    for (int state = 1; state <= 6; ++state)
        sql(u"UPDATE siparisler SET durum = ? WHERE idno = (SELECT MIN(idno) FROM siparisler WHERE carino = ?)"_s,
            {state, customers[state]});

    open();
    auto counts = call([&](Server::TServerMethods1Client &p) { return p.TusSonuclariVer(m_bilgim); });
    ASSERT_TRUE(counts && counts->has_value());
    auto inBaskets = call([&](Server::TServerMethods1Client &p) { return p.SepetSayisi(m_bilgim); });
    ASSERT_TRUE(inBaskets);
    const Protocol::TTusSonuclari &c = **counts;
    const std::pair<CustomerState, QString> captions[] = {
        {CustomerState::Basket, *inBaskets < 1 ? QString() : QString::number(*inBaskets)},
        {CustomerState::Received, QString::number(c.FAlindi)},
        {CustomerState::Approved, QString::number(c.FOnaylandi)},
        {CustomerState::Seen, QString::number(c.FGoruldu)},
        {CustomerState::PartlyPrepared, QString::number(c.FParcaliHazirlandi)},
        {CustomerState::Prepared, QString::number(c.FHazirlandi)},
        {CustomerState::Shipped, QString::number(c.FSevkEdildi)},
    };
    for (const auto &[state, caption] : captions) {
        EXPECT_EQ(m_window->stateButton(state)->text(), caption) << int(state);
        EXPECT_FALSE(m_window->stateButton(state)->toolTip().isEmpty());
    }

    m_window->NEdit1()->setText(u"KEEP"_s);
    // Every button but the first must list someone, and pressing a button must not touch the
    // search box's text.
    for (int n = 1; n <= 7; ++n) {
        ASSERT_TRUE(press(m_window->stateButton(CustomerState(n)))) << n;
        auto expected = call([&](Server::TServerMethods1Client &p) { return p.CariSepetVer(m_bilgim, n); });
        ASSERT_TRUE(expected);
        EXPECT_EQ(customerNumbers(m_window->grid()->table()), customerNumbers(*expected)) << "state " << n;
        if (n > 1) {
            EXPECT_FALSE(expected->isEmpty()) << "state " << n;
        }
        EXPECT_EQ(m_window->NEdit1()->text(), u"KEEP"_s); // the box keeps its text
    }
}

// The last row is chosen, so the choice is not simply the row focused by default. The card's code
// and name must match that row, and its balance uses a comma. Choosing must change only the
// number, code and name in m_bilgim. A basket addition for that customer then shows the server
// accepts the written record.
TEST_F(CustomerWindow, ChoosingWritesTheCustomerIntoTheSessionRecord)
{
    SalesRep::seccari &w = open();
    ASSERT_TRUE(search(u"kılıç"_s));
    const Protocol::ClientTable &t = w.grid()->table();
    const int last = t.rowCount() - 1;
    w.grid()->setCurrentTableRow(last);
    const qint32 carino = qint32(t.integer(last, t.columnIndex(u"CARINO")));
    const QString carikod = t.text(last, t.columnIndex(u"CARIKOD"));
    const QString cariadi = t.text(last, t.columnIndex(u"CARIADI"));
    EXPECT_EQ(w.card()->valueOf(u"CariKod:"_s), carikod);
    EXPECT_EQ(w.card()->valueOf(u"Cari Adı:"_s), cariadi);
    EXPECT_TRUE(w.card()->valueOf(u"Bakiye:"_s).contains(u','));

    Protocol::TSonucBilgisi expected = m_bilgim;
    expected.FCARINO = carino;
    expected.Fcarikod = carikod;
    expected.FCariAdi = cariadi;
    // The choice completes within the click, so the result and the record are checked right after
    // it.
    QTest::mouseClick(w.secButton(), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(m_bilgim, expected);
    EXPECT_TRUE(m_answerer.shown().isEmpty());

    // The next basket call works for that customer.
    auto stock = call([&](Server::TServerMethods1Client &p) { return p.StokAraGetirZerva(u"FILTRE"_s, m_bilgim); });
    ASSERT_TRUE(stock && stock->rowCount() > 0) << (stock ? "" : stock.error().message.toStdString());
    const int sn = stock->columnIndex(u"STOK_STOKNO");
    auto added = call([&](Server::TServerMethods1Client &p) {
        return p.SepetEkle2(m_bilgim, carino, qint32(stock->integer(0, sn)),
                            stock->text(0, stock->columnIndex(u"BARKOD")), stock->text(0, stock->columnIndex(u"ADI")),
                            1, 20, 10, 0, m_bilgim.FSirano, 0, 0, 0, 0);
    });
    ASSERT_TRUE(added) << added.error().message.toStdString();
    auto basket = call([&](Server::TServerMethods1Client &p) { return p.SepetVer2(carino); });
    ASSERT_TRUE(basket);
    EXPECT_GE(basket->rowCount(), 1);
}

// Each path runs on a fresh window with FCARINO reset, because the first path's choice writes into
// m_bilgim. The Enter path goes Down from the box to the first shown row; tableRow(0) gives its
// table row, which differs from 0 when the list is sorted. The mouse path emits rowActivated for
// that row.
TEST_F(CustomerWindow, DoubleClickAndEnterChoose)
{
    for (const bool enter : {false, true}) {
        m_bilgim.FCARINO = 0;
        SalesRep::seccari &w = open();
        ASSERT_TRUE(search(u"kılıç"_s));
        const Protocol::ClientTable &t = w.grid()->table();
        const qint32 first = qint32(t.integer(0, t.columnIndex(u"CARINO")));
        if (enter) {
            // From the search box: Down to the list's first row, Enter takes it.
            QTest::keyClick(w.NEdit1(), Qt::Key_Down);
            EXPECT_TRUE(w.grid()->view()->hasFocus() || QApplication::focusWidget() == w.grid()->view());
            EXPECT_EQ(w.grid()->currentTableRow(), w.grid()->model()->tableRow(0));
            QTest::keyClick(w.grid()->view(), Qt::Key_Return);
        } else {
            emit w.grid()->rowActivated(0);
        }
        EXPECT_EQ(w.result(), QDialog::Accepted) << enter;
        EXPECT_EQ(m_bilgim.FCARINO, first) << enter;
    }
}

// The customer is moved to representative 2 between the listing and the choice. It is moved back
// right after the click, before any assertion, so a failure cannot leave the database changed. The
// choice must then be refused with one warning naming the customer number, with the window still
// open and the record unchanged.
TEST_F(CustomerWindow, ACustomerGoneToAnotherRepresentativeCannotBeChosen)
{
    SalesRep::seccari &w = open();
    ASSERT_TRUE(search(u"kılıç"_s));
    const Protocol::ClientTable &t = w.grid()->table();
    const qint32 carino = qint32(t.integer(0, t.columnIndex(u"CARINO")));
    // The customer moves to the other representative after the list was read.
    const int mine = m_bilgim.FSaticiNo;
    sql(u"UPDATE satici_cariler SET saticino = 2 WHERE saticino = ? AND carino = ?"_s, {mine, carino});
    QTest::mouseClick(w.secButton(), Qt::LeftButton);
    sql(u"UPDATE satici_cariler SET saticino = ? WHERE saticino = 2 AND carino = ?"_s, {mine, carino});

    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(m_bilgim.FCARINO, 0);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown()[0].kind, Session::DialogKind::Warning);
    EXPECT_TRUE(m_answerer.shown()[0].text.contains(QString::number(carino)))
        << m_answerer.shown()[0].text.toStdString();

    // A server gone between the list and the choice: its error, and the record stays as it was.
    m_answerer.clear();
    // The window was built over m_bag, so giving m_bag port 1 also cuts off the window's own
    // calls.
    m_bag.setPort(u"1"_s);
    QTest::mouseClick(w.secButton(), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(m_bilgim.FCARINO, 0);
    EXPECT_EQ(m_answerer.shown().size(), 1);
    // A search then fails with the system's text; the list keeps its rows.
    const int rows = w.grid()->table().rowCount();
    m_answerer.clear();
    EXPECT_FALSE(search(u"kılıç"_s));
    EXPECT_EQ(w.grid()->table().rowCount(), rows);
    EXPECT_EQ(m_answerer.shown().size(), 1);
}

// Sorting by CARINO descending and searching again must focus the top shown row. That is the
// largest CARINO, whose table row is model->tableRow(0), not row 0.
TEST_F(CustomerWindow, ASortedListFocusesItsFirstShownRow)
{
    SalesRep::seccari &w = open();
    ASSERT_TRUE(search(u"kılıç"_s));
    ASSERT_GT(w.grid()->table().rowCount(), 2);
    Widgets::TableModel *model = w.grid()->model();
    model->sort(model->columnOf(u"CARINO"), Qt::DescendingOrder);
    ASSERT_TRUE(search(u"kılıç"_s));
    const Protocol::ClientTable &t = w.grid()->table();
    const int carino = t.columnIndex(u"CARINO");
    qint64 largest = 0;
    for (int row = 0; row < t.rowCount(); ++row)
        largest = std::max(largest, t.integer(row, carino));
    ASSERT_GE(w.grid()->currentTableRow(), 0);
    EXPECT_EQ(t.integer(w.grid()->currentTableRow(), carino), largest) << "the top row of the sorted list";
    EXPECT_EQ(w.grid()->currentTableRow(), model->tableRow(0));
}

// With nothing listening, both counters fail while open() fills them. Only one Error message may
// come of it, and it must begin with the fixed wording.
TEST_F(CustomerWindow, AServerThatCannotBeReachedIsSaidOnceAndPlainly)
{
    m_bag.setPort(u"1"_s); // nothing listens there
    open();
    ASSERT_EQ(m_answerer.shown().size(), 1) << "both counters fail: one message";
    const QString said = m_answerer.shown()[0].text;
    EXPECT_TRUE(said.startsWith(u"Sunucuya ulaşılamıyor"_s)) << said.toStdString();
    EXPECT_EQ(m_answerer.shown()[0].kind, Session::DialogKind::Error);
}

// From the main window, Vazgeç rejects and hides the window without exiting. At login, Escape is
// ignored and Vazgeç calls the exit function with 0, with no customer written.
TEST_F(CustomerWindow, VazgecEndsTheProgramOnlyAtLogin)
{
    open(ChoiceMode::FromMainWindow);
    QTest::mouseClick(m_window->vazgecButton(), Qt::LeftButton);
    EXPECT_TRUE(m_exits.isEmpty());
    EXPECT_EQ(m_window->result(), QDialog::Rejected);
    EXPECT_FALSE(m_window->isVisible());

    open(ChoiceMode::AtLogin);
    QTest::keyClick(m_window.get(), Qt::Key_Escape); // at login only Vazgeç or the close box
    EXPECT_TRUE(m_window->isVisible());
    QTest::mouseClick(m_window->vazgecButton(), Qt::LeftButton);
    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_EQ(m_bilgim.FCARINO, 0);
}

// The frame is inset 50 pixels from each side of the screen's available area, so each dimension
// shrinks by 100. A 1920 × 1040 area at the origin gives a 1820 × 940 frame at (50, 50).
TEST_F(CustomerWindow, IsPlacedFiftyPixelsInsideTheWorkArea)
{
    open();
    const QRect area = m_window->screen()->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    EXPECT_EQ(frame.topLeft(), area.topLeft() + QPoint(50, 50));
    EXPECT_EQ(frame.size(), area.size() - QSize(100, 100));
}

// Each report file is expected in the fake documents folder: the summary is rapor plus 6 + CARINO,
// the purchases table is rapor7- plus CARINO, and the receivables file is rapor6. OnModal answers
// the date window by checking its starting dates and focus, moving the first date a year back and
// pressing sec. The opened URL must be that file, and the file must begin with "%PDF-".
TEST_F(CustomerWindow, ReportsAreSavedInTheDocumentsFolderAndOpened)
{
    SalesRep::seccari &w = open();
    ASSERT_TRUE(search(u"kılıç"_s));
    const Protocol::ClientTable &t = w.grid()->table();
    const qint32 carino = qint32(t.integer(0, t.columnIndex(u"CARINO")));
    struct
    {
        const char *item;
        QString file;
        bool twoDates;
    } cases[] = {
        {"C1", u"rapor%1.pdf"_s.arg(6 + carino), false},
        {"CariAlSatTablosuSatcl1", u"rapor7-%1.pdf"_s.arg(carino), true},
        {"CariTopluAlacakVadeleri1", u"rapor6.pdf"_s, false},
    };
    for (const auto &c : cases) {
        const QString path = QDir(m_fake.documents).filePath(c.file);
        bool secondShown = false;
        OnModal<SalesRep::tarihsec> dates([&](SalesRep::tarihsec *d) {
            secondShown = d->tarih2()->isVisible();
            const QDate today = QDate::currentDate();
            // Two dates start with this month so far, one with today.
            EXPECT_EQ(d->tarih1()->date(), c.twoDates ? QDate(today.year(), today.month(), 1) : today);
            EXPECT_EQ(d->tarih2()->date(), today);
            EXPECT_EQ(d->focusWidget(), d->tarih1());
            d->tarih1()->setDate(QDate::currentDate().addYears(-1));
            QTest::mouseClick(d->sec(), Qt::LeftButton);
        });
        // The count is taken before the item is triggered, so waitFor sees this report's open and
        // not an earlier one.
        const qsizetype opened = m_fake.openedUrls().size();
        QAction *item = w.popupMenu()->findChild<QAction *>(QString::fromLatin1(c.item));
        ASSERT_TRUE(item) << c.item;
        item->trigger();
        ASSERT_TRUE(dates.ran()) << c.item;
        EXPECT_EQ(secondShown, c.twoDates) << c.item;
        ASSERT_TRUE(waitFor([&] { return m_fake.openedUrls().size() > opened; })) << c.item;
        EXPECT_EQ(m_fake.openedUrls().last().toLocalFile(), path) << c.item;
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << c.item;
        EXPECT_TRUE(pdf.read(5) == "%PDF-") << c.item;
    }
    EXPECT_TRUE(m_answerer.shown().isEmpty());

    // A report the date window does not get an answer for asks nothing of the server.
    OnModal<SalesRep::tarihsec> cancel([](SalesRep::tarihsec *d) { d->reject(); });
    const qsizetype opened = m_fake.openedUrls().size();
    w.showReport(SalesRep::Report::ReceivablesByDueDate);
    EXPECT_TRUE(cancel.ran());
    // The short wait gives a stray request time to open a file before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(m_fake.openedUrls().size(), opened);
}

// Deactivating the representative's user makes the server refuse the summary. The flag is restored
// right after the wait and before the assertions, so later tests still log in. The refusal must
// show an Error with text, and nothing may be saved or opened.
TEST_F(CustomerWindow, AReportTheServerRefusesShowsItsMessage)
{
    SalesRep::seccari &w = open();
    ASSERT_TRUE(search(u"kılıç"_s));
    // The representative is gone by the time he asks: the server refuses, the user reads why.
    sql(u"UPDATE kullanicilar SET aktif = 0 WHERE sirano = ?"_s, {m_bilgim.FSirano});
    OnModal<SalesRep::tarihsec> dates([](SalesRep::tarihsec *d) { QTest::mouseClick(d->sec(), Qt::LeftButton); });
    w.showReport(SalesRep::Report::CustomerSummary);
    const bool shown = waitFor([&] { return !m_answerer.shown().isEmpty(); });
    sql(u"UPDATE kullanicilar SET aktif = 1 WHERE sirano = ?"_s, {m_bilgim.FSirano});
    ASSERT_TRUE(shown);
    EXPECT_EQ(m_answerer.shown()[0].kind, Session::DialogKind::Error);
    EXPECT_FALSE(m_answerer.shown()[0].text.isEmpty());
    EXPECT_TRUE(m_fake.openedUrls().isEmpty());
    EXPECT_TRUE(QDir(m_fake.documents).entryList(QDir::Files).isEmpty());
}

} // namespace
