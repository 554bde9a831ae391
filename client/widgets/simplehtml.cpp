#include "simplehtml.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Marquee {

namespace {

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

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A reference starting at text[at] == '&': its character and its length, or nullopt when it is
// not one the text may use.
struct Reference
{
    char16_t character;
    qsizetype length;
};

std::optional<Reference> readReference(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'#') {
        ++i;
        const qsizetype digitsFrom = i;
        quint32 code = 0;
        bool nonZero = false;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            const int digit = text[i].unicode() - u'0';
            nonZero = nonZero || digit != 0;
            code = (code * 10 + quint32(digit)) % 65536;
            ++i;
        }
        if (i == digitsFrom || !nonZero || i >= n || text[i] != u';')
            return std::nullopt;
        char16_t character = char16_t(code);
        // A value that wraps to 0 or lands on half of a surrogate pair is no character.
        if (character == 0 || QChar::isSurrogate(character))
            character = 0xFFFD;
        return Reference{character, i + 1 - at};
    }
    const qsizetype nameFrom = i;
    while (i < n && isAsciiLetterOrDigit(text[i]))
        ++i;
    if (i == nameFrom || i >= n || text[i] != u';')
        return std::nullopt;
    if (const auto character = namedCharacter(text.sliced(nameFrom, i - nameFrom)))
        return Reference{*character, i + 1 - at};
    return std::nullopt;
}

} // namespace

std::optional<char16_t> namedCharacter(QStringView name)
{
    for (const NamedReference &reference : kNamedReferences) {
        if (name == QStringView(reference.name))
            return reference.character;
    }
    return std::nullopt;
}

int namedCharacterCount()
{
    return int(kNamedReferences.size());
}

QString decodeReferences(QStringView text, UnknownReference unknown)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'&') {
            result.append(text[i]);
            ++i;
            continue;
        }
        if (const auto reference = readReference(text, i)) {
            result.append(QChar(reference->character));
            i += reference->length;
            continue;
        }
        // Not a reference the text may use: as written, or (in a value) without the reference
        // when it has the reference's shape, '&' name ';'.
        qsizetype end = i + 1;
        if (end < text.size() && text[end] == u'#')
            ++end;
        while (end < text.size() && isAsciiLetterOrDigit(text[end]))
            ++end;
        const bool shaped = end > i + 1 && end < text.size() && text[end] == u';';
        if (unknown == UnknownReference::Drop && shaped) {
            i = end + 1;
            continue;
        }
        result.append(text[i]);
        ++i;
    }
    return result;
}

QString TSimpleHTMLNode::attribute(QStringView name) const
{
    for (const TSimpleHTMLAttribute &attribute : attributes) {
        if (name.compare(attribute.name, Qt::CaseInsensitive) == 0)
            return attribute.value;
    }
    return {};
}

bool TSimpleHTMLNode::hasAttribute(QStringView name) const
{
    return std::any_of(attributes.begin(), attributes.end(), [name](const TSimpleHTMLAttribute &attribute) {
        return name.compare(attribute.name, Qt::CaseInsensitive) == 0;
    });
}

// The parser reads the text once from left to right; every fault ends it through fail().
class SimpleHTMLParser final
{
public:
    SimpleHTMLParser(TSimpleHTML &document, QStringView text)
        : m_doc(document)
        , m_text(text)
    {}

    void run()
    {
        TSimpleHTMLNode root;
        root.tag = u"HTML"_s;
        m_doc.m_nodes.push_back(std::move(root));
        while (m_at < m_text.size() && m_doc.m_valid) {
            const QChar c = m_text[m_at];
            if (c == u'<') {
                if (m_text.sliced(m_at).startsWith(u"<!--"))
                    comment();
                else
                    tag();
            } else if (c == u'&') {
                reference();
            } else {
                m_pending.append(c);
                ++m_at;
            }
        }
        if (!m_doc.m_valid)
            return;
        // The text after the last tag: the open element's own text when it has no children.
        if (!m_pending.isEmpty()) {
            TSimpleHTMLNode &open = m_doc.m_nodes[size_t(m_open)];
            if (open.children.empty())
                open.text = m_pending;
            else
                appendText(m_pending);
            m_pending.clear();
        }
        if (m_open != 0)
            m_doc.m_valid = false;
    }

private:
    void fail() { m_doc.m_valid = false; }

