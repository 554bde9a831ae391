/*
 * Drives the login window, Session::girisform, end to end against a real application server that
 * is started once for the suite. Fake platform services stand in for the computer's serial,
 * folders, keyring, sounds and started programs. SetUp points the server session, address service
 * and download host at that server and records exit codes instead of ending the process. It also
 * resets the version setting and both demo users in the server's SQLite file, so each test starts
 * from the same rows. A test opens a window, types, presses Enter and waits until the window has
 * decided, then checks the outcome, the recorded dialogs, the exit codes, the settings file and
 * the record the window filled.
 */
#include "client/platform/fakeservices.h"
#include "client/server/connection.h"
#include "client/server/openretry.h"
#include "client/server/serversession.h"
#include "client/session/addresses.h"
#include "client/session/busyspinner.h"
#include "client/session/girisform.h"
#include "client/session/messagedialog.h"
#include "client/session/programexit.h"
#include "client/session/settingsfile.h"
#include "tests/support/appserver.h"

#include <QLabel>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Session::DialogKind;
using Session::LoginOutcome;

namespace {

// Polls every 10 ms with QTest::qWait, which keeps the event loop running so sockets, timers and
// the window go on working. Returns false once ms milliseconds pass without the condition holding.
bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// An address-echo service that answers what a test tells it (blanks, garbage) or keeps
// silent, and counts the requests it got.
class EchoService final : public QObject
{
public:
    // Listens on a free localhost port; url() reads that port back.
    explicit EchoService(QByteArray body)
        : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // open counts the connections alive now, and maxOpen the most there ever were at
                // once.
                maxOpen = std::max(maxOpen, ++open);
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    --open;
                    s->deleteLater();
                });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request counts only once a read holds the blank line that ends its
                    // headers.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // A silent service counts the request but never answers or closes, so the
                    // client waits until it gives up on its own.
                    if (silent)
                        return;
                    // Connection: close and the disconnect end each exchange, so every lookup
                    // needs a connection of its own.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:"_s + QString::number(m_server.serverPort())); }

    int requests = 0;
    int open = 0;
    int maxOpen = 0; // lookups running side by side
    bool silent = false;

private:
    QTcpServer m_server;
    QByteArray m_body;
};

