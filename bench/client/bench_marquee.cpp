// The ticker and the start-up of the notices as the user's UI thread pays for them:
//  - one 60 Hz frame of the ticker (move the painted pixels, paint the strip that comes in)
//    on a 1920-pixel strip with a 2,000-pixel simple-HTML item, its median and 99th
//    percentile, and the one-time rendering of that item;
//  - the main window's start-up against a real varsel-appserver, from the signed-in window to
//    every notice shown (ticker, both banners, badges, the first advertisement loaded), with
//    the longest stall of the UI thread meanwhile, measured with a 1 ms heartbeat.
//   QT_QPA_PLATFORM=offscreen B2B_APPSERVER=build-release/appserver/varsel-appserver
//     build-release/bench/client/bench_marquee
#include "client/app/mainwindow.h"
#include "client/app/notices_wiring.h"
#include "client/notices/acilisreklam.h"
#include "client/session/messagedialog.h"
#include "client/widgets/realtimemarquee.h"
#include "benchserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kFrame = 16'666'667;

QString tickerOf2000Pixels()
{
    // The seeded ticker's kind of text, repeated to about 2,000 pixels at 24 pixels.
    const QString part = u"<b>Varsel Otomotiv</b> B2B: saat <font color=\"#FF0000\"><b>16:00</b></font>'ya kadar"
                         u" verilen siparişler <a href=\"https://www.varsel.com.tr\">aynı gün</a> kargoda. "_s;
    return part + part + part;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void BM_TickerFrame(benchmark::State &state)
{
    Marquee::TRealTimeMarquee marquee;
    marquee.resize(1920, 40);
    QFont font(u"Arial"_s);
    font.setPixelSize(24);
    marquee.setFont(font);
    qint64 now = 0;
    marquee.setClock([&now] { return now; });
    Marquee::TMarqueeItem &item = marquee.Add();
    item.setStyle(Marquee::TMarqueeStyle::msHTML);
    item.setText(tickerOf2000Pixels());
    marquee.setSpacing(5);
    marquee.show();
    marquee.setActive(true);
    QCoreApplication::processEvents();
    // Counts the paints, to be sure each frame's strip really is painted.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    marquee.installEventFilter(&counter);
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        now += kFrame;
        marquee.runFrame();
        // The paint the frame asked for, as the event loop would deliver it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["item_px"] = item.size().width();
    state.counters["paints"] = counter.paints;
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["max_ms"] = percentile(frames, 1.0);
}
BENCHMARK(BM_TickerFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_TickerItemRendering(benchmark::State &state)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(24);
    const QString text = tickerOf2000Pixels();
    int width = 0;
    for (auto _ : state) {
        const Marquee::RenderedHtml rendered = Marquee::renderSimpleHtml(text, font, Qt::black, Qt::white, false, {});
        width = rendered.image.width();
        benchmark::DoNotOptimize(rendered.image.constBits());
    }
    state.counters["item_px"] = width;
}
BENCHMARK(BM_TickerItemRendering)->Unit(benchmark::kMillisecond);

BenchServer &server()
{
    static BenchServer s = startBenchServer({}, isDealer, u"BENCH-PC"_s);
    return s;
}

// Argument 1: with the opening advertisements; 0: without them (the rest of the notices only).
void BM_StartupWithNotices(benchmark::State &state)
{
    const bool withAdverts = state.range(0) != 0;
    App::setOpeningAdvertsShown(withAdverts);
    BenchServer &s = server();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    Session::ScriptedAnswerer answerer;
    double longest = 0;
    double firstPaint = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 stall = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [&] {
            const qint64 at = clock.nsecsElapsed();
            stall = std::max(stall, at - last);
            last = at;
        });
        heartbeat.start(1);
        App::TForm1 form([&s](::Server::Connection &bagc, Protocol::TSonucBilgisi &sbilgi) {
            bagc = s.bagc;
            sbilgi = s.sbilgi;
            return true;
        });
        last = clock.nsecsElapsed();
        form.showMaximized();
        // The main window's own first paint is not the notices' doing: stalls count from here.
        const bool exposed = QTest::qWaitForWindowExposed(&form);
        QCoreApplication::processEvents();
        const qint64 windowStall = stall;
        stall = 0;
        last = clock.nsecsElapsed();
        QSignalSpy finished(&form, &App::TForm1::startupFinished);
        finished.wait(60000);
        Notices::acilisreklam *adverts = nullptr;
        const bool shown =
            !withAdverts || QTest::qWaitFor(
                                [&adverts] {
                                    adverts = qobject_cast<Notices::acilisreklam *>(QApplication::activeModalWidget());
                                    return adverts && !adverts->isLoading();
                                },
                                60000);
        if (!shown) {
            state.SkipWithError("the opening advertisements did not show");
            return;
        }
        // A few frames of the ticker and the banner with everything shown.
        QTest::qWait(200);
        total = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, double(stall) / 1e6);
        firstPaint = std::max(firstPaint, double(windowStall) / 1e6);
        if (!exposed) {
            state.SkipWithError("the main window was not exposed");
            return;
        }
        if (adverts)
            adverts->reject();
        heartbeat.stop();
    }
    state.counters["startup_ms"] = total;
    state.counters["longest_stall_ms"] = longest;
    state.counters["window_first_paint_stall_ms"] = firstPaint;
}
BENCHMARK(BM_StartupWithNotices)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
