#pragma once

// The arithmetic of money that the server and the client must do alike, so that a line or an
// order shows the same figures in every window: one rounding rule, one discount chain, one
// way from a line's quantity, price, rates and tax rate to its amounts, and one way from the
// lines' amounts to the five totals of a basket or an order.

#include <array>

namespace Protocol {

// x rounded to two decimals: written as text with exactly two decimals, a half rounded away
// from zero (0.125 → 0.13, −0.125 → −0.13), and read back. The rounding looks at the value as
// it is stored, so 1.005, which is stored as 1.00499…, gives 1.00, and 1031.235, stored as
// 1031.2349…, gives 1031.23. NaN and infinities come back unchanged; no result is −0.
double Yuvarla2(double x);

using DiscountRates = std::array<double, 4>;

// `amount` after the four discounts one after the other (a rate of 0 or below is skipped),
// not rounded.
double afterDiscounts(double amount, const DiscountRates &rates);

// The net amount of a line: the discounts on quantity × price, rounded once. The net price of
// one piece in the product lists is this with a quantity of 1.
double lineNet(double quantity, double unitPrice, const DiscountRates &rates);

// The price of one piece with tax, from its rounded net price: what the product lists show as
// the price with tax and what the add/change dialog shows beside "KDV Dahil:".
double priceWithTax(double netUnitPrice, double taxRate);

// The amounts of a basket or order line, each rounded to two decimals.
struct LineAmounts
{
    double gross = 0;    // TUTAR: quantity × unit price, the list amount
    double discount = 0; // INDIRIMTUTAR: gross − net
    double net = 0;      // NETTUTAR: lineNet
    double tax = 0;      // VERGITUTARI: net × tax rate
    double netUnit = 0;  // NETBIRIMFIYAT: net ÷ quantity (0 for no quantity)
};
LineAmounts lineAmounts(double quantity, double unitPrice, const DiscountRates &rates, double taxRate);

// The five totals of a set of lines, summed line by line in the order given, every single
// addition rounded: a basket's selected lines, an order's lines, a list of orders' amounts.
struct Totals
{
    double gross = 0;    // "Toplam": the sum of TUTAR
    double discount = 0; // "İndirim Toplam": the sum of INDIRIMTUTAR
    double net = 0;      // "Ara Toplam": gross − discount
    double tax = 0;      // "Vergi": the sum of VERGITUTARI
    double total = 0;    // "Genel Toplam": net + tax, what the customer owes
};

class TotalsSum final
{
public:
    void add(double gross, double discount, double tax);
    void add(const LineAmounts &line) { add(line.gross, line.discount, line.tax); }
    Totals totals() const;

private:
    double m_gross = 0;
    double m_discount = 0;
    double m_tax = 0;
};

} // namespace Protocol
