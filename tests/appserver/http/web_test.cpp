// The web port of a real varsel-appserver: address echo, setup download, request form.

#include "tests/support/appserver.h"
#include "tests/support/httpclient.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using Support::HttpReply;
using namespace Qt::StringLiterals;

namespace {

// Qt SQL loads its drivers through the application object.
class CoreApplication final : public ::testing::Environment
{
public:
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // lifetime. One application object exists for all tests, since Qt SQL needs it.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "appserver_http_web_test";
        static char *argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QCoreApplication *m_app = nullptr;
};

// Registering at static initialisation runs SetUp before any test. gtest owns the environment
// object afterwards. The variable itself is never read, hence maybe_unused.
[[maybe_unused]] ::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Works like RestPort, but every request goes to the web port, webPort().
class WebPort : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new Support::AppServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    static HttpReply get(std::string_view path)
    {
        return Support::httpGet(s_server->host(), s_server->webPort(), path);
    }
    // Builds an x-www-form-urlencoded body. Keys are fully percent-encoded. In values, spaces are
    // first left unencoded, then turned into '+'. For example, the value "a b&c+" becomes
    // "a+b%26c%2B", so a typed '+' never reads back as a blank.
    static HttpReply postForm(const QList<std::pair<QString, QString>> &fields)
    {
        std::string body;
        for (const auto &[key, value] : fields) {
            if (!body.empty())
                body += '&';
            // As a browser encodes a form: blanks as '+', everything else outside the
            // unreserved set as %XX.
            body += QUrl::toPercentEncoding(key).toStdString() + '=' +
                    QUrl::toPercentEncoding(value, " ").replace(' ', '+').toStdString();
        }
        return Support::httpPost(s_server->host(), s_server->webPort(), "/formmailgonder.aspx", body,
                                 {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // The stored requests, oldest first: computer_id, carino, kullanici, fields.
    struct Stored
    {
        QString computerId;
        int carino = 0;
        QString kullanici;
        QJsonObject fields;
    };
    // Reads web_requests over a connection of its own named "check". The inner block destroys the
    // query and the database handle before removeDatabase, because Qt expects no handle to a
    // connection to remain when it is removed.
    static QList<Stored> storedRequests()
    {
        QList<Stored> rows;
        {
            QSqlDatabase db = Support::openDatabase(s_server->dbUrl(), u"check"_s, true);
            EXPECT_TRUE(db.isOpen());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(u"SELECT computer_id, carino, kullanici, fields_json, created_at "
                                   u"FROM web_requests ORDER BY id"_s));
            while (query.next()) {
                // Every stored row must carry a creation time.
                EXPECT_FALSE(query.value(4).toString().isEmpty());
                // fields_json is parsed into an object. Text that is not a JSON object gives an
                // empty object, so any field checked on it reads as an empty string.
                rows.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toString(),
                             QJsonDocument::fromJson(query.value(3).toString().toUtf8()).object()});
            }
        }
        QSqlDatabase::removeDatabase(u"check"_s);
        return rows;
    }

    static Support::AppServer *s_server;
};

Support::AppServer *WebPort::s_server = nullptr;

// The body is read as UTF-8, so Turkish letters on a page compare as QString text.
QString text(const HttpReply &reply)
{
    return QString::fromStdString(reply.body);
}

TEST_F(WebPort, AddressEchoAnswersTheCallersAddress)
{
    const HttpReply reply = get("/ip");
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "127.0.0.1");
    EXPECT_TRUE(reply.header("Content-Type").starts_with("text/plain"));
    // Behind a balancer the first forwarded address is the caller; rubbish there is ignored.
    const auto forwarded = [](const std::string &value) {
        return Support::httpGet(s_server->host(), s_server->webPort(), "/ip", {{"X-Forwarded-For", value}}).body;
    };
    EXPECT_EQ(forwarded("203.0.113.9, 10.0.0.1"), "203.0.113.9");
    EXPECT_EQ(forwarded("<script>"), "127.0.0.1");
}

