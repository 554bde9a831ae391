#pragma once

#include "protocol/expected.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Store {

// A bind value as the store writes it: a null QString becomes an empty text (text columns are
// NOT NULL DEFAULT ''); SQL NULL is written with an invalid QVariant or a null number.
QVariant bindable(const QVariant &value);

// Runs one parameterised statement (positional "?" placeholders). The query is returned
// positioned before its first row; a failure carries the statement's error text.
Protocol::Expected<QSqlQuery> exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// The first column of the first row, or an invalid QVariant when there is no row.
Protocol::Expected<QVariant> scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// Which database a connection reaches (driver, name, host, port): the key of what a process
// keeps in memory per database, whichever thread's connection asks.
QString databaseIdentity(const QSqlDatabase &db);

// INSERT ... RETURNING <idColumn>: the new row's key on SQLite and PostgreSQL alike.
Protocol::Expected<qint64> insertReturningId(const QSqlDatabase &db, const QString &insertSql,
                                             const QVariantList &binds, const QString &idColumn);

// One write transaction on one connection: commit() makes it final, otherwise the destructor
// rolls back, so an early return or an error leaves nothing half-written. It takes the write
// lock first: BEGIN IMMEDIATE on SQLite, so a transaction never reads and then fails to
// upgrade (the busy time-out applies to the lock it waits for); on PostgreSQL a transaction
// advisory lock that every write transaction of every instance takes, at READ COMMITTED, so
// each statement after it sees every write committed before.
class Transaction final
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool started() const { return m_open; }
    QString errorText() const { return m_error; }
    Protocol::Expected<Protocol::Done> commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
    QString m_error;
};

// Whether a statement that failed on this thread since the last clearContention() failed
// only because another writer held what it needed (SQLite busy or locked, PostgreSQL
// serialisation failure or deadlock): then the whole transaction may simply run again.
bool contended();
void clearContention();
// Waits a little before the next attempt, longer each time, with some randomness so that
// writers that collided do not collide again.
void backOff(int attempt);
inline constexpr int kWriteAttempts = 6;
// What a user reads when the writers crowded the database out even after the attempts.
QString busyMessage();

// Runs body(db) inside one write transaction; commits when it returns a value, rolls back on
// an Error. A transaction that failed from contention runs again (body must change nothing
// but the database, or start by resetting what it changes), a bounded number of times.
template<typename Body> auto inTransaction(QSqlDatabase db, Body &&body) -> decltype(body(db))
{
    for (int attempt = 1;; ++attempt) {
        clearContention();
        Protocol::Error error;
        {
            Transaction tx(db);
            if (!tx.started()) {
                error = Protocol::makeError(tx.errorText());
            } else {
                auto result = body(db);
                if (!result) {
                    if (!contended())
                        return result;
                    error = result.error();
                } else {
                    auto done = tx.commit();
                    if (done)
                        return result;
                    error = done.error();
                }
            }
        }
        if (!contended())
            return error;
        if (attempt == kWriteAttempts)
            return Protocol::makeError(busyMessage());
        backOff(attempt);
    }
}

} // namespace Store
