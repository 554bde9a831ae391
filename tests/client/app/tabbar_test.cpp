/*
 * Checks the badge tab bar and the tab host by rendering them into images and by reading their
 * geometry. A caption made of a count, an equals sign and a title gets a red count in the top
 * right corner of its tab. The pixel tests find that count by counting strongly red pixels, and a
 * caption without a positive whole count must draw none. Other tests pin the 120 by 45 pixel tab
 * cells as they wrap into rows and skip hidden tabs, and the hand-over of the current tab. They
 * also cover the tab host's nine pages, captions, icons and its shown and left signals.
 */
#include "client/app/tabhost.h"
#include "client/app/varselstyle.h"
#include "client/widgets/badgetabbar.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using App::TabId;

namespace {

// Pixels that are clearly the badge's red: strong red, little green and blue.
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // The loops include both ends, as QRect's right() and bottom() do, so a 4-wide area starting
    // at x reads columns x to x+3.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A white background (255, 255, 255) fails the green and blue bounds, so only pixels
            // close to the badge's red are counted.
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage's pixels are uninitialised, so the fill makes every unpainted pixel white,
    // which can never count as red.
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

class TabBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static survives between fixtures, so the style is applied once per test program; if
        // the assertion fails, styled stays false and the next test tries again.
        static bool styled = false;
        if (!styled) {
            ASSERT_TRUE(App::applyBuiltInStyle(*qApp));
            styled = true;
        }
    }
};

TEST_F(TabBar, DrawsTheRedCountAtTheTopRightOnlyForACountAboveZero)
{
    struct Case
    {
        QString caption;
        bool badge;
    };
    // Only a whole number above zero before the "=" earns a badge: 3 and 1234 do, while 0, no "=",
    // "x" and -4 draw nothing.
    const Case cases[] = {
        {u"3=Sepet"_s, true}, {u"1234=Stok Listesi"_s, true}, {u"0=Sepet"_s, false},
        {u"Sepet"_s, false},  {u"x=Sepet"_s, false},          {u"-4=Sepet"_s, false},
    };
    for (const Case &c : cases) {
        Widgets::BadgeTabBar bar;
        bar.addTab(QIcon(), u"Önce"_s);
        const int index = bar.addTab(QIcon(), c.caption);
        // At 300 pixels the two 120-pixel tabs share one row, so heightForWidth gives a one-row
        // height.
        bar.resize(300, bar.heightForWidth(300));
        const QImage image = render(bar);
        const QRect tab = bar.tabRect(index);
        // The corner and rest rectangles below are sized from this cell; if the cell changes, they
        // measure different places.
        ASSERT_EQ(tab.size(), QSize(120, 45));
        // The badge's corner: the top right quarter of the tab, inside its 2-pixel margin.
        const QRect corner(tab.center().x() + 1, tab.top() + 2, tab.width() / 2 - 3, tab.height() / 2 - 2);
        // For a 45-pixel tab at top 0, center().y() is 22, so rest covers rows 26 to 43 across the
        // whole width, where a count must never spill.
        const QRect rest(tab.left(), tab.center().y() + 4, tab.width(), tab.height() / 2 - 4);
        if (c.badge)
            EXPECT_GT(redPixels(image, corner), 5) << c.caption.toStdString();
        else
            EXPECT_EQ(redPixels(image, corner), 0) << c.caption.toStdString();
        EXPECT_EQ(redPixels(image, rest), 0) << c.caption.toStdString();
        // Tab 0 has a caption without a count, so a badge leaking into it would show up here.
        EXPECT_EQ(redPixels(image, bar.tabRect(0)), 0) << "the neighbour stays plain";
    }
}

// A count never cuts a title's word, and its ")" keeps clear of the tab's right edge.
TEST_F(TabBar, ABadgeLeavesEveryTitleWholeAndTheEdgeClear)
{
    App::TabHost host;
    host.resize(1366, 200);
    Widgets::BadgeTabBar *bar = host.tabBar();
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < App::kTabCount; ++i) {
        const auto tab = TabId(i);
        for (const QString &count : {u"7"_s, u"1234"_s}) {
            const QString caption = count + u'=' + App::tabTitle(tab);
            SCOPED_TRACE(caption.toStdString());
            host.setCaption(tab, caption);
            const QRect rect = bar->tabRect(i);
            const Widgets::TabLayout layout = Widgets::tabLayout(*bar, rect, true, Widgets::parseTabCaption(caption));
            // The badge's right edge must stay at least 4 pixels inside the tab.
            EXPECT_LE(layout.badge.right(), rect.right() - 4);
            // Every title stays whole beside its count: a tab whose count needs the room is
            // made wider than 120 pixels.
            for (const QString &word : App::tabTitle(tab).split(u' '))
                EXPECT_LE(metrics.horizontalAdvance(word), layout.title.width()) << word.toStdString();
            // Word wrap inside the title rectangle gives the place where the title is painted;
            // that box must miss the badge and the icon and stay inside the tab.
            const QRect text =
                metrics.boundingRect(layout.title, Qt::AlignCenter | Qt::TextWordWrap, App::tabTitle(tab));
            EXPECT_FALSE(text.intersects(layout.badge));
            EXPECT_FALSE(text.intersects(layout.icon));
            EXPECT_TRUE(rect.contains(text))
                << text.x() << "," << text.width() << " in " << rect.x() << "," << rect.width();
            const QImage image = render(*bar);
            // These are the tab's last 4 pixel columns, where a badge drawn too far right would
            // appear.
            EXPECT_EQ(redPixels(image, QRect(rect.right() - 3, rect.top(), 4, rect.height())), 0);
        }
    }
}

