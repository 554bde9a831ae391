/*
 * Looks up the character references and the colour names a simple-HTML text may use, each by a
 * linear scan of a fixed table. namedCharacter matches a reference name exactly, case included,
 * and namedCharacterCount gives that table's size. parseHtmlColor takes either "#" with three or
 * six hex digits, or a colour name compared without regard to case, and gives no value for
 * anything else.
 */
#include "simplehtml.h"

#include <array>

// The names a simple-HTML text may use: its character references and its colours.

namespace Marquee {

namespace {

// A reference name as stored, without & or ;, and the UTF-16 code unit it maps to.
struct NamedReference
{
    const char16_t *name;
    char16_t character;
};

// The character references a ticker text may use, with the characters HTML 4 gives them.
constexpr std::array<NamedReference, 60> kNamedReferences{{
    {u"nbsp", 0x00A0},   {u"copy", 0x00A9},   {u"reg", 0x00AE},    {u"trade", 0x2122},  {u"sup1", 0x00B9},
    {u"sup2", 0x00B2},   {u"sup3", 0x00B3},   {u"quot", 0x0022},   {u"amp", 0x0026},    {u"lt", 0x003C},
    {u"gt", 0x003E},     {u"ndash", 0x2013},  {u"mdash", 0x2014},  {u"lsquo", 0x2018},  {u"rsquo", 0x2019},
    {u"ldquo", 0x201C},  {u"rdquo", 0x201D},  {u"bull", 0x2022},   {u"dagger", 0x2020}, {u"Dagger", 0x2021},
    {u"prime", 0x2032},  {u"Prime", 0x2033},  {u"lsaquo", 0x2039}, {u"rsaquo", 0x203A}, {u"tilde", 0x02DC},
    {u"circ", 0x02C6},   {u"spades", 0x2660}, {u"clubs", 0x2663},  {u"hearts", 0x2665}, {u"diams", 0x2666},
    {u"loz", 0x25CA},    {u"larr", 0x2190},   {u"rarr", 0x2192},   {u"uarr", 0x2191},   {u"darr", 0x2193},
    {u"harr", 0x2194},   {u"not", 0x00AC},    {u"frac14", 0x00BC}, {u"frac12", 0x00BD}, {u"frac34", 0x00BE},
    {u"plusmn", 0x00B1}, {u"laquo", 0x00AB},  {u"raquo", 0x00BB},  {u"deg", 0x00B0},    {u"ordf", 0x00AA},
    {u"ordm", 0x00BA},   {u"iexcl", 0x00A1},  {u"iquest", 0x00BF}, {u"euro", 0x20AC},   {u"cent", 0x00A2},
    {u"pound", 0x00A3},  {u"yen", 0x00A5},    {u"curren", 0x00A4}, {u"sect", 0x00A7},   {u"para", 0x00B6},
    {u"macr", 0x00AF},   {u"middot", 0x00B7}, {u"micro", 0x00B5},  {u"times", 0x00D7},  {u"divide", 0x00F7},
}};

} // namespace

// The comparison is case-sensitive, so "dagger" and "Dagger" are separate entries.
std::optional<char16_t> namedCharacter(QStringView name)
{
    for (const NamedReference &reference : kNamedReferences) {
        if (name == QStringView(reference.name))
            return reference.character;
    }
    // An unknown name gives no value; what becomes of its text is left to the caller.
    return std::nullopt;
}

int namedCharacterCount()
{
    // The array's fixed size, as an int.
    return int(kNamedReferences.size());
}

namespace {

struct NamedColor
{
    const char16_t *name;
    QRgb rgb;
};

// The HTML 4 colours, four extra names, and the interface colours of a classic desktop.
constexpr std::array<NamedColor, 50> kNamedColors{{
    {u"Black", 0x000000},
    {u"Maroon", 0x800000},
    {u"Green", 0x008000},
    {u"Olive", 0x808000},
    {u"Navy", 0x000080},
    {u"Purple", 0x800080},
    {u"Teal", 0x008080},
    {u"Gray", 0x808080},
    {u"Silver", 0xC0C0C0},
    {u"Red", 0xFF0000},
    {u"Lime", 0x00FF00},
    {u"Yellow", 0xFFFF00},
    {u"Blue", 0x0000FF},
    {u"Fuchsia", 0xFF00FF},
    {u"Aqua", 0x00FFFF},
    {u"White", 0xFFFFFF},
    {u"MoneyGreen", 0xC0DCC0},
    {u"SkyBlue", 0xA6CAF0},
    {u"Cream", 0xFFFBF0},
    {u"MedGray", 0xA0A0A4},
    {u"ActiveBorder", 0xB4B4B4},
    {u"ActiveCaption", 0x99B4D1},
    {u"AppWorkSpace", 0xABABAB},
    {u"Background", 0x000000},
    {u"BtnFace", 0xF0F0F0},
    {u"BtnHighlight", 0xFFFFFF},
    {u"BtnShadow", 0xA0A0A0},
    {u"BtnText", 0x000000},
    {u"CaptionText", 0x000000},
    {u"GradientActiveCaption", 0xB9D1EA},
    {u"GradientInactiveCaption", 0xD7E4F2},
    {u"GrayText", 0x6D6D6D},
    {u"Highlight", 0x0078D7},
    {u"HighlightText", 0xFFFFFF},
    {u"HotLight", 0x0066CC},
    {u"InactiveBorder", 0xF4F7FC},
    {u"InactiveCaption", 0xBFCDDB},
    {u"InactiveCaptionText", 0x000000},
    {u"InfoBk", 0xFFFFE1},
    {u"InfoText", 0x000000},
    {u"Menu", 0xF0F0F0},
    {u"MenuBar", 0xF0F0F0},
    {u"MenuHighlight", 0x3399FF},
    {u"MenuText", 0x000000},
    {u"ScrollBar", 0xC8C8C8},
    {u"3DDkShadow", 0x696969},
    {u"3DLight", 0xE3E3E3},
    {u"Window", 0xFFFFFF},
    {u"WindowFrame", 0x646464},
    {u"WindowText", 0x000000},
}};

// Reads hex digits of either case into an int; any other character gives no value. parseHtmlColor
// passes only 3 or 6 digits, at most 0xFFFFFF, so value cannot overflow.
std::optional<int> hexDigits(QStringView digits)
{
    int value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Each digit shifts the value one hex place: "1F" gives 1 * 16 + 15 = 31.
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::optional<QColor> parseHtmlColor(QStringView value)
{
    // A leading '#' always means a hex colour; names are not tried for it.
    if (value.startsWith(u'#')) {
        const QStringView digits = value.sliced(1);
        // Only the short and long forms count: "#" alone or "#1234" give no value.
        if (digits.size() != 3 && digits.size() != 6)
            return std::nullopt;
        const auto number = hexDigits(digits);
        if (!number)
            return std::nullopt;
        // Six digits split into three bytes: "#12ABEF" gives red 0x12, green 0xAB, blue 0xEF.
        if (digits.size() == 6)
            return QColor((*number >> 16) & 0xFF, (*number >> 8) & 0xFF, *number & 0xFF);
        // Three digits give one nibble each, times 17 to repeat the digit: "#A3F" gives 170, 51,
        // 255.
        if (digits.size() == 3)
            return QColor(((*number >> 8) & 0xF) * 17, ((*number >> 4) & 0xF) * 17, (*number & 0xF) * 17);
        return std::nullopt;
    }
    for (const NamedColor &named : kNamedColors) {
        // Names match without regard to case, so "skyblue" finds "SkyBlue"; the first matching
        // entry wins.
        if (value.compare(QStringView(named.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(named.rgb);
    }
    return std::nullopt;
}

} // namespace Marquee
