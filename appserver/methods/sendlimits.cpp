/*
 * Counts each send against four rate limits that share one window: per computer, per user, per
 * address, and one shared key for everyone. take charges them in that order and, when one refuses,
 * gives back the ones already charged, so a refused send counts nothing. giveBack undoes a send
 * that was counted but not kept, and tryAgainIn turns the wait into minutes for the user.
 */
#include "sendlimits.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace Methods {

SendLimits::SendLimits(const Numbers &numbers)
    : m_numbers(numbers)
    , m_perComputer(numbers.perComputer, numbers.window)
    , m_perUser(numbers.perUser, numbers.window)
    , m_perAddress(numbers.perAddress, numbers.window)
    , m_all(numbers.all, numbers.window)
{}

std::optional<std::chrono::seconds> SendLimits::take(const QString &computer, const QString &user,
                                                     const QString &address, RateLimit::Clock::time_point now)
{
    struct Count
    {
        RateLimit *limit;
        const QString *key;
    };
    const QString everyone = u"*"_s;
    const Count counts[] = {{&m_perComputer, &computer}, {&m_perUser, &user}, {&m_perAddress, &address},
                            {&m_all, &everyone}};
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        if (counts[i].key->isEmpty())
            continue;
        if (const auto wait = counts[i].limit->take(*counts[i].key, now)) {
            // Only the keys before i were counted, and take skipped the empty ones, so only those
            // are given back.
            for (std::size_t j = 0; j < i; ++j) {
                if (!counts[j].key->isEmpty())
                    counts[j].limit->giveBack(*counts[j].key);
            }
            return wait;
        }
    }
    return std::nullopt;
}

void SendLimits::giveBack(const QString &computer, const QString &user, const QString &address)
{
    if (!computer.isEmpty())
        m_perComputer.giveBack(computer);
    if (!user.isEmpty())
        m_perUser.giveBack(user);
    if (!address.isEmpty())
        m_perAddress.giveBack(address);
    m_all.giveBack(u"*"_s);
}

QString SendLimits::tryAgainIn(std::chrono::seconds wait)
{
    // Rounds up to whole minutes, at least one: a 61-second wait gives (61 + 59) / 60 = 2, and a
    // zero wait still gives 1.
    const qint64 minutes = std::max<qint64>(1, (wait.count() + 59) / 60);
    return u"Lütfen %1 dakika sonra tekrar deneyiniz."_s.arg(minutes);
}

} // namespace Methods
