// varsel-appserver: the application server the ordering client talks to, with the
// distributor's web endpoints beside it.

#include "appserver/http/mailoutbox.h"
#include "appserver/http/mailmessage.h"
#include "configfile.h"
#include "readiness.h"

#include "appserver/http/server.h"
#include "appserver/http/tls.h"
#include "appserver/methods/partsnapshot.h"
#include "appserver/methods/registry.h"
#include "appserver/store/database.h"
#include "protocol/largebuffers.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "varsel-appserver: %s\n", qUtf8Printable(text));
}

// The per-user data folder (XDG data home) holds the default SQLite database.
QString defaultDatabaseUrl()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + u"/varsel-appserver"_s;
    QDir().mkpath(folder);
    return u"sqlite:"_s + folder + u"/varsel.db"_s;
}

bool readPort(const QCommandLineParser &parser, const QString &option, std::uint16_t &port)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const uint value = parser.value(option).toUInt(&ok);
    if (!ok || value > std::numeric_limits<std::uint16_t>::max()) {
        printError(u"--%1 geçersiz: %2"_s.arg(option, parser.value(option)));
        return false;
    }
    port = std::uint16_t(value);
    return true;
}

bool readCount(const QCommandLineParser &parser, const QString &option, int &count)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    count = parser.value(option).toInt(&ok);
    if (!ok || count < 0) {
        printError(u"--%1 geçersiz: %2"_s.arg(option, parser.value(option)));
        return false;
    }
    return true;
}

int listUsers(Store::Database &db)
{
    for (const Store::DemoUser &user : db.demoUsers()) {
        std::printf("%s\t%s\t%d\t%d\t%s\n", qUtf8Printable(user.name), qUtf8Printable(user.password), user.userType,
                    user.customerNo, qUtf8Printable(user.customerName));
    }
    std::fflush(stdout);
    return 0;
}

int registerComputer(Store::Database &db, const QString &computerId, const QString &userName)
{
    if (const auto done = db.registerComputer(computerId, userName); !done) {
        printError(done.error().message);
        return 1;
    }
    return 0;
}

// Everything the command line says about serving, checked before the database is opened
// (a new one is seeded first, which takes a while).
std::optional<Http::ServerOptions> serverOptions(const QCommandLineParser &parser)
{
    Http::ServerOptions options;
    if (parser.isSet(u"bind"_s)) {
        options.bind = parser.value(u"bind"_s).toStdString();
        if (!Http::isValidAddress(options.bind)) {
            printError(u"Geçersiz adres: %1"_s.arg(parser.value(u"bind"_s)));
            return std::nullopt;
        }
    }
    int lifetime = int(options.sessionLifetime.count());
    if (!readPort(parser, u"port"_s, options.port) || !readPort(parser, u"web-port"_s, options.webPort)
        || !readCount(parser, u"threads"_s, options.threads)
        || !readCount(parser, u"session-lifetime"_s, lifetime)) {
        return std::nullopt;
    }
    options.sessionLifetime = std::chrono::seconds(lifetime);
    if (parser.isSet(u"setup-file"_s)) {
        const QFileInfo setup(parser.value(u"setup-file"_s));
        if (!setup.isFile() || !setup.isReadable()) {
            printError(u"Kurulum programı okunamıyor: %1"_s.arg(parser.value(u"setup-file"_s)));
            return std::nullopt;
        }
        options.setupFile = setup.absoluteFilePath();
    }
    options.tlsCertificate = QFile::encodeName(parser.value(u"tls-cert"_s)).toStdString();
    options.tlsKey = QFile::encodeName(parser.value(u"tls-key"_s)).toStdString();
    if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
        printError(u"--tls-cert ile --tls-key birlikte verilmeli"_s);
        return std::nullopt;
    }
    // Checked now rather than after a new database has been seeded.
    if (!options.tlsCertificate.empty()) {
        if (const auto tls = Http::serverTlsContext(options.tlsCertificate, options.tlsKey); !tls) {
            printError(tls.error().message);
            return std::nullopt;
        }
    }
    if (parser.isSet(u"updates"_s))
        options.updateFolder = QFile::encodeName(parser.value(u"updates"_s)).toStdString();
    if (parser.isSet(u"session-secret"_s))
        options.sessionSecret = parser.value(u"session-secret"_s).toUtf8();
    else
        options.sessionSecret = qgetenv("VARSEL_SESSION_SECRET");
    return options;
}