TEST_F(WebPort, SetupDownloadWithAndWithoutLengthIsTheSameRunnableProgram)
{
    const HttpReply withLength = get("/exe/VarselSetup.exe");
    ASSERT_TRUE(withLength.ok) << withLength.error;
    EXPECT_EQ(withLength.status, 200);
    // The Content-Length header must match the bytes actually received. Over 64 KiB means the body
    // is not sent in a single write.
    EXPECT_EQ(withLength.header("Content-Length"), std::to_string(withLength.body.size()));
    EXPECT_GT(withLength.body.size(), 64u * 1024) << "big enough to arrive in many blocks";
    ASSERT_TRUE(withLength.body.starts_with("#!/bin/sh\n"));

    // The length can be dropped in two ways, by a separate name or by a query parameter. Both must
    // answer chunked with exactly the bytes sent with a length.
    for (std::string_view path : {"/exe/VarselSetup-nolength.exe", "/exe/VarselSetup.exe?nolength=1"}) {
        const HttpReply chunked = get(path);
        ASSERT_TRUE(chunked.ok) << chunked.error;
        EXPECT_EQ(chunked.status, 200);
        EXPECT_FALSE(chunked.hasHeader("Content-Length")) << path;
        EXPECT_EQ(chunked.header("Transfer-Encoding"), "chunked") << path;
        EXPECT_EQ(chunked.body, withLength.body) << path;
    }

    // Nothing in the address decides how much the server sends.
    EXPECT_EQ(get("/exe/VarselSetup.exe?size=67108864").body, withLength.body);

    // Saved and started as the update does it, with "/silent".
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile program(dir.filePath(u"VarselSetup.exe"_s));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(withLength.body.data(), qint64(withLength.body.size()));
    program.close();
    // The downloaded script must be executable by its owner before QProcess can start it.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    QProcess run;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The script is expected to write the arguments it was started with into the file named by
    // this variable. That file's content proves the program ran with "/silent".
    environment.insert(u"VARSEL_SETUP_MARKER"_s, dir.filePath(u"ran"_s));
    run.setProcessEnvironment(environment);
    run.start(program.fileName(), {u"/silent"_s});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    QFile marker(dir.filePath(u"ran"_s));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "/silent\n");
}

// The distributor's own program, given with --setup-file, is what the download delivers,
// byte for byte, with and without a length; a large one is sent as it is read.
TEST(SetupFile, TheGivenProgramIsSentWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"kurulum.exe"_s);
    // 24 MiB plus 7 bytes, so the length is not a multiple of any round block size. Each byte is
    // (i * 7919) >> 3 cut to a char. For example, i = 1 gives 989, which becomes 221. The content
    // varies and includes zero bytes.
    std::string bytes(24 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    Support::AppServer::Options options;
    options.extraArgs = {u"--setup-file"_s, path};
    Support::AppServer server(options);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    for (std::string_view target : {"/exe/VarselSetup.exe", "/exe/VarselSetup-nolength.exe"}) {
        const HttpReply reply = Support::httpGet(server.host(), server.webPort(), target);
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 200);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure prints only the size instead of 24
        // MiB of data.
        EXPECT_TRUE(reply.body == bytes) << target << ": " << reply.body.size() << " bytes";
    }
    // Given a setup file that does not exist, the program must exit with a non-zero code instead
    // of starting.
    EXPECT_NE(Support::AppServer::runTool({u"--setup-file"_s, dir.filePath(u"yok.exe"_s), u"--db"_s, server.dbUrl()}),
              0)
        << "a program that is not there is refused at the start";
}

TEST_F(WebPort, RequestFormShowsTheComputerItWasOpenedFor)
{
    // As the login opens it: one blank after kullanici=, which the browser sends as %20.
    const HttpReply reply = get("/formmailgonder.aspx?carino=0&kullanici=%20&id=ABC123");
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
    const QString page = text(reply);
    EXPECT_TRUE(page.contains(u"Bilgisayar ID: ABC123"_s));
    EXPECT_TRUE(page.contains(u"Firma Adı"_s));
    EXPECT_TRUE(page.contains(u"name=\"id\" value=\"ABC123\""_s));
    EXPECT_TRUE(page.contains(u"method=\"post\""_s));

    // Whatever the address carries is shown as text, never as markup.
    const QString hostile = text(get("/formmailgonder.aspx?id=%22%3E%3Cscript%3Ex%3C/script%3E"));
    EXPECT_FALSE(hostile.contains(u"<script>"_s));
    EXPECT_TRUE(hostile.contains(u"&quot;&gt;&lt;script&gt;"_s));

    // An empty id is refused with 400.
    EXPECT_EQ(get("/formmailgonder.aspx?carino=0&kullanici=%20&id=").status, 400);
}

