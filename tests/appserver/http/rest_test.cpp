// The DataSnap REST port of a real varsel-appserver: routing, the error forms, limits,
// keep-alive and sessions. What the methods answer is tested with the methods.

#include "tests/support/appserver.h"
#include "tests/support/httpclient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using Support::HttpReply;

namespace {

constexpr std::string_view kPlatformName = "/datasnap/rest/DSAdmin/%22GetPlatformName%22/";
// Percent-encoded double quotes (%22) surround the method name, as in kPlatformName. The tests
// treat BuyukGetir as a method that takes exactly one text parameter, so a body of another shape
// must be refused.
constexpr std::string_view kBuyukGetir = "/datasnap/rest/TServerMethods1/%22BuyukGetir%22/";

// One server serves every test of the suite, so sessions and connections made by one test are
// still there for the next. A server that failed to start is reported by each test's SetUp, not by
// SetUpTestSuite.
class RestPort : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new Support::AppServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // An ASSERT inside SetUp ends the test before its body runs, so no test talks to a server that
    // never came up.
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    // Every request sent through this helper goes to the REST port (port()), never to webPort().
    static HttpReply post(std::string_view path, std::string_view body, const Support::Headers &headers = {})
    {
        return Support::httpPost(s_server->host(), s_server->port(), path, body, headers);
    }

    // The server still answers its liveness check.
    static void expectAlive()
    {
        // Called after a test that sends bad input. The reply must arrive with status 200 and the
        // process must still run, so a crash caused by the earlier requests shows up here. Because
        // this is a void helper, the ASSERT returns only from expectAlive, and the caller goes on.
        const HttpReply reply = post(kPlatformName, R"({"_parameters":[]})");
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(s_server->running());
    }

    static Support::AppServer *s_server;
};

Support::AppServer *RestPort::s_server = nullptr;

// {"error":"<non-empty text>"} and nothing else.
::testing::AssertionResult isErrorForm(const HttpReply &reply, const char *member = "error")
{
    // Returns an AssertionResult so that a failure carries the body. Each step narrows what is
    // accepted: there must be an answer, the body must be a JSON object, and that object must have
    // exactly one member, named member, holding a non-empty string. {"error":"x","code":1} fails
    // on size 2, and {"error":""} fails on emptiness.
    if (!reply.ok)
        return ::testing::AssertionFailure() << "no answer: " << reply.error;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body), &parseError);
    // Text that does not parse gives a null document, which isObject rejects, so parseError needs
    // no separate check.
    if (!doc.isObject())
        return ::testing::AssertionFailure() << "not a JSON object: " << reply.body;
    const QJsonObject object = doc.object();
    if (object.size() != 1 || !object.value(QLatin1StringView(member)).isString() ||
        object.value(QLatin1StringView(member)).toString().isEmpty())
        return ::testing::AssertionFailure() << "not the " << member << " form: " << reply.body;
    return ::testing::AssertionSuccess();
}

TEST_F(RestPort, PlatformNameAnswersWithoutADatabaseAndHandsOutASession)
{
    // The same answer and session header are expected for both verbs. GET is sent with an empty
    // body and POST with "{}".
    for (const char *verb : {"POST", "GET"}) {
        Support::HttpConnection connection(s_server->host(), s_server->port());
        ASSERT_TRUE(connection.connected()) << connection.error();
        // verb is a const char*. It is converted to string_view for the comparison, so the
        // characters are compared rather than the pointer.
        const HttpReply reply = connection.request(verb, kPlatformName, verb == std::string_view("POST") ? "{}" : "");
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 200) << verb;
        EXPECT_EQ(reply.body, R"({"result":["Varsel Application Server"]})") << verb;
        // The session header has the form "dssession=<id>,dssessionexpires=<...>". Both parts are
        // checked.
        EXPECT_TRUE(reply.header("Pragma").starts_with("dssession=")) << reply.header("Pragma");
        EXPECT_NE(reply.header("Pragma").find(",dssessionexpires="), std::string::npos);
    }
}

