// The mixed load for a long while against one varsel-appserver, with its resident memory
// sampled as it goes: dealers search (broad terms give lists of thousands of rows), read the
// new and campaign lists, fill baskets and order. The memory must level off, not climb.
//
//   B2B_APPSERVER=build/appserver/varsel-appserver build/bench/appserver/soak_mixedload [MINUTES] [DEALERS] [PARTS]
//
// B2B_TEST_DATABASE=postgresql (with the cluster of tests/support/pgcluster) soaks on PostgreSQL.

#include "tests/support/appserver.h"
#include "tests/support/dealerload.h"
#include "tests/support/testdatabase.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Gives the resident memory of the process with this pid in KiB, read from the VmRSS line of its
// Linux /proc status file. Returns -1 when the file can't be opened or holds no such line, as once
// the process is gone.
long residentKiB(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line like "VmRSS:   123456 kB" yields 123456: the six-character label is cut, the rest
        // trimmed, and the first space-separated field converted.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Arguments are positional. atoi gives 0 for a non-number, which std::max raises to the floor,
    // so "x" for minutes means 1 and 50 parts means 300.
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int dealerCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    const int parts = argc > 3 ? std::max(300, std::atoi(argv[3])) : 20000;

    Support::AppServer::Options options;
    options.parts = parts;
    options.startTimeout = std::chrono::seconds(900);
    Support::AppServer server(options);
    if (!server.ok()) {
        std::fprintf(stderr, "soak: %s\n", qUtf8Printable(server.error()));
        return 1;
    }
    auto setup = Support::prepareDealers(server.dbUrl(), dealerCount, 500);
    if (!setup) {
        std::fprintf(stderr, "soak: %s\n", qUtf8Printable(setup.error().message));
        return 1;
    }
    const std::vector<Support::DealerAccount> &dealers = setup->dealers;
    Support::LoadOptions load;
    load.parts = setup->parts;
    load.endpoints = {{server.host(), server.port()}};
    load.duration = std::chrono::minutes(minutes);
    load.browseTerms = {u"FREN"_s, u"FILTRE"_s, u"YAG"_s, u"AMORTISOR"_s, u"BALATA"_s, u"RULMAN"_s, u"A"_s};
    load.tag = u"soak"_s;

    std::printf("soak: %d minutes, %d dealers, %d parts, %s, server pid %lld\n", minutes, dealerCount, parts,
                Support::testsOnPostgres() ? "PostgreSQL" : "SQLite", static_cast<long long>(server.pid()));
    std::printf("minute\tresident MiB\n");
    std::fflush(stdout);
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // Samples every 30 seconds and prints the time in minutes as step / 2, so step 3 prints 1.5. A
    // -1 from residentKiB prints as -0.0.
    std::thread sampler([&] {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex);
        for (int step = 1;; ++step) {
            // Deadlines count from the start, not from the last print, so the samples don't drift.
            // The predicate makes wait_until return true as soon as done is set, which ends the
            // thread without sleeping out the interval.
            if (wake.wait_until(lock, start + std::chrono::seconds(30) * step, [&] { return done; }))
                return;
            std::printf("%.1f\t%.1f\n", step / 2.0, residentKiB(server.pid()) / 1024.0);
            std::fflush(stdout);
        }
    });
    const Support::LoadResult result = Support::runDealers(dealers, load);
    {
        // done is set under the mutex so the sampler can't read it as false and then sleep through
        // the notify.
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    sampler.join();
    std::printf("soak: %ld calls, %zu orders acknowledged, %zu calls failed\n", result.calls,
                result.acknowledged.size(), result.failures.size());
    for (std::size_t i = 0; i < result.failures.size() && i < 10; ++i)
        std::printf("  %s: %s\n", result.failures[i].operation.c_str(), qUtf8Printable(result.failures[i].message));
    // Only failed calls fail the run; the memory figures are printed for reading, not judged.
    return result.failures.empty() ? 0 : 1;
}
