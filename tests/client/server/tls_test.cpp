// The connection to an https server: the certificate is verified against the system's store
// or only against the pinned file, a failure is a clear error before anything is sent, and
// --server https://... with --server-cert reaches every address the program builds.
#include "testhelpers.h"

#include "client/app/callcommand.h"
#include "client/server/servermethods.h"
#include "client/server/serversession.h"
#include "client/session/servertrust.h"
#include "tests/support/appserver.h"
#include "tests/support/certificates.h"

#include <QFile>
#include <QSslCertificate>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Every verification failure message starts with this text. The name-mismatch case appends its own
// detail, so the tests compare with startsWith.
const QString kNotVerified = u"Sunucunun sertifikası doğrulanamadı"_s;

// The system's store as OpenSSL finds it, pointed elsewhere for one scope.
class SystemStore final
{
public:
    // Points OpenSSL's default certificate file at the given PEM and its default directory at a
    // path that does not exist, so for this object's lifetime the store holds only that file.
    explicit SystemStore(const QString &file)
    {
        setenv("SSL_CERT_FILE", QFile::encodeName(file).constData(), 1);
        setenv("SSL_CERT_DIR", "/nonexistent", 1);
    }
    ~SystemStore()
    {
        // Unsets rather than restores, so any value these variables had before the object was made
        // is lost as well.
        unsetenv("SSL_CERT_FILE");
        unsetenv("SSL_CERT_DIR");
    }
    SystemStore(const SystemStore &) = delete;
    SystemStore &operator=(const SystemStore &) = delete;
};

class Https : public ::testing::Test
{
protected:
    // The certificates are made once, then a TLS server using the server certificate and key, then
    // a plain server on the same database. If a step fails, the later pointers stay null and SetUp
    // reports the first failure.
    static void SetUpTestSuite()
    {
        s_certs = new Support::Certificates;
        if (!s_certs->ok())
            return;
        Support::AppServer::Options options;
        options.tlsCertificate = s_certs->serverCertificate();
        options.tlsKey = s_certs->serverKey();
        s_server = new Support::AppServer(options);
        if (s_server->ok() && !s_server->users().isEmpty()) {
            s_user = s_server->users().first();
            // The computer is registered for the first demo user, and the calls later look it up
            // by registeredId().
            s_server->registerComputer(registeredId(), s_user.name);
            // The same database without TLS, to be spoken to in the wrong language.
            Support::AppServer::Options plain;
            // Reusing the TLS server's database URL gives the plain server the same users and the
            // same registered computer.
            plain.dbUrl = s_server->dbUrl();
            s_plain = new Support::AppServer(plain);
        }
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation. Deleting a null pointer does nothing, so a partial
        // setup is torn down too.
        delete s_plain;
        delete s_server;
        delete s_certs;
        s_plain = nullptr;
        s_server = nullptr;
        s_certs = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_certs->ok()) << s_certs->error().toStdString();
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
        // s_plain is null when the TLS server started but had no users, hence the null check and
        // the fallback message.
        ASSERT_TRUE(s_plain && s_plain->ok()) << (s_plain ? s_plain->error().toStdString() : "no users");
    }

    static QString registeredId() { return u"TLS-PC-0001"_s; }

    // Port 0 means the TLS server's port. host is the name the certificate is checked against. An
    // empty pinned path leaves verification to the system store, as the store case below shows.
    static Server::ConnectionParams https(const QString &pinned, const QString &host = u"127.0.0.1"_s,
                                          std::uint16_t port = 0)
    {
        Server::ConnectionParams params = ClientTest::loopback(port ? port : s_server->port());
        params.hostName = host;
        params.https = true;
        params.pinnedCertificate = pinned;
        return params;
    }

    static inline Support::Certificates *s_certs = nullptr;
    static inline Support::AppServer *s_server = nullptr;
    static inline Support::AppServer *s_plain = nullptr;
    static inline Support::DemoUser s_user;
};

