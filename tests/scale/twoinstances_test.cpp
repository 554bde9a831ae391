// Two varsel-appserver instances on one database behind HAProxy, 64 dealers searching,
// filling their baskets, selecting and ordering through the balancer, and one instance
// killed with SIGKILL midway. Afterwards: no call failed but those the dead instance was
// answering when it died, no acknowledged order is lost, none is stored twice, none holds
// other lines than were ordered. Before the load, a kept answer on each instance is made
// stale by a write through the other. Beside it, prices that both instances hold in memory
// for two customers change in the shared database. Runs on SQLite and, as
// scale_twoinstances_test_postgres, on PostgreSQL; B2B_SCALE_SECONDS makes the load longer
// (bench/appserver/twoinstances).

#include "balancer.h"

#include "tests/appserver/account/methodcalls.h"
#include "tests/support/appserver.h"
#include "tests/support/dealerload.h"
#include "tests/support/testdatabase.h"

#include "protocol/money.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <csignal>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;
using Support::LoadClock;

namespace {

// Two server instances on one database, as a balancer spreads dealers over them.
struct TwoInstancesOfOneDatabase
{
    static Support::AppServer::Options sharing(const Support::AppServer &server)
    {
        Support::AppServer::Options options;
        options.dbUrl = server.dbUrl();
        return options;
    }

    Support::AppServer first;
    Support::AppServer second{sharing(first)};
};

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

// The prices a search shows for one part.
struct Shown
{
    double price = -1; // FIYAT
    double rate = -1;  // IND1
    double net = -1;   // NETFIYAT
};

// A search for the part's code, answered afresh: each call's text differs from every one
// before it (trailing blanks, which the search ignores), so no kept answer is given.
Shown shownPrice(const MethodTests::Calls &calls, const Protocol::TSonucBilgisi &dealer,
                 const Support::CataloguePart &part)
{
    static int asked = 0;
    const Protocol::ClientTable table =
        calls.table("StokAraGetirZerva", {part.barkod + QString(++asked, u' '), dealer});
    for (int r = 0; r < table.rowCount(); ++r) {
        if (MethodTests::integer(table, r, "STOK_STOKNO") == part.stokno)
            return {MethodTests::number(table, r, "FIYAT"), MethodTests::number(table, r, "IND1"),
                    MethodTests::number(table, r, "NETFIYAT")};
    }
    ADD_FAILURE() << "the part is missing from its own search";
    return {};
}

// Both instances hold the same two customers' prices in memory; a special price and a
// discount row are then written into the shared database, as the distributor's own programs
// write them (no server operation writes prices). The next search of each customer on
// either instance shows his new price at once, and never the other customer's.
TEST(TwoInstances, APriceWrittenIntoTheSharedDatabaseShowsOnBothInstancesForItsCustomerOnly)
{
    TwoInstancesOfOneDatabase servers;
    auto &[first, second] = servers;
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    auto setup = Support::prepareDealers(first.dbUrl(), 2, 1);
    ASSERT_TRUE(setup) << setup.error().message.toStdString();
    const Support::CataloguePart &part = setup->parts.front();

    struct Dealer
    {
        Protocol::TSonucBilgisi record;
        std::vector<MethodTests::Calls> on; // the first instance, the second
    };
    std::vector<Dealer> dealers;
    for (const Support::DealerAccount &account : setup->dealers) {
        Dealer dealer;
        dealer.on.emplace_back(first, account.name, account.password);
        dealer.on.emplace_back(second, account.name, account.password);
        const Protocol::Value login = dealer.on[0].value("BuyukGetir", {account.computerId});
        ASSERT_TRUE(std::holds_alternative<Protocol::TSonucBilgisi>(login));
        dealer.record = std::get<Protocol::TSonucBilgisi>(login);
        ASSERT_GT(dealer.record.FCARINO, 0);
        dealers.push_back(std::move(dealer));
    }
    ASSERT_NE(dealers[0].record.FCARINO, dealers[1].record.FCARINO);

    const QString connection = u"price-writer"_s;
    {
        QSqlDatabase db = Support::openDatabase(first.dbUrl(), connection);
        ASSERT_TRUE(db.isOpen());
        const auto write = [&](const QString &sql, const QVariantList &binds) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
            for (const QVariant &bind : binds)
                query.addBindValue(bind);
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        };
        for (const Dealer &dealer : dealers) {
            write(u"DELETE FROM cari_iskontolari WHERE carino = ?"_s, {dealer.record.FCARINO});
            write(u"DELETE FROM cari_ozel_fiyatlar WHERE carino = ?"_s, {dealer.record.FCARINO});
        }
        // Each customer's prices are in memory on both instances now.
        const Shown list = shownPrice(dealers[0].on[0], dealers[0].record, part);
        ASSERT_GT(list.price, 0);
        for (const Dealer &dealer : dealers) {
            for (const MethodTests::Calls &calls : dealer.on)
                EXPECT_DOUBLE_EQ(shownPrice(calls, dealer.record, part).price, list.price);
        }

        const int one = dealers[0].record.FCARINO;
        const int two = dealers[1].record.FCARINO;
        const double special = 77.25;
        const Shown discounted{list.price, 10, Protocol::lineNet(1, list.price, {10, 0, 0, 0})};
        struct Step
        {
            const char *what;
            QString sql;
            QVariantList binds;
            Shown first;  // what the first dealer is shown afterwards
            Shown second; // and the second
        };
        const Step steps[] = {
            {"a special price of the first customer",
             u"INSERT INTO cari_ozel_fiyatlar (carino, stokno, fiyat) VALUES (?, ?, 77.25)"_s,
             {one, part.stokno}, {special, 0, special}, list},
            {"a discount row of the second customer",
             u"INSERT INTO cari_iskontolari (carino, marka, anagrup, ind1, ind2, ind3, ind4)"
             u" VALUES (?, '', '', 10, 0, 0, 0)"_s,
             {two}, {special, 0, special}, discounted},
            {"the first customer's special price removed",
             u"DELETE FROM cari_ozel_fiyatlar WHERE carino = ? AND stokno = ?"_s, {one, part.stokno}, list,
             discounted},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            write(step.sql, step.binds);
            for (std::size_t d = 0; d < dealers.size(); ++d) {
                const Shown &expected = d == 0 ? step.first : step.second;
                for (std::size_t i = 0; i < 2; ++i) {
                    SCOPED_TRACE(::testing::Message() << "dealer " << d + 1 << " on instance " << i + 1);
                    const Shown shown = shownPrice(dealers[d].on[i], dealers[d].record, part);
                    EXPECT_DOUBLE_EQ(shown.price, expected.price);
                    EXPECT_DOUBLE_EQ(shown.rate, expected.rate);
                    EXPECT_DOUBLE_EQ(shown.net, expected.net);
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

TEST(TwoInstances, DealersThroughABalancerLoseNoOrderWhenAnInstanceIsKilled)
{
    const int seconds = std::max(10, qEnvironmentVariableIntValue("B2B_SCALE_SECONDS"));
    TwoInstancesOfOneDatabase servers;
    auto &[first, second] = servers;
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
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
    std::thread killer([&, victim = second.pid()] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds) * 2 / 5);
        killedAt = LoadClock::now();
        ::kill(pid_t(victim), SIGKILL);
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
