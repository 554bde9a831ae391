#pragma once

// How often one key (an address, a computer identifier, a user) may do a thing: at most
// `limit` times in each window of `window`, counted from the first time in the window. What
// is refused says how long to wait. The table of keys is bounded, so a flood of made-up keys
// costs memory once, not without end.

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace Methods {

class RateLimit final
{
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(int limit, std::chrono::seconds window);

    // Counts one more for the key, or says how long until the window has room again.
    std::optional<std::chrono::seconds> take(const QString &key, Clock::time_point now);
    // Gives back what take() counted, for a thing that was not done after all.
    void giveBack(const QString &key);

    int limit() const { return m_limit; }
    std::chrono::seconds window() const { return m_window; }

private:
    struct Window
    {
        Clock::time_point start;
        int count = 0;
    };

    const int m_limit;
    const std::chrono::seconds m_window;
    QMutex m_mutex;
    QHash<QString, Window> m_windows;
};

} // namespace Methods
