#include "money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace Protocol {

double Yuvarla2(double x)
{
    if (!std::isfinite(x))
        return x;
    // x × 100 is exact in long double (53 + 7 bits fit its 64-bit mantissa), so a half is
    // recognised on the stored value itself, not on a decimal shortening of it.
    static_assert(sizeof(long double) > sizeof(double), "the exact product needs a wider type");
    const long double hundredfold = static_cast<long double>(x) * 100.0L;
    const long double whole = std::trunc(hundredfold);
    const long double fraction = hundredfold - whole;
    long double cents = whole;
    if (std::fabs(fraction) >= 0.5L)
        cents += hundredfold < 0 ? -1.0L : 1.0L;

    // The nearest double to cents / 100. While the cents are a whole number a double holds
    // exactly, one division is rounded once from that exact quotient, as reading the decimal
    // text of it is; zero is the positive one either way.
    if (std::fabs(cents) < 0x1p53L) {
        if (cents == 0)
            return 0.0;
        return static_cast<double>(cents) / 100.0;
    }
    // Beyond: the cents as decimal text with the point before the last two digits, read back.
    char digits[64];
    const int length = std::snprintf(digits, sizeof digits, "%.0Lf", std::fabs(cents));
    if (length <= 0 || length >= int(sizeof digits))
        return x;
    std::string text(digits, size_t(length));
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), '0');
    text.insert(text.size() - 2, 1, '.');
    if (cents < 0) // a value that rounds to zero reads back as 0, never as −0
        text.insert(0, 1, '-');
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return x;
    return result;
}

double afterDiscounts(double amount, const DiscountRates &rates)
{
    for (const double rate : rates) {
        if (rate > 0)
            amount = amount - amount * rate / 100;
    }
    return amount;
}

double lineNet(double quantity, double unitPrice, const DiscountRates &rates)
{
    return Yuvarla2(afterDiscounts(unitPrice * quantity, rates));
}

double priceWithTax(double netUnitPrice, double taxRate)
{
    return Yuvarla2(netUnitPrice * (1 + taxRate / 100));
}

LineAmounts lineAmounts(double quantity, double unitPrice, const DiscountRates &rates, double taxRate)
{
    LineAmounts a;
    a.gross = Yuvarla2(unitPrice * quantity);
    a.net = lineNet(quantity, unitPrice, rates);
    a.discount = Yuvarla2(a.gross - a.net);
    a.tax = Yuvarla2(a.net * taxRate / 100);
    a.netUnit = quantity != 0 ? Yuvarla2(a.net / quantity) : 0.0;
    return a;
}

void TotalsSum::add(double gross, double discount, double tax)
{
    m_gross = Yuvarla2(m_gross + gross);
    m_discount = Yuvarla2(m_discount + discount);
    m_tax = Yuvarla2(m_tax + tax);
}

Totals TotalsSum::totals() const
{
    Totals t;
    t.gross = m_gross;
    t.discount = m_discount;
    t.tax = m_tax;
    t.net = Yuvarla2(m_gross - m_discount);
    t.total = Yuvarla2(t.net + t.tax);
    return t;
}

} // namespace Protocol