// The login window against a real varsel-appserver with its own database.
class Login : public ::testing::Test
{
protected:
    // One server serves the whole suite. If it did not start, SetUp fails each test with the
    // server's error.
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (!s_server->ok())
            return;
        // The first user with userType 3 becomes s_dealer and the first with userType 1 becomes
        // s_rep. Each is then tied to a computer name that the fake's serial can select.
        for (const Support::DemoUser &u : s_server->users()) {
            if (u.userType == 3 && s_dealer.isEmpty())
                s_dealer = u.name;
            if (u.userType == 1 && s_rep.isEmpty())
                s_rep = u.name;
        }
        s_server->registerComputer(u"PCBAYI"_s, s_dealer);
        s_server->registerComputer(u"PCTEMSILCI"_s, s_rep);
    }
    static void TearDownTestSuite()
    {
        // The named connection is removed before the server, whose database file it uses.
        QSqlDatabase::removeDatabase(u"login-test"_s);
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
        ASSERT_FALSE(s_dealer.isEmpty());
        ASSERT_FALSE(s_rep.isEmpty());
        m_fake.serial = u"pcbayi"_s;
        auto &session = Server::ServerSession::instance();
        // Every server address the window can use points at the test server.
        session.setServerOverride(QString::fromStdString(s_server->host()), s_server->port());
        session.setWebRootOverride(s_server->webRoot());
        Session::setPublicAddressServiceOverride(QUrl(s_server->webRoot()));
        Session::setDownloadHostOverride(QUrl(s_server->webRoot()));
        // Two tries 20 ms apart keep failures quick;
        // UnreachableServerShowsEachAttemptThenNotConnected sees one plain message per try.
        Server::setDefaultRetryPolicy({2, 20ms});
        // Exit requests are recorded, so a test can check for code 0 without the test process
        // ending.
        Session::setExitFunction([this](int code) { m_exits.append(code); });
        // Version '1' and both users active with password 1234 undo whatever earlier tests or
        // cases changed in the database.
        sql(u"UPDATE settings SET value = '1' WHERE key = 'version'"_s);
        sql(u"UPDATE kullanicilar SET aktif = 1, sifre = '1234' WHERE adi IN ('%1', '%2')"_s.arg(s_dealer, s_rep));
    }
    void TearDown() override
    {
        // The overrides are cleared so no test inherits another test's credentials, customer
        // chooser or exit hook.
        Server::ServerSession::instance().clearCredentials();
        Session::setExitFunction({});
        Session::setCustomerChooser({});
        Server::setDefaultRetryPolicy({});
        Session::setPublicAddressServiceOverride({});
    }

    static void sql(const QString &statement)
    {
        // After the first call the named connection is reused instead of added again.
        QSqlDatabase db = QSqlDatabase::contains(u"login-test"_s)
                              ? QSqlDatabase::database(u"login-test"_s)
                              : QSqlDatabase::addDatabase(u"QSQLITE"_s, u"login-test"_s);
        db.setDatabaseName(s_server->dbPath());
        // A failing ASSERT here returns only from sql, not from the calling test.
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    }

    std::unique_ptr<Session::girisform> openWindow()
    {
        // The window writes into m_bagc and m_bilgi, fixture members that outlive it.
        auto w = std::make_unique<Session::girisform>(m_bagc, m_bilgi);
        w->setAddressLookupTimings({1000ms, 500ms, 100ms});
        Session::LoginWindows windows = Session::defaultLoginWindows();
        // The request form is recorded with its address rather than opened.
        windows.requestForm = [this](QWidget *, const QString &address) { m_requestForms.append(address); };
        w->setWindows(windows);
        w->show();
        w->activateWindow();
        // Keys are sent only once the window is active and can take keyboard focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // Types like a user and presses Enter in the password box; waits for the decision.
    bool login(Session::girisform &w, const QString &name, const QString &password)
    {
        // The fields are cleared so a second login in the same window starts from empty boxes.
        w.adi()->clear();
        w.sifre()->clear();
        QTest::keyClicks(w.adi(), name);
        // Return in the name box moves focus to the password box, as EmptyFieldsOnEnter checks;
        // Return there starts the login.
        QTest::keyClick(w.adi(), Qt::Key_Return);
        QTest::keyClicks(w.sifre(), password);
        QTest::keyClick(w.sifre(), Qt::Key_Return);
        return waitFor([&] { return w.decided(); });
    }

    QString settingsPath() const { return m_fake.roaming + u"/varseloto/ayar.ini"_s; }

    static Support::AppServer *s_server;
    static QString s_dealer;
    static QString s_rep;
    Platform::FakeServices m_fake;
    // Declared after m_fake, so the fake is installed only while it exists and is uninstalled
    // before it is destroyed.
    Platform::ScopedServices m_installed{m_fake};
    Session::ScriptedAnswerer m_answerer;
    Server::Connection m_bagc;
    // The record the window fills on a successful login; DecisionList checks its fields.
    Protocol::TSonucBilgisi m_bilgi;
    QList<int> m_exits;
    QStringList m_requestForms;
};

Support::AppServer *Login::s_server = nullptr;
QString Login::s_dealer;
QString Login::s_rep;

// DecisionList fills these fields by position, so their order here is the order of each case's
// values.
struct DecisionCase
{
    const char *name;
    QString computer;
    bool rep = false;
    QString typedPassword = u"1234"_s;
    // %1 in this statement becomes the case's user name.
    QString before; // SQL run first
    LoginOutcome outcome;
    QString message; // empty: no message
    DialogKind kind = DialogKind::Warning;
    bool accepted = false;
    bool exits = false;
    bool settingsWritten = false;
};

