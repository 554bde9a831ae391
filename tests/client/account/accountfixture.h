/*
 * Shared support for tests of the account windows against a live app server. SetUpTestSuite starts
 * one Support::AppServer, finds the BAYI and TEMSILCI demo users, and registers a computer for
 * each. SetUp points ServerSession at that server with a short retry policy and creates m_bagc.
 * signIn sets a user's credentials and fetches the session record. Each call() runs one request on
 * a fresh copy of m_bagc, and sql() reads the server's SQLite file directly. waitFor and OnModal
 * drive asynchronous work and modal windows by letting the event loop run.
 */
#pragma once

// The account's windows against a real varsel-appserver: one server per test program, a
// registered computer for a dealer and one for a representative, the session record as the
// login leaves it, and helpers to answer the modal windows as a user does.

#include "client/server/connection.h"
#include "client/server/openretry.h"
#include "client/server/servermethods.h"
#include "client/server/serversession.h"
#include "client/session/messagedialog.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "tests/support/appserver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace AccountTest {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Each check is followed by a 5 ms QTest::qWait, which processes events so that queued replies and
// timers can change the condition. It gives up after ms milliseconds (30 s by default).
inline bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Runs `act` on the next modal window of type W once it is up, from the loop its exec() runs.
template<typename W> class OnModal final
{
public:
    // The timer fires from inside whatever event loop is running, including a modal window's
    // exec(), so it finds the window within about 10 ms of it opening.
    explicit OnModal(std::function<void(W *)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // The cast is null when no modal window is up or the active one is of another type.
            // Polling then simply continues.
            auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!w || m_done)
                return;
            // m_done is set and the timer stopped before m_act runs. If m_act spins an event loop
            // or opens another modal window, the action still cannot run a second time.
            m_done = true;
            m_timer.stop();
            m_act(w);
        });
        m_timer.start(10);
    }
    bool ran() const { return m_done; }

private:
    std::function<void(W *)> m_act;
    QTimer m_timer;
    bool m_done = false;
};

// This returns the first row whose cell equals value. It returns -1 if the column does not exist
// or no row matches.
inline int rowWhere(const Protocol::ClientTable &t, QStringView column, const QVariant &value)
{
    const int col = t.columnIndex(column);
    for (int row = 0; col >= 0 && row < t.rowCount(); ++row) {
        if (t.value(row, col) == value)
            return row;
    }
    return -1;
}

class AccountFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        // A server that failed to start ends setup early. Each test's SetUp then fails with the
        // server's error message.
        if (!s_server->ok())
            return;
        for (const Support::DemoUser &user : s_server->users()) {
            if (user.name == u"BAYI"_s)
                s_dealer = user;
            if (user.name == u"TEMSILCI"_s)
                s_rep = user;
        }
        // These ids are the ones signIn passes to BuyukGetir.
        s_server->registerComputer(u"HESAP-BAYI"_s, s_dealer.name);
        s_server->registerComputer(u"HESAP-TEMSILCI"_s, s_rep.name);
    }
    static void TearDownTestSuite()
    {
        QSqlDatabase::removeDatabase(u"account-test"_s);
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
        ASSERT_FALSE(s_dealer.name.isEmpty());
        ASSERT_FALSE(s_rep.name.isEmpty());
        auto &session = Server::ServerSession::instance();
        session.setServerOverride(QString::fromStdString(s_server->host()), s_server->port());
        session.setWebRootOverride(s_server->webRoot());
        session.applyProductionValues();
        // A short retry policy for this test. TearDown puts the default policy back.
        Server::setDefaultRetryPolicy({2, 20ms});
        m_bagc = std::make_unique<Server::Connection>();
    }
    void TearDown() override
    {
        Server::setDefaultRetryPolicy({});
        Server::ServerSession::instance().clearCredentials();
    }

    // The session record the login leaves: the dealer's own, or the representative's working
    // for the first customer he may serve. Every call then carries the user's credentials.
    Protocol::TSonucBilgisi signIn(bool representative)
    {
        const Support::DemoUser &user = representative ? s_rep : s_dealer;
        Server::ServerSession::instance().setCredentials(user.name, user.password);
        Protocol::TSonucBilgisi record;
        auto found = call([&](Server::TServerMethods1Client &p) {
            return p.BuyukGetir(representative ? u"HESAP-TEMSILCI"_s : u"HESAP-BAYI"_s);
        });
        EXPECT_TRUE(found && found->has_value());
        if (found && found->has_value())
            record = **found;
        // The representative's record is given the lowest carino that his seller may serve in
        // satici_cariler.
        if (representative) {
            QSqlQuery q = sql(u"SELECT sc.carino FROM satici_cariler sc JOIN kullanicilar k"
                              u" ON k.saticino = sc.saticino WHERE k.adi = 'TEMSILCI' ORDER BY sc.carino LIMIT 1"_s);
            EXPECT_TRUE(q.next());
            record.FCARINO = q.value(0).toInt();
        }
        return record;
    }

    // The return type is whatever body returns. The connection is a copy of m_bagc, opened before
    // the call and closed after it, so calls share no open connection.
    template<typename Body> std::invoke_result_t<Body &, Server::TServerMethods1Client &> call(Body body)
    {
        Server::Connection c = m_bagc ? m_bagc->copy() : Server::Connection();
        EXPECT_TRUE(c.open());
        Server::TServerMethods1Client proxy(c);
        auto result = body(proxy);
        c.close();
        return result;
    }

    // The "account-test" connection is created on first use and reused afterwards. Its 10-second
    // busy timeout makes reads wait while the server is writing, and TearDownTestSuite removes it.
    static QSqlQuery sql(const QString &statement, const QVariantList &values = {})
    {
        QSqlDatabase db = QSqlDatabase::contains(u"account-test"_s)
                              ? QSqlDatabase::database(u"account-test"_s)
                              : QSqlDatabase::addDatabase(u"QSQLITE"_s, u"account-test"_s);
        if (!db.isOpen()) {
            db.setDatabaseName(s_server->dbPath());
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        }
        QSqlQuery q(db);
        q.prepare(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << statement.toStdString();
        return q;
    }

    // Focuses a table row of a grid as a click would.
    static void focusRow(Widgets::DataGrid *grid, int tableRow)
    {
        // The table row is mapped to the view's row, which can differ once the grid is sorted or
        // filtered. The current index goes to the first visible column, since a hidden one would
        // not behave like a click.
        const int viewRow = grid->model()->rowOfTableRow(tableRow);
        ASSERT_GE(viewRow, 0);
        int viewCol = 0;
        while (viewCol < grid->model()->columnCount() && grid->view()->isColumnHidden(viewCol))
            ++viewCol;
        grid->view()->setCurrentIndex(grid->model()->index(viewRow, viewCol));
    }

    static inline Support::AppServer *s_server = nullptr;
    static inline Support::DemoUser s_dealer;
    static inline Support::DemoUser s_rep;

    std::unique_ptr<Server::Connection> m_bagc;
    Session::ScriptedAnswerer m_answerer;
};

} // namespace AccountTest
