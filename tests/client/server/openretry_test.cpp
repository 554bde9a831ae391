/*
 * Tests for opening a connection with retries and for how a connection reports why it could not
 * open. `openWithRetry` makes up to `policy.attempts` tries with `policy.pause` between them. Each
 * failed try shows a plain dialog through the installed presenter, and a final error dialog
 * follows only when `reportNow` is true. `ActOnNthDialog` wraps the `ScriptedAnswerer` so a test
 * can bring a listener up between two tries. The later tests check three things: the Turkish texts
 * for system error codes, the error values from `Connection::open` on bad parameters, and that
 * copies of an open connection start closed with the same parameters and session.
 */
#include "rawpeer.h"
#include "testhelpers.h"

#include "client/server/openretry.h"
#include "client/server/systemerror.h"
#include "client/session/messagedialog.h"

#include <boost/asio/error.hpp>

#include <gtest/gtest.h>

#include <cerrno>

#include <optional>

using namespace Qt::StringLiterals;
using Session::DialogButton;
using Session::DialogKind;

namespace {

// Eleven attempts like the default policy, but 5 ms apart so the tests run fast.
constexpr Server::RetryPolicy kQuick{11, std::chrono::milliseconds(5)};

// Records every dialog through the scripted answerer and runs an action once the n-th
// dialog has been answered: the "server" comes up exactly between two attempts.
class ActOnNthDialog final : public Session::DialogPresenter
{
public:
    // Takes over as the presenter on construction and hands presentation back to `answerer` on
    // destruction. `answerer` must therefore outlive this object.
    ActOnNthDialog(Session::ScriptedAnswerer &answerer, int n, std::function<void()> action)
        : m_answerer(answerer)
        , m_n(n)
        , m_action(std::move(action))
    {
        Session::installPresenter(this);
    }
    ~ActOnNthDialog() override { Session::installPresenter(&m_answerer); }

    // The answer comes from the scripted answerer, so the request still appears in its `shown()`.
    // The action runs only when the count reaches exactly `m_n`, so it runs at most once.
    DialogButton present(const Session::DialogRequest &request) override
    {
        const DialogButton answer = m_answerer.present(request);
        if (++m_seen == m_n)
            m_action();
        return answer;
    }

private:
    Session::ScriptedAnswerer &m_answerer;
    int m_n;
    int m_seen = 0;
    std::function<void()> m_action;
};

// Counts the requests with `plain` set; each bool adds 0 or 1.
int plainCount(const QList<Session::DialogRequest> &shown)
{
    int n = 0;
    for (const auto &r : shown)
        n += r.plain;
    return n;
}

} // namespace

