// The login throttle on a clock of its own: free failures, the doubling delay, the lock and
// its end, forgetting, and parallel attempts.

#include "appserver/methods/throttle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Methods::LoginThrottle;
using Verdict = LoginThrottle::Verdict;

namespace {

const QString kKey = QStringLiteral("BAYI");

class Throttle : public ::testing::Test
{
protected:
    Methods::ThrottlePolicy policy{3, 6, 8s, 600s, 900s};
    LoginThrottle throttle{policy};
    LoginThrottle::Clock::time_point now{1000h};

    Verdict tryOnce(bool right = false)
    {
        const auto d = throttle.claim(kKey, now);
        if (d.verdict == Verdict::Allowed) {
            if (right)
                throttle.succeeded(kKey, true);
            else
                throttle.failed(kKey, now);
        }
        return d.verdict;
    }
};

TEST_F(Throttle, FreeFailuresThenADoublingDelayThenALock)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tryOnce(), Verdict::Allowed) << i;
    // After the third failure the next attempt waits 1 s, then 2 s, then 4 s.
    const std::chrono::seconds waits[] = {1s, 2s, 4s};
    for (const auto wait : waits) {
        const auto refused = throttle.claim(kKey, now);
        EXPECT_EQ(refused.verdict, Verdict::Wait);
        EXPECT_EQ(refused.retryAfter, wait);
        now += wait - 1ms;
        EXPECT_EQ(tryOnce(), Verdict::Wait) << "a right password is not even looked at";
        now += 1ms;
        EXPECT_EQ(tryOnce(), Verdict::Allowed);
    }
    // The sixth failure locked the key, for the right password as well.
    const auto locked = throttle.claim(kKey, now);
    EXPECT_EQ(locked.verdict, Verdict::Locked);
    EXPECT_EQ(locked.retryAfter, 600s);
    EXPECT_EQ(tryOnce(true), Verdict::Locked);
    EXPECT_EQ(throttle.claim(kKey, now + 599s).verdict, Verdict::Locked);
    // When the lock has run out, the count starts again.
    now += 600s;
    EXPECT_EQ(tryOnce(true), Verdict::Allowed);
    EXPECT_EQ(tryOnce(), Verdict::Allowed);
}

TEST_F(Throttle, TheRightPasswordAndTimeForgetFailures)
{
    tryOnce();
    tryOnce();
    EXPECT_EQ(tryOnce(true), Verdict::Allowed);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tryOnce(), Verdict::Allowed) << "the count started again after the success";
    EXPECT_EQ(throttle.claim(kKey, now).verdict, Verdict::Wait);
    now += 900s;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tryOnce(), Verdict::Allowed) << "failures this old no longer count";
    // An address is not forgiven by one right password: its other guesses still count.
    const QString address = QStringLiteral("192.0.2.1");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(throttle.claim(address, now).verdict, Verdict::Allowed);
        throttle.failed(address, now);
    }
    now += 1s;
    ASSERT_EQ(throttle.claim(address, now).verdict, Verdict::Allowed);
    throttle.succeeded(address, false);
    EXPECT_EQ(throttle.claim(address, now).verdict, Verdict::Wait);
}

TEST_F(Throttle, ParallelAttemptsCountAsFailuresUntilTheyEnd)
{
    // Three free attempts may run at once; a fourth must wait for them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(throttle.claim(kKey, now).verdict, Verdict::Allowed);
    EXPECT_EQ(throttle.claim(kKey, now).verdict, Verdict::Wait);
    throttle.failed(kKey, now);
    throttle.failed(kKey, now);
    throttle.failed(kKey, now);
    now += 1s;
    // Past the free ones, one attempt at a time, and the slot is taken before its answer.
    EXPECT_EQ(throttle.claim(kKey, now).verdict, Verdict::Allowed);
    EXPECT_EQ(throttle.claim(kKey, now + 10s).verdict, Verdict::Wait);
    throttle.released(kKey); // not made after all
    EXPECT_EQ(throttle.claim(kKey, now).verdict, Verdict::Allowed);
}

} // namespace
