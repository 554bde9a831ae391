// The login throttle on a clock of its own: free failures, the doubling delay and its ceiling,
// forgetting, and parallel attempts; then the gate's rule over a real database: whose
// failures slow whom.

#include "appserver/methods/gate.h"
#include "appserver/methods/throttle.h"
#include "appserver/store/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using Methods::LoginThrottle;
using Verdict = LoginThrottle::Verdict;

namespace {

const QString kKey = QStringLiteral("BAYI");

class Throttle : public ::testing::Test
{
protected:
    Methods::ThrottlePolicy policy{3, 8s, 900s};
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

TEST_F(Throttle, FreeFailuresThenADoublingDelayUpToItsCeilingAndNeverALock)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tryOnce(), Verdict::Allowed) << i;
    // After the third failure the next attempt waits 1 s, then 2 s, 4 s, and 8 s from then on.
    const std::chrono::seconds waits[] = {1s, 2s, 4s, 8s, 8s, 8s, 8s};
    for (const auto wait : waits) {
        const auto refused = throttle.claim(kKey, now);
        EXPECT_EQ(refused.verdict, Verdict::Wait);
        EXPECT_EQ(refused.retryAfter, wait);
        now += wait - 1ms;
        EXPECT_EQ(tryOnce(true), Verdict::Wait) << "a right password is not even looked at";
        now += 1ms;
        EXPECT_EQ(tryOnce(), Verdict::Allowed);
    }
    // However many failures, the right password is taken once the delay is over.
    now += 8s;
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

// The gate's rule, one case per line of the rule. A step is a password check: a user, the
// right password or a wrong one, the address it comes from and the computer identifier it
// carries; repeated `times`, each after `wait` seconds, with a new address or user each time
// where it is spread (the number of the repetition appended).
enum class Spread { None, Address, User };

struct Step
{
    QString user;
    bool right;
    QString address;
    QString computer; // empty: none; PC-BAYI is registered for BAYI
    int status;       // 200 (passed), 401 or 429; 0: either 401 or 429
    int times = 1;
    int wait = 0;
    int maxRetryAfter = 0; // for 429: the delay asked for is at most this (0: not checked)
    Spread spread = Spread::None;
};

struct GateCase
{
    const char *rule;
    std::vector<Step> steps;
};

class GateRule : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        Store::OpenOptions options;
        options.seedParts = 20;
        auto opened = Store::Database::open(QStringLiteral("sqlite:") + s_dir->filePath(QStringLiteral("g.db")), options);
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        s_db = opened->release();
        ASSERT_TRUE(s_db->registerComputer(QStringLiteral("PC-BAYI"), QStringLiteral("BAYI")));
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_dir;
    }

    // One check on the gate's own clock: the status it is answered with and the delay asked.
    std::pair<int, qint64> check(Methods::Gate &gate, const Step &step, int attempt, int repetition = 0)
    {
        const QString password = step.right ? QStringLiteral("1234") : QStringLiteral("w%1").arg(attempt);
        const QString n = QString::number(repetition);
        const QString user = step.spread == Spread::User ? step.user + n : step.user;
        const QString address = step.spread == Spread::Address ? step.address + n : step.address;
        auto verified = gate.verify(s_db->connection(), {user, password}, address, step.computer, {});
        if (const auto *refusal = std::get_if<Methods::Refusal>(&verified))
            return {refusal->status, refusal->retryAfter.count()};
        return {200, 0};
    }

    // An attacker who sends each guess as soon as he may, for an hour: how many passwords the
    // gate looked at.
    int checkedInAnHour(const QString &computer, bool newAddressEachTime)
    {
        Methods::Gate gate;
        LoginThrottle::Clock::time_point now{1000h};
        gate.setClock([&now] { return now; });
        const auto end = now + 1h;
        int checked = 0;
        for (int attempt = 0; now < end; ++attempt) {
            const QString address = newAddressEachTime ? QStringLiteral("10.%1.%2.1").arg(attempt / 250).arg(attempt % 250)
                                                       : QStringLiteral("10.0.0.1");
            const auto [status, retryAfter] = check(gate, {QStringLiteral("BAYI"), false, address, computer, 0}, attempt);
            if (status == 401)
                ++checked;
            now += std::chrono::seconds(status == 429 ? retryAfter : 0) + 10ms;
        }
        return checked;
    }

    static QTemporaryDir *s_dir;
    static Store::Database *s_db;
};

QTemporaryDir *GateRule::s_dir = nullptr;
Store::Database *GateRule::s_db = nullptr;

