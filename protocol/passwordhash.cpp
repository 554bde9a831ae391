#include "passwordhash.h"

#include <QSemaphore>

#include <sodium.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace Protocol {

namespace {

// sodium_init is safe to call more than once and from several threads; it fails only when
// the system gives no random source, and then nothing here may go on.
void ensureLibrary()
{
    static const bool ready = [] { return sodium_init() >= 0; }();
    if (!ready)
        std::abort();
}

// Every Argon2id run of the process passes through here.
class Runs final
{
public:
    Runs()
        : m_free(kConcurrentRuns)
    {}
    template<typename Run> auto operator()(Run run)
    {
        m_free.acquire();
        const QSemaphoreReleaser releaser(m_free);
        return run();
    }

private:
    QSemaphore m_free;
};

Runs &runs()
{
    static Runs instance;
    return instance;
}

QByteArray base64(QByteArrayView bytes)
{
    return QByteArray(bytes.data(), bytes.size()).toBase64(QByteArray::OmitTrailingEquals);
}

} // namespace

bool isPasswordHash(QStringView stored)
{
    return stored.startsWith(u"$argon2id$");
}

QString hashPassword(const QString &password)
{
    ensureLibrary();
    const QByteArray text = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int failed = runs()([&] {
        return crypto_pwhash_str_alg(out, text.constData(), std::size_t(text.size()), kOpsLimit, kMemLimit,
                                     crypto_pwhash_ALG_ARGON2ID13);
    });
    return failed ? QString() : QString::fromLatin1(out);
}

QString hashPasswordWithSalt(const QString &password, QByteArrayView salt)
{
    ensureLibrary();
    if (salt.size() != kSaltBytes)
        return {};
    const QByteArray text = password.toUtf8();
    unsigned char hash[32];
    const int failed = runs()([&] {
        return crypto_pwhash(hash, sizeof hash, text.constData(), text.size(),
                             reinterpret_cast<const unsigned char *>(salt.data()), kOpsLimit, kMemLimit,
                             crypto_pwhash_ALG_ARGON2ID13);
    });
    if (failed)
        return {};
    // The PHC string libsodium itself writes and reads: unpadded standard base64.
    const QByteArray phc = "$argon2id$v=19$m=" + QByteArray::number(qulonglong(kMemLimit / 1024)) +
                           ",t=" + QByteArray::number(kOpsLimit) + ",p=1$" + base64(salt) + '$' +
                           base64(QByteArrayView(hash, sizeof hash));
    sodium_memzero(hash, sizeof hash);
    return QString::fromLatin1(phc);
}

bool passwordHashMatches(const QString &stored, const QString &password)
{
    ensureLibrary();
    if (!isPasswordHash(stored))
        return false;
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray text = password.toUtf8();
    return runs()(
        [&] { return crypto_pwhash_str_verify(hash.constData(), text.constData(), std::size_t(text.size())) == 0; });
}

bool passwordHashOutdated(const QString &stored)
{
    ensureLibrary();
    const QByteArray hash = stored.toLatin1();
    if (!isPasswordHash(stored) || hash.size() >= crypto_pwhash_STRBYTES)
        return true;
    return crypto_pwhash_str_needs_rehash(hash.constData(), kOpsLimit, kMemLimit) != 0;
}

QByteArray paymentKey(const QString &userName, const QString &password)
{
    ensureLibrary();
    if (password.isEmpty())
        return {};
    // A salt of the user's own, which both sides know without asking: his name, under a label
    // that no other use of the name shares.
    const QByteArray label = "varsel-b2b tahsilkart\n" + userName.trimmed().toUpper().toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char *>(label.constData()),
                       std::size_t(label.size()), nullptr, 0);
    const QByteArray text = password.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    const int failed = runs()([&] {
        return crypto_pwhash(reinterpret_cast<unsigned char *>(key.data()), std::size_t(key.size()), text.constData(),
                             text.size(), salt, kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13);
    });
    return failed ? QByteArray() : key;
}

} // namespace Protocol