    bool atEnd() const { return m_at >= m_text.size(); }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_text[m_at]))
            ++m_at;
    }

    QString readName()
    {
        const qsizetype from = m_at;
        while (!atEnd() && isAsciiLetterOrDigit(m_text[m_at]))
            ++m_at;
        return m_text.sliced(from, m_at - from).toString();
    }

    int addNode(TSimpleHTMLNode node)
    {
        if (int(m_doc.m_nodes.size()) >= kMaxNodes) {
            fail();
            return -1;
        }
        node.parent = m_open;
        const int index = int(m_doc.m_nodes.size());
        m_doc.m_nodes.push_back(std::move(node));
        m_doc.m_nodes[size_t(m_open)].children.push_back(index);
        return index;
    }

    void appendText(const QString &text)
    {
        TSimpleHTMLNode node;
        node.text = text;
        addNode(std::move(node));
    }

    // The text collected since the last tag, placed as the tag that begins now requires.
    void placePending(bool endTag)
    {
        if (m_pending.isEmpty())
            return;
        TSimpleHTMLNode &open = m_doc.m_nodes[size_t(m_open)];
        if (endTag && open.children.empty())
            open.text = m_pending;
        else
            appendText(m_pending);
        m_pending.clear();
    }

    void reference()
    {
        if (const auto found = readReference(m_text, m_at)) {
            m_pending.append(QChar(found->character));
            m_at += found->length;
        } else {
            m_pending.append(u'&');
            ++m_at;
        }
    }

    void comment()
    {
        placePending(false);
        const qsizetype end = m_text.indexOf(u"-->", m_at + 4);
        if (end < 0) {
            fail();
            return;
        }
        m_at = end + 3;
    }

    void tag()
    {
        const bool endTag = m_at + 1 < m_text.size() && m_text[m_at + 1] == u'/';
        placePending(endTag);
        m_at += endTag ? 2 : 1;
        const QString name = readName().toUpper();
        if (name.isEmpty()) {
            fail();
            return;
        }
        skipBlanks();
        if (endTag)
            closeElement(name);
        else
            openElement(name);
    }

    void closeElement(const QString &name)
    {
        const TSimpleHTMLNode &open = m_doc.m_nodes[size_t(m_open)];
        if (m_open == 0 || open.tag != name || atEnd() || m_text[m_at] != u'>') {
            fail();
            return;
        }
        ++m_at;
        m_open = open.parent;
        --m_depth;
    }

    void openElement(const QString &name)
    {
        TSimpleHTMLNode element;
        element.tag = name;
        while (!atEnd() && m_text[m_at] != u'>' && m_text[m_at] != u'/') {
            if (!attribute(element))
                return;
        }
        if (atEnd()) {
            fail();
            return;
        }
        const bool empty = m_text[m_at] == u'/';
        if (empty && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != u'>')) {
            fail();
            return;
        }
        m_at += empty ? 2 : 1;
        if (!empty && m_depth >= kMaxNestingDepth) {
            fail();
            return;
        }
        const int index = addNode(std::move(element));
        if (index < 0 || empty)
            return;
        m_open = index;
        ++m_depth;
    }

    bool attribute(TSimpleHTMLNode &element)
    {
        const QString name = readName();
        if (name.isEmpty()) {
            fail();
            return false;
        }
        skipBlanks();
        QString value;
        if (!atEnd() && m_text[m_at] == u'=') {
            ++m_at;
            if (atEnd() || m_text[m_at] == u'>') {
                fail();
                return false;
            }
            while (!atEnd() && m_text[m_at] == u' ')
                ++m_at;
            if (atEnd()) {
                fail();
                return false;
            }
            const QChar quote = m_text[m_at];
            qsizetype end;
            if (quote == u'"' || quote == u'\'') {
                end = m_text.indexOf(quote, m_at + 1);
                if (end < 0) {
                    fail();
                    return false;
                }
                value = decodeReferences(m_text.sliced(m_at + 1, end - m_at - 1), UnknownReference::Drop);
                m_at = end + 1;
            } else {
                end = m_at;
                while (end < m_text.size() && m_text[end] != u' ' && m_text[end] != u'>')
                    ++end;
                if (end >= m_text.size()) {
                    fail();
                    return false;
                }
                value = decodeReferences(m_text.sliced(m_at, end - m_at), UnknownReference::Drop);
                m_at = end;
            }
            skipBlanks();
        }
        if (value.isEmpty())
            return true;
        for (TSimpleHTMLAttribute &existing : element.attributes) {
            if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
                existing.value = value;
                return true;
            }
        }
        element.attributes.append({name, value});
        return true;
    }

    TSimpleHTML &m_doc;
    QStringView m_text;
    qsizetype m_at = 0;
    int m_open = 0;
    int m_depth = 0;
    QString m_pending;
};

TSimpleHTML::TSimpleHTML(QStringView text)
{
    SimpleHTMLParser(*this, text).run();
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
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::optional<QColor> parseHtmlColor(QStringView value)
{
    if (value.startsWith(u'#')) {
        const QStringView digits = value.sliced(1);
        if (digits.size() != 3 && digits.size() != 6)
            return std::nullopt;
        const auto number = hexDigits(digits);
        if (!number)
            return std::nullopt;
        if (digits.size() == 6)
            return QColor((*number >> 16) & 0xFF, (*number >> 8) & 0xFF, *number & 0xFF);
        if (digits.size() == 3)
            return QColor(((*number >> 8) & 0xF) * 17, ((*number >> 4) & 0xF) * 17, (*number & 0xF) * 17);
        return std::nullopt;
    }
    for (const NamedColor &named : kNamedColors) {
        if (value.compare(QStringView(named.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(named.rgb);
    }
    return std::nullopt;
}

namespace {

void dumpNode(const TSimpleHTML &document, int index, QString &out)
{
    const TSimpleHTMLNode &node = document.node(index);
    if (node.isText()) {
        out += u'"' % node.text % u'"';
        return;
    }
    out += node.tag;
    if (!node.attributes.isEmpty()) {
        out += u'[';
        for (qsizetype i = 0; i < node.attributes.size(); ++i) {
            if (i > 0)
                out += u',';
            out += node.attributes[i].name % u'=' % node.attributes[i].value;
        }
        out += u']';
    }
    if (!node.text.isEmpty())
        out += u'"' % node.text % u'"';
    if (!node.children.empty()) {
        out += u'{';
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i > 0)
                out += u' ';
            dumpNode(document, node.children[i], out);
        }
        out += u'}';
    }
}

} // namespace

QString dumpTree(const TSimpleHTML &document)
{
    QString out;
    dumpNode(document, 0, out);
    return out;
}

} // namespace Marquee
