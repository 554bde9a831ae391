/*
 * Parses a small HTML subset into a flat list of nodes linked by parent and child indexes, and
 * decodes character references. SimpleHTMLParser walks the text once with a cursor, collecting
 * plain text in a pending buffer. Each tag, each comment and the end of input places that buffer
 * either as the open element's own text or as a text node. m_open tracks the innermost open
 * element and m_depth the nesting; any fault calls fail(), which stops the loop and keeps the
 * nodes built so far. readReference serves both text and attribute values, decodeReferences serves
 * values, and dumpTree prints the finished tree.
 */
#include "simplehtml.h"

#include <QStringBuilder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Marquee {

namespace {

bool isAsciiLetterOrDigit(QChar c)
{
    // Only ASCII counts, so tag names, attribute names and reference names never contain letters
    // of other scripts.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isBlank(QChar c)
{
    // The blanks skipped between parts of a tag; form feed and other Unicode spaces are not among
    // them.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A reference starting at text[at] == '&': its character and its length, or nullopt when it is
// not one the text may use.
struct Reference
{
    // The decoded UTF-16 unit.
    char16_t character;
    // Characters consumed from '&' through ';' inclusive, for example 5 for "&#65;".
    qsizetype length;
};

std::optional<Reference> readReference(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype n = text.size();
    // Only decimal numeric references are read; "&#x41;" has no digit after '#' and so is no
    // reference.
    if (i < n && text[i] == u'#') {
        ++i;
        const qsizetype digitsFrom = i;
        quint32 code = 0;
        bool nonZero = false;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            const int digit = text[i].unicode() - u'0';
            nonZero = nonZero || digit != 0;
            // The code is reduced modulo 65536 at each digit, so long digit runs cannot overflow:
            // "&#65601;" gives 65.
            code = (code * 10 + quint32(digit)) % 65536;
            ++i;
        }
        // At least one digit, not all of them zeros, and a closing ';' are required, so "&#0;" and
        // "&#65" are no references.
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
    // Names are case-sensitive runs of ASCII letters and digits looked up by namedCharacter; an
    // unknown name is no reference.
    if (const auto character = namedCharacter(text.sliced(nameFrom, i - nameFrom)))
        return Reference{*character, i + 1 - at};
    return std::nullopt;
}

} // namespace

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
        // The shape is '&', an optional '#', one or more letters or digits, and then ';'.
        if (end < text.size() && text[end] == u'#')
            ++end;
        while (end < text.size() && isAsciiLetterOrDigit(text[end]))
            ++end;
        const bool shaped = end > i + 1 && end < text.size() && text[end] == u';';
        // With Drop, a shaped but unusable reference such as "&foo;" or "&#0;" vanishes whole.
        // With Keep, or when unshaped as in "& x", only the '&' is copied here and the rest
        // follows as ordinary text.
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
    // The first attribute whose name matches without regard to case; the parser stores no empty
    // values, so for a parsed node an empty result means absent.
    for (const TSimpleHTMLAttribute &attribute : attributes) {
        if (name.compare(attribute.name, Qt::CaseInsensitive) == 0)
            return attribute.value;
    }
    return {};
}

bool TSimpleHTMLNode::hasAttribute(QStringView name) const
{
    // True only for stored attributes, so a name written without a value, or with an empty one,
    // reads as absent.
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
        // The root is always node 0 and the first m_open, so every element found lands under it.
        TSimpleHTMLNode root;
        root.tag = u"HTML"_s;
        m_doc.m_nodes.push_back(std::move(root));
        // The loop ends at the end of input or at the first fault.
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
        // After a fault, the pending text is not placed.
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
        // An element still open at the end marks the document not valid, though its nodes are
        // kept.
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
        // The limit counts the root too; reaching it fails the parse and returns -1.
        if (int(m_doc.m_nodes.size()) >= kMaxNodes) {
            fail();
            return -1;
        }
        node.parent = m_open;
        const int index = int(m_doc.m_nodes.size());
        // push_back may move the nodes, so no reference into m_nodes may be held across addNode;
        // the parent is indexed afresh here.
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
        // Text just before an end tag becomes the element's own text when it has no children; any
        // other text becomes a text node, so "<B>x<I>y</I>z</B>" gives B{"x" I"y" "z"}.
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
            // An '&' that starts no usable reference is kept as a character and the following text
            // is read on as usual, so unknown references in text stay as written.
            m_pending.append(u'&');
            ++m_at;
        }
    }

    void comment()
    {
        // Text before a comment always becomes a text node, never own text.
        placePending(false);
        // The search starts after "<!--", so "<!-->" does not close itself; an unterminated
        // comment fails the parse.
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
        // Pending text is placed before the cursor moves, because endTag decides whether it may
        // become own text.
        placePending(endTag);
        m_at += endTag ? 2 : 1;
        // Names are upper-cased for storage and matching; a tag with no name, such as "<!DOCTYPE"
        // or "< b>", fails.
        const QString name = readName().toUpper();
        if (name.isEmpty()) {
            fail();
            return;
        }
        // Blanks after the name are allowed, as in "</b >".
        skipBlanks();
        if (endTag)
            closeElement(name);
        else
            openElement(name);
    }

    void closeElement(const QString &name)
    {
        const TSimpleHTMLNode &open = m_doc.m_nodes[size_t(m_open)];
        // Only the innermost open element may be closed, and the root never may, so "</HTML>"
        // fails; nothing closes open children implicitly.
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
        // Attributes are read until '>' or the '/' of "/>"; an attribute that returns false has
        // already called fail().
        while (!atEnd() && m_text[m_at] != u'>' && m_text[m_at] != u'/') {
            if (!attribute(element))
                return;
        }
        if (atEnd()) {
            fail();
            return;
        }
        // A '/' must be followed directly by '>'; such an element is added but not opened.
        const bool empty = m_text[m_at] == u'/';
        if (empty && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != u'>')) {
            fail();
            return;
        }
        m_at += empty ? 2 : 1;
        // The depth limit applies only to elements that would open, and it is checked before the
        // node is added.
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
        // A name without '=' gets an empty value, which is not stored.
        if (!atEnd() && m_text[m_at] == u'=') {
            ++m_at;
            if (atEnd() || m_text[m_at] == u'>') {
                fail();
                return false;
            }
            // After '=', only spaces are skipped, not other blanks.
            while (!atEnd() && m_text[m_at] == u' ')
                ++m_at;
            if (atEnd()) {
                fail();
                return false;
            }
            const QChar quote = m_text[m_at];
            qsizetype end;
            if (quote == u'"' || quote == u'\'') {
                // A quoted value runs to the next quote of the same kind and may hold '>' and
                // blanks.
                end = m_text.indexOf(quote, m_at + 1);
                if (end < 0) {
                    fail();
                    return false;
                }
                value = decodeReferences(m_text.sliced(m_at + 1, end - m_at - 1), UnknownReference::Drop);
                m_at = end + 1;
            } else {
                // An unquoted value runs to a space or '>', so a '/' belongs to it: "<A h=x/>"
                // gives h = "x/" and an open element.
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
        // Empty values, whether written empty or decoded to nothing, are left out.
        if (value.isEmpty())
            return true;
        // A repeated name, compared without regard to case, replaces the earlier value but keeps
        // the earlier spelling and position.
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
    // A view only; the text must outlive the parser, which holds because the constructor runs it
    // at once.
    QStringView m_text;
    // Cursor into m_text; everything before it has been consumed.
    qsizetype m_at = 0;
    // Index of the innermost open element; 0 is the root.
    int m_open = 0;
    // Number of elements open under the root, never more than kMaxNestingDepth.
    int m_depth = 0;
    // Text read since the last tag or comment, with references already decoded.
    QString m_pending;
};

TSimpleHTML::TSimpleHTML(QStringView text)
{
    // The whole parse runs here; isValid tells afterwards whether it reached the end without a
    // fault.
    SimpleHTMLParser(*this, text).run();
}

namespace {

// Recursion depth follows element nesting, which the parser caps at kMaxNestingDepth.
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
    // Own text follows the attributes; by the node invariant an element shows either this or a
    // child list.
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

// For example, "<B c=red>x</B>" dumps as HTML{B[c=red]"x"}.
QString dumpTree(const TSimpleHTML &document)
{
    QString out;
    dumpNode(document, 0, out);
    return out;
}

} // namespace Marquee
