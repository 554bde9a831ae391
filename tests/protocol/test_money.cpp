// The money arithmetic both programs share: the rounding against an exact decimal reading of
// the stored value, a line's amounts for awkward prices and discount chains, and the totals.

#include "protocol/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

using Protocol::Yuvarla2;

namespace {

// The rounding worked out by hand on the exact decimal expansion of the stored double (glibc
// prints it digit for digit): the cents, plus one away from zero when the rest is half a cent
// or more.
double roundedByDigits(double x)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.120f", std::fabs(x));
    std::string text(buffer);
    const size_t point = text.find('.');
    std::string cents = text.substr(0, point) + text.substr(point + 1, 2);
    if (text[point + 3] >= '5') {
        int i = int(cents.size()) - 1;
        while (i >= 0 && cents[size_t(i)] == '9')
            cents[size_t(i--)] = '0';
        if (i < 0)
            cents.insert(0, 1, '1');
        else
            ++cents[size_t(i)];
    }
    const std::string rounded = cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
    const double value = std::strtod(rounded.c_str(), nullptr);
    return x < 0 && value != 0 ? -value : value;
}

TEST(Money, RoundingLooksAtTheStoredValue)
{
    const struct
    {
        double in;
        double out;
        const char *why;
    } cases[] = {
        {1031.235, 1031.23, "stored as 1031.2349…"},
        {1374.98 * 0.75, 1031.24, "stored as 1031.2350…01"},
        {1000.02 * 0.75, 750.01, "a 25 % discount: 750.01499…, while × 100 gives exactly 75001.5"},
        {2.675, 2.67, "× 100 gives exactly 267.5, the value is below it"},
        {8.345, 8.35, "stored as 8.3450…06"},
        {0.125, 0.13, "an exact half goes away from zero"},
        {-0.125, -0.13, "and so does a negative one"},
        {0.005, 0.01, "stored as 0.0050…01"},
        {-0.005, -0.01, ""},
        {0.00499999, 0, ""},
        {1.005, 1.00, "stored as 1.00499…"},
        {0.1 + 0.2, 0.3, ""},
        {1237.476, 1237.48, ""},
        {99999999.995, 100000000.0, "the carry runs through every digit"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Yuvarla2(c.in), c.out) << c.in << " " << c.why;
        EXPECT_EQ(Yuvarla2(c.in), roundedByDigits(c.in)) << c.in;
    }
    EXPECT_FALSE(std::signbit(Yuvarla2(-0.001))) << "no negative zero to show as -0,00";
    EXPECT_TRUE(std::isnan(Yuvarla2(std::numeric_limits<double>::quiet_NaN())));

    // Every amount with a half cent up to 2 000, both signs: where × 100 lands on a half in
    // floating point, the stored value decides, not the product.
    int mismatches = 0;
    for (int k = 0; k < 200000 && mismatches < 5; ++k) {
        const double x = (k + 0.5) / 100.0;
        for (const double v : {x, -x}) {
            if (Yuvarla2(v) != roundedByDigits(v)) {
                ADD_FAILURE() << "Yuvarla2(" << v << ") = " << Yuvarla2(v) << ", by its digits " << roundedByDigits(v);
                ++mismatches;
            }
        }
    }
}

// Amounts of every size the program meets and beyond, with any fraction: from cents to the
// largest amounts whose cents a double still holds, and past them.
TEST(Money, RoundingAgreesWithTheDigitsAtEveryMagnitude)
{
    std::mt19937_64 random(20261214);
    int mismatches = 0;
    for (double magnitude = 1e-3; magnitude < 1e17 && mismatches < 5; magnitude *= 10) {
        std::uniform_real_distribution<double> within(0, magnitude);
        for (int i = 0; i < 5000 && mismatches < 5; ++i) {
            const double x = within(random);
            for (const double v : {x, -x}) {
                if (Yuvarla2(v) != roundedByDigits(v) ||
                    std::signbit(Yuvarla2(v)) != std::signbit(roundedByDigits(v))) {
                    ADD_FAILURE() << std::setprecision(17) << "Yuvarla2(" << v << ") = " << Yuvarla2(v)
                                  << ", by its digits " << roundedByDigits(v);
                    ++mismatches;
                }
            }
        }
    }
}

