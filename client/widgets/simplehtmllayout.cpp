/*
 * Lays out and paints a small HTML-like document as one horizontal line. The constructor resolves
 * each node's style from its parent's and measures every node once, in document order, into one
 * Box per node. A single width budget is spent along the way, so later nodes get nothing once it
 * runs out. Draw, CollectLinks and CollectPauses then run the same walk over those boxes, so
 * pictures, link areas and pause positions always agree with one another. renderSimpleHtml ties
 * these together into an inset picture for one item.
 */
#include "simplehtmllayout.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Marquee {

namespace {

// Sizes are kept in points at the 96 dots per inch pictures are drawn with.
int pointsOfFont(const QFont &font)
{
    // A point size is preferred; a pixel size is converted at 72 points per 96 pixels, so 16 px
    // gives 12 points. With neither set, 10 points is used.
    if (font.pointSizeF() > 0)
        return int(std::lround(font.pointSizeF()));
    if (font.pixelSize() > 0)
        return int(std::lround(font.pixelSize() * 72.0 / 96.0));
    return 10;
}

int pixelsOfPoints(int points)
{
    // Converts the other way: 12 points gives 16 pixels. The result is at least 1, so a tiny size
    // still makes a font that can be measured.
    return std::max(1, int(std::lround(points * 96.0 / 72.0)));
}

int scaledPoints(int points, int percent)
{
    // Rounds to whole points: 10 points at 70 percent gives 7, and 10 at 125 gives 12.5, which
    // rounds to 13.
    return int(std::lround(points * percent / 100.0));
}

// A whole number as the attributes write them; one that cannot be read counts as 0.
int readNumber(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    // Clamping before narrowing to int keeps a huge written value from wrapping into a negative or
    // a wrong number.
    return int(std::clamp<qlonglong>(value, -1'000'000, 1'000'000));
}

} // namespace

// Areas are searched in the order they were added; walk adds an element's link before its
// children's, so where areas overlap the outer link wins.
int TSimpleLinks::IndexOfLinkAt(const QPoint &point) const
{
    for (int i = 0; i < m_links.size(); ++i) {
        if (m_links[i].area.contains(point))
            return i;
    }
    return -1;
}

// The document is held by reference, so it must outlive the layout. Node 0 is the root, and every
// other node is reached through the children lists.
SimpleHtmlLayout::SimpleHtmlLayout(const TSimpleHTML &document, const QFont &baseFont, const QColor &textColor,
                                   bool rightToLeft, const ImageRequest &images)
    : m_doc(document)
    , m_images(images)
{
    // One Box per node, indexed by node number. measure and walk both rely on this size matching
    // the document.
    m_boxes.resize(size_t(document.nodeCount()));
    Style base;
    base.family = baseFont.family();
    // The base size is kept within the point limits before any element scales it, so relative
    // changes start from a sane value.
    base.points = std::clamp(pointsOfFont(baseFont), kMinPointSize, kMaxPointSize);
    base.bold = baseFont.bold();
    base.italic = baseFont.italic();
    base.underline = baseFont.underline();
    base.strikeOut = baseFont.strikeOut();
    base.color = textColor;
    base.rightToLeft = rightToLeft;
    // Measuring sets m_budget as it goes, so it runs exactly once, here, before any drawing or
    // collecting.
    measure(0, base);
    // The width is already capped at kMaxItemWidth by measure; the height gets its own cap here.
    m_size = QSize(m_boxes[0].width, std::min(m_boxes[0].height, kMaxItemHeight));
}

