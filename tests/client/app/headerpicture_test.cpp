// The header's picture: its still part drawn once for each size and kept, what moves drawn
// over it frame by frame.

#include "client/app/svgpicture.h"
#include "client/resources/resources.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The still picture drawn straight at `size`, as the widget places it (right, centred).
QImage stillAt(QSize widget, QSizeF picture)
{
    QImage image(widget, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(Resources::path(u"images/header.svg"_s));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(widget.width() - picture.width(), 0), picture));
    return image;
}

// The left part of the picture, where nothing moves (the sky, the road's edges and the car),
// on its whole rows.
QImage stillPart(const QImage &image, QSizeF picture)
{
    const int width = int(picture.width());
    return image.copy(image.width() - width, 0, width * 3 / 8, int(picture.height()))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(HeaderPicture, TheKeptStillPartFollowsTheSizeTheMovingPartIsDrawnOverIt)
{
    App::SvgPicture picture(u"images/header.svg"_s, u"images/header-moving.svg"_s, Qt::AlignRight | Qt::AlignVCenter);
    ASSERT_TRUE(picture.isValid());
    EXPECT_TRUE(picture.isAnimated());
    ASSERT_EQ(picture.sizeHint(), QSize(784, 255));

    // Its own size, then half of it (a narrow window), then its own size again: each time
    // the still part is that of a picture drawn straight at the size, never the kept one of
    // the size before.
    const struct
    {
        QSize widget;
        QSizeF picture;
    } sizes[] = {{{784, 255}, {784, 255}}, {{392, 128}, {392, 127.5}}, {{784, 255}, {784, 255}}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.widget.width());
        picture.resize(size.widget);
        const QImage shown = picture.grab().toImage();
        EXPECT_EQ(stillPart(shown, size.picture), stillPart(stillAt(size.widget, size.picture), size.picture));
    }

    // The moving part is over the still one: where the gears turn, the picture differs from
    // the still part alone.
    const QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage still = stillAt(QSize(784, 255), QSizeF(784, 255));
    EXPECT_NE(shown.copy(624, 36, 112, 112), still.copy(624, 36, 112, 112));
}

} // namespace