TEST_F(Https, TheCertificateDecidesWhetherTheCallsGoOut)
{
    // Default leaves the system store as found. AuthorityInStore swaps in a store that holds only
    // the test authority, for one case.
    enum Store { Default, AuthorityInStore };
    struct Case
    {
        const char *what;
        QString pinned;
        QString host;
        Store store;
        QString error; // empty: the calls succeed
    };
    // The last cases show that a pin replaces the store: another authority pinned fails even with
    // the right authority in the store. They also show the host name is checked, since connecting
    // as localhost fails with extra detail.
    const Case cases[] = {
        {"pinned authority", s_certs->authority(), u"127.0.0.1"_s, Default, {}},
        {"pinned server certificate", s_certs->serverCertificate(), u"127.0.0.1"_s, Default, {}},
        {"authority in the system's store", {}, u"127.0.0.1"_s, AuthorityInStore, {}},
        {"authority nowhere", {}, u"127.0.0.1"_s, Default, kNotVerified},
        {"pinned another authority", s_certs->otherAuthority(), u"127.0.0.1"_s, Default, kNotVerified},
        {"the pin replaces the store", s_certs->otherAuthority(), u"127.0.0.1"_s, AuthorityInStore, kNotVerified},
        {"issued to another name", s_certs->authority(), u"localhost"_s, Default,
         kNotVerified + u": sertifika bu sunucuya (localhost) verilmemiş"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // std::optional makes the environment override exist only inside this iteration. Its
        // destructor unsets the variables before the next case.
        std::optional<SystemStore> store;
        if (c.store == AuthorityInStore)
            store.emplace(s_certs->authority());
        // A fresh session per case keeps a session id won in one case from carrying into the next,
        // which gives the dsSessionId check at the end its meaning.
        Server::ServerSession session;
        session.setCredentials(s_user.name, s_user.password);
        Server::Connection connection(https(c.pinned, c.host), &session);
        const auto opened = connection.open();
        // Verification happens in open(). A failed open must leave the connection closed, so no
        // call can be made on it.
        if (!c.error.isEmpty()) {
            ASSERT_FALSE(opened);
            EXPECT_TRUE(opened.error().message.startsWith(c.error)) << opened.error().message.toStdString();
            EXPECT_FALSE(connection.isOpen());
            continue;
        }
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        Server::TServerMethods1Client proxy(connection);
        // Two calls: the second goes on the same TLS connection.
        for (int call = 0; call < 2; ++call) {
            const auto found = proxy.BuyukGetir(registeredId());
            ASSERT_TRUE(found) << found.error().message.toStdString();
            ASSERT_TRUE(found->has_value());
            // FADI of the record found for the registered id must equal the name the computer was
            // registered with.
            EXPECT_EQ((*found)->FADI, s_user.name);
        }
        // The session id must have been filled in from the server's answers that came back over
        // TLS.
        EXPECT_FALSE(session.dsSessionId().isEmpty());
    }
}

// A scheme that does not match the port fails as a clear error of the open or of the call.
TEST_F(Https, TheWrongSchemeIsAnErrorNeverAHang)
{
    // A TLS connection to the plain server fails already in open(), where the handshake takes
    // place.
    Server::ServerSession session;
    Server::Connection toPlain(https(s_certs->authority(), u"127.0.0.1"_s, s_plain->port()), &session);
    const auto opened = toPlain.open();
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().message.startsWith(u"Sunucuyla güvenli bağlantı kurulamadı"_s))
        << opened.error().message.toStdString();

    // Plain HTTP to the TLS port opens, because the TCP connect succeeds. It fails only when the
    // call is made.
    Server::Connection plainToTls(ClientTest::loopback(s_server->port()), &session);
    ASSERT_TRUE(plainToTls.open());
    const auto answer = Server::TServerMethods1Client(plainToTls).BuyukGetir(registeredId());
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().message.startsWith(u"Sunucu bağlantıyı"_s)) << answer.error().message.toStdString();
    // The TLS server must still be running after receiving bytes that are not TLS.
    EXPECT_TRUE(s_server->running());
}

