#pragma once

#include <QLocale>
#include <QString>

namespace Session {

// The money display format "#,###,##0.00" of result tables: digit groups with the
// locale's thousands separator and exactly two decimals (1234.5 → "1.234,50" in Turkish).
QString moneyText(double value, const QLocale &locale = QLocale());

// The format "#,###,##00.00" of the grand totals and the price window: the same with at least
// two digits before the decimal separator (5 → "05,00", 0 → "00,00", 1234.5 → "1.234,50").
QString moneyTextTwoDigits(double value, const QLocale &locale = QLocale());

} // namespace Session
