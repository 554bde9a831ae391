#include "moneyformat.h"

#include <cmath>

namespace Session {

QString moneyText(double value, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // A value that rounds to zero shows without a sign, never as "-0,00".
    if (std::round(value * 100.0) == 0.0)
        value = 0.0;
    return grouped.toString(value, 'f', 2);
}

QString moneyTextTwoDigits(double value, const QLocale &locale)
{
    QString text = moneyText(value, locale);
    const QString digitsBefore = text.section(locale.decimalPoint(), 0, 0);
    const bool negative = digitsBefore.startsWith(locale.negativeSign());
    if (digitsBefore.size() - (negative ? locale.negativeSign().size() : 0) < 2)
        text.insert(negative ? locale.negativeSign().size() : 0, locale.zeroDigit());
    return text;
}

} // namespace Session
