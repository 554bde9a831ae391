#include "sql.h"

#include <QRandomGenerator>
#include <QSqlError>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace Store {

namespace {

// Any write transaction of any instance on the same PostgreSQL database takes this lock first.
constexpr qint64 kWriteLockKey = 7263515;

thread_local bool t_contended = false;
thread_local quint64 t_writesCommitted = 0;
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

// Statements kept prepared: at most this many idle ones of one text (a text run while an
// earlier run of it is still being read gets a second one), and this many per connection in
// all, past which they are all given up and prepared again as they are asked for.
constexpr std::size_t kIdlePerText = 4;
constexpr std::size_t kKeptPerConnection = 256;

// Whether a statement is kept prepared: reads and writes of rows. Schema statements and a
// connection's settings run as they are (PostgreSQL cannot prepare DDL).
bool keptPrepared(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    const QStringView first = QStringView(sql).mid(i, 6);
    for (const char16_t *word : {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"WITH "}) {
        const QStringView keyword(word);
        if (first.size() >= keyword.size() && first.left(keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// One connection's statements kept on one thread, by their text.
struct Statements
{
    QString connection;
    std::unordered_map<QString, std::vector<QSqlQuery>> idle;
    std::size_t kept = 0;
};

namespace {

// The read scope of this thread's request, if any.
struct ReadState
{
    bool active = false;
    bool open = false;    // its transaction has begun
    bool postgres = false;
    int statements = 0;   // run in the scope before the transaction began
    QSqlDatabase db;
};
thread_local ReadState t_read;

bool runPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    return query.exec(sql);
}

// Ends the scope's transaction, if it began: a read has nothing to keep, so it commits.
void endRead()
{
    if (t_read.open && !runPlain(t_read.db, u"COMMIT"_s))
        runPlain(t_read.db, u"ROLLBACK"_s);
    t_read.open = false;
}

// Before a statement on db: the scope's transaction begins when it is due.
void beforeStatement(const QSqlDatabase &db)
{
    if (!t_read.active || t_read.open || db.connectionName() != t_read.db.connectionName())
        return;
    if (t_read.postgres && t_read.statements++ == 0)
        return;
    // Without the transaction the statements still run, each on its own.
    t_read.open = runPlain(t_read.db, t_read.postgres ? u"BEGIN ISOLATION LEVEL REPEATABLE READ"_s : u"BEGIN"_s);
    if (!t_read.open)
        t_read.active = false;
}

struct ThreadStatements
{
    std::vector<std::shared_ptr<Statements>> byConnection;
    ~ThreadStatements();
};

thread_local ThreadStatements t_statements;
thread_local bool t_statementsGone = false; // set while the thread ends, once they are given up

ThreadStatements::~ThreadStatements()
{
    byConnection.clear();
    t_statementsGone = true;
}

std::shared_ptr<Statements> statementsOf(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    std::vector<std::shared_ptr<Statements>> &all = t_statements.byConnection;
    for (const auto &statements : all) {
        if (statements->connection == name)
            return statements;
    }
    // A connection seen for the first time: those of databases closed since are given up.
    std::erase_if(all, [](const auto &statements) { return !QSqlDatabase::contains(statements->connection); });
    auto statements = std::make_shared<Statements>();
    statements->connection = name;
    all.push_back(statements);
    return statements;
}

std::optional<QSqlQuery> takeStatement(Statements &statements, const QString &sql)
{
    const auto it = statements.idle.find(sql);
    if (it == statements.idle.end() || it->second.empty())
        return std::nullopt;
    std::optional<QSqlQuery> query(std::move(it->second.back()));
    it->second.pop_back();
    --statements.kept;
    return query;
}

} // namespace

Query::Query(QSqlQuery query, std::weak_ptr<Statements> home, QString sql)
    : m_query(std::move(query))
    , m_home(std::move(home))
    , m_sql(std::move(sql))
{}

Query &Query::operator=(Query &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_query = std::move(other.m_query);
        m_home = std::move(other.m_home);
        m_sql = std::move(other.m_sql);
        other.m_home.reset();
    }
    return *this;
}

Query::~Query()
{
    giveBack();
}

void Query::giveBack()
{
    const std::shared_ptr<Statements> home = m_home.lock();
    m_home.reset();
    if (!home)
        return;
    // The rows left unread are given up, which ends the statement's read of the database.
    m_query.finish();
    if (m_query.lastError().isValid())
        return; // prepared again next time
    if (home->kept >= kKeptPerConnection) {
        home->idle.clear();
        home->kept = 0;
    }
    std::vector<QSqlQuery> &idle = home->idle[m_sql];
    if (idle.size() >= kIdlePerText)
        return;
    idle.push_back(std::move(m_query));
    ++home->kept;
}

void forgetStatements(const QString &connectionName)
{
    if (t_statementsGone)
        return;
    std::erase_if(t_statements.byConnection,
                  [&](const auto &statements) { return statements->connection == connectionName; });
}

bool readTransactionOpen()
{
    return t_read.open;
}

quint64 writesCommitted()
{
    return t_writesCommitted;
}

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
    // Asked several times by every request, mostly of the one connection its thread has: the
    // text is made again only for another database.
    struct Last
    {
        QString driver;
        QString name;
        QString host;
        int port = -1;
        QString identity;
    };
    thread_local Last last;
    const QString driver = db.driverName();
    const QString name = db.databaseName();
    const QString host = db.hostName();
    const int port = db.port();
    if (last.identity.isNull() || driver != last.driver || name != last.name || host != last.host || port != last.port)
        last = {driver, name, host, port, driver + u'|' + name + u'|' + host + u':' + QString::number(port)};
    return last.identity;
}

QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(u""_s));
    return value;
}