TEST_F(WebPort, RequestFormStoresWhatWasTypedExactly)
{
    // The suite's server is shared, so only growth from this count is checked.
    const int before = int(storedRequests().size());
    // SQL-like text, '&', quotes and '+' must all be stored unchanged. postForm sends the '+' as
    // %2B.
    const QString tricky = u"Öz Şahin Oto'; DROP TABLE web_requests; -- & \"ortak\" + 1"_s;
    const HttpReply reply = postForm({{u"carino"_s, u"0"_s},
                                      {u"kullanici"_s, u" "_s},
                                      {u"id"_s, u"PC-İSTEK-1"_s},
                                      {u"firma"_s, tricky},
                                      {u"yetkili"_s, u"Ayşe Yılmaz"_s},
                                      {u"telefon"_s, u"+90 212 555 00 00"_s},
                                      {u"eposta"_s, u"ayse@example.com"_s},
                                      {u"sehir"_s, u"İstanbul"_s},
                                      {u"aciklama"_s, u"satır 1\r\nsatır 2"_s}});
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_TRUE(text(reply).contains(u"İsteğiniz alındı"_s));

    const auto rows = storedRequests();
    ASSERT_EQ(rows.size(), before + 1);
    const Stored &row = rows.last();
    EXPECT_EQ(row.computerId, u"PC-İSTEK-1"_s);
    EXPECT_EQ(row.carino, 0);
    // The single blank sent as kullanici is stored as an empty string.
    EXPECT_EQ(row.kullanici, QString());
    EXPECT_EQ(row.fields.value(u"firma"_s).toString(), tricky);
    EXPECT_EQ(row.fields.value(u"telefon"_s).toString(), u"+90 212 555 00 00"_s);
    EXPECT_EQ(row.fields.value(u"sehir"_s).toString(), u"İstanbul"_s);
    EXPECT_EQ(row.fields.value(u"aciklama"_s).toString(), u"satır 1\r\nsatır 2"_s);
    // A field that was never sent reads back as empty.
    EXPECT_EQ(row.fields.value(u"vergino"_s).toString(), QString());
}

TEST_F(WebPort, RefusedRequestFormKeepsTheTypedTextAndStoresNothing)
{
    // The first case has a Firma field of blanks only. The second has a Vergi No of 21 characters,
    // one over its limit of 20.
    const int before = int(storedRequests().size());
    const struct
    {
        QList<std::pair<QString, QString>> fields;
        QString message;
    } cases[] = {
        {{{u"id"_s, u"PC-2"_s}, {u"firma"_s, u"   "_s}, {u"yetkili"_s, u"Ali <b>"_s}}, u"Firma Adı boş olamaz !"_s},
        {{{u"id"_s, u"PC-2"_s},
          {u"firma"_s, u"Firma"_s},
          {u"yetkili"_s, u"Ali"_s},
          {u"telefon"_s, u"1"_s},
          {u"eposta"_s, u"a@b"_s},
          {u"sehir"_s, u"Ankara"_s},
          {u"vergino"_s, QString(21, u'9')}},
         u"Vergi No en fazla 20 karakter olabilir !"_s},
    };
    for (const auto &c : cases) {
        const HttpReply reply = postForm(c.fields);
        EXPECT_EQ(reply.status, 422);
        EXPECT_TRUE(text(reply).contains(c.message)) << c.message.toStdString();
    }
    // The first case is sent again to check the page: the typed "Ali <b>" must return in the
    // input, escaped.
    EXPECT_TRUE(text(postForm(cases[0].fields)).contains(u"value=\"Ali &lt;b&gt;\""_s)) << "typed text comes back";
    // Without the computer it came from, a request is of no use.
    EXPECT_EQ(postForm({{u"firma"_s, u"X"_s}}).status, 400);
    // None of the refused or id-less posts added a row.
    EXPECT_EQ(storedRequests().size(), before);
}

