// The items of the marquee and what the pointer does over them: rendering an item once into
// its picture, the link under the pointer, and opening it.
#include "realtimemarquee.h"

#include "client/platform/services.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace Marquee {

bool isOpenableLink(const QString &link)
{
    // The trimmed text must parse in strict mode as an absolute URL with a host, so "mailto:x" and
    // "page.html" give false; the scheme is compared in lower case, so "HTTPS" passes.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

void TMarqueeItem::setText(const QString &text)
{
    // An unchanged value neither discards the picture nor relays out the strip.
    if (text == m_text)
        return;
    m_text = text;
    m_owner->itemChanged(*this, true);
}

void TMarqueeItem::setStyle(TMarqueeStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_owner->itemChanged(*this, true);
}

void TMarqueeItem::setAlignment(TMarqueeAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    // The picture is dropped only when vertical, where prepare wraps and aligns the text inside
    // it; horizontally itemRect applies the alignment and the picture stays.
    m_owner->itemChanged(*this, m_owner->Orientation() == TMarqueeOrientation::moVertical);
}

void TRealTimeMarquee::prepare(TMarqueeItem &item)
{
    if (item.m_prepared)
        return;
    // The flag is set before rendering, so an item that renders to nothing is not rendered again
    // on every frame; itemChanged and discardAll clear it.
    item.m_prepared = true;
    item.m_links.clear();
    item.m_pauses.clear();
    const QColor background = palette().color(backgroundRole());
    const QColor ink = palette().color(foregroundRole());
    const QFontMetrics metrics(font());
    // The average character width pads the text, half on each side, as the drawText rectangle
    // below shows.
    const int average = metrics.averageCharWidth();
    const qreal ratio = devicePixelRatioF();
    switch (item.m_style) {
    case TMarqueeStyle::msText: {
        const bool vertical = m_orientation == TMarqueeOrientation::moVertical;
        // What lies beyond the widest picture the marquee keeps cannot show.
        const QString text = item.m_text.left(kMaxItemWidth);
        int flags = Qt::TextExpandTabs;
        QSize textSize;
        if (vertical) {
            flags |= Qt::TextWordWrap | (item.m_alignment == TMarqueeAlignment::maLeftOrTop       ? Qt::AlignLeft
                                         : item.m_alignment == TMarqueeAlignment::maRightOrBottom ? Qt::AlignRight
                                                                                                  : Qt::AlignHCenter);
            // Vertically the text wraps to the widget's width less the padding, at least 1 pixel,
            // within kMaxItemHeight.
            textSize =
                metrics.boundingRect(QRect(0, 0, std::max(1, width() - average), kMaxItemHeight), flags, text).size();
        } else {
            flags |= Qt::TextSingleLine;
            textSize = metrics.size(flags, text);
        }
        // Example: text 120 pixels wide with an average of 8 gives a picture 128 wide; both sides
        // are capped at the kept maximum.
        const QSize size(std::min(textSize.width() + average, kMaxItemWidth),
                         std::min(textSize.height(), kMaxItemHeight));
        item.m_size = size;
        if (size.isEmpty())
            break;
        // The image holds device pixels: 128 × 20 at ratio 2 becomes 256 × 40, and setting the
        // ratio lets the painter work in the logical size.
        item.m_bitmap = QImage(size * ratio, QImage::Format_RGB32);
        item.m_bitmap.setDevicePixelRatio(ratio);
        item.m_bitmap.fill(background);
        QPainter painter(&item.m_bitmap);
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(QRect(average / 2, 0, size.width() - average, size.height()), flags, text);
        break;
    }
    case TMarqueeStyle::msHTML: {
        const ImageRequest images = [this](const QString &source) {
            // Without a handler a picture stays empty: a text from elsewhere never reads a file
            // of this computer.
            return m_onImage ? m_onImage(*this, source) : QImage();
        };
        RenderedHtml rendered =
            renderSimpleHtml(item.m_text, font(), ink, background, layoutDirection() == Qt::RightToLeft, images, ratio);
        item.m_bitmap = std::move(rendered.image);
        item.m_links = std::move(rendered.links);
        item.m_pauses = std::move(rendered.pauses);
        // m_size is in logical pixels, the units itemRect places the item in.
        item.m_size = item.m_bitmap.isNull() ? QSize() : item.m_bitmap.deviceIndependentSize().toSize();
        break;
    }
    case TMarqueeStyle::msOwnerDraw: {
        QImage bitmap;
        if (m_onDrawItem)
            m_onDrawItem(*this, item, bitmap);
        // An oversized picture from the handler keeps only its top-left part within the limits;
        // with no handler the picture stays null and the size empty.
        if (bitmap.width() > kMaxItemWidth || bitmap.height() > kMaxItemHeight)
            bitmap =
                bitmap.copy(0, 0, std::min(bitmap.width(), kMaxItemWidth), std::min(bitmap.height(), kMaxItemHeight));
        item.m_bitmap = bitmap;
        item.m_size = bitmap.isNull() ? QSize() : bitmap.deviceIndependentSize().toSize();
        break;
    }
    }
}

void TRealTimeMarquee::evaluateCursor(const QPoint &at)
{
    QString link;
    if (isEnabled()) {
        // Items are checked in the order visit reports them, newest first; the first HTML item
        // under the point that has a link there decides, and a disabled marquee finds no link.
        for (const auto &[index, rect] : visibleItemRects()) {
            const TMarqueeItem &item = *m_items[size_t(index)];
            if (item.m_style != TMarqueeStyle::msHTML || !rect.contains(at))
                continue;
            // Links are looked up in the item's own coordinates, with its top-left corner as the
            // origin.
            const int found = item.m_links.IndexOfLinkAt(at - rect.topLeft());
            if (found >= 0) {
                link = item.m_links.at(found).href;
                break;
            }
        }
    }
    // Cursor and tooltip change only when the link does, so moving within one link leaves the
    // tooltip alone.
    if (link == m_activeLink)
        return;
    m_activeLink = link;
    if (link.isEmpty()) {
        unsetCursor();
        setToolTip({});
    } else {
        setCursor(Qt::PointingHandCursor);
        // Where a link leads shows before it is followed.
        setToolTip(link);
    }
}

void TRealTimeMarquee::mouseMoveEvent(QMouseEvent *event)
{
    // The position is kept so runFrame can check the link again while the content moves under a
    // still pointer.
    m_mouseAt = event->position().toPoint();
    m_mouseInside = true;
    evaluateCursor(m_mouseAt);
    QWidget::mouseMoveEvent(event);
}

void TRealTimeMarquee::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The link is looked up again at the release point, as the strip may have moved since the last
    // mouse move.
    evaluateCursor(event->position().toPoint());
    if (m_activeLink.isEmpty())
        return;
    // A link handler takes over; without one, openLink opens only what isOpenableLink accepts.
    if (m_onLink)
        m_onLink(*this, m_activeLink);
    else
        openLink(m_activeLink);
}

void TRealTimeMarquee::openLink(const QString &link)
{
    if (isOpenableLink(link))
        Platform::services().openUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}

void TRealTimeMarquee::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseInside = true;
    m_mouseAt = event->position().toPoint();
    emit OnMouseEnter();
}

void TRealTimeMarquee::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseInside = false;
    // Leaving clears the link, so neither the hand cursor nor the tooltip stays behind.
    if (!m_activeLink.isEmpty()) {
        m_activeLink.clear();
        unsetCursor();
        setToolTip({});
    }
    emit OnMouseLeave();
}

} // namespace Marquee
