#pragma once

#include "protocol/expected.h"

#include <QDate>
#include <QString>

namespace Store {
class Database;
}

namespace Http {

// A card payment as the page's form sends it, after its checks.
struct CardPayment
{
    qint32 carino = 0;
    QString holder;   // name on the card
    QString lastFour; // the only digits of the number that are kept
    qint64 cents = 0; // amount in kuruş
    QString key;      // the form's one-time key
};

// What the form typed, as it came.
struct CardForm
{
    QString holder, number, month, year, code, amount;
};

// The amount a customer typed ("1250", "1250,50", "1250.5") in kuruş; refuses anything that is
// not a plain positive number with at most two decimals (no exponent, no signs, no text).
Protocol::Expected<qint64> parseAmount(const QString &typed);

// True when the digits pass the Luhn check.
bool luhnValid(const QString &digits);

// Checks the form in the order of its fields; the error is the Turkish message for the page.
// The limit is in kuruş; today decides whether the card has expired.
Protocol::Expected<CardPayment> checkCardForm(const CardForm &form, qint64 limitCents, const QDate &today);

// The result of a recorded payment, for the page and the receipt.
struct RecordedPayment
{
    qint32 sirano = 0; // SanalposSiranoVer / SAnalPosPdfVer number
    QString evrakno;   // the collection's document number in the statement
    QString approval;  // the approval code
    qint64 cents = 0;
    bool repeated = false; // the key had been used: this is the payment made with it then
};

// Records the payment as a collection of the account (collection with its row, the card
// payment behind it, the statement row, the account's credit) in one transaction. A key that
// was used before records nothing and answers the payment made with it.
Protocol::Expected<RecordedPayment> recordCardPayment(Store::Database &db, const CardPayment &payment);

// Cards that the reference bank declines, so the refusal can be seen.
bool declinedTestCard(const QString &digits);

} // namespace Http