TEST_F(RestPort, UnknownMethodsAndPlacesGetTheErrorForm)
{
    // status is the code each path must get. mentions is text the body must contain. An empty
    // mentions always matches, because find("") returns 0.
    const struct
    {
        std::string_view path;
        int status;
        std::string_view mentions;
    } cases[] = {
        {"/datasnap/rest/TServerMethods1/%22YokBoyleBirYontem%22/", 500, "YokBoyleBirYontem"},
        // Unquoted, a POST asks for "updateBuyukGetir", which does not exist.
        {"/datasnap/rest/TServerMethods1/BuyukGetir/", 500, "updateBuyukGetir"},
        {"/datasnap/rest/TBaskaSinif/%22BuyukGetir%22/", 500, "TBaskaSinif"},
        {"/datasnap/rest/DSAdmin/%22Baska%22/", 500, "Baska"},
        {"/datasnap/rest/TServerMethods1/%22BuyukGetir%22/ABC", 404, ""},
        {"/baska/yer", 404, ""},
    };
    for (const auto &c : cases) {
        // The body is a well-formed list of one text, matching BuyukGetir's parameter, so a
        // refusal here comes from the path rather than the body.
        const HttpReply reply = post(c.path, R"({"_parameters":["X"]})");
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_TRUE(isErrorForm(reply)) << c.path;
        EXPECT_NE(reply.body.find(c.mentions), std::string::npos) << reply.body;
    }
    // The six error answers above must not have stopped the server.
    expectAlive();
}

TEST_F(RestPort, ServerMethodsAreCalledWithPostOnly)
{
    Support::HttpConnection connection(s_server->host(), s_server->port());
    // No body argument is given, so the request goes out with the helper's default body.
    const HttpReply reply = connection.request("GET", kBuyukGetir);
    EXPECT_EQ(reply.status, 405);
    EXPECT_TRUE(isErrorForm(reply));
    // A 405 must name the allowed methods. Only POST is accepted.
    EXPECT_EQ(reply.header("Allow"), "POST");
}

TEST_F(RestPort, MalformedBodiesAreRefusedAndTheServerGoesOn)
{
    // BuyukGetir takes one text.
    const std::string_view bodies[] = {
        "this is not JSON",
        "",
        "{}",
        R"({"_parameters":"X"})",
        R"({"_parameters":[]})",
        R"({"_parameters":["A","B"]})",
        R"({"_parameters":[42]})",
        R"({"_parameters":["unterminated)",
        "[1,2,3]",
    };
    // In order, the bodies are: not JSON, empty, no _parameters, _parameters not an array, zero
    // texts, two texts, a number instead of a text, truncated JSON, and a top-level array. Every
    // one must get 500 and the error form.
    for (std::string_view body : bodies) {
        const HttpReply reply = post(kBuyukGetir, body);
        EXPECT_EQ(reply.status, 500) << body;
        EXPECT_TRUE(isErrorForm(reply)) << body;
    }
    expectAlive();
}

TEST_F(RestPort, BodyOverTheLimitIsRefusedAndTheServerGoesOn)
{
    // 17 MiB of 'x', which is not JSON either. Expecting 413 rather than 500 shows that the size
    // is refused before any parsing.
    const std::string big(17 * 1024 * 1024, 'x');
    const HttpReply reply = post(kBuyukGetir, big);
    // The server must still send an answer for a body it will not take, rather than just dropping
    // the connection.
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 413);
    EXPECT_TRUE(isErrorForm(reply));
    expectAlive();
}

