// The representative's customer search as he sees it: Enter in the search box of the customer
// window to the first paint of the rows, over 10,000 customers of his, against a real
// varsel-appserver on loopback, with the longest stall of the UI thread meanwhile (1 ms
// heartbeat). Every customer (the empty box) and a part of a Turkish name.
//   B2B_APPSERVER=build/appserver/varsel-appserver build/bench/client/bench_customersearch
#include "client/salesrep/seccari.h"
#include "client/session/messagedialog.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "benchserver.h"
#include "uitiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The added customers get carino 100000 + i for i from 1 to 10,000, and the second statement below
// picks them by carino > 100000.
constexpr int kExtraCustomers = 10000;

// 10,000 more customers for representative 1, named as the seed names them.
bool addCustomers(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The recursive CTE counts i from 1 to 10,000, and i % 20 picks the surname: 8 gives KILIÇ, 3
    // gives YILDIZ, so 500 of the names hold KILIÇ. For example, i = 8 gives carino 100008,
    // carikod '900.8', 'KILIÇ OTO YEDEK PARÇA 8', tlborc 84 and tlalacak 26. The link to
    // representative 1 runs only if the insert succeeded.
    return q.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                  u" INSERT INTO cariler (carino, carikod, cariadi, adres1, adres2, ilce, il, yetkili, ozelkod,"
                  u" saticino, indirim, vade, tlborc, tlalacak)"
                  u" SELECT 100000 + i, '900.' || i, CASE i % 20 WHEN 8 THEN 'KILIÇ' WHEN 3 THEN 'YILDIZ'"
                  u" ELSE 'ÖZTÜRK' END || ' OTO YEDEK PARÇA ' || i, 'SANAYİ SİTESİ', 'NO ' || i, 'KARTAL',"
                  u" 'İSTANBUL', 'MUSTAFA ÇELİK', 'A', 1, 5, 60, i * 10.5, i * 3.25 FROM n"_s.arg(kExtraCustomers)) &&
           q.exec(u"INSERT INTO satici_cariler (saticino, carino) SELECT 1, carino FROM cariler"
                  u" WHERE carino > 100000"_s);
}

BenchServer &fixture()
{
    // Started once per process on first use and shared by both benchmarks. The filter picks the
    // TEMSILCI user, and addCustomers writes into its database. A failed start leaves a message in
    // error, which makes each benchmark skip.
    static BenchServer f = startBenchServer(
        {}, [](const Support::DemoUser &user) { return user.name == u"TEMSILCI"_s; }, u"BENCH-TEMSILCI"_s,
        [](const QString &dbPath, const Support::DemoUser &) { return withBenchDatabase(dbPath, addCustomers); });
    return f;
}

void BM_CustomerSearchEnterToPaintedRows(benchmark::State &state)
{
    BenchServer &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toUtf8().constData());
        return;
    }
    const QString typed = state.range(0) == 0 ? QString() : u"kılıç"_s;
    // Kept for the whole benchmark; the number of message dialogs it saw is reported as "dialogs".
    Session::ScriptedAnswerer answerer;
    SalesRep::seccari window(f.bagc, f.sbilgi, SalesRep::ChoiceMode::FromMainWindow);
    PaintWatch watch;
    // The watch is reset before each Enter and armed only in the loaded handler, so the wait below
    // ends on a paint flagged after the answer arrived.
    window.grid()->view()->viewport()->installEventFilter(&watch);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }

    std::vector<double> times;
    double worstStall = 0;
    int rows = 0;
    for (auto _ : state) {
        bool finished = false;
        bool succeeded = false;
        // Connected anew each iteration and disconnected after it, so handlers from earlier
        // iterations don't fire.
        const auto connection = QObject::connect(&window, &SalesRep::seccari::loaded, &window, [&](bool ok) {
            finished = true;
            succeeded = ok;
            watch.armed = true;
        });
        watch.armed = false;
        watch.painted = false;
        window.NEdit1()->setText(typed);
        window.NEdit1()->setFocus();

        StallMeter meter;
        QTest::keyClick(window.NEdit1(), Qt::Key_Return);
        // Waits until loaded has fired and then either a paint was seen or the search failed, so a
        // failure doesn't wait for a paint that may never come. Each processEvents call runs for
        // at most 1 ms.
        while (!(finished && (watch.painted || !succeeded)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!succeeded) {
            state.SkipWithError("the search failed");
            break;
        }
        // Read before stop, so the time covers Enter to the painted rows.
        const double ms = meter.elapsedMs();
        meter.stop();
        QObject::disconnect(connection);
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        worstStall = std::max(worstStall, meter.longestStallMs());
        rows = window.grid()->table().rowCount();
    }
    std::sort(times.begin(), times.end());
    state.counters["rows"] = rows;
    // Median as the middle of the sorted times: with the 11 iterations, index 5.
    state.counters["p50_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["max_stall_ms"] = worstStall;
    state.counters["dialogs"] = double(answerer.shown().size());
}
// 0: the empty box (every customer); 1: "kılıç".
BENCHMARK(BM_CustomerSearchEnterToPaintedRows)
    ->ArgName("named")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// The same search without a window, to read the figure above against.
void BM_CustomerSearchCallOnly(benchmark::State &state)
{
    BenchServer &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toUtf8().constData());
        return;
    }
    const QString typed = state.range(0) == 0 ? QString() : u"kılıç"_s;
    int rows = 0;
    for (auto _ : state) {
        // Times only the call and its decoding into a table; an error ends the benchmark at once.
        auto table = SalesRep::searchCustomers(f.bagc, f.sbilgi, typed);
        if (!table) {
            state.SkipWithError(table.error().message.toUtf8().constData());
            return;
        }
        rows = table->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CustomerSearchCallOnly)->ArgName("named")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char **argv)
{
    return runClientBenchmarks(argc, argv, fixture);
}
