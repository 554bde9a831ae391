/*
 * Gives each test its own database: on SQLite only a sqlite: address for the given file, on
 * PostgreSQL a new database on the admin address's cluster, dropped by the destructor. Admin
 * statements run over short-lived connections from openDatabase, named from the same atomic
 * counter that numbers the test databases.
 */
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Support {

namespace {

// One counter for both admin connection names and test database names, so neither repeats within
// the process.
std::atomic<int> g_databases{0};

void configure(QSqlDatabase &db, const QString &url, bool readOnly)
{
    if (url.startsWith(u"sqlite:"_s)) {
        // mid(7) drops the seven-character sqlite: prefix, so sqlite:/tmp/a.db opens /tmp/a.db.
        db.setDatabaseName(url.mid(7));
        db.setConnectOptions(readOnly ? u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"_s
                                      : u"QSQLITE_BUSY_TIMEOUT=10000"_s);
        return;
    }
    const QUrl parsed(url);
    const QUrlQuery query(parsed);
    // A host query item, such as a socket folder, wins over the URL's own host.
    db.setHostName(query.hasQueryItem(u"host"_s) ? query.queryItemValue(u"host"_s, QUrl::FullyDecoded) : parsed.host());
    db.setPort(parsed.port(5432));
    db.setUserName(parsed.userName());
    db.setPassword(parsed.password());
    // Drops the leading slash, so the path /postgres gives database postgres.
    db.setDatabaseName(parsed.path().mid(1));
}

// Runs one administrative statement on the cluster's own database.
QString administer(const QString &sql)
{
    const QString name = u"test-admin-%1"_s.arg(g_databases.fetch_add(1));
    QString error;
    {
        // Scoped so this handle is gone before removeDatabase runs, which Qt otherwise reports as
        // a connection still in use.
        QSqlDatabase admin = openDatabase(postgresAdminUrl(), name);
        if (!admin.isOpen()) {
            error = admin.lastError().text();
        } else {
            QSqlQuery query(admin);
            if (!query.exec(sql))
                error = query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Empty means the statement succeeded.
    return error;
}

} // namespace

bool testsOnPostgres()
{
    return qEnvironmentVariable("B2B_TEST_DATABASE") == u"postgresql"_s;
}

QString postgresAdminUrl()
{
    const QString given = qEnvironmentVariable("B2B_TEST_POSTGRES_URL");
    if (!given.isEmpty())
        return given;
    QFile file(qEnvironmentVariable("B2B_TEST_POSTGRES_URL_FILE"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

QSqlDatabase openDatabase(const QString &url, const QString &connectionName, bool readOnly)
{
    QSqlDatabase db =
        QSqlDatabase::addDatabase(url.startsWith(u"sqlite:"_s) ? u"QSQLITE"_s : u"QPSQL"_s, connectionName);
    configure(db, url, readOnly);
    db.open();
    return db;
}

TestDatabase::TestDatabase(const QString &sqliteFile)
{
    if (!testsOnPostgres()) {
        m_url = u"sqlite:"_s + sqliteFile;
        return;
    }
    const QString admin = postgresAdminUrl();
    if (admin.isEmpty()) {
        m_error = u"B2B_TEST_DATABASE=postgresql, but no cluster address is given"_s;
        return;
    }
    // Made here from the process and a counter, never from outside input.
    m_name = u"varsel_test_%1_%2"_s.arg(getpid()).arg(g_databases.fetch_add(1));
    if (const QString error = administer(u"CREATE DATABASE "_s + m_name); !error.isEmpty()) {
        m_error = u"CREATE DATABASE: "_s + error;
        // Cleared so the destructor drops nothing.
        m_name.clear();
        return;
    }
    QUrl url(admin);
    // Keeps user, host, port and query from the admin address, changing only the database.
    url.setPath(u"/"_s + m_name);
    m_url = url.toString();
}

TestDatabase::~TestDatabase()
{
    // Set only after a successful CREATE DATABASE; WITH (FORCE) ends connections still open on it,
    // and any error is ignored.
    if (!m_name.isEmpty())
        (void)administer(u"DROP DATABASE IF EXISTS "_s + m_name + u" WITH (FORCE)"_s);
}

QString TestDatabase::url() const
{
    return m_url;
}

QString TestDatabase::error() const
{
    return m_error;
}

} // namespace Support
