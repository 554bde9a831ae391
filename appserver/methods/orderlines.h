#pragma once

// Order lines as the account windows list them (the lines of one order, the open balances,
// all order lines of a customer): one column set for the three, amounts computed here.

#include "protocol/clienttable.h"
#include "protocol/expected.h"
#include "protocol/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace Methods {

// The amounts of one basket or order line (the wire library's rule, which the client's price
// panel and totals follow too).
using Protocol::LineAmounts;
LineAmounts lineAmounts(double quantity, double unitPrice, const double rates[4], double taxRate);

// INDIRIMYAZI: the rates above 0 joined with "+" ("10+5"), "0" when there is none.
QString discountText(const double rates[4]);

// Every amount of money the server computes is rounded by this one rule, the client's: two
// decimals, a half away from zero, on the value as stored.
inline double round2(double value)
{
    return Protocol::Yuvarla2(value);
}

// The order lines that match `where` (a condition over the order line l and its order s,
// with "?" placeholders for binds), in order number and line order.
Protocol::Expected<Protocol::ClientTable> orderLines(const QSqlDatabase &db, const QString &where,
                                                     const QVariantList &binds);

} // namespace Methods

namespace Methods {

// One order with its names resolved and its line amounts summed.
struct OrderSummary
{
    int idno = 0;
    int carino = 0;
    QString moment; // stored "YYYY-MM-DD HH:MM:SS"
    QString currency;
    double rate = 1;
    int placedBy = 0;
    QString placedByName;
    QString customerCode;
    QString customerName;
    QString repName; // the customer's representative
    QString deliveryName;
    QString cargoTypeName;
    QString carrierName;
    QString stateName;
    QString message; // the customer's
    QString ourNote;
    // The order's amounts, summed from its lines as the basket totals, the order detail and
    // the confirmation sum them: list total, discount, net, tax and what the customer owes.
    Protocol::Totals amounts;
};

// Orders matching `where` (over the order s), newest first: the latest day first, and within
// a day the order placed last (the highest number) first.
Protocol::Expected<QList<OrderSummary>> orderSummaries(const QSqlDatabase &db, const QString &where,
                                                       const QVariantList &binds);

} // namespace Methods
