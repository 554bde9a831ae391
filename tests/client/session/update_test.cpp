#include "client/platform/fakeservices.h"
#include "client/session/dosyaindir.h"
#include "client/session/messagedialog.h"
#include "client/session/programexit.h"
#include "client/session/updatesignature.h"
#include "client/session/updatetext.h"
#include "tests/support/appserver.h"
#include "tests/support/httpclient.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A signing key of the test's own, made fresh for each run.
class TestKey
{
public:
    TestKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
    {}

    QByteArray publicPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key.get());
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, qsizetype(size));
        BIO_free(bio);
        return pem;
    }

    QByteArray sign(QByteArrayView data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        std::size_t size = 0;
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context.get(), nullptr, &size, nullptr, 0);
        QByteArray signature(qsizetype(size), '\0');
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(data.data()), std::size_t(data.size()));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

TEST(UpdateText, ProgressAndAnnouncement)
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const qint64 mib = 1024 * 1024;
    EXPECT_EQ(Session::downloadProgressText(mib, 4 * mib, tr), u"Bilgi: %25,00  İndirilen: 1,00/4,00 Mb"_s);
    EXPECT_EQ(Session::downloadProgressText(4 * mib, 4 * mib, tr), u"Bilgi: %100,00  İndirilen: 4,00/4,00 Mb"_s);
    // No digit groups in the percent or the sizes, even past a thousand.
    EXPECT_EQ(Session::downloadProgressText(1500 * mib, 3000 * mib, tr),
              u"Bilgi: %50,00  İndirilen: 1500,00/3000,00 Mb"_s);
    EXPECT_EQ(Session::downloadProgressText(10, 0, tr), QString());
    EXPECT_EQ(Session::downloadProgressText(10, -1, tr), QString());

    EXPECT_EQ(
        Session::updateAnnouncementText(7),
        u"Varsel Otomotiv B2B Programının\r\nYeni versiyonu indirilecektir\r\nLütfen Bekleyiniz...!\r\nVersion: 7-1"_s);
    EXPECT_EQ(Session::downloadFailureText(u"x"_s), u"Hata Oluştu !\r\nHata: x"_s);
}

TEST(UpdateSignature, TheBuiltInKeyIsAnEd25519PublicKey)
{
    const QByteArray pem = Session::builtInUpdateKey();
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    ASSERT_NE(key, nullptr) << pem.toStdString();
    EXPECT_EQ(EVP_PKEY_get_id(key), EVP_PKEY_ED25519);
    EVP_PKEY_free(key);
    BIO_free(bio);
}

// The update window against the server's real update folder.
class UpdateWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        s_server = new Support::AppServer({.extraArgs = {u"--updates"_s, s_folder->path()}});
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        Session::setExitFunction([this](int code) { m_exits.append(code); });
        m_saved = m_fake.local + u"/varsel-b2b.deb"_s;
        for (const QString &name : QDir(s_folder->path()).entryList(QDir::Files))
            QFile::remove(s_folder->filePath(name));
    }
    void TearDown() override
    {
        Session::setExitFunction({});
        QLocale::setDefault(QLocale::c());
    }

    static void publish(const QString &name, const QByteArray &bytes)
    {
        QFile f(s_folder->filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void leaveOldPackage()
    {
        QFile leftover(m_saved);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("eski paket");
    }

    // Runs the window as the login does (modal) and returns when it has finished.
    void run(const QString &path, qint32 version = 7)
    {
        Session::dosyaindir window(nullptr, version, QUrl(s_server->webRoot() + path), m_key.publicPem());
        EXPECT_EQ(window.bilgi()->text(), u"bilgi"_s);
        EXPECT_EQ(window.windowTitle(), u"Dosya İndir"_s);
        EXPECT_TRUE(window.message()->text().endsWith(u"Version: "_s + QString::number(version) + u"-1"_s));
        window.exec();
        m_bilgi = window.bilgi()->text();
        m_barMax = window.progress()->maximum();
        m_barValue = window.progress()->value();
    }

    QByteArray saved() const
    {
        QFile f(m_saved);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray package(qsizetype size)
    {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + i / 977) & 0xff);
        return bytes;
    }

    QStringList installCommand() const
    {
        return {Session::updateInstallerPath(), m_saved, m_saved + u".sig"_s};
    }

    static QTemporaryDir *s_folder;
    static Support::AppServer *s_server;
    TestKey m_key;
    Platform::FakeServices m_fake;
    Platform::ScopedServices m_installed{m_fake};
    Session::ScriptedAnswerer m_answerer;
    QList<int> m_exits;
    QString m_saved;
    QString m_bilgi;
    int m_barMax = 0;
    int m_barValue = 0;
};