// The listener starts when the second error dialog is answered. Attempts 1 and 2 are refused and
// attempt 3 connects, so exactly two error dialogs appear and no final message.
TEST(OpenWithRetry, ServerThatAcceptsOnTheThirdAttemptShowsTwoErrorsAndNoFinalMessage)
{
    // Nothing listens on the free port yet, so the first attempts are refused.
    const std::uint16_t port = ClientTest::unusedPort();
    Server::Connection connection(ClientTest::loopback(port));

    boost::asio::io_context ioc;
    // Held in an optional so the acceptor, which binds and listens when constructed, exists only
    // once the action runs.
    std::optional<boost::asio::ip::tcp::acceptor> listener;
    Session::ScriptedAnswerer answerer;
    // `n` is 2: the port opens after the second refusal.
    ActOnNthDialog startServer(answerer, 2, [&] {
        listener.emplace(ioc, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    });

    EXPECT_TRUE(Server::openWithRetry(connection, true, kQuick));
    EXPECT_TRUE(connection.isOpen());
    ASSERT_EQ(answerer.shown().size(), 2);
    for (const auto &request : answerer.shown()) {
        EXPECT_TRUE(request.plain);
        EXPECT_EQ(request.text, u"Sunucu bağlantıyı reddetti"_s);
        EXPECT_EQ(request.buttons, Session::DialogButtons(DialogButton::Ok));
    }
}

TEST(OpenWithRetry, UnreachableServerShowsElevenErrorsThenTheFinalMessageOnlyWhenReportingNow)
{
    // The same unreachable server is tried with and without `reportNow`; only the final dialog
    // differs.
    for (const bool reportNow : {false, true}) {
        SCOPED_TRACE(reportNow ? "report now" : "leave the report to the caller");
        Server::Connection connection(ClientTest::loopback(ClientTest::unusedPort()));
        Session::ScriptedAnswerer answerer;

        EXPECT_FALSE(Server::openWithRetry(connection, reportNow, kQuick));
        EXPECT_FALSE(connection.isOpen());

        const auto &shown = answerer.shown();
        EXPECT_EQ(plainCount(shown), 11);
        // The `shown.size()` bound keeps the loop in range even when fewer dialogs than expected
        // appeared.
        for (qsizetype i = 0; i < 11 && i < shown.size(); ++i)
            EXPECT_EQ(shown[i].text, u"Sunucu bağlantıyı reddetti"_s);
        if (reportNow) {
            // 11 plain error dialogs plus one final non-plain error message.
            ASSERT_EQ(shown.size(), 12);
            EXPECT_FALSE(shown.last().plain);
            EXPECT_EQ(shown.last().text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
            EXPECT_EQ(shown.last().kind, DialogKind::Error);
            EXPECT_EQ(shown.last().buttons, Session::DialogButtons(DialogButton::Ok));
        } else {
            EXPECT_EQ(shown.size(), 11);
        }
    }
}

TEST(OpenWithRetry, DefaultPolicyIsElevenAttemptsHalfASecondApart)
{
    const Server::RetryPolicy policy = Server::defaultRetryPolicy();
    EXPECT_EQ(policy.attempts, 11);
    EXPECT_EQ(policy.pause, std::chrono::milliseconds(500));
}

// `open` returns an error value with a message and leaves the connection closed. An empty
// `expected` means only a non-empty message is checked, as for the unresolvable host.
TEST(Connection, OpenFailuresCarryTheirCauseAndLeaveTheConnectionClosed)
{
    struct Case
    {
        const char *what;
        QString host;
        QString port;
        QString expected; // empty: any non-empty text
    };
    const Case cases[] = {
        {"nothing listens", u"127.0.0.1"_s, QString::number(ClientTest::unusedPort()), u"Sunucu bağlantıyı reddetti"_s},
        {"no host set", QString(), u"9090"_s, u"Sunucu adresi belirlenmemiş"_s},
        {"port not a number", u"127.0.0.1"_s, u"90x"_s, u"Geçersiz port: 90x"_s},
        {"port out of range", u"127.0.0.1"_s, u"70000"_s, u"Geçersiz port: 70000"_s},
        {"unknown host", u"no-such-host.invalid"_s, u"9090"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same loopback parameters and overrides only the host and the
        // port.
        Server::ConnectionParams params = ClientTest::loopback(9090);
        params.hostName = c.host;
        params.port = c.port;
        Server::Connection connection(params);
        const auto opened = connection.open();
        ASSERT_FALSE(opened);
        if (c.expected.isEmpty())
            EXPECT_FALSE(opened.error().message.isEmpty());
        else
            EXPECT_EQ(opened.error().message, c.expected);
        EXPECT_FALSE(connection.isOpen());
    }
}

TEST(Connection, TheSystemsConnectionErrorsReadInTurkish)
{
    using boost::system::error_code;
    // Builds codes in the system category from errno values, the form in which connection failures
    // are reported by the system.
    const auto sys = [](int e) { return error_code(e, boost::system::system_category()); };
    struct Case
    {
        error_code ec;
        QString text;
    };
    const Case cases[] = {
        {sys(ECONNREFUSED), u"Sunucu bağlantıyı reddetti"_s},
        {sys(ETIMEDOUT), u"Bağlantı zaman aşımına uğradı"_s},
        {sys(ENETUNREACH), u"Ağa ulaşılamıyor"_s},
        {sys(EHOSTUNREACH), u"Sunucuya ulaşılamıyor"_s},
        {sys(ECONNRESET), u"Sunucu bağlantıyı kesti"_s},
        {boost::asio::error::host_not_found, u"Sunucu adresi bulunamadı"_s},
        {boost::asio::error::host_not_found_try_again,
         u"Sunucu adresi şu an çözülemiyor (ad sunucusu cevap vermedi)"_s},
        {boost::asio::error::eof, u"Sunucu bağlantıyı kapattı"_s},
        // A rare cause keeps the system's own words after a Turkish lead.
        {sys(EMFILE), u"Bağlantı hatası: "_s + QString::fromStdString(sys(EMFILE).message())},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Server::systemErrorText(c.ec), c.text) << c.ec.message();
}

// `copy()` and the copy constructor both give a closed connection with the same parameters and the
// same session object, while the original stays open.
TEST(Connection, CopyHasTheSameParametersAndIsClosed)
{
    // A handler that does nothing still gives a listening port, so `main.open()` succeeds.
    ClientTest::RawPeer peer([](boost::asio::ip::tcp::socket &, int) {});
    Server::ServerSession session;
    Server::ConnectionParams params = ClientTest::loopback(peer.port());
    // Set so that the parameter comparison also covers the proxy port.
    params.dsProxyPort = u"8091"_s;
    Server::Connection main(params, &session);
    ASSERT_TRUE(main.open());

    const Server::Connection copy = main.copy();
    EXPECT_FALSE(copy.isOpen());
    EXPECT_EQ(copy.params(), main.params());
    EXPECT_EQ(&copy.session(), &session);
    const Server::Connection byCopyConstructor(main); // lambdas capture copies this way
    EXPECT_FALSE(byCopyConstructor.isOpen());
    EXPECT_TRUE(main.isOpen());
}