// --smtp URL --mail-to ADDRESS (and what goes with them); nullopt with the error printed,
// an empty url when mails are to wait in the outbox.
std::optional<Http::OutboxOptions> outboxOptions(const QCommandLineParser &parser)
{
    Http::OutboxOptions options;
    options.smtp.url = parser.value(u"smtp"_s);
    options.smtp.mailTo = parser.value(u"mail-to"_s);
    options.smtp.mailFrom = parser.value(u"mail-from"_s);
    options.smtp.caFile = parser.value(u"smtp-ca"_s);
    if (options.smtp.url.isEmpty() != options.smtp.mailTo.isEmpty()) {
        printError(u"--smtp ile --mail-to birlikte verilmeli"_s);
        return std::nullopt;
    }
    if (!options.smtp.url.isEmpty()) {
        const QUrl url(options.smtp.url, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"smtp"_s && url.scheme() != u"smtps"_s) || url.host().isEmpty()) {
            printError(u"--smtp geçersiz (smtp://sunucu:port ya da smtps://...): %1"_s.arg(
                Http::displayUrl(options.smtp.url)));
            return std::nullopt;
        }
        for (const QString &address : {options.smtp.mailTo, options.smtp.mailFrom}) {
            if (!address.isEmpty() && !Http::isPlainAddress(address)) {
                printError(u"Geçersiz mail adresi: %1"_s.arg(address));
                return std::nullopt;
            }
        }
    }
    int firstRetry = int(options.firstRetry.count());
    int timeout = int(options.smtp.timeout.count());
    if (!readCount(parser, u"smtp-retry"_s, firstRetry) || !readCount(parser, u"smtp-timeout"_s, timeout))
        return std::nullopt;
    options.firstRetry = std::chrono::seconds(std::max(1, firstRetry));
    options.smtp.timeout = std::chrono::seconds(std::max(1, timeout));
    return options;
}

