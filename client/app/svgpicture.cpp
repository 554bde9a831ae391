/*
 * Paints a resource SVG into the rectangle from pictureRect. A still picture that does not animate
 * is rendered once into m_kept at the current size and device pixel ratio, and later paints only
 * copy that pixmap. An animating still picture, and the optional moving overlay, are rendered on
 * every paint. The renderers' repaintNeeded signals drive the per-frame repaints.
 */
#include "svgpicture.h"

#include "client/resources/resources.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace App {

SvgPicture::SvgPicture(const QString &resource, Qt::Alignment anchor, QWidget *parent)
    : SvgPicture(resource, QString(), anchor, parent)
{}

SvgPicture::SvgPicture(const QString &still, const QString &moving, Qt::Alignment anchor, QWidget *parent)
    : QWidget(parent)
    , m_still(new QSvgRenderer(Resources::path(still), this))
    , m_moving(moving.isEmpty() ? nullptr : new QSvgRenderer(Resources::path(moving), this))
    , m_anchor(anchor)
{
    // m_moving may be null when only one picture was given.
    for (QSvgRenderer *renderer : {m_still, m_moving}) {
        if (!renderer)
            continue;
        connect(renderer, &QSvgRenderer::repaintNeeded, this, [this] {
            // A hidden widget skips its frame repaints.
            if (isVisible())
                update();
        });
    }
}

QSize SvgPicture::sizeHint() const
{
    return m_still->defaultSize();
}

bool SvgPicture::isValid() const
{
    // The moving picture counts only when one was given.
    return m_still->isValid() && (!m_moving || m_moving->isValid());
}

bool SvgPicture::isAnimated() const
{
    return m_still->animated() || (m_moving && m_moving->animated());
}

// Where the picture goes: its own size or scaled down to fit, on whole pixels, so that the
// kept picture and the moving one meet exactly.
QRectF SvgPicture::pictureRect() const
{
    QSizeF size = m_still->defaultSize();
    // An empty default size gives an empty rectangle, so paintEvent draws nothing.
    if (size.isEmpty())
        return {};
    // Only scaled down, never up. For example, a 200x100 picture in a 100x100 widget becomes
    // 100x50; with AlignVCenter, y = (100 - 50) / 2 = 25.
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    qreal x = 0;
    if (m_anchor & Qt::AlignRight)
        x = width() - size.width();
    else if (m_anchor & Qt::AlignHCenter)
        x = (width() - size.width()) / 2;
    qreal y = 0;
    if (m_anchor & Qt::AlignBottom)
        y = height() - size.height();
    else if (m_anchor & Qt::AlignVCenter)
        y = (height() - size.height()) / 2;
    // Only the position is rounded. For example, a 40-wide picture centred in a 101-wide widget
    // gets x = 30.5, which becomes 31.
    return QRectF(QPointF(std::round(x), std::round(y)), size);
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_still->animated()) {
        m_still->render(&painter, target);
    } else {
        const qreal ratio = devicePixelRatioF();
        // For example, a 100x50 target at ratio 1.5 gives a 150x75 pixmap.
        const QSize pixels = (target.size() * ratio).toSize();
        // The cache is redrawn only when the pixel size or ratio changes, for example after a
        // resize or a move to another screen.
        if (m_kept.size() != pixels || m_kept.devicePixelRatio() != ratio) {
            m_kept = QPixmap(pixels);
            m_kept.setDevicePixelRatio(ratio);
            // The transparent fill lets the SVG's empty areas show the widget's background.
            m_kept.fill(Qt::transparent);
            QPainter kept(&m_kept);
            kept.setRenderHint(QPainter::Antialiasing);
            m_still->render(&kept, QRectF(QPointF(0, 0), target.size()));
        }
        painter.drawPixmap(target.topLeft(), m_kept);
    }
    // The overlay is drawn over the copied pixmap on every paint, so each of its frames appears.
    if (m_moving)
        m_moving->render(&painter, target);
}

} // namespace App