QTemporaryDir *UpdateWindow::s_folder = nullptr;
Support::AppServer *UpdateWindow::s_server = nullptr;

TEST_F(UpdateWindow, ASignedPackageReplacesALeftoverAndGoesToTheInstaller)
{
    leaveOldPackage();
    const QByteArray deb = package(4 * 1024 * 1024);
    publish(u"varsel-b2b.deb"_s, deb);
    publish(u"varsel-b2b.deb.sig"_s, m_key.sign(deb));
    run(u"exe/varsel-b2b.deb"_s);

    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_TRUE(m_answerer.shown().isEmpty()) << m_answerer.shown().value(0).text.toStdString();
    EXPECT_EQ(saved(), deb);
    QFile signature(m_saved + u".sig"_s);
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly)) << "the signature goes to the installer beside it";
    EXPECT_EQ(signature.readAll(), m_key.sign(deb));
    const auto started = m_fake.startedPrograms();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].program, u"pkexec"_s);
    EXPECT_EQ(started[0].arguments, installCommand());
    EXPECT_EQ(m_bilgi, u"Bilgi: %100,00  İndirilen: 4,00/4,00 Mb"_s);
    EXPECT_EQ(m_barMax, 4 * 1024 * 1024);
    EXPECT_EQ(m_barValue, m_barMax);
}

TEST_F(UpdateWindow, WithoutAnInstallerTheUserIsToldTheCommand)
{
    const QByteArray deb = package(1000);
    publish(u"varsel-b2b.deb"_s, deb);
    publish(u"varsel-b2b.deb.sig"_s, m_key.sign(deb));
    m_fake.startSucceeds = false;
    run(u"exe/varsel-b2b.deb"_s);

    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_EQ(saved(), deb);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown().first().kind, Session::DialogKind::Information);
    EXPECT_TRUE(m_answerer.shown().first().text.endsWith(u"install-update "_s + m_saved + u" "_s + m_saved +
                                                         u".sig"_s));
}

// Whatever is wrong with the package or its signature, nothing is kept or installed, and
// the user is told before the program ends.
TEST_F(UpdateWindow, APackageThatDoesNotCheckIsRefused)
{
    const QByteArray deb = package(300 * 1024);
    const TestKey otherKey;
    QByteArray tampered = deb;
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x01);
    const struct
    {
        const char *name;
        QByteArray served;             // what the server has as the package
        std::optional<QByteArray> sig; // and as its signature; none: no signature file
        QString says;
    } cases[] = {
        {"unsigned", deb, std::nullopt, u"imzası alınamadı"_s},
        {"tampered", tampered, m_key.sign(deb), u"imzası doğrulanamadı"_s},
        {"truncated", deb.left(deb.size() - 4096), m_key.sign(deb), u"imzası doğrulanamadı"_s},
        {"empty", QByteArray(), m_key.sign(deb), u"imzası doğrulanamadı"_s},
        {"signed by another key", deb, otherKey.sign(deb), u"imzası doğrulanamadı"_s},
        {"signature cut short", deb, m_key.sign(deb).left(63), u"imzası doğrulanamadı"_s},
        {"signature of something else", deb, m_key.sign("varsel"), u"imzası doğrulanamadı"_s},
        {"empty signature", deb, QByteArray(), u"imzası doğrulanamadı"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_answerer.clear();
        m_exits.clear();
        leaveOldPackage();
        publish(u"varsel-b2b.deb"_s, c.served);
        if (c.sig)
            publish(u"varsel-b2b.deb.sig"_s, *c.sig);
        run(u"exe/varsel-b2b.deb"_s);

        EXPECT_EQ(m_exits, QList<int>{0});
        ASSERT_EQ(m_answerer.shown().size(), 1);
        const Session::DialogRequest &shown = m_answerer.shown().first();
        EXPECT_TRUE(shown.text.startsWith(u"Hata Oluştu !\r\nHata: "_s)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(c.says)) << shown.text.toStdString();
        EXPECT_EQ(shown.kind, Session::DialogKind::Error);
        EXPECT_TRUE(m_fake.startedPrograms().isEmpty());
        EXPECT_FALSE(QFile::exists(m_saved));
        EXPECT_FALSE(QFile::exists(m_saved + u".part"_s)) << "nothing of it stays behind";
    }
}

