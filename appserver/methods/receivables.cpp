#include "receivables.h"

#include "orderlines.h"

#include "appserver/store/sql.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Methods {

void ReceivablesLedger::add(const QString &isoDueDate, double debit, double credit)
{
    if (debit > 0) {
        m_debts.append({QDate::fromString(isoDueDate.left(10), Qt::ISODate), debit});
        m_debit = round2(m_debit + debit);
    }
    if (credit > 0)
        m_credit = round2(m_credit + credit);
}

Receivables ReceivablesLedger::at(const QDate &day) const
{
    Receivables r;
    r.balance = round2(m_debit - m_credit);
    double unspent = m_credit;
    for (const Debt &debt : m_debts) {
        const double settled = std::min(unspent, debt.amount);
        unspent = round2(unspent - settled);
        const double left = round2(debt.amount - settled);
        if (left <= 0)
            continue;
        // A debt without a readable due date has no term to be late against.
        if (debt.due.isValid() && isOverdue(debt.due, day)) {
            r.overdue = round2(r.overdue + left);
            if (!r.oldestOverdue.isValid())
                r.oldestOverdue = debt.due;
        } else {
            r.notDue = round2(r.notDue + left);
        }
    }
    return r;
}

QString receivablesColumns()
{
    return u"h.vade_tarihi, h.borc, h.alacak"_s;
}

QString receivablesDayCondition()
{
    return u"SUBSTR(h.tarih, 1, 10) <= ?"_s;
}

Protocol::Expected<Receivables> customerReceivables(const QSqlDatabase &db, int carino, const QDate &day)
{
    auto moves =
        Store::exec(db,
                    u"SELECT "_s + receivablesColumns() + u" FROM cari_hareketler h WHERE h.carino = ? AND "_s +
                        receivablesDayCondition() + u" ORDER BY h.vade_tarihi, h.idno"_s,
                    {carino, day.toString(Qt::ISODate)});
    if (!moves)
        return moves.error();
    ReceivablesLedger ledger;
    while (moves->next())
        ledger.add(moves->value(0).toString(), moves->value(1).toDouble(), moves->value(2).toDouble());
    return ledger.at(day);
}

} // namespace Methods
