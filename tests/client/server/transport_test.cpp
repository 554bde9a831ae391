// The transport against peers that misbehave on purpose: these are the answers a
// real server gives only when something goes wrong, so a scripted peer stands in for it.
#include "rawpeer.h"
#include "testhelpers.h"

#include "client/server/servermethods.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace Qt::StringLiterals;
using tcp = boost::asio::ip::tcp;
using ClientTest::RawPeer;
using ClientTest::RawRequest;

namespace {

// Waits for the client to hang up (or the peer to be torn down), keeping the socket open.
void holdOpen(tcp::socket &socket)
{
    // Reads one byte at a time until an error occurs, and throws the bytes away. The error is end
    // of stream when the client closes, or a failure after the peer's destructor shuts the socket
    // down.
    char byte;
    boost::system::error_code ec;
    while (!ec)
        socket.read_some(boost::asio::buffer(&byte, 1), ec);
}

// A peer that answers each request of every connection with answerFor(request, n), n counting
// all requests from 0; an empty answer closes the connection instead.
struct RecordingPeer
{
    // Guards requests, which connection threads append to. answerFor must be set before the first
    // request arrives.
    std::mutex mutex;
    std::vector<RawRequest> requests;
    std::function<std::string(const RawRequest &, int)> answerFor;
    // Declared last, so it is built after the members its script uses and destroyed first. That
    // joins every connection thread before requests and answerFor go away.
    RawPeer peer{[this](tcp::socket &socket, int) {
        RawRequest request;
        while (RawPeer::readRequest(socket, request)) {
            int n;
            {
                std::lock_guard lock(mutex);
                requests.push_back(request);
                // n is taken under the lock, so two connections never get the same index and
                // numbering runs across connections.
                n = int(requests.size()) - 1;
            }
            // Called outside the lock, so a slow answer does not keep another connection from
            // recording its request.
            const std::string reply = answerFor(request, n);
            if (reply.empty())
                return;
            RawPeer::writeRaw(socket, reply);
        }
    }};
};

} // namespace

TEST(Transport, RequestIsAQuotedMethodPostWithTheParametersInTheBody)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &, int) { return RawPeer::answer(200, R"({"result":[12]})"); };
    Server::ServerSession session;
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    ASSERT_TRUE(connection.open());

    const auto answer = Server::TServerMethods1Client(connection).EnVer(42);
    ASSERT_TRUE(answer) << answer.error().message.toStdString();
    EXPECT_EQ(*answer, 12);
    // The call has returned, so the peer recorded the request before it answered.
    ASSERT_EQ(recorder.requests.size(), 1u);
    const RawRequest &r = recorder.requests.front();
    // The method name sits in the path wrapped in %22, the URL encoding of a double quote. The
    // argument goes in the body under _parameters.
    EXPECT_EQ(r.target, "/datasnap/rest/TServerMethods1/%22EnVer%22/");
    EXPECT_EQ(r.host, "127.0.0.1:" + std::to_string(recorder.peer.port()));
    EXPECT_EQ(r.contentType, "text/plain;charset=UTF-8");
    EXPECT_EQ(r.body, R"({"_parameters":[42]})");
    EXPECT_EQ(r.pragma, ""); // no session id yet
}

TEST(Transport, BrokenAnswersAreErrorsOfTheCallNeverAHang)
{
    struct Case
    {
        const char *what;
        std::function<void(tcp::socket &)> script;
        QString expectedPart;
    };
    // Each script breaks the answer in a different way. The fragment shows which failure the
    // transport reported, and an empty fragment only asks for some message.
    const Case cases[] = {
        {"never answers",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             // Keeps the socket open without answering, so only the 400 ms response timeout ends
             // the call.
             holdOpen(s);
         },
         u"cevap vermedi"_s},
        {"closes in the middle of the answer",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             // Announces 400 bytes but sends 12 and returns, so the socket is shut down mid-body.
             RawPeer::writeRaw(s, "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"result\":[1");
         },
         u"ortasında"_s},
        {"closes without answering",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
         },
         u"cevap vermeden"_s},
        {"sends the header and stays silent",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             // One body byte out of 400 and then silence: this is the timeout path again, not the
             // mid-answer close, so the expected text matches the never-answers case.
             RawPeer::writeRaw(s, "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{");
             holdOpen(s);
         },
         u"cevap vermedi"_s},
        {"answers more than the limit",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             // 8192 body bytes exceed the 4096-byte maxResponseBytes set below.
             RawPeer::writeRaw(s, RawPeer::answer(200, std::string(8192, ' ')));
         },
         u"çok büyük"_s},
        {"answers in something else than HTTP",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             // A line that is not an HTTP status line.
             RawPeer::writeRaw(s, "SSH-2.0-OpenSSH_9.2\r\n");
         },
         u"HTTP değil"_s},
        {"answers 200 with a body that is not JSON",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             // The two malformed-body cases check no wording, only that the call fails with some
             // message.
             RawPeer::writeRaw(s, RawPeer::answer(200, "<html>ok</html>"));
         },
         QString()},
        {"answers 200 with a result of the wrong kind",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             RawPeer::writeRaw(s, RawPeer::answer(200, R"({"result":["on iki"]})"));
         },
         QString()},
        {"answers 404 with a web page",
         [](tcp::socket &s) {
             RawRequest r;
             RawPeer::readRequest(s, r);
             RawPeer::writeRaw(s, RawPeer::answer(404, "<html>Not Found</html>"));
         },
         u"HTTP 404"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The peer lives for one iteration. Its destructor at the end of the loop body wakes and
        // joins a script still blocked in holdOpen.
        RawPeer peer([&c](tcp::socket &s, int) { c.script(s); });
        Server::ServerSession session;
        Server::ConnectionParams params = ClientTest::loopback(peer.port());
        // The short timeout keeps each silent case to 400 ms. The 4096-byte limit is half the
        // oversized body.
        params.responseTimeout = std::chrono::milliseconds(400);
        params.maxResponseBytes = 4096;
        Server::Connection connection(params, &session);
        ASSERT_TRUE(connection.open());

        const auto answer = Server::TServerMethods1Client(connection).EnVer(1);
        ASSERT_FALSE(answer);
        EXPECT_FALSE(answer.error().message.isEmpty());
        if (!c.expectedPart.isEmpty()) {
            EXPECT_TRUE(answer.error().message.contains(c.expectedPart)) << answer.error().message.toStdString();
        }
        EXPECT_TRUE(connection.isOpen()) << "a failed call leaves the connection for the caller to close";
    }
}