Protocol::Expected<Query> exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    beforeStatement(db);
    if (!keptPrepared(sql)) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (binds.isEmpty()) {
            // Without values nothing needs preparing, and PostgreSQL cannot prepare DDL.
            if (!query.exec(sql))
                return Protocol::makeError(describe(query.lastError(), sql));
            return Query(std::move(query));
        }
        if (!query.prepare(sql))
            return Protocol::makeError(describe(query.lastError(), sql));
        for (const QVariant &value : binds)
            query.addBindValue(bindable(value));
        if (!query.exec())
            return Protocol::makeError(describe(query.lastError(), sql));
        return Query(std::move(query));
    }

    std::shared_ptr<Statements> home = statementsOf(db);
    std::optional<QSqlQuery> query = takeStatement(*home, sql);
    if (!query) {
        query.emplace(db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            return Protocol::makeError(describe(query->lastError(), sql));
    }
    for (qsizetype i = 0; i < binds.size(); ++i)
        query->bindValue(int(i), bindable(binds.at(i)));
    if (!query->exec())
        return Protocol::makeError(describe(query->lastError(), sql));
    return Query(std::move(*query), home, sql);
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

ReadScope::ReadScope(const QSqlDatabase &db)
{
    if (t_read.active || !db.isOpen())
        return;
    m_owner = true;
    t_read.active = true;
    t_read.open = false;
    t_read.statements = 0;
    t_read.postgres = db.driverName() == u"QPSQL"_s;
    t_read.db = db;
}

ReadScope::~ReadScope()
{
    if (!m_owner)
        return;
    endRead();
    t_read.active = false;
    t_read.db = QSqlDatabase();
}

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (t_read.active && m_db.connectionName() == t_read.db.connectionName()) {
        // A write in a scope that only read so far: the read ends, the write sees the latest.
        endRead();
        t_read.active = false;
    }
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
    ++t_writesCommitted; // also when the commit fails: whether it took effect is not known
    if (!m_db.commit()) {
        const QString error = describe(m_db.lastError(), u"COMMIT"_s);
        m_db.rollback();
        return Protocol::makeError(error);
    }
    return Protocol::Done{};
}

} // namespace Store
