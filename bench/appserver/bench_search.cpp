// The stock search's search step on 200,000 parts, in process: the folded text turned into
// the matching stock numbers (at most the server's default number of rows), through the
// substring index, against a plain LIKE scan of the search column for comparison; searches
// by several words, and their p50 beside the one word they start from.
//
//   ninja -C build-release bench_search && build-release/bench/appserver/bench_search

#include "partsdb.h"

#include "appserver/methods/cataloguerows.h"
#include "appserver/store/database.h"
#include "appserver/store/searchindex.h"
#include "appserver/store/sql.h"

#include "protocol/catalogue.h"
#include "protocol/codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<Store::Database> g_db;

struct Term
{
    const char *label;
    QString text;
};

// What people type: part codes and OEM numbers (whole or partly), Turkish names as typed
// (folded by the server), phrases whose three-letter pieces are all common, and misses.
const Term kLongTerms[] = {
    {"code_digits", u"012345"_s},
    {"part_code", u"DBRRE100000"_s}, // one part's whole code: what the fresh small searches ask
    {"oem_part", u"1K0"_s},
    {"word_common", u"FREN"_s},
    {"word_turkish", u"şanzıman"_s},
    {"phrase_common_pieces", u"1.6 TDCI 2010"_s},
    {"phrase_long", u"ÖN FREN BALATASI SAĞ"_s},
    {"maker_code", u"BO 123"_s},
    {"miss", u"ZZZQ"_s},
};
// What the counter asks by several words (part and vehicle, any order, a code typed in
// groups), beside the one word each starts from.
const Term kWordTerms[] = {
    {"one_balata", u"BALATA"_s},
    {"two_balata_kangoo", u"balata kangoo"_s},
    {"three_fren_balata_renault", u"fren balata renault"_s},
    {"one_fren", u"FREN"_s},
    {"two_fren_focus", u"fren focus"_s},
    {"three_fren_diski_focus", u"fren diski focus"_s},
    {"two_filtre_mann", u"filtre mann"_s},
    {"three_common", u"1.6 tdci 2010"_s},
    {"two_miss", u"balata zzqx"_s},
    {"pasted_200_words", QString()}, // made in main: 200 words, 10,000 characters
};
const Term kShortTerms[] = {
    {"one_common", u"A"_s},  {"one_digit", u"7"_s}, {"one_miss", u"Q"_s},
    {"two_common", u"FO"_s}, {"two_rare", u"XZ"_s}, {"two_turkish", u"şa"_s},
};

void searchStep(benchmark::State &state, QString text)
{
    QSqlDatabase db = g_db->connection();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto found = Store::searchParts(db, text, Store::kDefaultSearchLimit);
        if (!found) {
            state.SkipWithError(qPrintable(found.error().message));
            return;
        }
        rows = found->size();
        benchmark::DoNotOptimize(found->data());
    }
    state.counters["rows"] = double(rows);
}

// A part's whole code, a different part every time, as the fresh small searches ask: the
// candidates' texts are not in the processor's caches from the search before, as they are
// when one text is asked again and again.
void everyPartsCode(benchmark::State &state)
{
    QSqlDatabase db = g_db->connection();
    auto codes = Store::exec(db, u"SELECT barkod FROM stoklar ORDER BY stokno"_s);
    if (!codes) {
        state.SkipWithError(qPrintable(codes.error().message));
        return;
    }
    QStringList all;
    while (codes->next())
        all.append(codes->value(0).toString());
    // The pieces' lists read once, before the timing.
    for (const QString &code : std::as_const(all))
        (void)Store::searchParts(db, code, Store::kDefaultSearchLimit);
    qsizetype next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        auto rows = Store::searchParts(db, all.at(next), Store::kDefaultSearchLimit);
        if (!rows) {
            state.SkipWithError(qPrintable(rows.error().message));
            return;
        }
        found += rows->size();
        next = (next + 1) % all.size();
    }
    state.counters["rows"] = double(found) / double(state.iterations());
}

// The p50 of searches by two and three words beside the one word they start from, measured
// in turns in one run (the machine's noise falls on all alike); the ratios are the figures.
struct WordSet
{
    const char *label;
    QString one;
    QString two;
    QString three;
};

void wordRatios(benchmark::State &state, WordSet set)
{
    QSqlDatabase db = g_db->connection();
    constexpr int kTurns = 101;
    std::vector<double> times[3];
    const QString *texts[3] = {&set.one, &set.two, &set.three};
    std::size_t rows[3] = {};
    for (auto _ : state) {
        for (auto &t : times)
            t.clear();
        for (int turn = 0; turn < kTurns; ++turn) {
            for (int k = 0; k < 3; ++k) {
                QElapsedTimer timer;
                timer.start();
                auto found = Store::searchParts(db, *texts[k], Store::kDefaultSearchLimit);
                times[k].push_back(double(timer.nsecsElapsed()) / 1e6);
                if (!found) {
                    state.SkipWithError(qPrintable(found.error().message));
                    return;
                }
                rows[k] = found->size();
            }
        }
    }
    double p50[3];
    for (int k = 0; k < 3; ++k) {
        std::nth_element(times[k].begin(), times[k].begin() + kTurns / 2, times[k].end());
        p50[k] = times[k][kTurns / 2];
    }
    state.counters["p50_1w_ms"] = p50[0];
    state.counters["p50_2w_ms"] = p50[1];
    state.counters["p50_3w_ms"] = p50[2];
    state.counters["ratio_2w"] = p50[1] / p50[0];
    state.counters["ratio_3w"] = p50[2] / p50[0];
    state.counters["rows_1w"] = double(rows[0]);
    state.counters["rows_2w"] = double(rows[1]);
    state.counters["rows_3w"] = double(rows[2]);
}

