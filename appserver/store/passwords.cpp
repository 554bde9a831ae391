#include "passwords.h"

#include "sql.h"

#include "protocol/passwordhash.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace Store {

namespace {

// Passwords found right, for as many users and sessions as a busy server sees; when the set
// is full it starts again (each user then pays one run more).
constexpr qsizetype kMaxRemembered = 100000;

class Remembered final
{
public:
    Remembered() { randombytes_buf(m_key, sizeof m_key); }

    QByteArray entry(const QString &stored, const QString &offered) const
    {
        const QByteArray a = stored.toUtf8();
        const QByteArray b = offered.toUtf8();
        const qint64 size = a.size();
        crypto_generichash_state state;
        crypto_generichash_init(&state, m_key, sizeof m_key, 32);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(&size), sizeof size);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(a.constData()),
                                  std::size_t(a.size()));
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(b.constData()),
                                  std::size_t(b.size()));
        QByteArray out(32, Qt::Uninitialized);
        crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(out.data()), std::size_t(out.size()));
        return out;
    }

    bool contains(const QByteArray &entry)
    {
        QMutexLocker lock(&m_mutex);
        return m_entries.contains(entry);
    }

    void insert(const QByteArray &entry)
    {
        QMutexLocker lock(&m_mutex);
        if (m_entries.size() >= kMaxRemembered)
            m_entries.clear();
        m_entries.insert(entry);
    }

private:
    unsigned char m_key[crypto_generichash_KEYBYTES];
    QMutex m_mutex;
    QSet<QByteArray> m_entries;
};

Remembered &remembered()
{
    static Remembered instance;
    return instance;
}

// Compares the whole of both, so the time taken does not tell how much of a guess was right.
bool sameText(const QString &offered, const QString &stored)
{
    const QByteArray a = offered.toUtf8();
    const QByteArray b = stored.toUtf8();
    if (a.size() != b.size() || b.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool passwordMatches(const QString &stored, const QString &offered)
{
    if (offered.isEmpty() || stored.isEmpty())
        return false;
    if (!Protocol::isPasswordHash(stored)) {
        spendPasswordCheck(offered);
        return sameText(offered, stored);
    }
    const QByteArray entry = remembered().entry(stored, offered);
    if (remembered().contains(entry))
        return true;
    if (!Protocol::passwordHashMatches(stored, offered))
        return false;
    remembered().insert(entry);
    return true;
}

void spendPasswordCheck(const QString &offered)
{
    // A hash of a password nobody knows, made once per process.
    static const QString nobody = [] {
        unsigned char bytes[16];
        randombytes_buf(bytes, sizeof bytes);
        return Protocol::hashPassword(
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex()));
    }();
    (void)Protocol::passwordHashMatches(nobody, offered);
}

KeptPassword keptPassword(const QString &userName, const QString &password)
{
    return {Protocol::hashPassword(password), QString::fromLatin1(Protocol::paymentKey(userName, password).toHex())};
}

bool passwordNeedsRenewal(const QString &stored, const QString &storedKey)
{
    return !Protocol::isPasswordHash(stored) || Protocol::passwordHashOutdated(stored) || storedKey.isEmpty();
}

Protocol::Expected<Protocol::Done> renewPassword(const QSqlDatabase &db, int sirano, const QString &userName,
                                                 const QString &stored, const QString &password)
{
    const KeptPassword kept = keptPassword(userName, password);
    if (kept.hash.isEmpty() || kept.paymentKey.isEmpty())
        return Protocol::makeError(u"Şifre özeti oluşturulamadı"_s);
    auto done = inTransaction(db, [&](QSqlDatabase &tx) -> Protocol::Expected<Protocol::Done> {
        auto updated =
            exec(tx, u"UPDATE kullanicilar SET sifre = ?, odeme_anahtari = ? WHERE sirano = ? AND sifre = ?"_s,
                 {kept.hash, kept.paymentKey, sirano, stored});
        if (!updated)
            return updated.error();
        return Protocol::Done{};
    });
    if (!done)
        return done;
    remembered().insert(remembered().entry(kept.hash, password));
    return Protocol::Done{};
}

QByteArray paymentKeyOf(const QString &userName, const QString &stored, const QString &storedKey)
{
    if (!Protocol::isPasswordHash(stored))
        return Protocol::paymentKey(userName, stored);
    return QByteArray::fromHex(storedKey.toLatin1());
}

} // namespace Store
