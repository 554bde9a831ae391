// HTTPS on both ports of varsel-appserver: one certificate set for the REST and the web port,
// refused with a clear message when it cannot serve, and peers that do not speak TLS let go.

#include "tests/support/appserver.h"
#include "tests/support/certificates.h"
#include "tests/support/httpclient.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Returns the path, so the call can sit inline in an argument list or a settings string.
QString writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A libcurl write callback that appends each block to the std::string given as out. Returning
// size*count tells libcurl that every byte was taken; any other value would abort the transfer.
size_t keep(char *data, size_t size, size_t count, void *out)
{
    static_cast<std::string *>(out)->append(data, size * count);
    return size * count;
}

// The defaults stand when curl_easy_init fails: code stays CURLE_FAILED_INIT and status stays 0.
struct HttpsReply
{
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    std::string body;
};

// One https request by libcurl, an independent TLS client, trusting only caFile.
HttpsReply fetch(const QString &url, const QString &caFile, const char *postBody = nullptr)
{
    HttpsReply reply;
    CURL *curl = curl_easy_init();
    if (!curl)
        return reply;
    const QByteArray address = url.toUtf8();
    // The CA path is put into the file-system encoding, which libcurl expects for a file name.
    const QByteArray ca = QFile::encodeName(caFile);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    // Clearing CAPATH removes the default certificate directory from verification, leaving only
    // the CAINFO file.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // Caps the whole transfer at 30 seconds, so a server that never answers cannot hang the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Setting POSTFIELDS makes the request a POST; without it libcurl sends a GET.
    if (postBody)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody);
    reply.code = curl_easy_perform(curl);
    // Read even when the transfer failed. It stays 0 when no HTTP response came, for example after
    // a failed verification.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

// Certificates that cannot serve end the program before a database is made.
TEST(TlsOptions, UnusableCertificatesAreRefusedBeforeTheDatabase)
{
    Support::Certificates certs;
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    QTemporaryDir dir;
    const QString db = dir.filePath(u"v.db"_s);
    const QString missing = dir.filePath(u"yok.pem"_s);
    // The settings file pairs the server certificate with the key of another certificate. The last
    // case thereby checks that the same mismatch is caught when it comes from --config rather than
    // the command line.
    const QString config =
        writeFile(dir.filePath(u"appserver.conf"_s), "tls-cert = " + QFile::encodeName(certs.serverCertificate()) +
                                                         "\ntls-key = " + QFile::encodeName(certs.otherKey()) + "\n");
    // For each case, args is added to the command line, and message is text that must appear in
    // the program's error output.
    const struct
    {
        const char *what;
        QStringList args;
        QString message;
    } cases[] = {
        {"certificate without key", {u"--tls-cert"_s, certs.serverCertificate()}, u"birlikte verilmeli"_s},
        {"missing certificate", {u"--tls-cert"_s, missing, u"--tls-key"_s, certs.serverKey()}, u"okunamıyor"_s},
        {"key given as certificate",
         {u"--tls-cert"_s, certs.serverKey(), u"--tls-key"_s, certs.serverKey()},
         u"sertifika zinciri değil"_s},
        {"certificate given as key",
         {u"--tls-cert"_s, certs.serverCertificate(), u"--tls-key"_s, certs.serverCertificate()},
         u"özel anahtar değil"_s},
        {"key of another certificate",
         {u"--tls-cert"_s, certs.serverCertificate(), u"--tls-key"_s, certs.otherKey()},
         u"sertifikaya ait değil"_s},
        {"settings file", {u"--config"_s, config}, u"sertifikaya ait değil"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess server;
        server.start(Support::appServerPath(), QStringList{u"--db"_s, u"sqlite:"_s + db, u"--bind"_s, u"127.0.0.1"_s,
                                                           u"--port"_s, u"0"_s, u"--web-port"_s, u"0"_s} +
                                                   c.args);
        // The program must end on its own within 60 seconds. A server that started serving would
        // time out here.
        ASSERT_TRUE(server.waitForFinished(60000));
        // Exit code 2 is expected for every unusable certificate setup.
        EXPECT_EQ(server.exitCode(), 2);
        const QString errors = QString::fromUtf8(server.readAllStandardError());
        EXPECT_TRUE(errors.contains(c.message)) << errors.toStdString();
        // The database file must not exist afterwards, which shows that the certificates are
        // checked before the database is made.
        EXPECT_FALSE(QFile::exists(db));
    }
}

// One server for the suite, its certificate given the way the installed service gives it:
// in the settings file.
class Tls : public ::testing::Test
{
protected:
    // If the certificates cannot be made, this returns early and leaves s_config and s_server
    // null. SetUp checks s_certs->ok() first, so s_server is never dereferenced in that case.
    static void SetUpTestSuite()
    {
        s_certs = new Support::Certificates;
        if (!s_certs->ok())
            return;
        s_config = new QTemporaryDir;
        Support::AppServer::Options options;
        // The settings file starts with a comment line, which the server has to skip before
        // reading tls-cert and tls-key.
        options.extraArgs = {
            u"--config"_s,
            writeFile(s_config->filePath(u"appserver.conf"_s),
                      "# HTTPS on both ports\ntls-cert = " + QFile::encodeName(s_certs->serverCertificate()) +
                          "\ntls-key = " + QFile::encodeName(s_certs->serverKey()) + "\n")};
        s_server = new Support::AppServer(options);
    }
    // The server is deleted first, so the settings file and certificate files it was started with
    // still exist while it stops.
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_config;
        delete s_certs;
        s_server = nullptr;
        s_config = nullptr;
        s_certs = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_certs->ok()) << s_certs->error().toStdString();
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
    }

    // Builds an https URL for the loopback address with the given port. The path is read as
    // Latin-1.
    static QString url(std::uint16_t port, const char *path)
    {
        return u"https://127.0.0.1:%1%2"_s.arg(port).arg(QString::fromLatin1(path));
    }

    // inline static members need no definition outside the class, unlike RestPort::s_server.
    static inline Support::Certificates *s_certs = nullptr;
    static inline QTemporaryDir *s_config = nullptr;
    static inline Support::AppServer *s_server = nullptr;
};