// A flood of the request form on a server of its own: the hidden fields are bounded, and so
// is how many requests one computer and one address get kept.
TEST(RequestFormFlood, IsRefusedPastItsBounds)
{
    // A server of its own, so the per-computer and per-address counts start fresh and do not
    // affect the WebPort suite.
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // Unlike postForm, this encodes blanks as %20 and does not use '+'. Each post carries an
    // aciklama of 2000 'ş' characters.
    const auto post = [&server](const QString &id, const QString &user = u" "_s, const QString &carino = u"0"_s) {
        const QList<std::pair<QString, QString>> fields{
            {u"carino"_s, carino},      {u"kullanici"_s, user},      {u"id"_s, id},
            {u"firma"_s, u"Firma"_s},   {u"yetkili"_s, u"Ali"_s},    {u"telefon"_s, u"1"_s},
            {u"eposta"_s, u"a@b.c"_s}, {u"sehir"_s, u"Ankara"_s}, {u"aciklama"_s, QString(2000, u'ş')}};
        std::string body;
        for (const auto &[key, value] : fields)
            body += (body.empty() ? "" : "&") + QUrl::toPercentEncoding(key).toStdString() + '=' +
                    QUrl::toPercentEncoding(value).toStdString();
        return Support::httpPost(server.host(), server.webPort(), "/formmailgonder.aspx", body,
                                 {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    // Counts rows over a connection named "flood" and gives -1 when the query fails. The inner
    // block closes the handle before removeDatabase.
    const auto stored = [&server] {
        int n = -1;
        {
            QSqlDatabase db = Support::openDatabase(server.dbUrl(), u"flood"_s, true);
            QSqlQuery query(db);
            if (query.exec(u"SELECT COUNT(*) FROM web_requests"_s) && query.next())
                n = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(u"flood"_s);
        return n;
    };
    const int before = stored();

    const struct
    {
        const char *what;
        QString id, user, carino;
    } hidden[] = {
        {"computer identifier of 101 characters", QString(101, u'P'), u" "_s, u"0"_s},
        {"user name of 51 characters", u"PC-1"_s, QString(51, u'K'), u"0"_s},
        {"customer number that is no number", u"PC-1"_s, u" "_s, u"12abc"_s},
        {"customer number of 11 digits", u"PC-1"_s, u" "_s, u"12345678901"_s},
    };
    for (const auto &c : hidden)
        EXPECT_EQ(post(c.id, c.user, c.carino).status, 400) << c.what;
    // Posts refused for a hidden field store nothing.
    EXPECT_EQ(stored(), before);

    int kept = 0;
    HttpReply last;
    // Twenty posts from one computer id: three are accepted and the rest get 429, so last holds a
    // refused reply.
    for (int i = 0; i < 20; ++i) {
        last = post(u"PC-SEL"_s);
        kept += last.status == 200 ? 1 : 0;
    }
    EXPECT_EQ(kept, 3) << "per computer identifier in an hour";
    EXPECT_EQ(last.status, 429);
    EXPECT_FALSE(last.header("Retry-After").empty());
    EXPECT_TRUE(text(last).contains(u"dakika sonra tekrar deneyiniz"_s));
    // Twenty more posts from the same address, each with a new id. Only 7 are accepted, taking
    // kept from 3 to 10.
    for (int i = 0; i < 20; ++i)
        kept += post(u"PC-SEL-%1"_s.arg(i)).status == 200 ? 1 : 0;
    EXPECT_EQ(kept, 10) << "per address in an hour";
    // Exactly the ten accepted posts were stored.
    EXPECT_EQ(stored(), before + 10);
}

TEST_F(WebPort, OtherPlacesAnswerNotFound)
{
    // (The payment page refuses an address it cannot trust: tests/appserver/notices/payment_test.cpp.)
    for (std::string_view path : {"/resimgoster.ashx?id=1201", "/yok", "/"}) {
        // Each of these paths, the root included, must answer 404.
        const HttpReply reply = get(path);
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 404) << path;
    }
    // /ip is served to GET only. A POST gets 405 with Allow: GET.
    const HttpReply wrongVerb = Support::httpPost(s_server->host(), s_server->webPort(), "/ip", "x");
    EXPECT_EQ(wrongVerb.status, 405);
    EXPECT_EQ(wrongVerb.header("Allow"), "GET");
}

} // namespace