TEST(Transport, ServerErrorTextReachesTheCaller)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &, int) {
        return RawPeer::answer(500, R"({"error":"Stok kartı bulunamadı"})");
    };
    Server::ServerSession session;
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    ASSERT_TRUE(connection.open());
    const auto answer = Server::TServerMethods1Client(connection).EnVer(7);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, u"Stok kartı bulunamadı"_s);
}

TEST(Transport, CredentialsTravelAsHttpBasicOnceSet)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &, int) { return RawPeer::answer(200, R"({"result":[1]})"); };
    Server::ServerSession session;
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    ASSERT_TRUE(connection.open());
    ASSERT_TRUE(Server::TServerMethods1Client(connection).EnVer(1));
    // Credentials set after the connection opened still reach the next request, and clearing them
    // takes the header away again.
    session.setCredentials(u"ŞAHİN"_s, u"12:34"_s);
    ASSERT_TRUE(Server::TServerMethods1Client(connection).EnVer(1));
    session.clearCredentials();
    ASSERT_TRUE(Server::TServerMethods1Client(connection).EnVer(1));
    ASSERT_EQ(recorder.requests.size(), 3u);
    EXPECT_EQ(recorder.requests[0].authorization, "");
    // UTF-8 "ŞAHİN:12:34": the first colon divides name and password.
    EXPECT_EQ(recorder.requests[1].authorization, "Basic " + QByteArray("\xc5\x9e"
                                                                        "AH\xc4\xb0N:12:34")
                                                                 .toBase64()
                                                                 .toStdString());
    EXPECT_EQ(recorder.requests[2].authorization, "");
}

TEST(Transport, ExpiredSessionIsDroppedAndTheCallRepeatedOnceWithoutIt)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &r, int) {
        if (r.pragma == "dssession=OLD-1")
            return RawPeer::answer(403, R"({"SessionExpired":"Oturum yok"})");
        return RawPeer::answer(200, R"({"result":[5]})", "Pragma: dssession=NEW-7,dssessionexpires=1200000\r\n");
    };
    Server::ServerSession session;
    session.setDsSessionId("OLD-1");
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    ASSERT_TRUE(connection.open());

    const auto answer = Server::TServerMethods1Client(connection).EnVer(3);
    ASSERT_TRUE(answer) << answer.error().message.toStdString();
    EXPECT_EQ(*answer, 5);
    ASSERT_EQ(recorder.requests.size(), 2u);
    EXPECT_EQ(recorder.requests[0].pragma, "dssession=OLD-1");
    EXPECT_EQ(recorder.requests[1].pragma, "");
    // Only the id before the comma is stored.
    EXPECT_EQ(session.dsSessionId(), QByteArray("NEW-7"));

    // The next call carries the id the server handed out.
    ASSERT_TRUE(Server::TServerMethods1Client(connection).EnVer(3));
    ASSERT_EQ(recorder.requests.size(), 3u);
    EXPECT_EQ(recorder.requests[2].pragma, "dssession=NEW-7");
}

TEST(Transport, SessionExpiredTwiceIsAnErrorAfterExactlyOneRepeat)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &, int) {
        return RawPeer::answer(403, R"({"SessionExpired":"Oturum bulunamadı"})");
    };
    Server::ServerSession session;
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    ASSERT_TRUE(connection.open());
    const auto answer = Server::TServerMethods1Client(connection).EnVer(3);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, u"Oturum bulunamadı"_s);
    // The first call and its one repeat were both expired, so exactly two requests reached the
    // peer before the server's message came back as the error.
    EXPECT_EQ(recorder.requests.size(), 2u);
}

