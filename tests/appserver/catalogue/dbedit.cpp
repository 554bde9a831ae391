/*
 * Gives a test its own connection to the running server's database, so it can change rows and read
 * them back. The constructor registers a uniquely named Qt SQL connection. Each query method then
 * builds a QSqlQuery on that connection and hands it to run. When run fails, a non-fatal test
 * failure is recorded and the caller returns an empty result, so the test keeps going. The
 * destructor closes the connection and unregisters it.
 */
#include "dbedit.h"

#include "tests/support/testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace CatalogueTests {

namespace {

// Statements with no values run directly. With values, the statement is prepared and the values
// are bound in order to its ? placeholders, then executed. Every failure records the SQL and the
// driver's error text and returns false, so callers can return empty results.
bool run(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    // Without values nothing needs preparing, and PostgreSQL cannot prepare DDL.
    if (binds.isEmpty() && !query.exec(sql)) {
        ADD_FAILURE() << "query failed: " << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return false;
    }
    if (binds.isEmpty())
        return true;
    if (!query.prepare(sql)) {
        ADD_FAILURE() << "prepare failed: " << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return false;
    }
    for (const QVariant &bind : binds)
        query.addBindValue(bind);
    if (!query.exec()) {
        ADD_FAILURE() << "query failed: " << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return false;
    }
    return true;
}

} // namespace

// A fresh UUID in the name keeps two DatabaseEdit objects alive at once from replacing each
// other's connection in Qt's name-keyed registry. If opening fails, only a failure is recorded,
// and every later query fails as well.
DatabaseEdit::DatabaseEdit(const Support::AppServer &server)
    : m_name(u"edit-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (!Support::openDatabase(server.dbUrl(), m_name).isOpen())
        ADD_FAILURE() << "cannot open " << server.dbUrl().toStdString();
}

DatabaseEdit::~DatabaseEdit()
{
    {
        // The handle lives in its own block so that it is gone before removeDatabase runs, because
        // Qt complains when a removed connection is still referenced.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void DatabaseEdit::exec(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    run(query, sql, binds);
}

// Gives an invalid QVariant on failure or on zero rows, which converts to 0 or an empty text.
// Callers catch that with checks such as ASSERT_GT.
QVariant DatabaseEdit::scalar(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!run(query, sql, binds) || !query.next())
        return {};
    return query.value(0);
}

// A set drops repeated values and yields them in ascending order, so the result does not depend on
// row order.
std::set<int> DatabaseEdit::numbers(const QString &sql, const QVariantList &binds) const
{
    std::set<int> out;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!run(query, sql, binds))
        return out;
    while (query.next())
        out.insert(query.value(0).toInt());
    return out;
}

QStringList DatabaseEdit::texts(const QString &sql, const QVariantList &binds) const
{
    QStringList out;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!run(query, sql, binds))
        return out;
    while (query.next())
        out.append(query.value(0).toString());
    return out;
}

} // namespace CatalogueTests
