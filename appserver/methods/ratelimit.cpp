#include "ratelimit.h"

#include <QMutexLocker>

#include <algorithm>

namespace Methods {

namespace {

constexpr qsizetype kMaxKeys = 100000;

} // namespace

RateLimit::RateLimit(int limit, std::chrono::seconds window)
    : m_limit(limit)
    , m_window(window)
{}

std::optional<std::chrono::seconds> RateLimit::take(const QString &key, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_windows.find(key);
    if (it == m_windows.end()) {
        if (m_windows.size() >= kMaxKeys) {
            m_windows.removeIf([&](const auto &entry) { return now - entry.value().start >= m_window; });
            // Still full: every key is busy, so a new one is refused rather than an old one forgotten.
            if (m_windows.size() >= kMaxKeys)
                return m_window;
        }
        it = m_windows.insert(key, Window{now, 0});
    }
    if (now - it->start >= m_window)
        *it = Window{now, 0};
    if (it->count >= m_limit) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(it->start + m_window - now);
        return std::max(std::chrono::seconds(1), left);
    }
    ++it->count;
    return std::nullopt;
}

void RateLimit::giveBack(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_windows.find(key);
    if (it != m_windows.end() && it->count > 0)
        --it->count;
}

} // namespace Methods