int serve(Store::Database &db, Http::ServerOptions options, const Http::OutboxOptions &mail)
{
    // Without a secret given, session ids are signed with the database's own key, so every
    // instance on one database accepts them.
    if (options.sessionSecret.isEmpty())
        options.sessionSecret = db.serverSecret();

    const std::string tlsFile = options.tlsCertificate;
    Methods::Registry registry;
    Methods::registerAll(registry);
    Http::Server server(db, registry, std::move(options));
    if (const auto listening = server.listen(); !listening) {
        printError(listening.error().message);
        return 1;
    }
    if (tlsFile.empty()) {
        std::fprintf(stderr, "varsel-appserver: --tls-cert verilmedi: iki port da düz HTTP, şifreler ağda açık gider\n");
    } else {
        std::fprintf(stderr, "varsel-appserver: iki port da yalnız HTTPS (sertifika %s)\n", tlsFile.c_str());
    }
    std::unique_ptr<Http::MailOutbox> outbox;
    if (mail.smtp.url.isEmpty()) {
        std::fprintf(stderr,
                     "varsel-appserver: --smtp ve --mail-to verilmedi: mailler gönderilmeyecek, mail kutusunda"
                     " bekleyecek (şu an %d bekleyen)\n",
                     Http::MailOutbox::waitingCount(db));
    } else {
        std::fprintf(stderr, "varsel-appserver: mailler %s üzerinden %s adresine gönderilecek\n",
                     qUtf8Printable(Http::displayUrl(mail.smtp.url)), qUtf8Printable(mail.smtp.mailTo));
        outbox = std::make_unique<Http::MailOutbox>(db, mail);
        outbox->start();
    }
    const std::string listening = "listening on " + Http::endpointText(server.restEndpoint()) + " web "
                                  + Http::endpointText(server.webEndpoint());
    std::printf("%s\n", listening.c_str());
    std::fflush(stdout);
    Readiness::notifyReady(listening);
    // The parts are read into memory now rather than by the first search of the day.
    std::jthread warmUp([&db] { (void)Methods::PartSnapshot::current(db.connection()); });
    server.run();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The documents the server renders (reports, receipts) lay out text with Qt Gui, which
    // needs its application object; the offscreen platform gives it one without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGPIPE, SIG_IGN);
    Protocol::keepLargeBuffersInHeap();

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"varsel-appserver"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Varsel B2B uygulama sunucusu.\n\n"
        u"  varsel-appserver [seçenekler]                        sunucuyu başlatır\n"
        u"  varsel-appserver users [--db URL]                     örnek kullanıcıları listeler\n"
        u"  varsel-appserver register-computer ID --user AD       bilgisayar kimliğini kaydeder"_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"db"_s, u"Veritabanı: sqlite:YOL ya da postgresql://kullanıcı:şifre@sunucu:port/ad"_s, u"url"_s},
        {u"bind"_s, u"Dinlenecek adres (varsayılan 0.0.0.0)"_s, u"address"_s},
        {u"port"_s, u"DataSnap REST portu (varsayılan 9090; 0 boş bir port seçer)"_s, u"port"_s},
        {u"web-port"_s, u"Web portu (varsayılan 8080; 0 boş bir port seçer)"_s, u"port"_s},
        {u"parts"_s, u"Yeni veritabanında oluşturulacak stok sayısı"_s, u"n"_s},
        {u"threads"_s, u"İş parçacığı sayısı (varsayılan: en az 2, işlemci sayısı kadar)"_s, u"n"_s},
        {u"session-secret"_s, u"Oturum kimliklerini imzalayan anahtar (VARSEL_SESSION_SECRET; varsayılan: veritabanınınki)"_s, u"secret"_s},
        {u"session-lifetime"_s, u"Oturum ömrü, saniye (varsayılan 1200)"_s, u"seconds"_s},
        {u"updates"_s, u"İstemci güncelleme paketinin (varsel-b2b.deb ve imzası) klasörü; /exe/ altında sunulur"_s, u"dir"_s},
        {u"config"_s, u"Ayar dosyası: her satırı \"seçenek = değer\"; komut satırı ondan üstündür"_s, u"file"_s},
        {u"user"_s, u"register-computer için kullanıcı adı"_s, u"name"_s},
        {u"setup-file"_s, u"/exe/VarselSetup.exe adresinden verilecek kurulum programı (varsayılan: örnek program)"_s,
         u"path"_s},
        {u"tls-cert"_s, u"İki port da yalnız HTTPS sunsun: sertifika zinciri (PEM)"_s, u"file"_s},
        {u"tls-key"_s, u"--tls-cert'in şifresiz özel anahtarı (PEM)"_s, u"file"_s},
        {u"smtp"_s,
         u"Mailleri gönderecek SMTP sunucusu: smtp://[kullanıcı:şifre@]sunucu[:port] (sunabiliyorsa STARTTLS) ya da smtps://..."_s,
         u"url"_s},
        {u"mail-to"_s, u"Müşteri maillerinin gideceği adres"_s, u"address"_s},
        {u"mail-from"_s, u"Gönderen adresi (varsayılan: --mail-to)"_s, u"address"_s},
        {u"smtp-ca"_s, u"SMTP sunucusunun sertifikası için güvenilecek sertifika dosyası"_s, u"file"_s},
        {u"smtp-retry"_s, u"Başarısız gönderimden sonra ilk bekleme, saniye (her denemede iki katı; varsayılan 30)"_s,
         u"seconds"_s},
        {u"smtp-timeout"_s, u"Bir gönderimin en uzun süresi, saniye (varsayılan 60)"_s, u"seconds"_s},
    });
    parser.addPositionalArgument(u"command"_s, u"users | register-computer ID"_s, u"[command]"_s);
    const auto arguments = ConfigFile::withConfigFile(app.arguments());
    if (!arguments) {
        printError(arguments.error().message);
        return 2;
    }
    parser.process(*arguments);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (!command.isEmpty() && command != u"users"_s && command != u"register-computer"_s) {
        printError(u"bilinmeyen komut: %1 (--help)"_s.arg(command));
        return 2;
    }
    if (command == u"register-computer"_s && (args.size() != 2 || !parser.isSet(u"user"_s))) {
        printError(u"kullanım: varsel-appserver register-computer ID --user AD"_s);
        return 2;
    }

    std::optional<Http::ServerOptions> options;
    std::optional<Http::OutboxOptions> mail;
    if (command.isEmpty()) {
        options = serverOptions(parser);
        mail = outboxOptions(parser);
        if (!options || !mail)
            return 2;
    }
    int parts = 0;
    if (!readCount(parser, u"parts"_s, parts))
        return 2;
    const QString url = parser.isSet(u"db"_s) ? parser.value(u"db"_s) : defaultDatabaseUrl();
    auto db = parser.isSet(u"parts"_s) ? Store::Database::open(url, parts) : Store::Database::open(url);
    if (!db) {
        printError(db.error().message);
        return 1;
    }

    if (command == u"users"_s)
        return listUsers(**db);
    if (command == u"register-computer"_s)
        return registerComputer(**db, args.at(1), parser.value(u"user"_s));
    return serve(**db, std::move(*options), *mail);
}
