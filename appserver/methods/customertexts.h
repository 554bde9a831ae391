#pragma once

// The folded search text of every customer, held in memory for the customer search.
//
// A representative searches his customers by part of a code, a name, a contact, a city, a
// district or a special code. Folding those texts (Turkish letters, case) for 10,000
// customers on every search costs far more than the search itself, and the texts change
// seldom, so one copy per database and process is kept with cariler's change number
// (dataversions.h): a change to cariler by anyone makes the next search read it again.
// Which customers the caller may see is not decided here: the search hands the matching
// numbers to the query that applies the caller's rule.

#include "protocol/expected.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

namespace Methods {

class CustomerTexts final
{
public:
    // The texts as they are now, read again when cariler's change number moved.
    static Protocol::Expected<std::shared_ptr<const CustomerTexts>> current(const QSqlDatabase &db);

    // The numbers of the customers whose text holds every one of `words` (folded, none
    // empty), ascending.
    QList<int> matching(const QStringList &words) const;

private:
    struct Customer
    {
        int carino = 0;
        QString text; // folded: code, name, contact, city, district, special code
    };
    std::vector<Customer> m_customers; // ascending by number
};

} // namespace Methods