TEST(Money, LineAmountsOfAwkwardPricesAndDiscountChains)
{
    const struct
    {
        double price;
        double quantity;
        Protocol::DiscountRates rates;
        double taxRate;
        double gross, discount, net, tax, netUnit;
        double unitWithTax; // priceWithTax(lineNet of one piece)
    } cases[] = {
        // A two-step discount chain, then single discounts that land on half a cent.
        {100, 1, {10, 5, 0, 0}, 20, 100, 14.5, 85.5, 17.1, 85.5, 102.6},
        {1000.02, 1, {25, 0, 0, 0}, 20, 1000.02, 250.01, 750.01, 150.0, 750.01, 900.01},
        {1178.52, 1, {12.5, 0, 0, 0}, 20, 1178.52, 147.32, 1031.2, 206.24, 1031.2, 1237.44},
        {1374.98, 1, {25, 0, 0, 0}, 20, 1374.98, 343.74, 1031.24, 206.25, 1031.24, 1237.49},
        // Chains of three and four discounts.
        {1299.99, 1, {15, 10, 5, 0}, 20, 1299.99, 355.22, 944.77, 188.95, 944.77, 1133.72},
        {87.35, 7, {12.5, 7.5, 3, 1}, 10, 611.45, 136.2, 475.25, 47.52, 67.89, 74.68},
        {0.35, 3, {33.3, 0, 0, 0}, 1, 1.05, 0.35, 0.70, 0.01, 0.23, 0.23},
        {1.01, 3, {33.3, 0, 0, 0}, 20, 3.03, 1.01, 2.02, 0.40, 0.67, 0.80},
        // A rate of 0 or below is skipped; no quantity gives no net price of a piece.
        {100, 1, {-5, 0, 0, 0}, 20, 100, 0, 100, 20, 100, 120},
        {12.5, 0, {10, 0, 0, 0}, 20, 0, 0, 0, 0, 0, 13.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " × " << c.quantity << " less " << c.rates[0] << "+" << c.rates[1]
                                        << "+" << c.rates[2] << "+" << c.rates[3]);
        const Protocol::LineAmounts a = Protocol::lineAmounts(c.quantity, c.price, c.rates, c.taxRate);
        EXPECT_EQ(a.gross, c.gross);
        EXPECT_EQ(a.discount, c.discount);
        EXPECT_EQ(a.net, c.net);
        EXPECT_EQ(a.tax, c.tax);
        EXPECT_EQ(a.netUnit, c.netUnit);
        EXPECT_EQ(Yuvarla2(a.gross - a.discount), a.net) << "list amount less discount is the net";
        const double pieceNet = Protocol::lineNet(1, c.price, c.rates);
        EXPECT_EQ(Protocol::priceWithTax(pieceNet, c.taxRate), c.unitWithTax);
    }
}

TEST(Money, TotalsRoundEveryAddition)
{
    Protocol::TotalsSum none;
    EXPECT_EQ(none.totals().total, 0.0);

    Protocol::TotalsSum two;
    two.add(100, 10, 16.2);
    two.add(50.25, 0, 9.1);
    const Protocol::Totals t = two.totals();
    EXPECT_EQ(t.gross, 150.25);
    EXPECT_EQ(t.discount, 10.0);
    EXPECT_EQ(t.net, 140.25);
    EXPECT_EQ(t.tax, 25.3);
    EXPECT_EQ(t.total, 165.55);

    Protocol::TotalsSum tiny;
    for (int i = 0; i < 3; ++i)
        tiny.add(0.004, 0, 0);
    EXPECT_EQ(tiny.totals().gross, 0.0) << "0.004 three times stays 0.00, each addition rounded";
}

} // namespace
