// The account statement as the user sees it: from showing the tab to the first paint of its
// rows, the running balance included, for a statement of 50,000 rows against a real
// varsel-appserver on loopback; and the longest stall of the UI thread meanwhile, measured with
// a 1 ms heartbeat. For comparison: the running balance alone, and the call alone.
//   B2B_APPSERVER=build/appserver/varsel-appserver build/bench/client/bench_statement
#include "client/account/accountcalls.h"
#include "client/account/accountmath.h"
#include "client/account/ekstreview.h"
#include "client/session/messagedialog.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "benchserver.h"
#include "uitiming.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStatementRows = 50000;

// Replaces the customer's statement with kStatementRows movements: an opening balance, then
// invoices and collections by turns.
bool writeStatement(QSqlDatabase &db, qint32 carino)
{
    QSqlQuery q(db);
    // Each step runs only if the ones before succeeded. The customer's earlier movements are
    // deleted inside the same transaction as the inserts.
    bool ok = db.transaction() && q.exec(u"DELETE FROM cari_hareketler WHERE carino = %1"_s.arg(carino));
    ok = ok && q.prepare(u"INSERT INTO cari_hareketler (carino, tarih, vade_tarihi, turadi, evrakno, borc,"
                         u" alacak, kur, aciklama) VALUES (?, ?, ?, ?, ?, ?, ?, 'TL', ?)"_s);
    // Dates start three years before today and move on by one day every 50 rows, so the 50,000
    // rows span 1,000 days; row 120 falls on day 2.
    const QDate start = QDate::currentDate().addYears(-3);
    for (int i = 0; ok && i < kStatementRows; ++i) {
        // Rows go invoice, invoice, collection by i % 3. Row 0 is named Devir but takes the
        // invoice amounts, a debit of 100.0.
        const bool invoice = i % 3 != 2;
        const QString day = start.addDays(i / 50).toString(Qt::ISODate);
        q.addBindValue(carino);
        q.addBindValue(day);
        q.addBindValue(day);
        q.addBindValue(i == 0 ? u"Devir"_s : invoice ? u"Satış Faturası"_s : u"Tahsilat"_s);
        // Document numbers are padded to six digits, as in EVR-000042.
        q.addBindValue(u"EVR-%1"_s.arg(i, 6, 10, QChar(u'0')));
        // Invoices carry a debit and collections a credit: row 4 debits 100 + 4 × 13.37 = 153.48,
        // and row 5 credits 250 + 5 × 7.11 = 285.55.
        q.addBindValue(invoice ? 100.0 + (i % 97) * 13.37 : 0.0);
        q.addBindValue(invoice ? 0.0 : 250.0 + (i % 89) * 7.11);
        q.addBindValue(u"Hareket %1"_s.arg(i));
        ok = q.exec();
    }
    // A failed insert ends the loop and the commit is skipped, so false is returned.
    return ok && db.commit();
}

BenchServer &fixture()
{
    // Started once per process with a 300-part catalogue and up to 600 seconds to start. The
    // dealer's statement is replaced by writeStatement under the dealer's customer number.
    static BenchServer f = [] {
        Support::AppServer::Options options;
        options.parts = 300;
        options.startTimeout = std::chrono::seconds(600);
        return startBenchServer(
            options, isDealer, u"BENCH-PC"_s, [](const QString &dbPath, const Support::DemoUser &dealer) {
                return withBenchDatabase(dbPath,
                                         [&](QSqlDatabase &db) { return writeStatement(db, dealer.customerNo); });
            });
    }();
    return f;
}

void BM_TabShownToPaintedRows(benchmark::State &state)
{
    BenchServer &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toUtf8().constData());
        return;
    }
    Session::ScriptedAnswerer answerer;
    QWidget window;
    window.resize(1400, 800);
    auto *layout = new QVBoxLayout(&window);
    // The view works through the fixture's connection and session result, which the other
    // benchmarks share.
    Account::AccountHost host;
    host.bagc = &f.bagc;
    host.sbilgi = &f.sbilgi;
    auto *view = new Account::EkstreView(host, &window);
    layout->addWidget(view);
    PaintWatch watch;
    view->grid()->view()->viewport()->installEventFilter(&watch);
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
        bool failed = false;
        // loaded passes true on an error, hence failed; the watch is armed only in this handler.
        const auto connection = QObject::connect(view, &Account::EkstreView::loaded, view, [&](bool hata) {
            finished = true;
            failed = hata;
            watch.armed = true;
        });
        watch.armed = false;
        watch.painted = false;
        StallMeter meter;
        view->load();
        // Ends on the paint after loaded, or at once on a failure, with processEvents running at
        // most 1 ms a turn.
        while (!(finished && (watch.painted || failed)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = meter.elapsedMs();
        meter.stop();
        QObject::disconnect(connection);
        // The connection is dropped before the check, so a skipped run leaves no handler behind.
        if (failed) {
            state.SkipWithError("the statement could not be fetched");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        worstStall = std::max(worstStall, meter.longestStallMs());
        rows = view->grid()->table().rowCount();
    }
    std::sort(times.begin(), times.end());
    state.counters["rows"] = rows;
    // Median of the sorted times; with 9 iterations, index 4.
    state.counters["p50_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["max_stall_ms"] = worstStall;
    state.counters["dialogs"] = double(answerer.shown().size());
}
BENCHMARK(BM_TabShownToPaintedRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// CariEkstreVer alone: the call, the server's work and the decoding.
void BM_StatementCallOnly(benchmark::State &state)
{
    BenchServer &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        // Each iteration fetches over f.bagc.copy(), and the rows counter is set on every pass.
        auto table = Account::fetchStatement(f.bagc.copy(), f.sbilgi.FCARINO);
        if (!table) {
            state.SkipWithError(table.error().message.toUtf8().constData());
            return;
        }
        state.counters["rows"] = table->rowCount();
    }
}
BENCHMARK(BM_StatementCallOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// The running balance alone over the fetched statement.
void BM_RunningBalanceOnly(benchmark::State &state)
{
    BenchServer &f = fixture();
    // Fetched once, outside the timed loop, so only runningBalance is timed. A failed fixture is
    // turned into an error so that the same skip below reports it.
    auto table = f.error.isEmpty() ? Account::fetchStatement(f.bagc.copy(), f.sbilgi.FCARINO)
                                   : Protocol::Expected<Protocol::ClientTable>(Protocol::makeError(f.error));
    if (!table) {
        state.SkipWithError(table.error().message.toUtf8().constData());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Account::runningBalance(*table));
    state.counters["rows"] = table->rowCount();
}
BENCHMARK(BM_RunningBalanceOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runClientBenchmarks(argc, argv, fixture);
}
