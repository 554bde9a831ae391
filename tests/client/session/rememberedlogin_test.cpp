#include "client/platform/fakeservices.h"
#include "client/session/rememberedlogin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Session::LoginSettings;

namespace Session {
// Failures show the settings, not their bytes.
void PrintTo(const LoginSettings &s, std::ostream *os)
{
    *os << "{" << s.isim.toStdString() << ", " << s.sifre.toStdString() << ", " << (s.hatirla ? "1" : "0") << "}";
}
} // namespace Session

namespace {

using Keyring = QMap<QString, QString>;

enum class Desktop { NoKeyring, Keyring, KeyringFails };

class RememberedLogin : public ::testing::Test
{
protected:
    // A fresh fake and file for each case of a table.
    void prepare(Desktop desktop, const std::optional<LoginSettings> &file, const Keyring &keyring)
    {
        m_fake = std::make_unique<Platform::FakeServices>();
        m_fake->hasKeyring = desktop != Desktop::NoKeyring;
        for (auto it = keyring.begin(); it != keyring.end(); ++it)
            m_fake->putInKeyring(it.key(), it.value());
        m_fake->keyringFails = desktop == Desktop::KeyringFails;
        QFile::remove(m_path);
        if (file) {
            ASSERT_TRUE(Session::writeLoginSettings(m_path, *file));
        }
    }

    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(u"ayar.ini"_s);
    std::unique_ptr<Platform::FakeServices> m_fake;
};

const QString kAli = u"ALİ"_s;
const QString kVeli = u"VELİ"_s;

TEST_F(RememberedLogin, Reading)
{
    struct
    {
        const char *name;
        Desktop desktop;
        std::optional<LoginSettings> file;
        Keyring keyring;
        std::optional<LoginSettings> read; // what the login window gets
        std::optional<LoginSettings> fileAfter;
        Keyring keyringAfter;
    } cases[] = {
        {"no file",
         Desktop::Keyring,
         std::nullopt,
         {{kAli, u"1234"_s}},
         std::nullopt,
         std::nullopt,
         {{kAli, u"1234"_s}}},
        {"no keyring: the file's password",
         Desktop::NoKeyring,
         LoginSettings{kAli, u"1234"_s, true},
         {},
         LoginSettings{kAli, u"1234"_s, true},
         LoginSettings{kAli, u"1234"_s, true},
         {}},
        {"the keyring's password",
         Desktop::Keyring,
         LoginSettings{kAli, {}, true},
         {{kAli, u"1234"_s}},
         LoginSettings{kAli, u"1234"_s, true},
         LoginSettings{kAli, {}, true},
         {{kAli, u"1234"_s}}},
        {"another user's password is not his",
         Desktop::Keyring,
         LoginSettings{kAli, {}, true},
         {{kVeli, u"1234"_s}},
         LoginSettings{kAli, {}, true},
         LoginSettings{kAli, {}, true},
         {{kVeli, u"1234"_s}}},
        {"unreadable keyring: no password",
         Desktop::KeyringFails,
         LoginSettings{kAli, {}, true},
         {{kAli, u"1234"_s}},
         LoginSettings{kAli, {}, true},
         LoginSettings{kAli, {}, true},
         {{kAli, u"1234"_s}}},
        {"moved from the file to the keyring",
         Desktop::Keyring,
         LoginSettings{kAli, u"1234"_s, true},
         {{kAli, u"OLD"_s}},
         LoginSettings{kAli, u"1234"_s, true},
         LoginSettings{kAli, {}, true},
         {{kAli, u"1234"_s}}},
        {"moved with hatırla off too",
         Desktop::Keyring,
         LoginSettings{kAli, u"1234"_s, false},
         {},
         LoginSettings{kAli, u"1234"_s, false},
         LoginSettings{kAli, {}, false},
         {{kAli, u"1234"_s}}},
        {"keyring refuses the move: the file keeps it",
         Desktop::KeyringFails,
         LoginSettings{kAli, u"1234"_s, true},
         {},
         LoginSettings{kAli, u"1234"_s, true},
         LoginSettings{kAli, u"1234"_s, true},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.desktop, c.file, c.keyring);
        EXPECT_EQ(Session::readRememberedLogin(m_path, *m_fake), c.read);
        EXPECT_EQ(Session::readLoginSettings(m_path), c.fileAfter);
        EXPECT_EQ(m_fake->keyringEntries(), c.keyringAfter);
    }
}

TEST_F(RememberedLogin, WritingAMatchedLogin)
{
    struct
    {
        const char *name;
        Desktop desktop;
        std::optional<LoginSettings> file;
        Keyring keyring;
        LoginSettings typed;
        LoginSettings fileAfter;
        Keyring keyringAfter;
    } cases[] = {
        {"no keyring: the file keeps it",
         Desktop::NoKeyring,
         std::nullopt,
         {},
         {kAli, u"1234"_s, true},
         {kAli, u"1234"_s, true},
         {}},
        {"no keyring, hatırla off: the file still keeps it",
         Desktop::NoKeyring,
         std::nullopt,
         {},
         {kAli, u"1234"_s, false},
         {kAli, u"1234"_s, false},
         {}},
        {"keyring: the file keeps the name only",
         Desktop::Keyring,
         LoginSettings{kAli, u"OLD"_s, true},
         {{kAli, u"OLD"_s}},
         {kAli, u"1234"_s, true},
         {kAli, {}, true},
         {{kAli, u"1234"_s}}},
        {"keyring write fails: the file keeps it",
         Desktop::KeyringFails,
         std::nullopt,
         {},
         {kAli, u"1234"_s, true},
         {kAli, u"1234"_s, true},
         {}},
        {"hatırla off removes it from both",
         Desktop::Keyring,
         LoginSettings{kAli, u"1234"_s, true},
         {{kAli, u"1234"_s}},
         {kAli, u"1234"_s, false},
         {kAli, {}, false},
         {}},
        {"another user: the former one's password leaves the keyring",
         Desktop::Keyring,
         LoginSettings{kVeli, {}, true},
         {{kVeli, u"9999"_s}},
         {kAli, u"1234"_s, true},
         {kAli, {}, true},
         {{kAli, u"1234"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.desktop, c.file, c.keyring);
        EXPECT_TRUE(Session::writeRememberedLogin(m_path, c.typed, *m_fake));
        EXPECT_EQ(Session::readLoginSettings(m_path), c.fileAfter);
        EXPECT_EQ(m_fake->keyringEntries(), c.keyringAfter);
    }
}

// A password the keyring refused stays in the file and moves at the first start that finds
// the keyring working again.
TEST_F(RememberedLogin, RefusedPasswordMovesOnceTheKeyringWorks)
{
    prepare(Desktop::KeyringFails, std::nullopt, {});
    ASSERT_TRUE(Session::writeRememberedLogin(m_path, {kAli, u"1234"_s, true}, *m_fake));
    m_fake->keyringFails = false;
    EXPECT_EQ(Session::readRememberedLogin(m_path, *m_fake), (LoginSettings{kAli, u"1234"_s, true}));
    EXPECT_EQ(Session::readRememberedLogin(m_path, *m_fake), (LoginSettings{kAli, u"1234"_s, true}));
    EXPECT_EQ(Session::readLoginSettings(m_path), (LoginSettings{kAli, {}, true}));
}

} // namespace