QFont SimpleHtmlLayout::fontOf(const Style &style) const
{
    QFont font(style.family);
    // Sizes are stored in points but the font is built in pixels, so a style gives the same glyph
    // size whatever the device's DPI.
    font.setPixelSize(pixelsOfPoints(style.points));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

// The parent's style is copied, and the node's tag and DIR attribute only add to it. An unknown
// tag therefore inherits everything unchanged.
auto SimpleHtmlLayout::styled(const Style &parent, const TSimpleHTMLNode &node) const -> Style
{
    Style style = parent;
    const QString &tag = node.tag;
    if (tag == u"FONT") {
        // The face name is cut to 64 characters before it reaches QFont.
        if (const QString face = node.attribute(u"FACE"); !face.isEmpty())
            style.family = face.left(64);
        if (const QString size = node.attribute(u"SIZE"); !size.isEmpty()) {
            bool ok = false;
            if (size.startsWith(u'+') || size.startsWith(u'-')) {
                // A signed SIZE is relative: "+3" on 10 points gives 13, and "-3" gives 7. The
                // delta is limited to 1000 before it is added.
                const int delta = size.sliced(1).toInt(&ok);
                if (ok)
                    style.points += size.startsWith(u'-') ? -std::min(delta, 1000) : std::min(delta, 1000);
            } else if (const int points = size.toInt(&ok); ok) {
                // An unsigned SIZE is read as an absolute size in points; the final clamp below
                // brings it into range.
                style.points = std::clamp(points, -1000, 1000);
            }
        }
        // An unreadable colour leaves the inherited one in place.
        if (const auto color = parseHtmlColor(node.attribute(u"COLOR")))
            style.color = *color;
        if (const auto background = parseHtmlColor(node.attribute(u"BGCOLOR")))
            style.background = *background;
    } else if (tag == u"B" || tag == u"STRONG") {
        style.bold = true;
    } else if (tag == u"I") {
        style.italic = true;
    } else if (tag == u"U") {
        style.underline = true;
    } else if (tag == u"S" || tag == u"STRIKE") {
        style.strikeOut = true;
    } else if (tag == u"SUP") {
        // SUP and SUB shrink the text and set its vertical placement; topOf later uses that
        // placement to raise or lower the box within the line.
        style.points = scaledPoints(style.points, 70);
        style.place = Place::Top;
    } else if (tag == u"SUB") {
        style.points = scaledPoints(style.points, 70);
        style.place = Place::Bottom;
    } else if (tag == u"SMALL") {
        style.points = scaledPoints(style.points, 75);
    } else if (tag == u"BIG") {
        style.points = scaledPoints(style.points, 125);
    }
    // DIR is honoured on any tag and compared without case. Any other value keeps the parent's
    // direction.
    if (const QString dir = node.attribute(u"DIR"); !dir.isEmpty()) {
        if (dir.compare(u"RTL", Qt::CaseInsensitive) == 0)
            style.rightToLeft = true;
        else if (dir.compare(u"LTR", Qt::CaseInsensitive) == 0)
            style.rightToLeft = false;
    }
    // Every style ends within kMinPointSize and kMaxPointSize, whatever the chain of FONT, SMALL
    // and BIG produced.
    style.points = std::clamp(style.points, kMinPointSize, kMaxPointSize);
    return style;
}

QImage SimpleHtmlLayout::picture(const QString &source)
{
    // Null results are cached as well, so the request callback runs once per distinct source,
    // whether or not it found a picture.
    if (const auto found = m_pictures.find(source); found != m_pictures.end())
        return found->second;
    QImage image;
    if (m_images)
        image = m_images(source);
    m_pictures.emplace(source, image);
    return image;
}

// Recursive: a node's width is the sum of its picture, its own text and its children, and its
// height is the largest of them.
void SimpleHtmlLayout::measure(int index, const Style &parentStyle)
{
    const TSimpleHTMLNode &node = m_doc.node(index);
    Box &box = m_boxes[size_t(index)];
    // Text nodes take the parent's style as it is. The style is set before the budget check, so
    // even an unmeasured node has the direction that walk reads.
    box.style = node.isText() ? parentStyle : styled(parentStyle, node);
    // Once the budget is spent, this node and everything after it keep zero size; walk skips them.
    if (m_budget <= 0)
        return;

    if (node.tag == u"IMG") {
        box.picture = true;
        box.image = picture(node.attribute(u"SRC"));
        // A missing WIDTH or HEIGHT falls back to the image's own size. With no image that is 0,
        // which leaves only the spaces.
        const int width = node.hasAttribute(u"WIDTH") ? readNumber(node.attribute(u"WIDTH")) : box.image.width();
        const int height = node.hasAttribute(u"HEIGHT") ? readNumber(node.attribute(u"HEIGHT")) : box.image.height();
        box.hspace = std::clamp(readNumber(node.attribute(u"HSPACE")), 0, kMaxPictureSpace);
        box.vspace = std::clamp(readNumber(node.attribute(u"VSPACE")), 0, kMaxPictureSpace);
        // The spaces are added on both sides: WIDTH 100 with HSPACE 5 takes 110. The total is cut
        // to whatever budget remains.
        box.pictureWidth = std::min(std::clamp(width, 0, kMaxPictureSide) + 2 * box.hspace, m_budget);
        box.pictureHeight = std::min(std::clamp(height, 0, kMaxPictureSide) + 2 * box.vspace, kMaxItemHeight);
        box.width = box.pictureWidth;
        box.height = box.pictureHeight;
        // The picture's width counts against the budget before its own text is measured.
        m_budget -= box.pictureWidth;
    }
    // "<img src=x>text" leaves IMG open around the text: the text follows the picture.
    if (!node.text.isEmpty() && m_budget > 0) {
        // An element's own text, for example the text inside an unclosed IMG, is measured here
        // just like a text node's.
        const QFontMetrics metrics(fontOf(box.style));
        // No glyph is narrower than a pixel, so what lies beyond the budget in characters
        // cannot show; measuring it would only cost time.
        box.text = node.text.left(m_budget);
        // The measured advance is capped at the remaining budget. A cut text therefore still fits
        // and uses the budget up.
        box.textWidth = std::min(metrics.horizontalAdvance(box.text), m_budget);
        box.textHeight = std::min(metrics.height(), kMaxItemHeight);
        box.width += box.textWidth;
        box.height = std::max(box.height, box.textHeight);
        m_budget -= box.textWidth;
    }
    // Children are measured in order with this box's style. Each child draws down the same budget,
    // so a child further right gets whatever earlier ones left.
    for (int child : node.children) {
        measure(child, box.style);
        const Box &measured = m_boxes[size_t(child)];
        box.width += measured.width;
        box.height = std::max(box.height, measured.height);
    }
    // The sum can exceed the cap when children were measured before the budget ran out, so the
    // width is capped again here.
    box.width = std::min(box.width, kMaxItemWidth);
    if (node.tag == u"A")
        box.link = node.attribute(u"HREF");
}

// Returns the top y for a box of the given height. For Bottom, line.bottom() + 1 is the first row
// below the line: a 20-pixel line at y 0 and a box 8 high give 12. Middle gives (20 - 8) / 2 = 6.
int SimpleHtmlLayout::topOf(Place place, int height, const QRect &line, int inset)
{
    switch (place) {
    case Place::Top: return line.top() + inset;
    case Place::Bottom: return line.bottom() + 1 - inset - height;
    case Place::Middle: break;
    }
    return line.top() + (line.height() - height) / 2;
}

void SimpleHtmlLayout::drawPicture(const Box &box, int left, const QRect &line, QPainter &painter) const
{
    // The spaces are removed again, so the image is drawn at its own size inside the reserved
    // area.
    const int width = box.pictureWidth - 2 * box.hspace;
    const int height = box.pictureHeight - 2 * box.vspace;
    if (box.image.isNull() || width <= 0 || height <= 0)
        return;
    // A centred picture ignores VSPACE, while a raised or lowered one keeps it as a gap from the
    // line's edge.
    const int top = box.style.place == Place::Middle ? topOf(Place::Middle, height, line, 0)
                                                     : topOf(box.style.place, height, line, box.vspace);
    // The image is stretched to the requested WIDTH and HEIGHT.
    painter.drawImage(QRect(left + box.hspace, top, width, height), box.image);
}

void SimpleHtmlLayout::drawText(const Box &box, int left, const QRect &line, QPainter &painter) const
{
    if (box.text.isEmpty() || box.textWidth <= 0)
        return;
    const QRect area(left, topOf(box.style.place, box.textHeight, line, 0), box.textWidth, box.textHeight);
    // Only the text's own area is filled, not the whole line height.
    if (box.style.background)
        painter.fillRect(area, *box.style.background);
    painter.setFont(fontOf(box.style));
    painter.setPen(box.style.color);
    // TextDontClip lets glyphs that overhang the measured advance still show.
    int flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignVCenter;
    // Right-to-left text is aligned to the right edge of its area and laid out right to left even
    // if its characters are neutral.
    flags |= box.style.rightToLeft ? (Qt::AlignRight | Qt::TextForceRightToLeft) : Qt::AlignLeft;
    painter.drawText(area, flags, box.text);
}

// One pass serves three callers: whichever of painter, links and pauses is non-null gets the
// drawing, the link areas or the pause positions.
void SimpleHtmlLayout::walk(int index, int left, int right, const QRect &line, QPainter *painter,
                            TSimpleLinks *links, QList<int> *pauses) const
{
    const TSimpleHTMLNode &node = m_doc.node(index);
    const Box &box = m_boxes[size_t(index)];
    // An empty DUR takes no room but still marks where the pause comes.
    if (pauses && node.tag == u"DUR")
        pauses->append(box.style.rightToLeft ? right : left);
    // Nodes measured after the budget ran out stop the walk here, along with their subtree.
    if (box.width <= 0 && box.height <= 0)
        return;
    // The link covers the element's whole span, including its children, at the element's height
    // and placement.
    if (links && !box.link.isEmpty())
        links->add(box.link, QRect(left, topOf(box.style.place, box.height, line, 0), right - left, box.height));

    // The parts follow each other from the left edge, or from the right edge when the element
    // reads right to left: an IMG's picture, the element's own text, its children.
    const bool rtl = box.style.rightToLeft;
    // The edge starts at the span's left end, or at its right end for right-to-left, and moves
    // inwards as parts are placed.
    int edge = rtl ? right : left;
    // place returns a part's left x and moves the edge past it. In right to left, a width of 30 at
    // an edge of 200 gives 170, and the edge becomes 170.
    auto place = [&edge, rtl](int width) {
        const int at = rtl ? edge - width : edge;
        edge += rtl ? -width : width;
        return at;
    };
    if (box.picture) {
        const int at = place(box.pictureWidth);
        if (painter)
            drawPicture(box, at, line, *painter);
    }
    if (box.textWidth > 0) {
        const int at = place(box.textWidth);
        if (painter)
            drawText(box, at, line, *painter);
    }
    for (int child : node.children) {
        // Each child gets a span exactly as wide as its measured box, so its own parts and
        // children fill that span in turn.
        const int at = place(m_boxes[size_t(child)].width);
        walk(child, at, at + m_boxes[size_t(child)].width, line, painter, links, pauses);
    }
}

void SimpleHtmlLayout::Draw(QPainter &painter, const QRect &rect) const
{
    const Box &root = m_boxes[0];
    // A right-to-left root is pushed against the right edge: with rect from 0 to 199 and a root
    // 150 wide, the line starts at 50.
    const int left = root.style.rightToLeft ? rect.right() + 1 - root.width : rect.left();
    walk(0, left, left + root.width, rect, &painter, nullptr);
}

TSimpleLinks SimpleHtmlLayout::CollectLinks(const QRect &rect) const
{
    TSimpleLinks links;
    const Box &root = m_boxes[0];
    const int left = root.style.rightToLeft ? rect.right() + 1 - root.width : rect.left();
    walk(0, left, left + root.width, rect, nullptr, &links);
    return links;
}

QList<int> SimpleHtmlLayout::CollectPauses(const QRect &rect) const
{
    QList<int> pauses;
    const Box &root = m_boxes[0];
    const int left = root.style.rightToLeft ? rect.right() + 1 - root.width : rect.left();
    walk(0, left, left + root.width, rect, nullptr, nullptr, &pauses);
    return pauses;
}

// Returns an empty RenderedHtml, with a null image, when the document measures to nothing.
RenderedHtml renderSimpleHtml(const QString &text, const QFont &font, const QColor &textColor, const QColor &background,
                              bool rightToLeft, const ImageRequest &images, qreal devicePixelRatio)
{
    const TSimpleHTML document(text);
    const SimpleHtmlLayout layout(document, font, textColor, rightToLeft, images);
    // Half of this width is kept free on each side, so the text does not touch the edges of the
    // picture.
    const int average = QFontMetrics(font).averageCharWidth();
    const QSize extent = layout.Extend();
    // The cap allows for the added width, so a document cut at kMaxItemWidth still keeps its
    // margins.
    const int width = std::min(extent.width() + average, kMaxItemWidth + average);
    const int height = extent.height();

    RenderedHtml rendered;
    if (width <= 0 || height <= 0)
        return rendered;
    // The ratio is held between 1 and 3. The picture is allocated at the scaled size but painted
    // in logical pixels.
    const qreal ratio = std::clamp(devicePixelRatio, 1.0, 3.0);
    // An RGB32 picture has no alpha, so it is filled with the background colour before anything is
    // drawn.
    rendered.image = QImage(QSize(width, height) * ratio, QImage::Format_RGB32);
    rendered.image.setDevicePixelRatio(ratio);
    rendered.image.fill(background);
    // Draw, CollectLinks and CollectPauses all get this same rect, so the link areas and pause
    // positions match the painted picture.
    const QRect inset(average / 2, 0, width - average, height);
    {
        // The painter is scoped to end before the picture is returned, which finishes all painting
        // on it.
        QPainter painter(&rendered.image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        layout.Draw(painter, inset);
    }
    rendered.links = layout.CollectLinks(inset);
    rendered.pauses = layout.CollectPauses(inset);
    return rendered;
}

} // namespace Marquee
