// The one-line layout of simple HTML: sizes, pictures, link areas and the bounds a hostile text
// meets. Drawn into pictures, no window.

#include "client/widgets/simplehtmllayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Marquee::SimpleHtmlLayout;
using Marquee::TSimpleHTML;

// Sets a pixel size, not a point size, so widths do not depend on the screen's resolution; integer
// division truncates, so 10 points is 960 / 72 = 13 pixels and 12 points is 1152 / 72 = 16 pixels.
QFont baseFont(int points = 10)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(points * 96 / 72);
    return font;
}

// Measures text without painting. The fourth argument false lays the line out left to right, as
// the mirrored layout further down shows by passing true.
QSize extentOf(const QString &text, const QFont &font = baseFont(), const Marquee::ImageRequest &images = {})
{
    const TSimpleHTML document(text);
    return SimpleHtmlLayout(document, font, Qt::black, false, images).Extend();
}

TEST(SimpleHtmlLayout, FontSizesFollowTheAttributeRules)
{
    // 12 points is 16 pixels; 8 points is 10.67, kept as 11 pixels by rounding.
    const int at10 = extentOf(u"Çığ"_s).width();
    const int at12 = extentOf(u"Çığ"_s, baseFont(12)).width();
    // A relative +2 on the 10-point base and an absolute 12 must both give the width of the
    // 12-point font.
    EXPECT_EQ(extentOf(u"<font size=+2>Çığ</font>"_s).width(), at12);
    EXPECT_EQ(extentOf(u"<font size=12>Çığ</font>"_s).width(), at12);
    // Sizes that do not parse as a number or as a signed number leave the base font as it is.
    EXPECT_EQ(extentOf(u"<font size=büyük>Çığ</font>"_s).width(), at10);
    EXPECT_EQ(extentOf(u"<font size=+x>Çığ</font>"_s).width(), at10);
    EXPECT_LT(extentOf(u"<small>Çığ</small>"_s).width(), at10);
    EXPECT_GT(extentOf(u"<big>Çığ</big>"_s).width(), at10);
    // Sizes stay within bounds, whatever the text asks for.
    EXPECT_LE(extentOf(u"<font size=+99999999>x</font>"_s).height(), Marquee::kMaxItemHeight);
    EXPECT_GT(extentOf(u"<font size=-99999999>x</font>"_s).height(), 0);
}

