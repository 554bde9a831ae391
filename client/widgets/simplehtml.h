#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace Marquee {

// The limits that keep a hostile text (the ticker comes from the server) from costing more
// than a ticker is worth: deeper nesting or more elements stop the parse like any other
// fault, and what was built so far is still shown.
inline constexpr int kMaxNestingDepth = 64;
inline constexpr int kMaxNodes = 20000;

struct TSimpleHTMLAttribute
{
    QString name; // as written; compared without regard to case
    QString value;
    bool operator==(const TSimpleHTMLAttribute &) const = default;
};

// One node of the tree. A text node has an empty tag. An element has either its own text
// (the text before its end tag when it has no children) or children, never both.
struct TSimpleHTMLNode
{
    int parent = -1; // index in the document's node list; -1 for the root
    QString tag;     // upper case
    QString text;
    std::vector<int> children;
    QList<TSimpleHTMLAttribute> attributes;

    bool isText() const { return tag.isEmpty(); }
    // The value of an attribute, empty when absent.
    QString attribute(QStringView name) const;
    bool hasAttribute(QStringView name) const;
};

// A parsed simple-HTML text: node 0 is the root "HTML" element. Parsing never throws and
// never fails as a whole; a fault stops it and marks the document not valid, keeping the
// nodes built so far.
class TSimpleHTML final
{
public:
    explicit TSimpleHTML(QStringView text);

    bool isValid() const { return m_valid; }
    const TSimpleHTMLNode &root() const { return m_nodes.front(); }
    const TSimpleHTMLNode &node(int index) const { return m_nodes[size_t(index)]; }
    int nodeCount() const { return int(m_nodes.size()); }

private:
    friend class SimpleHTMLParser;
    std::vector<TSimpleHTMLNode> m_nodes;
    bool m_valid = true;
};

// The character a named reference stands for ("amp" → '&'); case-sensitive. The 60 names.
std::optional<char16_t> namedCharacter(QStringView name);
int namedCharacterCount();

// Replaces the character references of a text. Text keeps an unknown reference as written;
// an attribute value drops it.
enum class UnknownReference { Keep, Drop };
QString decodeReferences(QStringView text, UnknownReference unknown);

// "#RRGGBB", "#RGB", or a colour name (compared without regard to case); nullopt for
// anything else.
std::optional<QColor> parseHtmlColor(QStringView value);

// A short text form of the tree for tests and diagnostics:
//   element: TAG[name=value,...]{children} or TAG"own text"; text node: "text".
QString dumpTree(const TSimpleHTML &document);

} // namespace Marquee
