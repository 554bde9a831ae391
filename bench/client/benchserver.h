#pragma once

// The real varsel-appserver a client benchmark runs against: started on loopback with a
// database of its own, one demo user's computer registered, that user signed in (number-only
// operations want his name and password) and his session record fetched, as the program does
// after its login.

#include "client/server/callpatterns.h"
#include "client/server/serversession.h"
#include "tests/support/appserver.h"

#include "protocol/largebuffers.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

struct BenchServer
{
    std::unique_ptr<Support::AppServer> server;
    Support::DemoUser user;
    Server::Connection bagc;
    Protocol::TSonucBilgisi sbilgi;
    QString error; // empty when all of the above is ready
};

// Runs `work` on a connection of its own to the server's SQLite database.
inline bool withBenchDatabase(const QString &dbPath, const std::function<bool(QSqlDatabase &)> &work)
{
    const QString name = QStringLiteral("bench-database");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        ok = db.open() && work(db);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The first demo user `pick` accepts signs in on computer `pc`; `prepare`, when given, changes
// the database first (it is told the user) and returns false when it could not.
inline BenchServer
startBenchServer(const Support::AppServer::Options &options, const std::function<bool(const Support::DemoUser &)> &pick,
                 const QString &pc,
                 const std::function<bool(const QString &dbPath, const Support::DemoUser &)> &prepare = {})
{
    BenchServer made;
    made.server = std::make_unique<Support::AppServer>(options);
    if (!made.server->ok()) {
        made.error = made.server->error();
        return made;
    }
    bool found = false;
    for (const Support::DemoUser &user : made.server->users()) {
        if (pick(user)) {
            made.user = user;
            found = true;
            break;
        }
    }
    if (!found) {
        made.error = QStringLiteral("no demo user of the kind the benchmark wants");
        return made;
    }
    if (prepare && !prepare(made.server->dbPath(), made.user)) {
        made.error = QStringLiteral("the database could not be prepared");
        return made;
    }
    if (!made.server->registerComputer(pc, made.user.name)) {
        made.error = QStringLiteral("the computer could not be registered");
        return made;
    }
    auto &session = Server::ServerSession::instance();
    session.setServerOverride(QString::fromStdString(made.server->host()), made.server->port());
    session.applyProductionValues();
    session.setCredentials(made.user.name, made.user.password);
    made.bagc = Server::Connection(session.connectionParams());
    auto record = Server::callWithPlainOpen(
        made.bagc, [&pc](Server::TServerMethods1Client &proxy) { return proxy.BuyukGetir(pc); });
    if (!record || !record->has_value()) {
        made.error = QStringLiteral("no session record for ") + made.user.name;
        return made;
    }
    made.sbilgi = **record;
    return made;
}

// A dealer with a customer of his own.
inline bool isDealer(const Support::DemoUser &user)
{
    return user.userType == 3 && user.customerNo > 0;
}

// The whole of a client benchmark's main: the platform and buffers as varsel-b2b has them, the
// registered benchmarks run, and the server of `fixture` stopped before the application goes.
inline int runClientBenchmarks(int argc, char **argv, BenchServer &(*fixture)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Protocol::keepLargeBuffersInHeap(); // as varsel-b2b does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().server.reset();
    return 0;
}