TEST(SimpleHtmlLayout, PicturesTakeTheirSizeAndNeverMore)
{
    int asked = 0;
    // Counts every call so the test can check that results are reused. Only "logo" yields a
    // picture; every other source gets a null image.
    const Marquee::ImageRequest images = [&asked](const QString &source) {
        ++asked;
        if (source != u"logo"_s)
            return QImage();
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    EXPECT_EQ(extentOf(u"<img src=logo>"_s, baseFont(), images), QSize(30, 20));
    // The given width and height replace the picture's own; the spaces are added on both sides: 10
    // + 2 * 2 = 14 wide, 5 + 2 * 1 = 7 high.
    EXPECT_EQ(extentOf(u"<img src=logo width=10 height=5 hspace=2 vspace=1>"_s, baseFont(), images), QSize(14, 7));
    // A picture that cannot be found takes no space unless it is given one.
    EXPECT_EQ(extentOf(u"a<img src=\"yok\"/>b"_s, baseFont(), images).width(), extentOf(u"a<b></b>b"_s).width());
    // "<img src=x>text" leaves IMG open around the text, which still follows the picture.
    EXPECT_EQ(extentOf(u"a<img src=logo>b"_s, baseFont(), images).width(), 30 + extentOf(u"a<b></b>b"_s).width());
    // A width that does not parse counts as zero, but the given height still holds the space even
    // though no picture was found.
    EXPECT_EQ(extentOf(u"<img src=yok width=abc height=9>"_s, baseFont(), images), QSize(0, 9));
    EXPECT_EQ(extentOf(u"<img src=logo width=100000000 height=100000000 hspace=99999>"_s, baseFont(), images),
              QSize(Marquee::kMaxPictureSide + 2 * Marquee::kMaxPictureSpace, Marquee::kMaxItemHeight));
    // Each source is asked for once per document.
    asked = 0;
    // Two sources, "logo" and "yok", give two calls. The repeated "logo" is not asked for again,
    // and neither is a source that returned nothing.
    extentOf(u"<img src=logo><img src=logo><img src=yok>"_s, baseFont(), images);
    EXPECT_EQ(asked, 2);
}

TEST(SimpleHtmlLayout, LinkAreasAreWhereTheLinksAreDrawn)
{
    const QFont font = baseFont();
    const QFontMetrics metrics(font);
    // The second link has an empty href, so it yields no link area; that is why exactly one link
    // is expected below.
    const TSimpleHTML document(u"ab<a href=\"https://varsel.com.tr/kampanya\"><b>link</b></a>cd<a href=\"\">x</a>"_s);
    const SimpleHtmlLayout layout(document, font, Qt::black);
    // The line starts at x = 5, so every expected area is shifted by 5.
    const QRect line(5, 0, layout.Extend().width(), 40);
    const Marquee::TSimpleLinks links = layout.CollectLinks(line);
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).href, u"https://varsel.com.tr/kampanya"_s);
    QFont bold = font;
    bold.setBold(true);
    const QRect area = links.at(0).area;
    EXPECT_EQ(area.left(), 5 + metrics.horizontalAdvance(u"ab"_s));
    EXPECT_EQ(area.width(), QFontMetrics(bold).horizontalAdvance(u"link"_s));
    EXPECT_EQ(area.center().y(), line.center().y());
    EXPECT_EQ(links.IndexOfLinkAt(area.center()), 0);
    // Both points lie off the link: x = 5 is over "ab", and two pixels past the area's right edge
    // is over "cd".
    EXPECT_EQ(links.IndexOfLinkAt(QPoint(5, 20)), -1);
    EXPECT_EQ(links.IndexOfLinkAt(QPoint(area.right() + 2, 20)), -1);

    // Right to left: the same link lies at the right end's side of the line.
    const SimpleHtmlLayout mirrored(document, font, Qt::black, true);
    const Marquee::TSimpleLinks mirroredLinks = mirrored.CollectLinks(line);
    ASSERT_EQ(mirroredLinks.count(), 1);
    // Mirrored, the "ab" before the link is measured in from the right end, so the area's right
    // edge is line.right() minus the width of "ab".
    EXPECT_EQ(mirroredLinks.at(0).area.right(), line.right() - metrics.horizontalAdvance(u"ab"_s));
}

TEST(SimpleHtmlLayout, DrawsColoursAndBackgrounds)
{
    const Marquee::RenderedHtml rendered = Marquee::renderSimpleHtml(u"<font bgcolor=#00FF00 color=#F00>MMMM</font>"_s,
                                                                     baseFont(24), Qt::black, Qt::white, false, {});
    ASSERT_FALSE(rendered.image.isNull());
    bool green = false;
    bool red = false;
    // Scans the middle row of the picture for the exact background green and the exact text red.
    for (int x = 0; x < rendered.image.width(); ++x) {
        const QRgb pixel = rendered.image.pixel(x, rendered.image.height() / 2);
        green = green || pixel == qRgb(0, 255, 0);
        red = red || pixel == qRgb(255, 0, 0);
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(red);
}

TEST(SimpleHtmlLayout, AMegabyteOfTextIsCutAtTheWidestItem)
{
    // 1 << 20 is 1,048,576 copies of one character.
    const QString text = QString(1 << 20, u'Ş');
    const Marquee::RenderedHtml rendered = Marquee::renderSimpleHtml(text, baseFont(), Qt::black, Qt::white, false, {});
    // The width may pass kMaxItemWidth by at most about one character; the lower bound shows the
    // text is shortened, not dropped.
    EXPECT_LE(rendered.image.width(), Marquee::kMaxItemWidth + QFontMetrics(baseFont()).averageCharWidth());
    EXPECT_GT(rendered.image.width(), Marquee::kMaxItemWidth / 2);
}

} // namespace
