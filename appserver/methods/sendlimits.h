#pragma once

// What anyone may make the server keep for the distributor to read (a mail, a request from
// the web form): so many in each window per computer identifier, per user and per address,
// and so many from everyone together, so that a flood costs its sender a wait and the
// database a bounded growth instead of costing the distributor his mailbox.

#include "ratelimit.h"

#include <QString>

#include <chrono>
#include <optional>

namespace Methods {

class SendLimits final
{
public:
    struct Numbers
    {
        int perComputer = 0;
        int perUser = 0;
        int perAddress = 0;
        int all = 0;
        std::chrono::seconds window{std::chrono::hours(1)};
    };

    explicit SendLimits(const Numbers &numbers);

    // Counts one for each key (an empty one is not counted) and for everyone, or, when one of
    // them is used up, counts nothing and says how long to wait.
    std::optional<std::chrono::seconds> take(const QString &computer, const QString &user, const QString &address,
                                             RateLimit::Clock::time_point now);
    // For one that was counted but not kept after all.
    void giveBack(const QString &computer, const QString &user, const QString &address);

    const Numbers &numbers() const { return m_numbers; }

    // "Lütfen N dakika sonra tekrar deneyiniz." for a wait.
    static QString tryAgainIn(std::chrono::seconds wait);

private:
    const Numbers m_numbers;
    RateLimit m_perComputer;
    RateLimit m_perUser;
    RateLimit m_perAddress;
    RateLimit m_all;
};

// The bounds of the mail operations and of the web request form.
inline constexpr SendLimits::Numbers kMailLimits{5, 10, 10, 200};
inline constexpr SendLimits::Numbers kRequestFormLimits{3, 3, 10, 200};
// Mails waiting for the relay (or for one to be configured): past this, new ones are refused.
inline constexpr int kOutboxBound = 500;

} // namespace Methods
