// What one password costs: an Argon2id check of a stored hash (a wrong password, or the first
// right one of a process), the payment key the client makes for an address, and a check that
// the process remembers (every call of a signed-in client). A guess at a payment address costs
// what BM_PaymentKey does.

#include "appserver/store/passwords.h"
#include "protocol/passwordhash.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void BM_CheckStoredHash(benchmark::State &state)
{
    const QString hash = Protocol::hashPassword(u"1234"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(Protocol::passwordHashMatches(hash, u"4321"_s));
}
BENCHMARK(BM_CheckStoredHash)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaymentKey(benchmark::State &state)
{
    int guess = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Protocol::paymentKey(u"BAYI"_s, QString::number(guess++ % 10000)));
}
BENCHMARK(BM_PaymentKey)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two threads at once, as many as the process lets run together.
BENCHMARK(BM_CheckStoredHash)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(2);

void BM_RememberedCheck(benchmark::State &state)
{
    const QString hash = Protocol::hashPassword(u"1234"_s);
    if (!Store::passwordMatches(hash, u"1234"_s))
        state.SkipWithError("the password was not found right");
    for (auto _ : state)
        benchmark::DoNotOptimize(Store::passwordMatches(hash, u"1234"_s));
}
BENCHMARK(BM_RememberedCheck)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