TEST_F(Login, DecisionList)
{
    // A stored lower-case password never matches, because the password box upper-cases what is
    // typed. An inactive user gets the wrong-credentials text, yet the settings file is still
    // written. An unregistered computer ends the program with code 0 and asks for the request
    // form. A representative is accepted with ChooseCustomer, since no customer chooser is set.
    const DecisionCase cases[] = {
        {"SignedIn", u"pcbayi"_s, false, u"1234"_s, {}, LoginOutcome::SignedIn, {}, {}, true, false, true},
        {"WrongPassword",
         u"pcbayi"_s,
         false,
         u"9999"_s,
         {},
         LoginOutcome::WrongCredentials,
         Session::wrongCredentialsText(),
         DialogKind::Warning,
         false,
         false,
         false},
        {"LowerCaseStoredPasswordNeverMatches", u"pcbayi"_s, false, u"abc"_s,
         u"UPDATE kullanicilar SET sifre = 'abc' WHERE adi = '%1'"_s, LoginOutcome::WrongCredentials,
         Session::wrongCredentialsText(), DialogKind::Warning, false, false, false},
        {"InactiveStillWritesSettings", u"pcbayi"_s, false, u"1234"_s,
         u"UPDATE kullanicilar SET aktif = 0 WHERE adi = '%1'"_s, LoginOutcome::Inactive,
         Session::wrongCredentialsText(), DialogKind::Warning, false, false, true},
        {"UnregisteredComputer",
         u"pcyok"_s,
         false,
         u"9999"_s,
         {},
         LoginOutcome::Unregistered,
         {},
         {},
         false,
         true,
         false},
        {"RepresentativeGoesOn",
         u"pctemsilci"_s,
         true,
         u"1234"_s,
         {},
         LoginOutcome::ChooseCustomer,
         {},
         {},
         true,
         false,
         true},
    };
    for (const DecisionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one test, so SetUp runs again to undo the previous case's SQL, and the
        // lists and the settings file are reset by hand.
        SetUp();
        m_exits.clear();
        m_requestForms.clear();
        m_answerer.clear();
        QFile::remove(settingsPath());
        const QString user = c.rep ? s_rep : s_dealer;
        if (!c.before.isEmpty())
            sql(c.before.arg(user));
        // The fake's serial is the computer's identity; the record holds it in upper case.
        m_fake.serial = c.computer;
        // Cleared so that an accepted case's fields cannot come from an earlier case.
        m_bilgi = {};

        auto w = openWindow();
        ASSERT_TRUE(login(*w, user, c.typedPassword));
        EXPECT_EQ(w->lastOutcome(), c.outcome);
        EXPECT_EQ(w->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(m_exits, c.exits ? QList<int>{0} : QList<int>{});
        EXPECT_EQ(QFile::exists(settingsPath()), c.settingsWritten);
        if (c.message.isEmpty()) {
            // value(0) gives an empty entry when nothing was shown, so the failure text prints a
            // stray message only when there is one.
            EXPECT_TRUE(m_answerer.shown().isEmpty()) << m_answerer.shown().value(0).text.toStdString();
        } else {
            ASSERT_EQ(m_answerer.shown().size(), 1);
            EXPECT_EQ(m_answerer.shown()[0].text, c.message);
            EXPECT_EQ(m_answerer.shown()[0].kind, c.kind);
            // After a warning the window is ready for another try: the button is enabled, and
            // focus is in the name box with its text selected.
            EXPECT_EQ(m_answerer.shown()[0].buttons, Session::DialogButtons(Session::DialogButton::Ok));
            EXPECT_TRUE(w->girisButton()->isEnabled());
            EXPECT_EQ(w->girisButton()->text(), u"Giriş!"_s);
            EXPECT_EQ(QApplication::focusWidget(), w->adi());
            EXPECT_EQ(w->adi()->selectedText(), w->adi()->text());
        }
        if (c.outcome == LoginOutcome::Unregistered) {
            // The unregistered serial "pcyok" appears upper-cased as the id in the form address.
            EXPECT_EQ(m_requestForms,
                      QStringList{s_server->webRoot() + u"formmailgonder.aspx?carino=0&kullanici= &id=PCYOK"_s});
        }
        if (c.accepted) {
            // The record holds the server's user and this computer's identity.
            EXPECT_EQ(m_bilgi.FADI, user);
            EXPECT_EQ(m_bilgi.FBILGISAYARID, c.computer.toUpper());
            EXPECT_EQ(m_bilgi.FDisip, u"127.0.0.1"_s);
            EXPECT_EQ(m_bilgi.FIcip, u"192.0.2.10"_s);
            EXPECT_EQ(m_bilgi.FBilgisayarKullanici, QString()); // the fake's 17 characters
            EXPECT_EQ(m_bilgi.FBilgiSayarAdi, u"VARSEL-TEST"_s);
        }
    }
}

TEST_F(Login, AnnouncedVersionStartsTheUpdateBeforeTheNameIsChecked)
{
    // The test server has no signed package: the update window opens, fetches, refuses the
    // download and ends the program; the wrong name is never looked at.
    for (const char *version : {"7", "2"}) {
        SCOPED_TRACE(version);
        m_exits.clear();
        m_answerer.clear();
        sql(u"UPDATE settings SET value = '%1' WHERE key = 'version'"_s.arg(QLatin1StringView(version)));
        auto w = openWindow();
        ASSERT_TRUE(login(*w, u"YANLIS"_s, u"YANLIS"_s));
        EXPECT_EQ(w->lastOutcome(), LoginOutcome::Update);
        EXPECT_EQ(m_exits, QList<int>{0});
        ASSERT_EQ(m_answerer.shown().size(), 1);
        EXPECT_TRUE(m_answerer.shown()[0].text.startsWith(u"Hata Oluştu !\r\nHata: Güncelleme paketinin imzası"_s))
            << m_answerer.shown()[0].text.toStdString();
        // No program is started, and no settings file is written.
        EXPECT_TRUE(m_fake.startedPrograms().isEmpty());
        EXPECT_FALSE(QFile::exists(settingsPath()));
    }
}

// An older version announced is no reason to go back: the login goes on as with the same one.
TEST_F(Login, AnOlderAnnouncedVersionStartsNoUpdate)
{
    // '0' is below the '1' that SetUp stores.
    sql(u"UPDATE settings SET value = '0' WHERE key = 'version'"_s);
    // A computer of its own, registered after the change: its record is read afresh.
    s_server->registerComputer(u"PCESKI"_s, s_dealer);
    m_fake.serial = u"pceski"_s;
    auto w = openWindow();
    ASSERT_TRUE(login(*w, s_dealer, u"1234"_s));
    // '1' is restored right after the login, before the checks.
    sql(u"UPDATE settings SET value = '1' WHERE key = 'version'"_s);
    EXPECT_EQ(w->lastOutcome(), LoginOutcome::SignedIn) << "the dealer signs in as with the same version";
    EXPECT_TRUE(m_fake.startedPrograms().isEmpty());
}

TEST_F(Login, CancelledCustomerChoiceEndsTheProgram)
{
    m_fake.serial = u"pctemsilci"_s;
    int asked = 0;
    // The chooser sees a record that already holds the representative's name, and cancels by
    // returning false.
    Session::setCustomerChooser([&](QWidget *, Server::Connection &, Protocol::TSonucBilgisi &record) {
        ++asked;
        EXPECT_EQ(record.FADI, s_rep);
        return false;
    });
    auto w = openWindow();
    ASSERT_TRUE(login(*w, s_rep, u"1234"_s));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_NE(w->result(), QDialog::Accepted);
}

TEST_F(Login, UnreachableServerShowsEachAttemptThenNotConnected)
{
    Server::ServerSession::instance().setServerOverride(u"127.0.0.1"_s, 1); // nothing listens there
    auto w = openWindow();
    ASSERT_TRUE(login(*w, s_dealer, u"1234"_s));
    EXPECT_EQ(w->lastOutcome(), LoginOutcome::NotConnected);
    // Two plain messages appear, one for each try of the retry policy set in SetUp, then the final
    // error.
    ASSERT_EQ(m_answerer.shown().size(), 3);
    EXPECT_TRUE(m_answerer.shown()[0].plain);
    EXPECT_TRUE(m_answerer.shown()[1].plain);
    EXPECT_EQ(m_answerer.shown()[2].text, u"Bağlantı Kurulamadı !"_s);
    EXPECT_EQ(m_answerer.shown()[2].kind, DialogKind::Error);
    EXPECT_TRUE(w->girisButton()->isEnabled());
    EXPECT_TRUE(m_exits.isEmpty());
}

TEST_F(Login, AddressAnswersThatAreNoAddress)
{
    // A blank line and an HTML page are both answers that hold no address.
    for (const QByteArray &body : {QByteArray("  \r\n"), QByteArray("<html><body>hata</body></html>")}) {
        SCOPED_TRACE(body.constData());
        m_answerer.clear();
        EchoService echo(body);
        // Each body gets its own service, and the override points at it before the window opens.
        Session::setPublicAddressServiceOverride(echo.url());
        auto w = openWindow();
        ASSERT_TRUE(login(*w, s_dealer, u"1234"_s));
        ASSERT_EQ(m_answerer.shown().size(), 1);
        EXPECT_EQ(m_answerer.shown()[0].text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !"_s);
        EXPECT_EQ(m_answerer.shown()[0].kind, DialogKind::Error);
        EXPECT_TRUE(w->girisButton()->isEnabled());
        // One request only: an answer that is no address is reported at once, not asked again.
        EXPECT_EQ(echo.requests, 1);
    }
}

TEST_F(Login, SilentAddressServiceKeepsTryingAndVazgecEnds)
{
    EchoService echo("127.0.0.1");
    // The service takes requests but never answers them.
    echo.silent = true;
    Session::setPublicAddressServiceOverride(echo.url());
    auto w = openWindow();
    w->setAddressLookupTimings({1000ms, 500ms, 100ms, 2000ms});
    QTest::keyClicks(w->adi(), s_dealer);
    QTest::keyClicks(w->sifre(), u"1234"_s);
    QTest::mouseClick(w->girisButton(), Qt::LeftButton);
    // While the lookup runs, the button reads "Bağlanıyor...", is disabled, and the spinner turns.
    EXPECT_EQ(w->girisButton()->text(), u"Bağlanıyor..."_s);
    // The window says whom it waits for.
    EXPECT_EQ(w->durum()->text(), u"İnternet adresiniz soruluyor (127.0.0.1)..."_s);
    EXPECT_FALSE(w->girisButton()->isEnabled());
    EXPECT_TRUE(w->busy()->isVisible());
    EXPECT_TRUE(w->busy()->isSpinning());

    // Each try waits out its read time-out, then a pause, then asks again.
    ASSERT_TRUE(waitFor([&] { return echo.requests >= 3; }, 10000));
    // A second login cannot start meanwhile: Enter and the button do nothing.
    QTest::keyClick(w->sifre(), Qt::Key_Return);
    QTest::mouseClick(w->girisButton(), Qt::LeftButton);
    // Three more requests show that the tries go on after the ignored Enter and click.
    ASSERT_TRUE(waitFor([&] { return echo.requests >= 6; }, 10000));
    // The service never closes a connection itself. A maximum of one therefore means each try's
    // connection ended before the next began, and no second lookup ran beside it.
    EXPECT_EQ(echo.maxOpen, 1);
    EXPECT_FALSE(w->decided());
    EXPECT_EQ(w->girisButton()->text(), u"Bağlanıyor..."_s);
    EXPECT_TRUE(m_answerer.shown().isEmpty());
    // Past the slow notice's time it says plainly what does not answer and what to check.
    ASSERT_TRUE(waitFor([&] { return w->durum()->text().contains(u"yanıt vermiyor"_s); }, 10000))
        << w->durum()->text().toStdString();
    EXPECT_TRUE(w->durum()->text().contains(u"127.0.0.1"_s));
    EXPECT_TRUE(w->durum()->text().contains(u"Vazgeç"_s));
    EXPECT_FALSE(w->decided()) << "and keeps trying";

    // Vazgeç ends the program with code 0 while the lookup is still running.
    QTest::mouseClick(w->vazgecButton(), Qt::LeftButton);
    EXPECT_EQ(m_exits, QList<int>{0});
}

// Enter on a button that has the keyboard focus presses it, as Space does.
TEST_F(Login, EnterOnAFocusedButtonPressesIt)
{
    auto w = openWindow();
    w->vazgecButton()->setFocus();
    // Key_Enter, not Key_Return, is sent to the focused Vazgeç button.
    QTest::keyClick(w->vazgecButton(), Qt::Key_Enter);
    EXPECT_EQ(m_exits, QList<int>{0});
}

TEST_F(Login, EmptyFieldsOnEnter)
{
    auto w = openWindow();
    // A name made only of spaces counts as empty.
    QTest::keyClicks(w->adi(), u"   "_s);
    QTest::keyClick(w->adi(), Qt::Key_Return);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown()[0].text, u"Lütfen kullanıcı adını giriniz !"_s);
    EXPECT_EQ(m_answerer.shown()[0].kind, DialogKind::Warning);
    EXPECT_TRUE(m_answerer.shown()[0].plain);
    EXPECT_EQ(QApplication::focusWidget(), w->adi());
    // The empty name plays the error sound exactly once.
    EXPECT_EQ(m_fake.sounds(), QList<Platform::Sound>{Platform::Sound::Error});

    // Upper case as the desktop's edits do it: stored names hold the plain I, so "bayi" must
    // become "BAYI"; the other Turkish letters keep their own capitals.
    const std::pair<QString, QString> typed[] = {
        {u"bayi"_s, u"BAYI"_s},
        {u"kılıç"_s, u"KILIÇ"_s},
        {u"şğüöç"_s, u"ŞĞÜÖÇ"_s},
        {u"İzmir"_s, u"İZMIR"_s},
    };
    for (const auto &[text, upper] : typed) {
        // setText goes through the same upper-casing as typing.
        w->sifre()->setText(text);
        EXPECT_EQ(w->sifre()->text(), upper) << text.toStdString();
    }
    w->sifre()->clear();
    w->adi()->setText(u"ali"_s);
    EXPECT_EQ(w->adi()->text(), u"ALI"_s);
    // With a name present, Return moves on to the password box instead of warning.
    QTest::keyClick(w->adi(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->sifre());
    QTest::keyClick(w->sifre(), Qt::Key_Return);
    ASSERT_EQ(m_answerer.shown().size(), 2);
    EXPECT_EQ(m_answerer.shown()[1].text, u"Lütfen kullanıcı şifresini giriniz !"_s);
    EXPECT_TRUE(w->girisButton()->isEnabled()); // no login started
    EXPECT_EQ(w->girisButton()->text(), u"Giriş"_s);
}

TEST_F(Login, SettingsFileFillsTheWindow)
{
    struct
    {
        const char *name;
        std::optional<Session::LoginSettings> file;
        bool checked;
        QString adi;
        QString sifre;
        bool keyring = false; // the desktop has one, holding VELİ's password
    } cases[] = {
        {"first start", std::nullopt, true, {}, {}},
        {"remembered", Session::LoginSettings{u"VELİ"_s, u"1234"_s, true}, true, u"VELİ"_s, u"1234"_s},
        {"not remembered", Session::LoginSettings{u"VELİ"_s, u"1234"_s, false}, false, {}, {}},
        {"password from the keyring", Session::LoginSettings{u"VELİ"_s, {}, true}, true, u"VELİ"_s, u"5678"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsPath());
        if (c.file) {
            ASSERT_TRUE(Session::writeLoginSettings(settingsPath(), *c.file));
        }
        // The keyring is set before openWindow, which is when the window fills its fields.
        m_fake.hasKeyring = c.keyring;
        if (c.keyring)
            m_fake.putInKeyring(u"VELİ"_s, u"5678"_s);
        auto w = openWindow();
        EXPECT_EQ(w->benihatirla()->isChecked(), c.checked);
        EXPECT_EQ(w->adi()->text(), c.adi);
        EXPECT_EQ(w->sifre()->text(), c.sifre);
        EXPECT_EQ(w->windowTitle(), u"Giriş"_s);
        EXPECT_EQ(w->size(), QSize(368, 550));
    }

    // After a matching login with the box unticked, the file says so and keeps the name.
    m_fake.hasKeyring = false;
    QFile::remove(settingsPath());
    auto w = openWindow();
    w->benihatirla()->setChecked(false);
    ASSERT_TRUE(login(*w, s_dealer, u"1234"_s));
    // Name and password are kept, with the remember flag false as the box was.
    EXPECT_EQ(Session::readLoginSettings(settingsPath()), (Session::LoginSettings{s_dealer, u"1234"_s, false}));
}

// With a keyring, a matching login leaves its password there and only the name in the file.
TEST_F(Login, MatchedLoginRemembersThePasswordInTheKeyring)
{
    m_fake.hasKeyring = true;
    QFile::remove(settingsPath());
    auto w = openWindow();
    ASSERT_TRUE(login(*w, s_dealer, u"1234"_s));
    EXPECT_EQ(w->lastOutcome(), LoginOutcome::SignedIn);
    // The file keeps the name and the ticked flag but no password; the password sits in the
    // keyring under the user's name.
    EXPECT_EQ(Session::readLoginSettings(settingsPath()), (Session::LoginSettings{s_dealer, {}, true}));
    EXPECT_EQ(m_fake.keyringEntries(), (QMap<QString, QString>{{s_dealer, u"1234"_s}}));
}

// After a few wrong passwords the server makes the next try wait, the right one included; the
// login says so in the server's words and lets the user try again.
TEST_F(Login, ThrottledLoginShowsTheServersText)
{
    // A user of his own: the other tests' attempts leave nothing on his count.
    s_server->registerComputer(u"PCTHROTTLE"_s, u"TEMSILCI2"_s);
    m_fake.serial = u"pcthrottle"_s;
    auto w = openWindow();
    // Three wrong passwords are tried: 9990, 9991 and 9992.
    for (int i = 0; i < 3; ++i) {
        m_answerer.clear();
        ASSERT_TRUE(login(*w, u"TEMSILCI2"_s, u"999%1"_s.arg(i)));
        EXPECT_EQ(w->lastOutcome(), LoginOutcome::WrongCredentials) << i;
    }
    m_answerer.clear();
    // The right password is now Refused, shown with the server's waiting text.
    ASSERT_TRUE(login(*w, u"TEMSILCI2"_s, u"1234"_s));
    EXPECT_EQ(w->lastOutcome(), LoginOutcome::Refused);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_TRUE(m_answerer.shown()[0].text.contains(u"saniye sonra tekrar deneyiniz"_s))
        << m_answerer.shown()[0].text.toStdString();
    EXPECT_EQ(m_answerer.shown()[0].kind, DialogKind::Warning);
    EXPECT_TRUE(w->girisButton()->isEnabled());
    EXPECT_NE(w->result(), QDialog::Accepted);
}

} // namespace
