#pragma once

#include "protocol/expected.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace Store {

// The demo users the seed creates, as `varsel-appserver users` prints them.
struct DemoUser
{
    QString name;
    QString password;
    int userType = 0;   // MusteriTipi 1..4
    int customerNo = 0; // CARINO (0 for a representative without a chosen customer)
    QString customerName;
};

// The application server's database: SQLite (WAL) or PostgreSQL through Qt SQL.
// Every request thread gets its own Qt SQL connection from connection().
class Database final
{
public:
    // url: "sqlite:PATH" or "postgresql://user:pass@host:port/dbname".
    // A new database gets the schema and the deterministic seed (seedParts stock items).
    static Protocol::Expected<std::unique_ptr<Database>> open(const QString &url, int seedParts = 20000);
    ~Database();

    QSqlDatabase connection(); // the calling thread's connection, opened on first use
    bool isPostgres() const;

    QList<DemoUser> demoUsers();
    // Registers a computer identifier for a user (by user name); an unknown user is an error.
    Protocol::Expected<Protocol::Done> registerComputer(const QString &computerId, const QString &userName);

private:
    Database() = default;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Store