TEST_F(Tls, BothPortsServeHttpsThatTheAuthorityVouchesFor)
{
    // REST is called with a POST body and must answer a result list. The web port is called with a
    // GET to /ip and must answer the caller's address.
    const struct
    {
        const char *what;
        std::uint16_t port;
        const char *path;
        const char *postBody;
        const char *answer;
    } cases[] = {
        {"REST", s_server->port(), "/datasnap/rest/DSAdmin/%22GetPlatformName%22/", "{\"_parameters\":[]}",
         "{\"result\":["},
        {"web", s_server->webPort(), "/ip", nullptr, "127.0.0.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpsReply trusted = fetch(url(c.port, c.path), s_certs->authority(), c.postBody);
        ASSERT_EQ(trusted.code, CURLE_OK) << curl_easy_strerror(trusted.code);
        EXPECT_EQ(trusted.status, 200);
        EXPECT_NE(trusted.body.find(c.answer), std::string::npos) << trusted.body;

        // The same request, trusting only the other authority, must fail verification. This shows
        // the client really checks the server's chain against the CA file.
        const HttpsReply stranger = fetch(url(c.port, c.path), s_certs->otherAuthority(), c.postBody);
        EXPECT_EQ(stranger.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(stranger.code);
    }
}

// Plain HTTP gets no answer and a closed connection; a peer that says nothing is let go
// after the handshake time. The server goes on serving.
TEST_F(Tls, PeersThatDoNotSpeakTlsAreLetGo)
{
    // The silent connection is opened first, with a 25 s limit, so its handshake time runs while
    // the plain-HTTP checks below take place.
    Support::HttpConnection silent(s_server->host(), s_server->port(), std::chrono::seconds(25));
    ASSERT_TRUE(silent.connected()) << silent.error();

    for (const std::uint16_t port : {s_server->port(), s_server->webPort()}) {
        SCOPED_TRACE(port);
        Support::HttpConnection plain(s_server->host(), port, std::chrono::seconds(10));
        ASSERT_TRUE(plain.connected()) << plain.error();
        // A plain HTTP request sent to a port that expects TLS.
        ASSERT_TRUE(plain.sendRaw("GET /ip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        EXPECT_TRUE(plain.closedByPeer()) << "no answer, and the connection closed at once";
    }

    // Within 25 s, sooner than an idle connection is closed (30 s): the handshake time did it.
    EXPECT_TRUE(silent.closedByPeer()) << "a silent peer holds its connection";

    EXPECT_TRUE(s_server->running());
    const HttpsReply after = fetch(url(s_server->webPort(), "/ip"), s_certs->authority());
    EXPECT_EQ(after.code, CURLE_OK) << curl_easy_strerror(after.code);
}

} // namespace