TEST(Transport, ConnectionTheServerDroppedIsReopenedOnceBeforeTheRequest)
{
    struct Case
    {
        const char *what;
        std::string firstAnswerHeaders;
        bool serverClosesAfterFirst;
    };
    // In both cases the first connection ends after one answer: once with no header, once after
    // sending Connection: close.
    const Case cases[] = {
        {"idle keep-alive connection closed by the server", {}, true},
        {"server asked to close after its answer", "Connection: close\r\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> answered{0};
        std::atomic<bool> closed{false};
        RawPeer peer([&](tcp::socket &s, int) {
            RawRequest r;
            while (RawPeer::readRequest(s, r)) {
                // answered counts across both connections, so the reply on the reopened connection
                // carries 1.
                const int n = answered++;
                RawPeer::writeRaw(s, RawPeer::answer(200, R"({"result":[)" + std::to_string(n) + "]}",
                                                     n == 0 ? c.firstAnswerHeaders : std::string()));
                if (n == 0 && c.serverClosesAfterFirst) {
                    // Shutting down both directions delivers end of stream to the client. closed
                    // tells the test the close has been sent.
                    s.shutdown(tcp::socket::shutdown_both);
                    closed = true;
                    return;
                }
            }
        });
        Server::ServerSession session;
        Server::Connection connection(ClientTest::loopback(peer.port()), &session);
        ASSERT_TRUE(connection.open());
        Server::TServerMethods1Client proxy(connection);
        const auto first = proxy.EnVer(1);
        ASSERT_TRUE(first) << first.error().message.toStdString();
        EXPECT_EQ(*first, 0);
        // The server's close reaches the client while it is idle (on loopback at once).
        ASSERT_TRUE(ClientTest::processEventsUntil([&] { return closed.load(); }, std::chrono::seconds(10)));
        const auto second = proxy.EnVer(1);
        ASSERT_TRUE(second) << second.error().message.toStdString();
        EXPECT_EQ(*second, 1);
        // One connection for the first call and one reopened for the second.
        EXPECT_EQ(peer.connections(), 2);
    }
}

TEST(Transport, KeepAliveConnectionCarriesSeveralCalls)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &, int n) {
        return RawPeer::answer(200, R"({"result":[)" + std::to_string(n) + "]}");
    };
    Server::ServerSession session;
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    ASSERT_TRUE(connection.open());
    Server::TServerMethods1Client proxy(connection);
    for (int i = 0; i < 3; ++i) {
        const auto answer = proxy.EnVer(1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, i);
    }
    // All three answers came over a single accepted connection.
    EXPECT_EQ(recorder.peer.connections(), 1);
}

// An answer's length need not be announced: it may come in chunks, or end where the server
// closes the connection. Either is read whole into the room the decoder parses in.
TEST(Transport, AnswersOfUnannouncedLengthAreReadWhole)
{
    const std::string body = R"({"result":[12345]})";
    // Chunk sizes are hex: 5, 1 and c (12) bytes, which make up the 18-byte body. The second case
    // announces no length, and the body ends when the script returns and the socket is shut down.
    const std::pair<const char *, std::string> cases[] = {
        {"in chunks",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5\r\n" + body.substr(0, 5) + "\r\n1\r\n" + body.substr(5, 1) + "\r\n"
         + "c\r\n" + body.substr(6) + "\r\n0\r\n\r\n"},
        {"to the close", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body},
    };
    for (const auto &[what, reply] : cases) {
        SCOPED_TRACE(what);
        // reply is captured by reference. That works because the peer, and with it the script's
        // thread, is destroyed before the loop moves to the next case.
        RawPeer peer([&answer = reply](tcp::socket &s, int) {
            RawRequest r;
            RawPeer::readRequest(s, r);
            RawPeer::writeRaw(s, answer);
        });
        Server::ServerSession session;
        Server::Connection connection(ClientTest::loopback(peer.port()), &session);
        ASSERT_TRUE(connection.open());
        const auto answer = Server::TServerMethods1Client(connection).EnVer(1);
        ASSERT_TRUE(answer) << answer.error().message.toStdString();
        EXPECT_EQ(*answer, 12345);
    }
}

TEST(Transport, ProxyOnAClosedConnectionSendsNothing)
{
    RecordingPeer recorder;
    recorder.answerFor = [](const RawRequest &, int) { return RawPeer::answer(200, R"({"result":[1]})"); };
    Server::ServerSession session;
    Server::Connection connection(ClientTest::loopback(recorder.peer.port()), &session);
    // open() was never called, so the call fails without connecting, which a connections() count
    // of 0 confirms.
    const auto answer = Server::TServerMethods1Client(connection).EnVer(1);
    ASSERT_FALSE(answer);
    EXPECT_FALSE(answer.error().message.isEmpty());
    EXPECT_EQ(recorder.peer.connections(), 0);
}
