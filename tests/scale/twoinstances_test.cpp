// Two varsel-appserver instances on one database behind HAProxy, 64 dealers searching,
// filling their baskets, selecting and ordering through the balancer, and one instance
// killed with SIGKILL midway. Afterwards: no call failed but those the dead instance was
// answering when it died, no acknowledged order is lost, none is stored twice, none holds
// other lines than were ordered. Before the load, a kept answer on each instance is made
// stale by a write through the other. Runs on SQLite and, as scale_twoinstances_test_postgres,
// on PostgreSQL; B2B_SCALE_SECONDS makes the load longer (bench/appserver/twoinstances).

#include "balancer.h"

#include "tests/appserver/account/methodcalls.h"
#include "tests/support/appserver.h"
#include "tests/support/dealerload.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;
using Support::LoadClock;

namespace {

// The open-order quantity a search on one instance shows for a part: asked twice, so that
// the second answer is one the instance kept.
double openOrders(const MethodTests::Calls &calls, const Protocol::TSonucBilgisi &dealer,
                  const Support::CataloguePart &part)
{
    Protocol::ClientTable table;
    for (int i = 0; i < 2; ++i)
        table = calls.table("StokAraGetirZerva", {part.barkod, dealer});
    for (int r = 0; r < table.rowCount(); ++r) {
        if (MethodTests::integer(table, r, "STOK_STOKNO") == part.stokno)
            return MethodTests::number(table, r, "ALINANSIPARIS");
    }
    ADD_FAILURE() << "the part is missing from its own search";
    return -1;
}

// Orders `quantity` of the part through one instance.
void order(const MethodTests::Calls &calls, const Protocol::TSonucBilgisi &dealer, const Support::CataloguePart &part,
           double quantity)
{
    ASSERT_TRUE(calls.call("SepetHepsiniSil", {dealer}));
    ASSERT_TRUE(calls.call("SepetEkle2", {dealer, qint32(dealer.FCARINO), qint32(part.stokno), part.barkod, part.adi,
                                          quantity, 20.0, 0.0, 0.0, qint32(dealer.FSirano), qint32(0), 0.0, 0.0, 0.0}));
    const Protocol::ClientTable basket = calls.table("SepetVer2", {qint32(dealer.FCARINO)});
    ASSERT_EQ(basket.rowCount(), 1);
    ASSERT_TRUE(calls.call("SepetSecimGuncelle", {qint32(MethodTests::integer(basket, 0, "SIRANO")), qint32(1)}));
    auto placed = calls.call("SiparisKaydet", {dealer, qint32(dealer.FCARINO), qint32(2), qint32(1), u"bayat"_s,
                                               qint32(dealer.FSirano), qint32(1)});
    ASSERT_TRUE(placed) << placed.error().message.toStdString();
    EXPECT_TRUE(std::get<bool>(placed->back()));
}

TEST(TwoInstances, DealersThroughABalancerLoseNoOrderWhenAnInstanceIsKilled)
{
    const int seconds = std::max(10, qEnvironmentVariableIntValue("B2B_SCALE_SECONDS"));
    Support::AppServer first;
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    Support::AppServer::Options options;
    options.dbUrl = first.dbUrl();
    Support::AppServer second(options);
    ASSERT_TRUE(second.ok()) << second.error().toStdString();

    auto setup = Support::prepareDealers(first.dbUrl(), 64, 120);
    ASSERT_TRUE(setup) << setup.error().message.toStdString();
    const std::vector<Support::DealerAccount> &dealers = setup->dealers;
    Support::LoadOptions load;
    load.parts = setup->parts;

    // A kept answer on one instance, a write through the other: the next answer shows it.
    {
        // Both instances are asked as the dealer himself: a call answers only its rightful caller.
        const MethodTests::Calls one(first, dealers[0].name, dealers[0].password);
        const MethodTests::Calls other(second, dealers[0].name, dealers[0].password);
        const Protocol::Value login = one.value("BuyukGetir", {dealers[0].computerId});
        ASSERT_TRUE(std::holds_alternative<Protocol::TSonucBilgisi>(login));
        const auto dealer = std::get<Protocol::TSonucBilgisi>(login);
        ASSERT_GT(dealer.FCARINO, 0);
        const Support::CataloguePart &part = load.parts.back();
        const double before = openOrders(one, dealer, part);
        order(other, dealer, part, 3);
        EXPECT_EQ(openOrders(one, dealer, part), before + 3)
            << "a kept answer of the first survived a write through the second";
        const double middle = openOrders(other, dealer, part);
        order(one, dealer, part, 2);
        EXPECT_EQ(openOrders(other, dealer, part), middle + 2)
            << "a kept answer of the second survived a write through the first";
    }

    ScaleTests::Balancer balancer({first.port(), second.port()});
    ASSERT_TRUE(balancer.ok()) << balancer.error().toStdString();
    load.endpoints = {{"127.0.0.1", balancer.port()}};
    load.duration = std::chrono::seconds(seconds);
    load.linesPerOrder = 2;
    load.tag = u"olcek"_s;

    LoadClock::time_point killedAt = LoadClock::time_point::max();
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds) * 2 / 5);
        killedAt = LoadClock::now();
        ::kill(pid_t(second.pid()), SIGKILL);
    });
    const Support::LoadResult result = Support::runDealers(dealers, load);
    killer.join();
    EXPECT_FALSE(second.running());
    EXPECT_EQ(result.dealersLoggedIn, 64);

    // Only the calls the killed instance was answering may fail, and only as a balancer
    // reports a dead server (502) or as a connection that broke.
    int refused = 0;
    std::map<int, int> byStatus;
    LoadClock::duration lastRefused{};
    for (const Support::CallFailure &failure : result.failures) {
        const bool atTheKill = failure.when >= killedAt && failure.when < killedAt + std::chrono::seconds(5);
        const bool deadServer = failure.status == 0 || failure.status == 502 || failure.status == 503;
        if (atTheKill && deadServer) {
            ++refused;
            ++byStatus[failure.status];
            lastRefused = std::max(lastRefused, failure.when - killedAt);
        } else
            ADD_FAILURE() << failure.operation << " failed (" << failure.status << ") "
                          << (failure.when >= killedAt ? "after" : "before")
                          << " the kill: " << failure.message.toStdString();
    }

    const Support::OrderAudit audit = Support::auditOrders(first.dbUrl(), result, load.tag);
    EXPECT_GT(audit.acknowledged, 64);
    EXPECT_EQ(audit.lost, 0) << audit.problems.join(u"; "_s).toStdString();
    EXPECT_EQ(audit.duplicated, 0) << audit.problems.join(u"; "_s).toStdString();
    EXPECT_EQ(audit.partial, 0) << audit.problems.join(u"; "_s).toStdString();
    EXPECT_TRUE(audit.problems.isEmpty()) << audit.problems.join(u"; "_s).toStdString();
    std::printf("two instances on %s, %d s, one killed: %ld calls, %d orders acknowledged, %zu uncertain"
                " (%d stored), %d calls refused by the kill, lost %d, duplicated %d, partial %d\n",
                Support::testsOnPostgres() ? "PostgreSQL" : "SQLite", seconds, result.calls, audit.acknowledged,
                result.uncertain.size(), audit.uncertainStored, refused, audit.lost, audit.duplicated, audit.partial);
    for (const auto &[status, count] : byStatus)
        std::printf("  refused with status %d (0: no answer at all): %d\n", status, count);
    std::printf("  the last refusal %lld ms after the kill\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(lastRefused).count()));
}

} // namespace