TEST_F(TabBar, FlowsIntoRowsAndHiddenTabsTakeNoPlace)
{
    Widgets::BadgeTabBar bar;
    for (int i = 0; i < 9; ++i)
        bar.addTab(QIcon(), u"Sekme %1"_s.arg(i));
    // At 1366 pixels all nine 120-pixel tabs fit in one row: tab 8 starts at 8 × 120 = 960, and
    // the height is the 45-pixel row plus one.
    bar.resize(1366, bar.heightForWidth(1366));
    EXPECT_EQ(bar.rowCount(), 1);
    EXPECT_EQ(bar.heightForWidth(1366), 46);
    EXPECT_EQ(bar.tabRect(8), QRect(960, 0, 120, 45));

    // 4 × 120 = 480 fits in 500 but 600 does not, so nine tabs take rows of 4, 4 and 1.
    bar.resize(500, bar.heightForWidth(500)); // four to a row
    EXPECT_EQ(bar.rowCount(), 3);
    // The smallest height is one row; the rows at a width come from heightForWidth, so a
    // window holding the bar is not kept taller than its screen.
    EXPECT_EQ(bar.minimumSizeHint().height(), 46);
    EXPECT_EQ(bar.tabRect(4), QRect(0, 45, 120, 45));
    EXPECT_EQ(bar.tabRect(8), QRect(0, 90, 120, 45));

    // Hiding tab 2 moves tab 3 into its slot at x 240, and the eight visible tabs now fill exactly
    // two rows of four.
    bar.setTabVisible(2, false);
    EXPECT_TRUE(bar.tabRect(2).isEmpty());
    EXPECT_EQ(bar.tabRect(3), QRect(240, 0, 120, 45));
    EXPECT_EQ(bar.rowCount(), 2);
    EXPECT_EQ(bar.tabAt(QPoint(250, 10)), 3);
}

TEST_F(TabBar, ClicksSelectAndAHiddenCurrentTabHandsOverToTheNext)
{
    Widgets::BadgeTabBar bar;
    for (int i = 0; i < 4; ++i)
        bar.addTab(QIcon(), u"Sekme %1"_s.arg(i));
    bar.resize(480, bar.heightForWidth(480));
    bar.show();
    // The spy sees the click to 2 and the hand-over to 3; the ignored call adds nothing, giving 2.
    QSignalSpy changed(&bar, &Widgets::BadgeTabBar::currentChanged);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).center());
    EXPECT_EQ(bar.currentIndex(), 2);
    bar.setTabVisible(2, false);
    // Hiding the current tab moves the selection to the next visible tab.
    EXPECT_EQ(bar.currentIndex(), 3);
    bar.setCurrentIndex(2); // hidden: ignored
    EXPECT_EQ(bar.currentIndex(), 3);
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(TabBar, TabHostHasTheNinePagesInOrderAndReportsEveryShowing)
{
    App::TabHost host;
    // Object names and captions are listed in TabId order.
    const QStringList names = {u"sstoklistesi"_s,    u"ssepet"_s,        u"sonceki"_s,
                               u"sccariekstre"_s,    u"syeniler"_s,      u"skampanyali"_s,
                               u"sTabSheetduyuru"_s, u"sTabbakiyeler"_s, u"ss"_s};
    const QStringList titles = {u"Stok Listesi"_s, u"Sepet"_s,        u"Önceki Siparişler"_s,
                                u"Cari Ekstre"_s,  u"Yeni Stoklar"_s, u"Kampanyalı Stoklar"_s,
                                u"Duyurular"_s,    u"Bakiyeler"_s,    u"Sanal Pos"_s};
    for (int i = 0; i < App::kTabCount; ++i) {
        EXPECT_EQ(host.page(TabId(i))->objectName(), names[i]);
        EXPECT_EQ(host.caption(TabId(i)), titles[i]);
        EXPECT_FALSE(host.tabBar()->tabIcon(i).isNull()) << "every tab has its picture";
    }
    EXPECT_EQ(host.current(), TabId::StokListesi);

    QList<TabId> shown;
    QList<TabId> left;
    // The host is the context object, so the lambdas are disconnected when the host is destroyed.
    QObject::connect(&host, &App::TabHost::tabShown, &host, [&](TabId t) { shown << t; });
    QObject::connect(&host, &App::TabHost::tabLeft, &host, [&](TabId t) { left << t; });
    host.setCurrent(TabId::Sepet);
    host.setCurrent(TabId::Bakiyeler);
    host.setCurrent(TabId::Sepet);
    host.setCurrent(TabId::Sepet); // already shown: no second load
    EXPECT_EQ(shown, (QList<TabId>{TabId::Sepet, TabId::Bakiyeler, TabId::Sepet}));
    // Every change first leaves the tab that was showing; the repeated Sepet adds nothing to
    // either list.
    EXPECT_EQ(left, (QList<TabId>{TabId::StokListesi, TabId::Sepet, TabId::Bakiyeler}));

    auto *view = new QWidget;
    host.installView(TabId::Duyurular, view);
    // The view ends up parented under the page, so the host's page owns the view.
    EXPECT_EQ(view->parentWidget(), host.page(TabId::Duyurular));
}

} // namespace
