#pragma once

// Failed password checks slow down whoever makes them. A key (a user at an address, a user, an
// address) gets a few failures free; after those each further attempt must wait a delay that
// doubles with every failure up to a ceiling. Nothing is ever locked: the ceiling bounds the
// pace of guessing, and a key is never closed to whoever comes after the guesser. An attempt
// that must wait is refused without looking at the password, so guessing runs at the pace of
// the delays however many requests arrive; attempts already under way count as failures until
// they end, so a burst of parallel guesses gets no further than one guess at a time.

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>

namespace Methods {

struct ThrottlePolicy
{
    int freeFailures = 3;                      // failures before the delays start
    std::chrono::seconds maxDelay{60};         // the doubling delay stops growing here
    std::chrono::seconds forgetAfter{15 * 60}; // failures this old no longer count
};

class LoginThrottle final
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Verdict { Allowed, Wait };
    struct Decision
    {
        Verdict verdict = Verdict::Allowed;
        std::chrono::seconds retryAfter{0}; // for Wait: at least 1 s
    };

    explicit LoginThrottle(ThrottlePolicy policy = {});

    // Asks to check one password for the key. An allowed attempt must be ended with exactly
    // one of failed(), succeeded() or released().
    Decision claim(const QString &key, Clock::time_point now);
    void failed(const QString &key, Clock::time_point now);
    // forget: the key's failures are wiped (a user who gave his password where he failed), or
    // only the attempt ends (a key whose other guesses still count).
    void succeeded(const QString &key, bool forget);
    void released(const QString &key); // the attempt was not made after all

    const ThrottlePolicy &policy() const { return m_policy; }
    // The delay an attempt waits after so many failures (0 while they are free).
    std::chrono::seconds delayAfter(int failures) const;

private:
    struct Entry
    {
        int failures = 0;
        int pending = 0;
        Clock::time_point lastFailure;
        Clock::time_point nextAllowed;
        Clock::time_point heldFrom; // nextAllowed before the pending attempt took its slot
    };

    void prune(Clock::time_point now);

    ThrottlePolicy m_policy;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace Methods