TEST_F(RestPort, KeepAliveServesSeveralRequestsOnOneConnection)
{
    Support::HttpConnection connection(s_server->host(), s_server->port());
    ASSERT_TRUE(connection.connected()) << connection.error();
    // Three requests go over one connection. A "Connection: close" header on any reply would mean
    // the server ends the connection after that reply.
    for (int i = 0; i < 3; ++i) {
        const HttpReply reply = connection.request("POST", kPlatformName, "{}");
        ASSERT_TRUE(reply.ok) << "request " << i << ": " << reply.error;
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.header("Connection"), "close");
    }
    // An error answer keeps the connection too.
    const HttpReply error = connection.request("POST", kBuyukGetir, "not JSON");
    EXPECT_EQ(error.status, 500);
    // The connection that just got a 500 must still carry the next request.
    const HttpReply after = connection.request("POST", kPlatformName, "{}");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.status, 200);
}

TEST_F(RestPort, SessionsAreKeptOrRefused)
{
    const HttpReply first = post(kPlatformName, "{}");
    const std::string pragma = first.header("Pragma");
    // The id is everything before the first comma. For example,
    // "dssession=ABC.xyz,dssessionexpires=..." gives "dssession=ABC.xyz".
    const std::string id = pragma.substr(0, pragma.find(','));
    ASSERT_TRUE(id.starts_with("dssession=")) << pragma;

    // A known session is accepted and not replaced.
    const HttpReply again = post(kPlatformName, "{}", {{"Pragma", id}});
    EXPECT_EQ(again.status, 200);
    EXPECT_FALSE(again.hasHeader("Pragma")) << again.header("Pragma");

    // Unknown, forged and empty-signature ids: 403 and the SessionExpired form; the method is
    // not run (an unknown method would otherwise answer 500).
    std::string forged = id;
    // Index 12 is the third character after the 10-character "dssession=" prefix. Choosing
    // whichever of 'A' and 'B' differs from it guarantees that the id changes.
    forged[12] = forged[12] == 'A' ? 'B' : 'A';
    // The three refused ids are: an unknown number, the forged copy, and the id cut at its '.',
    // which drops the part after it.
    for (const std::string &bad : {std::string("dssession=123456"), forged, id.substr(0, id.find('.'))}) {
        // The second path names a method that does not exist. Getting 403 there instead of 500
        // shows that the session is checked before the method is looked up.
        for (std::string_view path : {kPlatformName, std::string_view("/datasnap/rest/TServerMethods1/%22Yok%22/")}) {
            const HttpReply refused = post(path, "{}", {{"Pragma", bad}});
            EXPECT_EQ(refused.status, 403) << bad;
            EXPECT_TRUE(isErrorForm(refused, "SessionExpired")) << bad;
        }
    }
    // Without a session the call goes through again with a new one.
    EXPECT_TRUE(post(kPlatformName, "{}").header("Pragma").starts_with("dssession="));
}

TEST_F(RestPort, AnotherInstanceOnTheSameDatabaseAcceptsTheSession)
{
    const std::string pragma = post(kPlatformName, "{}").header("Pragma");
    const std::string id = pragma.substr(0, pragma.find(','));
    // A second instance on the same database stands for another server behind a balancer.
    Support::AppServer::Options options;
    options.dbUrl = s_server->dbUrl();
    Support::AppServer second(options);
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    const HttpReply reply = Support::httpPost(second.host(), second.port(), kPlatformName, "{}", {{"Pragma", id}});
    EXPECT_EQ(reply.status, 200) << reply.body;
}

