#pragma once

// Where a test server keeps its data: a fresh SQLite file, or, when the suite runs against
// PostgreSQL (B2B_TEST_DATABASE=postgresql), a fresh database on the throw-away cluster that
// ./test starts, dropped again when the test is done with it.

#include <QSqlDatabase>
#include <QString>

namespace Support {

// True when the suites run against PostgreSQL.
bool testsOnPostgres();

// The cluster's address for an administrator (postgresql://USER@HOST:PORT/postgres, with
// ?host=SOCKETFOLDER for a Unix socket): B2B_TEST_POSTGRES_URL, or the first line of the
// file that B2B_TEST_POSTGRES_URL_FILE names; empty when there is none.
QString postgresAdminUrl();

class TestDatabase final
{
public:
    // sqliteFile: the file to use when the suites run on SQLite.
    explicit TestDatabase(const QString &sqliteFile);
    ~TestDatabase(); // drops a PostgreSQL database
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString url() const; // for varsel-appserver --db; empty with error() on failure
    QString error() const;

private:
    QString m_url;
    QString m_name; // the PostgreSQL database's name
    QString m_error;
};

// A connection of the test's own to the database behind a --db address (sqlite:PATH or
// postgresql://...), under connectionName; check isOpen(). Remove it with
// QSqlDatabase::removeDatabase(connectionName) when done.
QSqlDatabase openDatabase(const QString &url, const QString &connectionName, bool readOnly = false);

} // namespace Support
