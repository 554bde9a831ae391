// Eight dealers writing at once (basket lines, selections, orders) through one server: not
// one call may fail for the others' sake, and every acknowledged order is in the database
// once, with exactly its lines. A database that fails is reported to the user in plain
// Turkish, never in its own words. Runs on SQLite and, as appserver_basket_test_postgres, on
// PostgreSQL.

#include "tests/appserver/account/methodcalls.h"
#include "tests/appserver/catalogue/dbedit.h"
#include "tests/support/appserver.h"
#include "tests/support/dealerload.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ConcurrentWriters, EightDealersOrderingAtOnceNeverFailAndLoseNothing)
{
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    auto setup = Support::prepareDealers(server.dbUrl(), 8, 40);
    ASSERT_TRUE(setup) << setup.error().message.toStdString();
    const std::vector<Support::DealerAccount> &dealers = setup->dealers;
    Support::LoadOptions options;
    options.parts = setup->parts;
    options.endpoints = {{server.host(), server.port()}};
    options.maxRounds = 12;
    options.duration = std::chrono::minutes(3); // a bound only: the rounds end it
    options.linesPerOrder = 3;
    options.tag = u"yazan"_s;

    const Support::LoadResult result = Support::runDealers(dealers, options);
    EXPECT_EQ(result.dealersLoggedIn, 8);
    for (const Support::CallFailure &failure : result.failures)
        ADD_FAILURE() << failure.operation << " failed (" << failure.status << "): " << failure.message.toStdString();
    EXPECT_EQ(result.acknowledged.size(), 8u * 12u);

    const Support::OrderAudit audit = Support::auditOrders(server.dbUrl(), result, options.tag);
    EXPECT_EQ(audit.lost, 0) << audit.problems.join(u"; "_s).toStdString();
    EXPECT_EQ(audit.duplicated, 0) << audit.problems.join(u"; "_s).toStdString();
    EXPECT_EQ(audit.partial, 0) << audit.problems.join(u"; "_s).toStdString();
    EXPECT_TRUE(audit.problems.isEmpty()) << audit.problems.join(u"; "_s).toStdString();
    std::printf("writers: %s, %ld calls, %zu orders acknowledged, %zu calls failed\n",
                Support::testsOnPostgres() ? "PostgreSQL" : "SQLite", result.calls, result.acknowledged.size(),
                result.failures.size());
}

TEST(DatabaseFailures, ReachTheUserAsAPlainTurkishMessage)
{
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const MethodTests::Calls calls(server);
    const Protocol::TSonucBilgisi dealer = calls.login(u"BAYI"_s);
    CatalogueTests::DatabaseEdit(server).exec(u"ALTER TABLE sepet RENAME TO sepet_eski"_s);

    for (const auto &[operation, inputs] : std::vector<std::pair<std::string_view, MethodTests::Values>>{
             {"SepetVer2", {qint32(dealer.FCARINO)}},
             {"SepetHepsiniSil", {dealer}},
         }) {
        auto answer = calls.call(operation, inputs);
        ASSERT_FALSE(answer) << operation;
        const QString message = answer.error().message;
        EXPECT_TRUE(message.startsWith(u"Sunucuda bir veritabanı hatası oluştu"_s)) << message.toStdString();
        for (const QString &word : {u"sepet"_s, u"SELECT"_s, u"DELETE"_s, u"table"_s, u"relation"_s})
            EXPECT_FALSE(message.contains(word, Qt::CaseInsensitive)) << operation << ": " << message.toStdString();
    }
}

} // namespace
