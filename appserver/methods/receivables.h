#pragma once

// What a customer owes at a day, split into what is overdue and what is not: the one rule
// that the basket's warning (and the order confirmation, which repeats it), the receivables
// report and the customer summary all use, so that no two places show another overdue sum.
//
// Due and overdue: a debt is due on its due date and may be paid on that day without being
// late; it is overdue from the day after its due date on. An invoice due today is therefore
// due, not overdue, everywhere.
//
// Payments settle the debts with the earliest due dates first; only the movements dated on
// or before the day count (a payment booked for a later day has not been made yet).

#include "protocol/expected.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace Methods {

// True when a debt due on `due` is overdue on `day`.
inline bool isOverdue(const QDate &due, const QDate &day)
{
    return due < day;
}

struct Receivables
{
    double balance = 0;  // debts − payments; above 0 the customer owes
    double overdue = 0;  // the unpaid part of the debts overdue at the day
    double notDue = 0;   // the unpaid part of the debts due at the day or later
    QDate oldestOverdue; // due date of the oldest unpaid overdue debt; null when none
    qint64 daysLate(const QDate &day) const { return oldestOverdue.isValid() ? oldestOverdue.daysTo(day) : 0; }
};

// The movements of one customer, fed in due-date order (ties in booking order).
class ReceivablesLedger final
{
public:
    void add(const QString &isoDueDate, double debit, double credit);
    Receivables at(const QDate &day) const;

private:
    struct Debt
    {
        QDate due;
        double amount = 0;
    };
    QList<Debt> m_debts;
    double m_debit = 0;
    double m_credit = 0;
};

// What the ledger reads of the statement h (due date, debit, credit, for ReceivablesLedger::add),
// and the condition, with one placeholder for the ISO day, that keeps the movements dated on
// or before that day.
QString receivablesColumns();
QString receivablesDayCondition();

// One customer's receivables at the day.
Protocol::Expected<Receivables> customerReceivables(const QSqlDatabase &db, int carino, const QDate &day);

} // namespace Methods