TEST_F(GateRule, WhoseFailuresSlowWhom)
{
    const QString bayi = QStringLiteral("BAYI");
    const QString pc = QStringLiteral("PC-BAYI");
    const QString home = QStringLiteral("192.0.2.7");
    const QString office = QStringLiteral("198.51.100.1");
    const QString elsewhere = QStringLiteral("203.0.113.9");
    const QString kimse = QStringLiteral("KIMSE");
    const QString bayi2 = QStringLiteral("BAYI2");
    const GateCase cases[] = {
        {"his own computer is never refused for failures from elsewhere",
         {{bayi, false, elsewhere, {}, 0, 40},
          {bayi, false, QStringLiteral("10.3.0."), {}, 0, 40, 0, 0, Spread::Address},
          {bayi, false, office, pc, 0, 20},
          {bayi, true, home, pc, 200}}},
        {"a guesser with the name only waits on the user's count from any address",
         {{bayi, false, QStringLiteral("10.0.0."), {}, 401, 5, 0, 0, Spread::Address},
          {bayi, false, QStringLiteral("10.0.1.1"), {}, 429, 1, 0, 1},
          {bayi, true, QStringLiteral("10.0.1.2"), {}, 429}}},
        {"the user-wide delay stops growing at a minute",
         {{bayi, false, QStringLiteral("10.2.0."), {}, 0, 200, 1, 0, Spread::Address},
          {bayi, false, QStringLiteral("10.9.9.9"), {}, 429, 1, 0, 60},
          {bayi, true, home, pc, 200}}},
        {"his own mistakes slow him where he makes them, and the right password forgets them",
         {{bayi, false, home, pc, 401, 3},
          {bayi, true, home, pc, 429, 1, 0, 1},
          {bayi, true, home, pc, 200, 1, 1},
          {bayi, false, home, pc, 401}}},
        {"his own mistakes at one address are slowed at most five minutes, never locked",
         {{bayi, false, home, pc, 0, 60, 60}, {bayi, true, home, pc, 429, 1, 0, 300}, {bayi, true, home, pc, 200, 1, 300}}},
        {"an address is slowed for checks without a computer, and never for one that has his",
         {{kimse, false, office, {}, 401, 10, 0, 0, Spread::User},
          {bayi2, true, office, {}, 429, 1, 0, 1},
          {bayi, true, office, pc, 200},
          {bayi2, true, office, {}, 200, 1, 1}}},
        {"an address is slowed at most half a minute, however much is tried from it",
         {{kimse, false, office, {}, 0, 300, 1, 0, Spread::User},
          {bayi2, true, office, {}, 429, 1, 0, 30},
          {bayi2, true, office, {}, 200, 1, 30}}},
        {"where his computer signed him in, his calls without it count as his",
         {{bayi, true, home, pc, 200},
          {bayi, false, QStringLiteral("10.4.0."), {}, 0, 20, 0, 0, Spread::Address},
          {bayi, true, home, {}, 200},
          {bayi, true, QStringLiteral("10.1.1.1"), {}, 429}}},
        {"another user's registered computer is no pass",
         {{bayi2, false, QStringLiteral("10.5.0."), pc, 401, 5, 0, 0, Spread::Address},
          {bayi2, true, QStringLiteral("10.5.1.1"), pc, 429}}},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.rule);
        Methods::Gate gate;
        LoginThrottle::Clock::time_point now{1000h};
        gate.setClock([&now] { return now; });
        int attempt = 0;
        for (const Step &step : c.steps) {
            for (int i = 0; i < step.times; ++i, ++attempt) {
                now += std::chrono::seconds(step.wait);
                const auto [status, retryAfter] = check(gate, step, attempt, i);
                SCOPED_TRACE(step.user.toStdString() + " from " + step.address.toStdString() + " #" + std::to_string(i));
                if (step.status == 0) {
                    EXPECT_TRUE(status == 401 || status == 429) << status;
                } else {
                    ASSERT_EQ(status, step.status);
                }
                if (status == 429) {
                    EXPECT_GE(retryAfter, 1);
                    if (step.maxRetryAfter > 0 && step.status == 429) {
                        EXPECT_LE(retryAfter, step.maxRetryAfter);
                    }
                }
            }
        }
    }
}

TEST_F(GateRule, PasswordsCheckedPerUserInAnHour)
{
    // A guesser with the name only, a new address for every guess: the user-wide count holds.
    const int anywhere = checkedInAnHour({}, true);
    // A guesser who also has the registered computer identifier, from one address.
    const int oneAddress = checkedInAnHour(QStringLiteral("PC-BAYI"), false);
    std::cout << "passwords checked in an hour: name only, any addresses " << anywhere
              << "; with the computer identifier, per address " << oneAddress << '\n';
    EXPECT_LT(anywhere, 100);
    EXPECT_LT(oneAddress, 30);
}

} // namespace
