#pragma once

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

namespace Protocol::Json {

// A minimal streaming JSON writer over std::string: the server writes whole tables with it,
// so it appends straight into the output without intermediate values.

void appendEscaped(std::string &out, std::string_view utf8); // with the quotes
void appendEscaped(std::string &out, const QString &text);

inline void appendInt(std::string &out, std::int64_t v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

namespace Detail {

// True when v (finite, 0.005 <= |v| < 1e5) is the double nearest to cents / 100, cents > 0 being
// round(|v| * 100): then "cents / 100" in decimals is the shortest form of v. Asked without a
// division: with |v| = m / 2^s exactly, v is nearest when |100 m - cents 2^s| is less than half
// the gap to the next double times 100 * 2^s, that is 50, or 25 where |v| is a power of two and
// cents / 100 lies below it (the gap below a power of two is half the one above). cents / 100
// is never halfway between two doubles: only a multiple of 1/4 could be, and those are doubles.
inline bool isNearestToCents(double v, std::uint64_t cents)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int exponent = int(bits >> 52 & 0x7ff);
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = 1075 - exponent; // |v| = mantissa / 2^shift, 36 <= shift <= 60 here
    if (shift < 1 || shift > 100)
        return false;
    const bool powerOfTwo = mantissa == (std::uint64_t(1) << 52);
    if (shift < 62 && cents < (std::uint64_t(1) << (62 - shift))) {
        // The common case: 100 m < 2^60 and cents 2^s < 2^62, so the difference is exact in
        // 64 bits, without the wide arithmetic below.
        const std::int64_t difference = std::int64_t(mantissa * 100) - std::int64_t(cents << shift);
        const std::int64_t limit = difference > 0 && powerOfTwo ? 25 : 50;
        return difference < limit && difference > -limit;
    }
    __extension__ using Wide = __int128;
    const Wide difference = Wide(mantissa) * 100 - (Wide(cents) << shift);
    const Wide limit = difference > 0 && powerOfTwo ? 25 : 50;
    return difference < limit && difference > -limit;
}

inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

} // namespace Detail

// Writes a finite v at p in the shortest form that reads back exactly, the very characters
// std::to_chars gives; returns the end (at most 24 characters). Money and quantities are
// mostly whole cents below 100,000: those are written from their integer number of cents,
// which is several times faster than the general shortest-form search.
inline char *writeDouble(char *p, double v)
{
    const double magnitude = std::fabs(v);
    if (magnitude < 1e5) {
        // Any near whole number will do (the test below is exact), so no call to round it.
        const auto cents = static_cast<std::uint64_t>(magnitude * 100.0 + 0.5);
        if (cents == 0 ? v == 0.0 && !std::signbit(v) : Detail::isNearestToCents(v, cents)) {
            // Negative zero is left to the general path, which keeps its sign.
            *p = '-';
            p += std::signbit(v);
            const auto whole = static_cast<std::uint32_t>(cents / 100);
            const auto fraction = static_cast<unsigned>(cents - std::uint64_t(whole) * 100);
            p = std::to_chars(p, p + 8, whole).ptr;
            if (fraction != 0) {
                p[0] = '.';
                p[1] = Detail::kDigitPairs[2 * fraction];
                p[2] = Detail::kDigitPairs[2 * fraction + 1];
                p += fraction % 10 != 0 ? 3 : 2;
            }
            return p;
        }
    }
    // "-0" would be read back as the integer 0: negative zero keeps its sign as "-0.0".
    if (v == 0.0 && std::signbit(v)) {
        std::memcpy(p, "-0.0", 4);
        return p + 4;
    }
    // From 2^63 on, the shortest form may be a plain integer (2^64 is "18446744073709552000")
    // that a reader takes for an integer too large for it: such numbers get the exponent form.
    if (magnitude >= 0x1p63)
        return std::to_chars(p, p + 24, v, std::chars_format::scientific).ptr;
    return std::to_chars(p, p + 24, v).ptr;
}

// Shortest form that reads back exactly; NaN and infinities have no JSON form and become null.
inline void appendDouble(std::string &out, double v)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    out.append(buf, writeDouble(buf, v));
}

// Parameters are written with 17 significant digits, never in a locale format.
inline void appendDouble17(std::string &out, double v)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // As in writeDouble: "-0" would be read back as the integer 0.
    if (v == 0.0 && std::signbit(v)) {
        out += "-0.0";
        return;
    }
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    out.append(buf, res.ptr);
}

inline void appendBool(std::string &out, bool v)
{
    out += v ? "true" : "false";
}

} // namespace Protocol::Json
