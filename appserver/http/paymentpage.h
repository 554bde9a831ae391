#pragma once

#include "listener.h"

#include <QString>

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
// number or security code is kept or written anywhere; only the last four digits.
class PaymentPage final
{
public:
    explicit PaymentPage(Store::Database &db);

    void show(std::string_view query, Response &response) const;
    void submit(const Request &request, Response &response) const;

private:
    Store::Database &m_db;
};

} // namespace Http