TEST_F(RestPort, BrokenHttpGetsAnAnswerAndTheServerGoesOn)
{
    // The three requests are a request line that is not HTTP, a Content-Length that is not a
    // number, and a chunk size that is not hexadecimal.
    const std::string_view requests[] = {
        "GARBAGE\r\n\r\n",
        "POST /datasnap/rest/DSAdmin/%22GetPlatformName%22/ HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n",
        "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZZ\r\n",
    };
    for (std::string_view raw : requests) {
        // Each case gets a new connection, because a refused request is expected to close its own.
        Support::HttpConnection connection(s_server->host(), s_server->port());
        ASSERT_TRUE(connection.sendRaw(raw));
        const HttpReply reply = connection.readReply();
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 400) << raw;
        EXPECT_TRUE(isErrorForm(reply));
        // After a broken request the server cannot tell where the next request would begin, so it
        // is expected to close the connection.
        EXPECT_TRUE(connection.closedByPeer()) << "a connection out of step is closed";
    }
    // Headers over the limit.
    Support::HttpConnection connection(s_server->host(), s_server->port());
    // The single 40 KiB header line is the only fault. The rest of the request is complete, with a
    // two-byte body, so 431 can come only from the header size.
    ASSERT_TRUE(connection.sendRaw("POST /datasnap/rest/DSAdmin/%22GetPlatformName%22/ HTTP/1.1\r\nHost: x\r\n"
                                   "X-Long: " +
                                   std::string(40 * 1024, 'a') + "\r\nContent-Length: 2\r\n\r\n{}"));
    const HttpReply reply = connection.readReply();
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 431);
    expectAlive();
}

TEST_F(RestPort, ClientsThatGoAwayMidRequestDoNotHurtTheServer)
{
    // One request is cut off inside a header name. The other declares 100 body bytes but sends
    // only the start of a JSON list.
    const std::string_view partial[] = {
        "POST /datasnap/rest/DSAdmin/%22GetPlatformName%22/ HTTP/1.1\r\nHost: x\r\nContent-Le",
        "POST /datasnap/rest/TServerMethods1/%22BuyukGetir%22/ HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n"
        R"({"_parameters":[)",
    };
    for (std::string_view raw : partial) {
        Support::HttpConnection connection(s_server->host(), s_server->port());
        ASSERT_TRUE(connection.sendRaw(raw));
        // The connection is closed before the server has the whole request, so the server must
        // give up on reading it.
        connection.close();
    }
    // A request whose answer nobody reads.
    {
        Support::HttpConnection connection(s_server->host(), s_server->port());
        ASSERT_TRUE(connection.sendRaw("POST /datasnap/rest/DSAdmin/%22GetPlatformName%22/ HTTP/1.1\r\n"
                                       "Host: x\r\nContent-Length: 2\r\n\r\n{}"));
        // The reply to this complete request is written to a connection that is already closed.
        connection.close();
    }
    expectAlive();
}

// What the standard asks of a server: an HTTP/1.1 request names its host exactly once, a
// transfer coding other than chunked is not implemented, an absolute-form target is served.
TEST_F(RestPort, RequestsAreReadAsTheStandardSays)
{
    const std::string path(kPlatformName);
    // The absolute-form target carries the scheme, the loopback host and the server's actual port
    // in front of the same path.
    const std::string absolute = "http://127.0.0.1:" + std::to_string(s_server->port()) + path;
    struct Case
    {
        std::string raw;
        int status;
    };
    // The expected codes are: 400 for an HTTP/1.1 request without Host or with two Host headers.
    // 200 for HTTP/1.0 without Host. 501 for gzip, even when chunked follows it. 200 for
    // "Chunked", since coding names are case-insensitive. 200 for both absolute forms, including
    // an upper-case scheme without a port. The chunked bodies hold one 2-byte chunk "{}" followed
    // by the final 0 chunk.
    const Case cases[] = {
        {"POST " + path + " HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"POST " + path + " HTTP/1.1\r\nHost: a\r\nHost: b\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"POST " + path + " HTTP/1.0\r\nContent-Length: 2\r\n\r\n{}", 200},
        {"POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 501},
        {"POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 200},
        {"POST " + absolute + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 200},
        {"POST HTTP://127.0.0.1" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        Support::HttpConnection connection(s_server->host(), s_server->port());
        ASSERT_TRUE(connection.sendRaw(c.raw));
        const HttpReply reply = connection.readReply();
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, c.status) << reply.body;
        // Any refused request must also carry the error form and close its connection.
        if (c.status != 200) {
            EXPECT_TRUE(isErrorForm(reply));
            EXPECT_TRUE(connection.closedByPeer()) << "a refused request closes its connection";
        }
    }
    expectAlive();
}

} // namespace
