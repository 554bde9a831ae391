#pragma once

// Dealers at work, many at once, against real servers: each one searches the catalogue, puts
// parts into his basket, selects them and orders them, round after round, on a keep-alive
// connection of his own, as the ordering client does. Every call's failure is recorded with
// its time; every order the server acknowledged is recorded with the lines it must hold, so
// that auditOrders() can check the database afterwards: nothing acknowledged lost, nothing
// twice, nothing partial.

#include "protocol/expected.h"
#include "protocol/records.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Support {

using LoadClock = std::chrono::steady_clock;

struct DealerAccount
{
    QString name; // user name, as stored (upper case)
    QString password;
    QString computerId; // registered for the user
};

struct CataloguePart
{
    int stokno = 0;
    QString barkod;
    QString adi;
};

struct Endpoint
{
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
};

struct LoadOptions
{
    std::vector<Endpoint> endpoints;  // dealer i talks to endpoints[i % size]
    std::vector<CataloguePart> parts; // what dealers search for and order
    LoadClock::duration duration = std::chrono::seconds(10);
    int maxRounds = 1'000'000; // per dealer
    int linesPerOrder = 2;
    // Besides the part it orders, each round searches one of these (broad terms give long
    // lists) and reads the new and campaign lists: the reading side of a mixed load.
    QStringList browseTerms;
    QString tag = QStringLiteral("yuk"); // orders carry "TAG-DEALER-ROUND" as their message
    std::chrono::milliseconds callTimeout{30'000};
};

struct CallFailure
{
    std::string operation;
    QString message;
    int status = 0; // 0: no answer at all (refused, reset, timed out)
    LoadClock::time_point when;
};

struct PlacedOrder
{
    QString token; // the order's message
    int carino = 0;
    std::map<int, double> lines; // stokno → quantity
};

struct LoadResult
{
    std::vector<PlacedOrder> acknowledged; // SiparisKaydet answered true
    std::vector<PlacedOrder> uncertain;    // SiparisKaydet sent, but no answer of the server came
    std::vector<CallFailure> failures;
    long calls = 0;
    int dealersLoggedIn = 0;
};

// Runs the dealers until the duration or their rounds end; `stop` ends them early.
LoadResult runDealers(const std::vector<DealerAccount> &dealers, const LoadOptions &options,
                      const std::atomic<bool> *stop = nullptr);

struct OrderAudit
{
    int acknowledged = 0;
    int lost = 0;       // acknowledged, not in the database
    int duplicated = 0; // in the database more than once (acknowledged or uncertain)
    int partial = 0;    // lines missing, extra or with other quantities
    int uncertainStored = 0;
    QStringList problems;
};

// Compares what the dealers were told with the orders in the database behind a --db address
// (orders whose message starts with the tag).
OrderAudit auditOrders(const QString &dbUrl, const LoadResult &result, const QString &tag);

// Adds `count` customers, each with a dealer user and a registered computer, to a seeded
// database (numbers from 90001 on), so that many dealers order without sharing a basket.
Protocol::Expected<std::vector<DealerAccount>> addDealers(const QSqlDatabase &db, int count);

// Parts outside campaigns and special prices, in stock-number order.
std::vector<CataloguePart> plainParts(const QSqlDatabase &db, int count);

// Both of the above on the database behind a --db address: `dealers` new dealers, and
// `parts` parts for them to order (fewer is an error).
struct DealerSetup
{
    std::vector<DealerAccount> dealers;
    std::vector<CataloguePart> parts;
};
Protocol::Expected<DealerSetup> prepareDealers(const QString &dbUrl, int dealers, int parts);

} // namespace Support
