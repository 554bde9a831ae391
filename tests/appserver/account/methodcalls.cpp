/*
 * Implements the test client for server methods: call finds the named operation in the protocol
 * catalogue, encodes the inputs as the request body, posts it over HTTP with Basic credentials
 * when a user is set, and decodes either the result values or the error answer. value, table and
 * login narrow that result step by step and turn each failure into a gtest failure with an empty
 * result. The free helpers read table cells by column name. DatabaseView gives tests their own
 * named SQL connection to the server's database. A global gtest environment provides the
 * application object for the whole process.
 */
#include "methodcalls.h"

#include "tests/support/httpclient.h"
#include "tests/support/testdatabase.h"

#include "protocol/catalogue.h"
#include "protocol/codec.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace MethodTests {

Protocol::Expected<Values> Calls::call(std::string_view operation, const Values &inputs) const
{
    // Reset first so that a failure before or outside the HTTP exchange (unknown operation,
    // encoding error, no answer) leaves 0 rather than an earlier call's status; only a non-200
    // answer sets it.
    m_lastStatus = 0;
    const Protocol::Operation *op = Protocol::findOperation(operation);
    if (!op)
        return Protocol::makeError(u"unknown operation"_s);
    auto body = Protocol::encodeRequest(*op, inputs);
    if (!body)
        return body.error();
    Support::Headers headers{{"Content-Type", "text/plain;charset=UTF-8"}};
    // An empty user name sends no Authorization header, which is how as() with an empty name makes
    // an unauthenticated call.
    if (!m_user.isEmpty())
        headers.push_back(basicAuthorization(m_user, m_password));
    const Support::HttpReply reply =
        Support::httpPost(m_server.host(), m_server.port(), Protocol::methodPath("datasnap/", *op), *body, headers);
    if (!reply.ok)
        return Protocol::makeError(u"no answer: "_s + QString::fromStdString(reply.error));
    // Any status other than 200 becomes an error carrying the message decodeErrorAnswer extracts,
    // and the status is kept so refused() can test for 403.
    if (reply.status != 200) {
        m_lastStatus = reply.status;
        return Protocol::makeError(Protocol::decodeErrorAnswer(reply.status, reply.body).message);
    }
    return Protocol::decodeResponse(*op, reply.body);
}

Protocol::Value Calls::value(std::string_view operation, const Values &inputs) const
{
    auto result = call(operation, inputs);
    if (!result) {
        ADD_FAILURE() << operation << ": " << result.error().message.toStdString();
        return std::monostate{};
    }
    if (result->empty()) {
        ADD_FAILURE() << operation << ": no return value";
        return std::monostate{};
    }
    // The decoded values list the out parameters first and the return value last, so back() is the
    // return value.
    return result->back();
}

Protocol::ClientTable Calls::table(std::string_view operation, const Values &inputs) const
{
    const Protocol::Value result = value(operation, inputs);
    // When value failed it returned monostate, so get_if fails here too and a second "not a table"
    // failure follows the first.
    if (const auto *table = std::get_if<Protocol::ClientTable>(&result))
        return *table;
    ADD_FAILURE() << operation << ": not a table";
    return {};
}

Protocol::TSonucBilgisi Calls::login(const QString &userName) const
{
    // The computer name comes from the user name, e.g. BAYI registers PC-BAYI, and that same name
    // is passed to BuyukGetir.
    const QString computer = u"PC-"_s + userName;
    QString error;
    if (!m_server.registerComputer(computer, userName, &error)) {
        ADD_FAILURE() << "register-computer " << userName.toStdString() << ": " << error.toStdString();
        return {};
    }
    // as(userName) sends that user's name with the demo password, so the record is the one this
    // user's own login would get.
    const Protocol::Value result = as(userName).value("BuyukGetir", {computer});
    if (const auto *record = std::get_if<Protocol::TSonucBilgisi>(&result))
        return *record;
    ADD_FAILURE() << "BuyukGetir gave no session record for " << userName.toStdString();
    return {};
}

std::pair<std::string, std::string> basicAuthorization(const QString &user, const QString &password)
{
    return {"Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64().toStdString()};
}

QVariant cell(const Protocol::ClientTable &table, int row, const char *column)
{
    const int col = table.columnIndex(QString::fromUtf8(column));
    // A missing column adds a failure and returns a null QVariant, which number, integer and text
    // then turn into 0, 0 and an empty string.
    if (col < 0) {
        ADD_FAILURE() << "no column " << column;
        return {};
    }
    return table.value(row, col);
}

double number(const Protocol::ClientTable &table, int row, const char *column)
{
    return cell(table, row, column).toDouble();
}

qint64 integer(const Protocol::ClientTable &table, int row, const char *column)
{
    return cell(table, row, column).toLongLong();
}

QString text(const Protocol::ClientTable &table, int row, const char *column)
{
    return cell(table, row, column).toString();
}

double oleDay(const QDate &day)
{
    // The day is taken at its start, so no time of day enters the conversion.
    return Protocol::toOleDate(day.startOfDay());
}

DatabaseView::DatabaseView(const Support::AppServer &server, bool writable)
    : m_name(u"view-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The last argument asks for a read-only connection unless writable was requested; the UUID in
    // the name keeps views open at the same time apart.
    if (!Support::openDatabase(server.dbUrl(), m_name, !writable).isOpen())
        ADD_FAILURE() << "cannot open " << server.dbUrl().toStdString();
}

DatabaseView::~DatabaseView()
{
    {
        // The handle lives in an inner scope so it is destroyed before removeDatabase; Qt warns
        // that a connection is still in use when a QSqlDatabase copy outlives its removal.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DatabaseView::db() const
{
    // false returns the registered connection without trying to open it again.
    return QSqlDatabase::database(m_name, false);
}

QVariant DatabaseView::scalar(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery query(db());
    query.prepare(sql);
    for (const QVariant &bind : binds)
        query.addBindValue(bind);
    // A query that runs but yields no row also counts as a failure; otherwise only the first
    // column of the first row is returned.
    if (!query.exec() || !query.next()) {
        ADD_FAILURE() << "query failed: " << sql.toStdString();
        return {};
    }
    return query.value(0);
}

namespace {

// Qt SQL loads its drivers through the application object; every suite that links these
// helpers gets one for the whole test process.
class CoreApplication final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Static storage because QCoreApplication keeps references to argc and argv for its whole
        // life, so they must outlive SetUp.
        static int argc = 1;
        static char name[] = "appserver_methods_test";
        static char *argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QCoreApplication *m_app = nullptr;
};

// Registering during static initialisation makes gtest run SetUp before the first suite and
// TearDown after the last; gtest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new CoreApplication);

} // namespace

} // namespace MethodTests
