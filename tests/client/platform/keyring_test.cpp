#include "client/platform/linuxservices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A session bus that takes the connection and never says a word, as a hung keyring service
// does: the first call waits for it a few seconds, and from then on the keyring counts as
// absent, so the login is not held up once per call. This must run before anything in the
// process has reached the session bus, hence a program of its own.
TEST(LinuxKeyring, SilentServiceCostsOneWaitThenCountsAsAbsent)
{
    int argc = 1;
    char name[] = "b2b-test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir.filePath(u"bus"_s))) << silent.errorString().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath(u"bus"_s).toUtf8());

    Platform::LinuxServices services;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(services.keyringAvailable());
    EXPECT_LT(clock.elapsed(), 8000);

    clock.restart();
    EXPECT_FALSE(services.writePassword(u"ALİ"_s, u"1234"_s));
    EXPECT_EQ(services.readPassword(u"ALİ"_s), std::nullopt);
    EXPECT_FALSE(services.deletePassword(u"ALİ"_s));
    EXPECT_FALSE(services.keyringAvailable());
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
