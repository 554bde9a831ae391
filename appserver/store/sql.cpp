#include "sql.h"

#include <QRandomGenerator>
#include <QSqlError>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace Store {

namespace {

// Any write transaction of any instance on the same PostgreSQL database takes this lock first.
constexpr qint64 kWriteLockKey = 7263515;

thread_local bool t_contended = false;
std::atomic<quint64> g_incidents{0};

bool isContention(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    bool numeric = false;
    const int sqlite = code.toInt(&numeric);
    if (numeric) // SQLITE_BUSY, SQLITE_LOCKED and their extended codes
        return (sqlite & 0xff) == 5 || (sqlite & 0xff) == 6;
    return code == u"40001"_s || code == u"40P01"_s; // serialization_failure, deadlock_detected
}

// The database's own words go to the server's log, with a number the user is given, and
// never to the user: they name tables and statements and mean nothing to a dealer.
QString describe(const QSqlError &error, const QString &sql = {})
{
    if (isContention(error))
        t_contended = true;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const quint64 incident = g_incidents.fetch_add(1) + 1;
    qWarning("varsel-appserver: database failure %llu [%s]: %s%s%s", static_cast<unsigned long long>(incident),
             qUtf8Printable(error.nativeErrorCode()), qUtf8Printable(text),
             sql.isEmpty() ? "" : " in: ", qUtf8Printable(sql.left(200)));
    if (t_contended)
        return busyMessage();
    return u"Sunucuda bir veritabanı hatası oluştu (kayıt %1); işlem yapılmadı. Lütfen daha sonra yeniden deneyin."_s
        .arg(incident);
}

} // namespace

bool contended()
{
    return t_contended;
}

void clearContention()
{
    t_contended = false;
}

void backOff(int attempt)
{
    const int base = 20 << std::min(attempt, 6);
    const int wait = base / 2 + int(QRandomGenerator::global()->bounded(base));
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

QString busyMessage()
{
    return u"Sunucu şu anda çok yoğun; işlem kaydedilmedi. Lütfen biraz sonra yeniden deneyin."_s;
}

QString databaseIdentity(const QSqlDatabase &db)
{
    return db.driverName() + u'|' + db.databaseName() + u'|' + db.hostName() + u':' + QString::number(db.port());
}

QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(u""_s));
    return value;
}

Protocol::Expected<QSqlQuery> exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (binds.isEmpty()) {
        // Without values nothing needs preparing, and PostgreSQL cannot prepare DDL.
        if (!query.exec(sql))
            return Protocol::makeError(describe(query.lastError(), sql));
        return query;
    }
    if (!query.prepare(sql))
        return Protocol::makeError(describe(query.lastError(), sql));
    for (const QVariant &value : binds)
        query.addBindValue(bindable(value));
    if (!query.exec())
        return Protocol::makeError(describe(query.lastError(), sql));
    return query;
}

Protocol::Expected<QVariant> scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    auto query = exec(db, sql, binds);
    if (!query)
        return query.error();
    if (!query->next())
        return QVariant();
    return query->value(0);
}

Protocol::Expected<qint64> insertReturningId(const QSqlDatabase &db, const QString &insertSql,
                                             const QVariantList &binds, const QString &idColumn)
{
    auto query = exec(db, insertSql + u" RETURNING "_s + idColumn, binds);
    if (!query)
        return query.error();
    if (!query->next())
        return Protocol::makeError(u"Sunucuda bir veritabanı hatası oluştu: kayıt numarası alınamadı"_s);
    return query->value(0).toLongLong();
}

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (m_db.driverName() == u"QSQLITE"_s) {
        QSqlQuery begin(m_db);
        m_open = begin.exec(u"BEGIN IMMEDIATE"_s);
        if (!m_open)
            m_error = describe(begin.lastError(), u"BEGIN IMMEDIATE"_s);
        return;
    }
    m_open = m_db.transaction();
    if (!m_open) {
        m_error = describe(m_db.lastError(), u"BEGIN"_s);
        return;
    }
    QSqlQuery lock(m_db);
    if (!lock.exec(u"SELECT pg_advisory_xact_lock(%1)"_s.arg(kWriteLockKey))) {
        m_error = describe(lock.lastError(), u"pg_advisory_xact_lock"_s);
        m_db.rollback();
        m_open = false;
    }
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

Protocol::Expected<Protocol::Done> Transaction::commit()
{
    if (!m_open)
        return Protocol::makeError(m_error.isEmpty() ? u"Sunucuda bir veritabanı hatası oluştu: işlem açık değil"_s
                                                     : m_error);
    m_open = false;
    if (!m_db.commit()) {
        const QString error = describe(m_db.lastError(), u"COMMIT"_s);
        m_db.rollback();
        return Protocol::makeError(error);
    }
    return Protocol::Done{};
}

} // namespace Store
