// The room threads keep for answers between calls stays within one limit for all of them.

#include "protocol/codec.h"
#include "protocol/largebuffers.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

using namespace Protocol;

namespace {

// Restores the limit the other tests run with.
struct LimitGuard
{
    std::size_t before = keptScratchLimit();
    ~LimitGuard() { setKeptScratchLimit(before); }
};

// One text column of `rows` rows, each holding `text`.
ClientTable namesTable(int rows, std::string_view text)
{
    ClientTable table;
    table.addColumn(ColumnInfo{QStringLiteral("ADI"), ColumnKind::Text, 26});
    for (int r = 0; r < rows; ++r) {
        table.appendText(text);
        table.endRow();
    }
    return table;
}

} // namespace

TEST(KeptScratch, AccountsShareOneLimit)
{
    LimitGuard guard;
    const std::size_t base = keptScratchBytes();
    setKeptScratchLimit(base + 1000);
    ScratchAccount a;
    ScratchAccount b;
    EXPECT_TRUE(a.keep(600));
    EXPECT_FALSE(b.keep(600)) << "past the shared limit";
    EXPECT_EQ(keptScratchBytes(), base + 600);
    EXPECT_TRUE(a.keep(100)) << "less is always allowed";
    EXPECT_TRUE(b.keep(600));
    EXPECT_EQ(keptScratchBytes(), base + 700);
    EXPECT_FALSE(a.keep(900));
    EXPECT_EQ(keptScratchBytes(), base + 600) << "a refused account keeps nothing";
}

TEST(KeptScratch, ThreadsWritingLongAnswersKeepNoMoreThanTheLimit)
{
    LimitGuard guard;
    const std::size_t limit = std::size_t(8) << 20;
    setKeptScratchLimit(keptScratchBytes() + limit);

    const ClientTable table = namesTable(40'000, "FREN BALATASI ON TAKIM 1234567890 ABCDEFGHIJ KLMNOPQRST UVWXYZ");
    const Operation &op = operation("SepetVer2");
    const std::size_t before = keptScratchBytes();
    constexpr int kThreads = 6;
    std::barrier written(kThreads + 1);
    std::barrier measured(kThreads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            const std::string answer = encodeResponse(op, {table});
            auto decoded = decodeResponse(op, answer);
            EXPECT_TRUE(decoded.has_value());
            written.arrive_and_wait();
            measured.arrive_and_wait(); // the thread's room is still held here
        });
    }
    written.arrive_and_wait();
    EXPECT_LE(keptScratchBytes() - before, limit);
    EXPECT_GT(keptScratchBytes(), before) << "some room is kept";
    measured.arrive_and_wait();
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(keptScratchBytes(), before) << "threads that end give their room back";
}

// A 25 MB answer is read again and again (every search of a big list): its parser and buffer
// must stay for the next one, counted as what they hold, not thrown away for their capacity.
TEST(KeptScratch, ALargeAnswersParserIsKeptForTheNextOne)
{
    LimitGuard guard;
    setKeptScratchLimit(kDefaultKeptScratchLimit);
    ClientTable table;
    for (int c = 0; c < 8; ++c)
        table.addColumn(ColumnInfo{QStringLiteral("ADI%1").arg(c), ColumnKind::Text, 26});
    for (int r = 0; r < 100'000; ++r) {
        for (int c = 0; c < 8; ++c)
            table.appendText(std::string_view("FREN BALATASI ON 1234"));
        table.endRow();
    }
    const Operation &op = operation("SepetVer2");
    const std::string answer = encodeResponse(op, {table});
    // Large enough that its parser's capacity times 14 would pass the limit.
    ASSERT_GT(answer.size() * 15, kDefaultKeptScratchLimit);
    const std::size_t before = keptScratchBytes();
    std::size_t keptAfterSecond = 0;
    std::thread reader([&] {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(decodeResponse(op, answer).has_value());
        keptAfterSecond = keptScratchBytes();
    });
    reader.join();
    EXPECT_GE(keptAfterSecond, before + answer.size()) << "the parser's buffer was thrown away";
}

// An answer larger than the limit is still decoded, whole and right: the room refused is given
// back only after the parse, never freed from under it (the copy it is parsed from lies in the
// thread's kept buffer).
TEST(KeptScratch, AnAnswerLargerThanTheLimitIsDecodedWhole)
{
    LimitGuard guard;
    const ClientTable table = namesTable(20'000, "FREN BALATASI ON TAKIM 1234567890 ABCDEFGHIJ");
    const Operation &op = operation("SepetVer2");
    const std::string answer = encodeResponse(op, {table});
    std::thread reader([&] {
        // A small answer first, so that the thread keeps room that the large one then outgrows.
        ASSERT_TRUE(decodeResponse(op, encodeResponse(op, {ClientTable()})).has_value());
        setKeptScratchLimit(keptScratchBytes() + answer.size() / 2);
        for (int i = 0; i < 2; ++i) {
            const auto decoded = decodeResponse(op, answer);
            ASSERT_TRUE(decoded.has_value()) << decoded.error().message.toStdString();
            const auto &back = std::get<ClientTable>(decoded->back());
            ASSERT_EQ(back.rowCount(), 20'000);
            EXPECT_EQ(back.text(19'999, 0), table.text(19'999, 0));
        }
    });
    reader.join();
}
