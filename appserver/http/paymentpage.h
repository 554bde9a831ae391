#pragma once

#include "listener.h"

#include "appserver/methods/ratelimit.h"

#include <QString>

#include <chrono>
#include <string_view>

namespace Store {
class Database;
}

namespace Http {

// tahsilkart.html: the card-payment page. GET shows the customer's name and balance as the
// program sent them, with the payment form, once the address's signature shows that a user
// who may pay for that customer made it. POST checks the form, records the payment as a
// collection of the account and shows the receipt's numbers. The form carries a signed,
// one-time key: a payment sent twice (a double click, a reload) is recorded once. No card
// number or security code is kept or written anywhere; only the last four digits. The page
// may not be framed, and one address may post the form kPostsPerAddress times in
// kPostWindow (then 429 with Retry-After).
class PaymentPage final
{
public:
    explicit PaymentPage(Store::Database &db);

    void show(std::string_view query, Response &response) const;
    // address: the caller's, as the connection gives it (a forwarded address could be made up).
    void submit(const Request &request, const QString &address, Response &response);

    static constexpr int kPostsPerAddress = 20;
    static constexpr std::chrono::seconds kPostWindow{60 * 60};

private:
    Store::Database &m_db;
    Methods::RateLimit m_posts;
};

} // namespace Http
