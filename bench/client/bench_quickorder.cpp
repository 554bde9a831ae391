// The quick order of a long list as the dealer sees it: 200 part codes and quantities put into
// the window (as a paste does) to every line added to the basket and ticked, against a real
// varsel-appserver on loopback, with the longest stall of the UI thread meanwhile (1 ms
// heartbeat). Half the quantities are one piece over a package, so they are rounded up.
//   B2B_APPSERVER=build-release/appserver/varsel-appserver build-release/bench/client/bench_quickorder
#include "client/basket/quickorderwindow.h"
#include "client/server/servermethods.h"
#include "client/session/messagedialog.h"
#include "benchserver.h"
#include "uitiming.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 200;

BenchServer &fixture()
{
    static BenchServer f = startBenchServer({}, isDealer, u"BENCH-HIZLI"_s);
    return f;
}

// 200 parts in stock out of any campaign, every other one asked one piece over its package.
QString pastedList(const QString &dbPath)
{
    QString list = u"Parça Kodu\tMiktar\n"_s;
    int lines = 0;
    withBenchDatabase(dbPath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(u"SELECT barkod, koliadet FROM stoklar WHERE kampanya = 0 AND (durum > 0 OR durum2 > 0)"
                    u" ORDER BY stokno LIMIT %1"_s.arg(kLines)))
            return false;
        while (q.next()) {
            const int koli = q.value(1).toInt();
            list += q.value(0).toString() + u'\t' + QString::number(lines % 2 ? koli + 1 : koli) + u'\n';
            ++lines;
        }
        return true;
    });
    return lines == kLines ? list : QString();
}

void BM_QuickOrderPasteToTickedBasket(benchmark::State &state)
{
    BenchServer &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toUtf8().constData());
        return;
    }
    const QString list = pastedList(f.server->dbPath());
    if (list.isEmpty()) {
        state.SkipWithError("the catalogue has fewer parts in stock than the list wants");
        return;
    }
    Session::ScriptedAnswerer answerer;
    // The benchmark's own connection for emptying and reading back the basket.
    Server::Connection own = f.bagc.copy();
    if (!own.open()) {
        state.SkipWithError("no connection to the server");
        return;
    }
    Server::TServerMethods1Client proxy(own);

    std::vector<double> times;
    std::vector<double> resolveTimes;
    double worstStall = 0;
    double worstResolveStall = 0;
    double worstAddStall = 0;
    int inBasket = 0;
    int ticked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Protocol::TSonucBilgisi copy = f.sbilgi;
        if (const auto emptied = proxy.SepetHepsiniSil(copy); !emptied) {
            state.SkipWithError(("the basket could not be emptied: " + emptied.error().message.toStdString()).c_str());
            return;
        }
        Basket::QuickOrderHost host;
        host.bagc = &f.bagc;
        host.sbilgi = &f.sbilgi;
        host.reloadBasket = [] {};
        Basket::QuickOrderWindow window(std::move(host));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            state.SkipWithError("the window was not shown");
            return;
        }
        bool added = false;
        std::unique_ptr<StallMeter> meter = std::make_unique<StallMeter>();
        std::unique_ptr<StallMeter> adding; // from the last line found to the basket ticked
        double resolvedAt = 0;
        QObject::connect(&window, &Basket::QuickOrderWindow::resolved, &window, [&] {
            resolvedAt = meter->elapsedMs();
            worstResolveStall = std::max(worstResolveStall, meter->longestStallMs());
            adding = std::make_unique<StallMeter>();
            window.addToBasket();
        });
        QObject::connect(&window, &Basket::QuickOrderWindow::added, &window, [&] { added = true; });
        state.ResumeTiming();

        window.checkText(list);
        while (!added)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = meter->elapsedMs();
        meter->stop();
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        resolveTimes.push_back(resolvedAt);
        worstStall = std::max(worstStall, meter->longestStallMs());
        if (adding)
            worstAddStall = std::max(worstAddStall, adding->longestStallMs());

        state.PauseTiming();
        auto basket = proxy.SepetVer2(f.sbilgi.FCARINO);
        if (!basket) {
            state.SkipWithError("the basket could not be read back");
            return;
        }
        inBasket = basket->rowCount();
        ticked = 0;
        for (int row = 0; row < basket->rowCount(); ++row)
            ticked += basket->number(row, basket->columnIndex(u"SEC")) == 1.0;
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["lines"] = kLines;
    state.counters["in_basket"] = inBasket;
    state.counters["ticked"] = ticked;
    state.counters["p50_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["max_stall_ms"] = worstStall;
    state.counters["stall_resolving_ms"] = worstResolveStall;
    state.counters["stall_adding_ms"] = worstAddStall;
    std::sort(resolveTimes.begin(), resolveTimes.end());
    state.counters["p50_resolved_ms"] = resolveTimes.empty() ? 0 : resolveTimes[resolveTimes.size() / 2];
}
BENCHMARK(BM_QuickOrderPasteToTickedBasket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runClientBenchmarks(argc, argv, fixture);
}
