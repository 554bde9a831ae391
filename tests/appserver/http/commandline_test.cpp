// The command line of varsel-appserver: the subcommands the run script and the tests use,
// and refusals that must end the program with a clear message instead of a half start.

#include "tests/support/appserver.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using Support::AppServer;
using namespace Qt::StringLiterals;

namespace {

TEST(CommandLine, UsersAreListedAndAComputerIsRegisteredForOne)
{
    AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QList<Support::DemoUser> users = server.users();
    ASSERT_FALSE(users.isEmpty());
    for (const Support::DemoUser &user : users) {
        EXPECT_FALSE(user.name.isEmpty());
        EXPECT_GE(user.userType, 1);
        EXPECT_LE(user.userType, 4);
    }
    QString error;
    EXPECT_TRUE(server.registerComputer(u"PC-KAYIT-1"_s, users.first().name, &error)) << error.toStdString();
    EXPECT_FALSE(server.registerComputer(u"PC-KAYIT-2"_s, u"BOYLE-BIRI-YOK"_s));
    EXPECT_TRUE(server.running());
}

TEST(CommandLine, WrongUseEndsWithAnErrorCode)
{
    QTemporaryDir dir;
    const QString db = u"sqlite:"_s + dir.filePath(u"v.db"_s);
    const struct
    {
        QStringList args;
        int code;
    } cases[] = {
        {{u"--help"_s}, 0},
        {{u"bilinmeyen"_s}, 2},
        {{u"register-computer"_s, u"PC"_s}, 2},                 // no --user
        {{u"--db"_s, db, u"--port"_s, u"99999"_s}, 2},
        {{u"--db"_s, db, u"--bind"_s, u"adres-degil"_s}, 2},
        {{u"--db"_s, u"mysql://x"_s}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppServer::runTool(c.args), c.code) << c.args.join(u' ').toStdString();
}

TEST(CommandLine, ABusyPortIsReportedAndTheProgramEnds)
{
    AppServer first;
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    const int code = AppServer::runTool({u"--db"_s, first.dbUrl(), u"--bind"_s, u"127.0.0.1"_s, u"--port"_s,
                                         QString::number(first.port()), u"--web-port"_s, u"0"_s},
                                        nullptr, std::chrono::seconds(60));
    EXPECT_EQ(code, 1);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return f.fileName();
}

// The installed service reads its options from a settings file; the command line wins.
TEST(CommandLine, SettingsFileGivesTheOptionsTheCommandLineDoesNot)
{
    QTemporaryDir dir;
    const QString db = u"sqlite:"_s + dir.filePath(u"v.db"_s);
    // A port no server can take: given in the file alone it is refused, overridden it is not.
    const QString badPort = writeFile(dir, u"port.conf"_s, "# yorum\n\n  port = 99999  \nweb-port=0\n");
    EXPECT_EQ(AppServer::runTool({u"--config"_s, badPort, u"--db"_s, db}), 2);

    AppServer server({.extraArgs = {u"--config"_s, badPort}});
    EXPECT_TRUE(server.ok()) << server.error().toStdString();

    const struct
    {
        QByteArray text;
        const char *why;
    } refused[] = {
        {"port 9090\n", "no equals sign"},
        {"= 9090\n", "no option"},
        {"--port = 9090\n", "dashes"},
        {"config = /etc/passwd\n", "a file naming another"},
        {"bilinmeyen = 1\n", "an unknown option"},
    };
    for (const auto &c : refused) {
        // Refused before any start: 2 from our own check, 1 from the option parser.
        const QString file = writeFile(dir, u"bad.conf"_s, c.text);
        const int code = AppServer::runTool({u"--config"_s, file, u"--db"_s, db}, nullptr, std::chrono::seconds(30));
        EXPECT_TRUE(code == 1 || code == 2) << c.why << ": " << code;
    }
    EXPECT_EQ(AppServer::runTool({u"--config"_s, dir.filePath(u"yok.conf"_s), u"--db"_s, db}), 2);
}

// Under systemd (Type=notify) the server says READY=1 on $NOTIFY_SOCKET once it listens.
TEST(CommandLine, ReadinessIsSentToTheServiceManager)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"notify"_s));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    ::setenv("NOTIFY_SOCKET", path.constData(), 1);
    AppServer server;
    ::unsetenv("NOTIFY_SOCKET");
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "no notification";
    char buffer[512] = {};
    const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
    ::close(fd);
    ASSERT_GT(n, 0);
    const std::string message(buffer, std::size_t(n));
    EXPECT_TRUE(message.starts_with("READY=1\n")) << message;
    EXPECT_NE(message.find("STATUS=listening on 127.0.0.1:" + std::to_string(server.port())), std::string::npos)
        << message;
}

} // namespace