// --server https://... and --server-cert as the program takes them: the calls, and the web
// root the request form and the pictures are read from, go over https.
TEST_F(Https, CommandLineOptionsReachTheSessionOrAreRefused)
{
    // Works on the process-wide session, which is why the end of the test clears the override and
    // the pin.
    Server::ServerSession &session = Server::ServerSession::instance();
    const QString address = u"https://127.0.0.1:%1/"_s.arg(s_server->port());
    // Consumes both server options and returns the arguments left over, here only the command
    // name.
    const auto rest =
        App::applyServerOptions({u"--server"_s, address, u"--server-cert="_s + s_certs->authority(), u"call"_s});
    ASSERT_TRUE(rest) << rest.error().message.toStdString();
    EXPECT_EQ(*rest, QStringList{u"call"_s});
    // Turns the stored override into the connection parameters and web root checked below. The web
    // root keeps the scheme and host but not the port.
    session.applyProductionValues();
    const Server::ConnectionParams params = session.connectionParams();
    EXPECT_TRUE(params.https);
    EXPECT_EQ(params.pinnedCertificate, s_certs->authority());
    EXPECT_EQ(session.webRoot(), u"https://127.0.0.1/"_s);

    Server::Connection connection(params, &session);
    const auto opened = connection.open();
    EXPECT_TRUE(opened) << opened.error().message.toStdString();
    connection.close();

    // The refused inputs are a .pem path in the certificates folder, the server's key file given
    // as a certificate, an ftp address and an https address that carries a path. Each must fail
    // with text containing its fragment.
    const struct
    {
        QStringList args;
        QString error;
    } refused[] = {
        {{u"--server-cert"_s, s_certs->folder() + u"/yok.pem"_s}, u"okunamıyor"_s},
        {{u"--server-cert"_s, s_certs->serverKey()}, u"PEM biçiminde bir sertifika yok"_s},
        {{u"--server"_s, u"ftp://127.0.0.1:9090"_s}, u"geçersiz sunucu adresi"_s},
        {{u"--server"_s, u"https://127.0.0.1:9090/datasnap"_s}, u"geçersiz sunucu adresi"_s},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.args.join(u' ').toStdString());
        const auto result = App::applyServerOptions(r.args);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.contains(r.error)) << result.error().message.toStdString();
    }
    // Clearing the override and the pin, then reapplying, leaves the singleton on plain http for
    // later tests.
    session.setServerOverride({});
    session.setPinnedCertificate({});
    session.applyProductionValues();
    EXPECT_FALSE(session.connectionParams().https);
}

// The web views and Qt's own downloads trust the pinned file for the server's pages.
TEST_F(Https, WebPagesOfTheServerPassWithThePinnedCertificate)
{
    // fromPath reads the PEM file. Exactly one certificate is expected: the server's own, with no
    // chain.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(s_certs->serverCertificate());
    ASSERT_EQ(chain.size(), 1);
    Server::ServerSession &session = Server::ServerSession::instance();
    EXPECT_FALSE(Session::passesWithPinnedCertificate(chain, u"127.0.0.1"_s)) << "nothing pinned";

    session.setPinnedCertificate(s_certs->otherAuthority());
    // Each pin is set on the session and then made trusted for web use before the checks that
    // follow.
    Session::trustPinnedCertificateForWeb();
    EXPECT_FALSE(Session::passesWithPinnedCertificate(chain, u"127.0.0.1"_s)) << "another authority pinned";

    session.setPinnedCertificate(s_certs->authority());
    Session::trustPinnedCertificateForWeb();
    EXPECT_TRUE(Session::passesWithPinnedCertificate(chain, u"127.0.0.1"_s));
    EXPECT_FALSE(Session::passesWithPinnedCertificate(chain, u"localhost"_s)) << "issued to another name";
    // Unpinned again because the session is the process-wide instance.
    session.setPinnedCertificate({});
}

} // namespace