// A package larger than any package can be is not downloaded to the end, kept or installed.
TEST_F(UpdateWindow, APackageTooLargeIsCutOffAndRefused)
{
    const QByteArray deb = package(3 * 1024 * 1024);
    publish(u"varsel-b2b.deb"_s, deb);
    publish(u"varsel-b2b.deb.sig"_s, m_key.sign(deb));
    Session::setMostUpdateBytes(1024 * 1024);
    run(u"exe/varsel-b2b.deb"_s);
    Session::setMostUpdateBytes(qint64(512) << 20);

    EXPECT_EQ(m_exits, QList<int>{0});
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_TRUE(m_answerer.shown().first().text.contains(u"büyük"_s)) << m_answerer.shown().first().text.toStdString();
    EXPECT_TRUE(m_fake.startedPrograms().isEmpty());
    EXPECT_FALSE(QFile::exists(m_saved));
    EXPECT_FALSE(QFile::exists(m_saved + u".part"_s));
}

TEST_F(UpdateWindow, WithoutLengthTheProgressStaysAsItWas)
{
    // The server's length-less download, signed here after fetching it once.
    Support::HttpConnection http(s_server->host(), s_server->webPort());
    const Support::HttpReply bytes = http.request("GET", "/exe/VarselSetup-nolength.exe");
    ASSERT_TRUE(bytes.ok && bytes.status == 200) << bytes.error;
    publish(u"VarselSetup-nolength.exe.sig"_s,
            m_key.sign(QByteArrayView(bytes.body.data(), qsizetype(bytes.body.size()))));
    run(u"exe/VarselSetup-nolength.exe"_s);
    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_TRUE(m_answerer.shown().isEmpty()) << m_answerer.shown().value(0).text.toStdString();
    EXPECT_EQ(m_bilgi, u"bilgi"_s);
    EXPECT_EQ(m_barValue, 0);
    EXPECT_EQ(m_fake.startedPrograms().size(), 1);
    EXPECT_EQ(saved().size(), qsizetype(bytes.body.size()));
}

TEST_F(UpdateWindow, AFailedDownloadIsShownThenTheProgramEnds)
{
    run(u"exe/Yok.deb"_s);
    EXPECT_EQ(m_exits, QList<int>{0});
    ASSERT_EQ(m_answerer.shown().size(), 1);
    const Session::DialogRequest &shown = m_answerer.shown().first();
    EXPECT_TRUE(shown.text.startsWith(u"Hata Oluştu !\r\nHata: "_s)) << shown.text.toStdString();
    EXPECT_EQ(shown.kind, Session::DialogKind::Error);
    EXPECT_TRUE(shown.plain);
    EXPECT_TRUE(m_fake.startedPrograms().isEmpty());
    EXPECT_FALSE(QFile::exists(m_saved));
}

} // namespace
