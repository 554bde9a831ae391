#include "throttle.h"

#include <QMutexLocker>

#include <algorithm>

namespace Methods {

namespace {

// A flood of made-up names must not grow the table without a bound: past this many keys the
// ones nobody has failed with for a while are dropped, and then any without an attempt under way.
constexpr qsizetype kMaxKeys = 100000;

std::chrono::seconds ceilSeconds(LoginThrottle::Clock::duration d)
{
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(d));
}

} // namespace

LoginThrottle::LoginThrottle(ThrottlePolicy policy)
    : m_policy(policy)
{}

std::chrono::seconds LoginThrottle::delayAfter(int failures) const
{
    const int over = failures - m_policy.freeFailures;
    if (over < 0)
        return std::chrono::seconds(0);
    // 1, 2, 4, ... seconds; the shift stays small long before it could overflow.
    const auto doubled = std::chrono::seconds(qint64(1) << std::min(over, 20));
    return std::min(doubled, m_policy.maxDelay);
}

LoginThrottle::Decision LoginThrottle::claim(const QString &key, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() >= kMaxKeys)
            prune(now);
        it = m_entries.insert(key, Entry{});
    }
    Entry &e = *it;
    if (e.failures > 0 && e.pending == 0 && now - e.lastFailure >= m_policy.forgetAfter)
        e = Entry{};

    if (e.failures + e.pending < m_policy.freeFailures) {
        if (e.pending == 0)
            e.heldFrom = e.nextAllowed;
        ++e.pending;
        return {};
    }
    if (e.pending > 0)
        return {Verdict::Wait, ceilSeconds(std::max(e.nextAllowed - now, Clock::duration(std::chrono::seconds(1))))};
    if (now < e.nextAllowed)
        return {Verdict::Wait, ceilSeconds(e.nextAllowed - now)};
    // The slot is taken now: the next attempt waits as if this one had failed already.
    ++e.pending;
    e.heldFrom = e.nextAllowed;
    e.nextAllowed = now + delayAfter(e.failures);
    return {};
}

void LoginThrottle::failed(const QString &key, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.insert(key, Entry{});
    Entry &e = *it;
    e.pending = std::max(0, e.pending - 1);
    ++e.failures;
    e.lastFailure = now;
    e.nextAllowed = now + delayAfter(e.failures);
}

void LoginThrottle::succeeded(const QString &key, bool forget)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (forget && it->pending <= 1) {
        m_entries.erase(it);
        return;
    }
    it->pending = std::max(0, it->pending - 1);
    if (forget) {
        it->failures = 0;
        it->nextAllowed = {};
    }
}

void LoginThrottle::released(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    it->pending = std::max(0, it->pending - 1);
    if (it->pending == 0)
        it->nextAllowed = it->heldFrom; // no guess was made: the slot goes back
    if (it->failures == 0 && it->pending == 0)
        m_entries.erase(it);
}

void LoginThrottle::prune(Clock::time_point now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool stale = it->pending == 0 && now - it->lastFailure >= m_policy.forgetAfter;
        it = stale ? m_entries.erase(it) : std::next(it);
    }
    for (auto it = m_entries.begin(); it != m_entries.end() && m_entries.size() >= kMaxKeys;)
        it = it->pending == 0 ? m_entries.erase(it) : std::next(it);
}

} // namespace Methods
