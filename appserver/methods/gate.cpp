#include "gate.h"

#include "appserver/store/sql.h"

#include <QCryptographicHash>
#include <QMutexLocker>

#include <cctype>

using namespace Qt::StringLiterals;

namespace Methods {

namespace {

// A busy server sees many sessions; the kept checks of ended ones are dropped when the table
// is this full, and all of them if that is not enough (they are made again on demand).
constexpr qsizetype kMaxKept = 200000;

QString wrongCredentials()
{
    return u"Kullanıcı adı ya da şifre hatalı"_s;
}

QString invalidRecord()
{
    return u"Oturum bilgisi geçersiz: kullanıcı doğrulanamadı"_s;
}

QString inactiveUser()
{
    return u"Kullanıcı hesabı etkin değil"_s;
}

// Compares the whole of both, so the time taken does not tell how much of a guess was right.
bool equalConstantTime(const QString &typed, const QString &stored)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = stored.toUtf8();
    if (a.size() != b.size() || b.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Refusal throttled(const LoginThrottle::Decision &d, bool address)
{
    Refusal r;
    r.status = 429;
    r.retryAfter = d.retryAfter;
    if (d.verdict == LoginThrottle::Verdict::Locked) {
        const qint64 minutes = (d.retryAfter.count() + 59) / 60;
        r.message = address ? u"Bu adresten çok sayıda hatalı giriş denemesi yapıldığı için girişler %1 dakika "
                              u"süreyle kilitlendi. Lütfen daha sonra tekrar deneyiniz."_s.arg(minutes)
                            : u"Çok sayıda hatalı giriş denemesi yapıldığı için bu kullanıcının girişi %1 dakika "
                              u"süreyle kilitlendi. Lütfen daha sonra tekrar deneyiniz."_s.arg(minutes);
    } else {
        r.message = u"Hatalı giriş denemeleri nedeniyle beklemeniz gerekiyor. Lütfen %1 saniye sonra tekrar "
                    u"deneyiniz."_s.arg(d.retryAfter.count());
    }
    return r;
}

template<typename Bind>
Protocol::Expected<std::optional<QSqlQuery>> userRow(const QSqlDatabase &db, const QString &where, Bind bind)
{
    auto query = Store::exec(db,
                             u"SELECT sirano, adi, sifre, aktif, tipi, COALESCE(carino, 0), COALESCE(saticino, 0)"
                             u" FROM kullanicilar WHERE "_s +
                                 where,
                             {bind});
    if (!query)
        return query.error();
    if (!query->next())
        return std::optional<QSqlQuery>();
    return std::optional<QSqlQuery>(std::move(*query));
}

} // namespace

Refusal credentialsMissing()
{
    return {401, u"Bu işlem için kullanıcı adı ve şifre gerekli"_s, {}};
}

std::optional<Credentials> basicCredentials(std::string_view authorization)
{
    while (!authorization.empty() && authorization.front() == ' ')
        authorization.remove_prefix(1);
    constexpr std::string_view scheme = "basic ";
    if (authorization.size() < scheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (char(std::tolower(static_cast<unsigned char>(authorization[i]))) != scheme[i])
            return std::nullopt;
    }
    authorization.remove_prefix(scheme.size());
    while (!authorization.empty() && (authorization.front() == ' ' || authorization.back() == ' ')) {
        if (authorization.front() == ' ')
            authorization.remove_prefix(1);
        else
            authorization.remove_suffix(1);
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(authorization.data(), qsizetype(authorization.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    return Credentials{QString::fromUtf8(decoded.decoded.left(colon)),
                       QString::fromUtf8(decoded.decoded.mid(colon + 1))};
}

Gate::Gate(Options options)
    : m_options(options)
    , m_clock([] { return Clock::now(); })
    , m_users(options.perUser)
    , m_addresses(options.perAddress)
{}

std::variant<Caller, Refusal> Gate::check(const Stored &user, const QString &key, const QString &password,
                                          const QString &address, Clock::time_point now)
{
    // An empty password never matches: it is no guess, so it costs nothing either.
    if (password.isEmpty())
        return Refusal{401, wrongCredentials(), {}};
    const auto forUser = m_users.claim(key, now);
    if (forUser.verdict != LoginThrottle::Verdict::Allowed)
        return throttled(forUser, false);
    const auto forAddress = m_addresses.claim(address, now);
    if (forAddress.verdict != LoginThrottle::Verdict::Allowed) {
        m_users.released(key);
        return throttled(forAddress, true);
    }
    if (!user.found || !equalConstantTime(password, user.password)) {
        m_users.failed(key, now);
        m_addresses.failed(address, now);
        return Refusal{401, wrongCredentials(), {}};
    }
    m_users.succeeded(key, true);
    m_addresses.succeeded(address, false);
    return user.caller;
}

std::variant<Caller, Refusal> Gate::verify(const QSqlDatabase &db, const Credentials &credentials,
                                           const QString &address, std::string_view sessionKey)
{
    const Clock::time_point now = m_clock();
    // Names are kept in upper case, as the login types them; the password as it was set.
    const QString name = credentials.name.trimmed().toUpper();
    const QByteArray keptAs = keptKey(sessionKey, u"basic", name, credentials.password);
    if (auto caller = kept(keptAs, now))
        return *caller;

    auto row = userRow(db, u"adi = ?"_s, name);
    if (!row)
        return Refusal{500, row.error().message, {}};
    Stored user;
    if (*row) {
        const QSqlQuery &q = **row;
        user.found = true;
        user.password = q.value(2).toString();
        user.caller.sirano = q.value(0).toInt();
        user.caller.name = q.value(1).toString();
        user.caller.active = q.value(3).toInt() == 1;
        user.caller.userType = q.value(4).toInt();
        user.caller.ownCustomer = q.value(5).toInt();
        user.caller.repNo = q.value(6).toInt();
    }
    auto checked = check(user, name, credentials.password, address, now);
    if (const Caller *caller = std::get_if<Caller>(&checked))
        keep(keptAs, *caller, now);
    return checked;
}

std::optional<Refusal> Gate::verifyRecord(const QSqlDatabase &db, const Protocol::TSonucBilgisi &record,
                                          const QString &address, std::string_view sessionKey)
{
    const Clock::time_point now = m_clock();
    const QString name = record.FADI.trimmed().toUpper();
    const QByteArray keptAs =
        keptKey(sessionKey, QString(u"record:"_s + QString::number(record.FSirano)), name, record.FSIFRE);
    if (kept(keptAs, now))
        return std::nullopt;

    auto row = userRow(db, u"sirano = ?"_s, record.FSirano);
    if (!row)
        return Refusal{500, row.error().message, {}};
    Stored user;
    // The throttle counts against the user the record names by number, whatever name it gives.
    QString key = u"#"_s + QString::number(record.FSirano);
    if (*row) {
        const QSqlQuery &q = **row;
        key = q.value(1).toString();
        user.found = q.value(1).toString() == name;
        user.password = q.value(2).toString();
        user.caller.sirano = q.value(0).toInt();
        user.caller.name = key;
        user.caller.active = q.value(3).toInt() == 1;
    }
    auto checked = check(user, key, record.FSIFRE, address, now);
    if (Refusal *refusal = std::get_if<Refusal>(&checked)) {
        if (refusal->status == 401)
            refusal->message = invalidRecord();
        return *refusal;
    }
    if (!std::get<Caller>(checked).active)
        return Refusal{401, inactiveUser(), {}};
    keep(keptAs, std::get<Caller>(checked), now);
    return std::nullopt;
}

QByteArray Gate::keptKey(std::string_view sessionKey, QStringView kind, const QString &name,
                         const QString &password) const
{
    if (sessionKey.empty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(sessionKey.data(), qsizetype(sessionKey.size())));
    for (const QString &part : {kind.toString(), name, password}) {
        const QByteArray bytes = part.toUtf8();
        const qint64 size = bytes.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(bytes);
    }
    return hash.result();
}

std::optional<Caller> Gate::kept(const QByteArray &key, Clock::time_point now)
{
    if (key.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&m_keptMutex);
    const auto it = m_kept.constFind(key);
    if (it == m_kept.cend() || it->until <= now)
        return std::nullopt;
    return it->caller;
}

void Gate::keep(const QByteArray &key, const Caller &caller, Clock::time_point now)
{
    if (key.isEmpty())
        return;
    QMutexLocker lock(&m_keptMutex);
    if (m_kept.size() >= kMaxKept) {
        m_kept.removeIf([now](const auto &entry) { return entry.value().until <= now; });
        if (m_kept.size() >= kMaxKept)
            m_kept.clear();
    }
    m_kept.insert(key, Kept{caller, now + m_options.sessionLifetime});
}

} // namespace Methods
