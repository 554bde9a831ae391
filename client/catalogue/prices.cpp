#include "prices.h"

namespace Catalogue {

PriceLine SatirHesapla(const PriceInputs &in)
{
    PriceLine line;
    // The net and the price with tax come from the rules the server fills the product lists
    // and the basket with, so the dialog shows the figures the lists show.
    const double gross = in.price * in.quantity;
    line.indtutar = gross - Protocol::afterDiscounts(gross, in.rates);
    line.net = Protocol::lineNet(in.quantity, in.price, in.rates);
    line.unitNet = in.quantity == 0 ? 0 : Yuvarla2(line.net / in.quantity);
    line.kdvdahiltutar = Protocol::priceWithTax(line.unitNet, in.taxRate);
    line.geneltutar = Yuvarla2(line.kdvdahiltutar * in.quantity);
    return line;
}

bool discountLineVisible(const std::array<double, 4> &rates)
{
    return rates[0] + rates[1] + rates[2] + rates[3] > 1;
}

double priceWithoutTax(double price)
{
    return price / 1.2;
}

} // namespace Catalogue
