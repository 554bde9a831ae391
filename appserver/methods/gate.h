#pragma once

// Who may call: the user name and password a request carries (HTTP Basic, as a DataSnap REST
// connection sends them) or that its session record carries are checked against the users,
// under the login throttle, and a check that passed is kept with the session id for the
// session's life, so a signed-in client costs one check per session. What the caller may
// then name by number is access.h's.
//
// The throttle never locks the rightful user out. Failures are counted for the user at the
// address they come from, and that count alone slows a check that comes from the user's own
// computer: one that carries the computer identifier registered for him, or that comes from
// an address where such a check passed within the last hours. Every other check (a guesser
// who has the name only) also waits on the count of the user from anywhere and of its
// address, whose delays stop growing at a ceiling and never become a lock, so what a
// guesser spends bounds how many passwords he may try, and the office behind one address
// is slowed by him, never shut out.

#include "caller.h"
#include "throttle.h"

#include "protocol/records.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

namespace Methods {

// Why a call is refused before its method runs, with the HTTP status it is answered with.
struct Refusal
{
    int status = 0; // 401: no or wrong credentials, 403: not the caller's, 429: wait
    QString message;
    std::chrono::seconds retryAfter{0}; // for 429
};

struct Credentials
{
    QString name;
    QString password;
};

// The name and password of an "Authorization: Basic ..." value; nullopt for another scheme or
// a value that does not decode to NAME:PASSWORD.
std::optional<Credentials> basicCredentials(std::string_view authorization);

class Gate final
{
public:
    struct Options
    {
        // The user at one address: every check counts here, the rightful user's own typing
        // mistakes included.
        ThrottlePolicy perUserAtAddress{3, std::chrono::minutes(5), std::chrono::hours(1)};
        // The user from anywhere and the address for anyone: only checks that do not come from
        // the user's own computer. An address gets more free failures than a user: an office
        // behind one address has many users who mistype now and then.
        ThrottlePolicy perUser{5, std::chrono::seconds(60), std::chrono::hours(1)};
        ThrottlePolicy perAddress{10, std::chrono::seconds(30), std::chrono::minutes(15)};
        // How long an address where the user's own computer signed him in counts as his.
        std::chrono::seconds trustAddressFor{std::chrono::hours(12)};
        std::chrono::seconds sessionLifetime{20 * 60};
    };
    using Clock = LoginThrottle::Clock;

    explicit Gate(Options options);
    Gate()
        : Gate(Options{})
    {}

    // What an inactive user is told. Refused: that his account is inactive, before his password
    // is looked at, so the answer is the same whatever he typed. Checked: his password is
    // checked as an active user's is and he is the caller if it is right (the login's own
    // comparison needs it); the call decides.
    enum class Inactive { Refused, Checked };

    // The user the credentials name, if the password is his. computerId: the computer
    // identifier the request carries, if any. sessionKey: the session id the client will send
    // next; empty keeps nothing.
    std::variant<Caller, Refusal> verify(const QSqlDatabase &db, const Credentials &credentials, const QString &address,
                                         const QString &computerId, std::string_view sessionKey,
                                         Inactive inactive = Inactive::Refused);

    // The same check for the user a session record names by number, with its name, password
    // and computer identifier; an inactive user is refused (Inactive::Refused).
    std::variant<Caller, Refusal> verifyRecord(const QSqlDatabase &db, const Protocol::TSonucBilgisi &record,
                                               const QString &address, std::string_view sessionKey);

    // For tests of the timings: the clock the throttle and the kept checks run on.
    void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

private:
    struct Stored
    {
        bool found = false;
        bool fromHisComputer = false; // the request's computer identifier is registered for him
        QString password;             // as the row keeps it: a hash, or from before hashes as typed
        QString paymentKey;           // the row's
        Caller caller;
    };
    std::variant<Caller, Refusal> check(const Stored &user, const QString &key, const QString &password,
                                        const QString &address, Clock::time_point now);
    bool trusted(const QString &userAtAddress, Clock::time_point now);
    void trust(const QString &userAtAddress, Clock::time_point now);
    std::optional<Refusal> refusedInactive(const Stored &user, const QString &password) const;
    QByteArray keptKey(std::string_view sessionKey, QStringView kind, const QString &name,
                       const QString &password) const;
    std::optional<Caller> kept(const QByteArray &key, Clock::time_point now);
    void keep(const QByteArray &key, const Caller &caller, Clock::time_point now);

    Options m_options;
    std::function<Clock::time_point()> m_clock;
    LoginThrottle m_usersAtAddresses;
    LoginThrottle m_users;
    LoginThrottle m_addresses;

    struct Kept
    {
        Caller caller;
        Clock::time_point until;
    };
    QMutex m_keptMutex;
    QHash<QByteArray, Kept> m_kept;
    QHash<QString, Clock::time_point> m_trusted; // user and address → until; under m_keptMutex
};

// The refusal of a call that names a customer or document by number without credentials.
Refusal credentialsMissing();

} // namespace Methods