// The same question as one LIKE over the search column, which is what the index replaces.
void likeScan(benchmark::State &state, QString text)
{
    QSqlDatabase db = g_db->connection();
    const QString pattern = u"%"_s + text + u"%"_s;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto query = Store::exec(db, u"SELECT stokno FROM stoklar WHERE arama LIKE ? ORDER BY stokno LIMIT ?"_s,
                                 {pattern, Store::kDefaultSearchLimit});
        if (!query) {
            state.SkipWithError(qPrintable(query.error().message));
            return;
        }
        rows = 0;
        while (query->next())
            ++rows;
    }
    state.counters["rows"] = double(rows);
}

// The server's work after the search step, for a search answering `rows` parts: the
// priced rows read and built into the table, then the answer written as JSON.
void buildRows(benchmark::State &state)
{
    QSqlDatabase db = g_db->connection();
    auto found = Store::searchParts(db, u"-20"_s, int(state.range(0))); // every part has a model year
    auto pricing = Methods::CustomerPricing::load(db, 1);
    if (!found || !pricing) {
        state.SkipWithError("no parts");
        return;
    }
    for (auto _ : state) {
        Protocol::ClientTable table = Methods::partTable(Methods::PartList::Search);
        if (!Methods::appendPartsByNumber(table, Methods::PartList::Search, db, *pricing, *found)) {
            state.SkipWithError("rows failed");
            return;
        }
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["rows"] = double(found->size());
}

void writeAnswer(benchmark::State &state)
{
    QSqlDatabase db = g_db->connection();
    auto found = Store::searchParts(db, u"-20"_s, int(state.range(0)));
    auto pricing = Methods::CustomerPricing::load(db, 1);
    Protocol::ClientTable table = Methods::partTable(Methods::PartList::Search);
    if (!found || !pricing || !Methods::appendPartsByNumber(table, Methods::PartList::Search, db, *pricing, *found)) {
        state.SkipWithError("rows failed");
        return;
    }
    const Protocol::Operation *op = Protocol::findOperation("StokAraGetirZerva");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = Protocol::encodeResponse(*op, {Protocol::Value(table)});
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    const QString path = BenchParts::databasePath();
    if (path.isEmpty())
        return 1;
    auto db = Store::Database::open(u"sqlite:"_s + path);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error().message));
        return 1;
    }
    g_db = std::move(*db);
    // The first longer search of a process loads the texts the candidates are checked against.
    if (auto warm = Store::searchParts(g_db->connection(), u"FREN"_s, 1); !warm) {
        std::fprintf(stderr, "%s\n", qPrintable(warm.error().message));
        return 1;
    }

    for (const Term &term : kLongTerms) {
        benchmark::RegisterBenchmark((std::string("SearchStep/3plus/") + term.label).c_str(), searchStep, term.text)
            ->Unit(benchmark::kMillisecond);
    }
    QString pasted = u"balata kangoo"_s;
    for (int i = 0; pasted.size() < 10000; ++i)
        pasted += u" kelime"_s + QString::number(i);
    for (const Term &term : kWordTerms) {
        benchmark::RegisterBenchmark((std::string("SearchStep/words/") + term.label).c_str(), searchStep,
                                     term.text.isEmpty() ? pasted : term.text)
            ->Unit(benchmark::kMillisecond);
    }
    const WordSet sets[] = {
        {"balata", u"BALATA"_s, u"balata kangoo"_s, u"fren balata renault"_s},
        {"fren", u"FREN"_s, u"fren focus"_s, u"fren diski focus"_s},
        {"filtre", u"FILTRE"_s, u"filtre mann"_s, u"filtre mann fiesta"_s},
    };
    for (const WordSet &set : sets) {
        benchmark::RegisterBenchmark((std::string("WordsBesideOneWord/") + set.label).c_str(), wordRatios, set)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("SearchStep/every_parts_code", everyPartsCode)->Unit(benchmark::kMicrosecond);
    for (const Term &term : kShortTerms) {
        benchmark::RegisterBenchmark((std::string("SearchStep/1to2/") + term.label).c_str(), searchStep, term.text)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("LikeScan/word_common", likeScan, u"FREN"_s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LikeScan/miss", likeScan, u"ZZZQ"_s)->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("ServerRows/build", buildRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ServerRows/json", writeAnswer)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    return 0;
}
