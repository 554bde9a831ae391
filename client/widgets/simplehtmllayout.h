#pragma once

#include "simplehtml.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace Marquee {

// What a rendered text may cost at most. A document wider than kMaxItemWidth is cut there
// (what lies beyond is neither measured nor drawn); sizes in points, pictures and their spaces
// are held within these bounds whatever the text asks for.
inline constexpr int kMaxItemWidth = 16384;
inline constexpr int kMaxItemHeight = 512;
inline constexpr int kMinPointSize = 1;
inline constexpr int kMaxPointSize = 144;
inline constexpr int kMaxPictureSide = 2048;
inline constexpr int kMaxPictureSpace = 256;

struct TSimpleLink
{
    QString href;
    QRect area;
    bool operator==(const TSimpleLink &) const = default;
};

// The link areas of a rendered item, in the item's own coordinates, in document order.
class TSimpleLinks final
{
public:
    void add(const QString &href, const QRect &area) { m_links.append({href, area}); }
    void clear() { m_links.clear(); }
    int count() const { return int(m_links.size()); }
    const TSimpleLink &at(int index) const { return m_links[index]; }
    // The first link whose area holds the point, or -1.
    int IndexOfLinkAt(const QPoint &point) const;

private:
    QList<TSimpleLink> m_links;
};

// A picture named by an IMG element's SRC, asked for once per distinct source.
using ImageRequest = std::function<QImage(const QString &source)>;

// The one-line layout of a parsed document with a base font and colour: its extent, its
// drawing and its link areas, all from one measurement. Pure painting on any QPaintDevice.
class SimpleHtmlLayout final
{
public:
    SimpleHtmlLayout(const TSimpleHTML &document, const QFont &baseFont, const QColor &textColor,
                     bool rightToLeft = false, const ImageRequest &images = {});

    // The document's width and height (the tallest node is the line).
    QSize Extend() const { return m_size; }
    // Draws the line into rect; nodes are placed within rect's width from its left edge (or its
    // right edge in right-to-left layout) and centred, raised or lowered within its height.
    void Draw(QPainter &painter, const QRect &rect) const;
    // The link areas as Draw would place them in rect.
    TSimpleLinks CollectLinks(const QRect &rect) const;
    // Where each DUR element begins, as Draw would place it in rect, in document order: the
    // marquee pauses there before scrolling on.
    QList<int> CollectPauses(const QRect &rect) const;

private:
    enum class Place { Middle, Top, Bottom };
    struct Style
    {
        QString family;
        int points = 10;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        QColor color;
        std::optional<QColor> background;
        Place place = Place::Middle;
        bool rightToLeft = false;
    };
    struct Box
    {
        Style style;
        QString text; // what a text node (or an element's own text) draws, cut to the budget
        int textWidth = 0;
        int textHeight = 0;
        int width = 0; // the whole node's
        int height = 0;
        bool picture = false;
        int pictureWidth = 0; // an IMG's own part of width and height, spaces included
        int pictureHeight = 0;
        QImage image;
        int hspace = 0;
        int vspace = 0;
        QString link; // an A element's HREF
    };

    Style styled(const Style &parent, const TSimpleHTMLNode &node) const;
    void measure(int index, const Style &parentStyle);
    QImage picture(const QString &source);
    QFont fontOf(const Style &style) const;
    // The horizontal span a child takes within its parent's span, advancing edge.
    void walk(int index, int left, int right, const QRect &line, QPainter *painter, TSimpleLinks *links,
              QList<int> *pauses = nullptr) const;
    static int topOf(Place place, int height, const QRect &line, int inset);
    void drawPicture(const Box &box, int left, const QRect &line, QPainter &painter) const;
    void drawText(const Box &box, int left, const QRect &line, QPainter &painter) const;

    const TSimpleHTML &m_doc;
    ImageRequest m_images;
    std::map<QString, QImage> m_pictures;
    std::vector<Box> m_boxes;
    QSize m_size;
    int m_budget = kMaxItemWidth;
};

// The whole document's rendering as an item picture: the document inset by half an average
// character width on each side over the background, with its links in picture coordinates.
struct RenderedHtml
{
    QImage image;
    TSimpleLinks links;
    QList<int> pauses; // x of each DUR element in the picture, in document order
};
RenderedHtml renderSimpleHtml(const QString &text, const QFont &font, const QColor &textColor, const QColor &background,
                              bool rightToLeft, const ImageRequest &images, qreal devicePixelRatio = 1.0);

} // namespace Marquee
