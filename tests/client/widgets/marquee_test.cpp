// The scrolling marquee with a clock the test moves: cycles and wraps, gaps, speed, links and
// pictures of an untrusted text.

#include "client/platform/fakeservices.h"
#include "client/widgets/realtimemarquee.h"

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace Qt::StringLiterals;
using Marquee::TMarqueeStyle;
using Marquee::TRealTimeMarquee;

// The fake clock advances by this much per frame, so 60 frames are one second of marquee time.
constexpr qint64 kFrame = 16'666'667; // 60 Hz in nanoseconds

// Every test gets a 300 by 40 strip with a fixed 24-pixel font and a clock that reads m_now, so
// how far things move depends only on how far frames() advances that value and not on real time.
class MarqueeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_marquee.resize(300, 40);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(24);
        m_marquee.setFont(font);
        m_marquee.setClock([this] { return m_now; });
    }

    // Owner-drawn items of fixed widths, so the arithmetic is exact.
    void addBlocks(std::initializer_list<int> widths)
    {
        // Each owner-drawn item paints itself as a blue bitmap as wide as its tag and 20 pixels
        // high, so widths such as 50 or 120 are exact in the checks.
        m_marquee.setOnDrawItem([](TRealTimeMarquee &, Marquee::TMarqueeItem &item, QImage &bitmap) {
            bitmap = QImage(item.Tag(), 20, QImage::Format_RGB32);
            bitmap.fill(Qt::blue);
        });
        for (int width : widths) {
            Marquee::TMarqueeItem &item = m_marquee.Add();
            item.setTag(width);
            item.setStyle(TMarqueeStyle::msOwnerDraw);
        }
    }

    // The clock moves one frame before each runFrame call, so the marquee always sees steady 60 Hz
    // time.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_now += kFrame;
            m_marquee.runFrame();
        }
    }

    qint64 m_now = 1'000'000'000;
    TRealTimeMarquee m_marquee;
};

// Out-of-range settings are ignored: step 0 and spacing 250 leave the earlier 1 and 100 in place.
// A marquee built without the fixture's resize is 200 by 20.
TEST_F(MarqueeTest, DefaultsAndStoredSettings)
{
    EXPECT_FALSE(m_marquee.Active());
    EXPECT_EQ(m_marquee.Interval(), 10u);
    EXPECT_EQ(m_marquee.Step(), 1);
    EXPECT_EQ(m_marquee.Spacing(), 100);
    EXPECT_EQ(m_marquee.LoopSpacing(), 100);
    EXPECT_EQ(m_marquee.NumLoops(), 0u);
    m_marquee.setStep(0);
    EXPECT_EQ(m_marquee.Step(), 1);
    m_marquee.setSpacing(250);
    EXPECT_EQ(m_marquee.Spacing(), 100);
    EXPECT_EQ(TRealTimeMarquee().size(), QSize(200, 20));
}

// With no items the timer stays off even while active, and the grab shows only the background
// colour at two opposite corners; adding an item starts the timer and Clear stops it again.
TEST_F(MarqueeTest, WithoutItemsNoTimerAndOnlyTheBackground)
{
    m_marquee.show();
    m_marquee.setActive(true);
    EXPECT_FALSE(m_marquee.isTimerRunning());
    frames(10);
    const QImage shot = m_marquee.grab().toImage();
    const QRgb background = m_marquee.palette().color(m_marquee.backgroundRole()).rgb();
    EXPECT_EQ(shot.pixel(10, 10), background);
    EXPECT_EQ(shot.pixel(290, 30), background);
    addBlocks({50});
    EXPECT_TRUE(m_marquee.isTimerRunning());
    m_marquee.Clear();
    EXPECT_FALSE(m_marquee.isTimerRunning());
}

// Worked numbers: at step 1 per 10 ms, 60 frames move the item 100 pixels from the right edge, so
// its left is 300 - 100 = 200; step 3 per 20 ms is 150 pixels a second, giving left 50. After the
// five-second pause one frame may move it by at most one step, 3 pixels.
TEST_F(MarqueeTest, MovesStepPixelsPerIntervalWhateverTheFrameRate)
{
    addBlocks({50});
    m_marquee.setActive(true);
    frames(60); // one second: 100 pixels at 1 pixel per 10 ms
    auto rects = m_marquee.visibleItemRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].second.left(), 300 - 100);
    m_marquee.setStep(3);
    m_marquee.setInterval(20);
    frames(60); // 150 more
    rects = m_marquee.visibleItemRects();
    EXPECT_EQ(rects[0].second.left(), 300 - 250);
    // Time that passes while stopped is not made up for.
    m_marquee.setActive(false);
    m_now += 5'000'000'000;
    m_marquee.setActive(true);
    frames(1);
    EXPECT_LE(300 - 250 - m_marquee.visibleItemRects()[0].second.left(), 3);
}

// DUR holds the strip for half a second once the element comes into view, on the timer: the
// frames go on (no waiting inside a paint) and then the strip moves on from where it stood.
TEST_F(MarqueeTest, DurHoldsTheStripHalfASecondWhenItComesIntoView)
{
    // The same text is run without and with DUR, tracking the longest run of frames in which the
    // item's left edge did not change; INT_MIN stands for a frame with nothing visible.
    for (const bool dur : {false, true}) {
        SCOPED_TRACE(dur);
        m_marquee.Clear();
        Marquee::TMarqueeItem &item = m_marquee.Add();
        item.setText(dur ? u"AB<DUR>CD"_s : u"ABCD"_s);
        item.setStyle(TMarqueeStyle::msHTML);
        m_marquee.setActive(true);
        int longestStill = 0, still = 0, last = INT_MIN;
        for (int i = 0; i < 240; ++i) {
            frames(1);
            const auto rects = m_marquee.visibleItemRects();
            const int left = rects.empty() ? INT_MIN : rects[0].second.left();
            still = left == last ? still + 1 : 0;
            longestStill = std::max(longestStill, still);
            last = left;
        }
        if (dur) {
            // The range 28 to 31 leaves room for the frames on which the hold begins and ends;
            // without DUR the strip moves about 1.67 pixels a frame, so a left edge may repeat for
            // at most one frame.
            EXPECT_GE(longestStill, 28) << "half a second at 60 frames a second";
            EXPECT_LE(longestStill, 31);
        } else {
            EXPECT_LE(longestStill, 1);
        }
        m_marquee.setActive(false);
    }
}

// A single 120-pixel item with 5-pixel spacing must never show two copies at once. Over 600 frames
// it travels 1000 pixels, more than the 300-pixel strip plus the item, so at least one wrap must
// fire.
TEST_F(MarqueeTest, OneItemWithLoopSpacingShowsOneCopyAtATime)
{
    addBlocks({120});
    m_marquee.setSpacing(5);
    m_marquee.setActive(true);
    QSignalSpy wraps(&m_marquee, &TRealTimeMarquee::OnWrap);
    size_t most = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        most = std::max(most, m_marquee.visibleItemRects().size());
    }
    EXPECT_EQ(most, 1u);
    EXPECT_GE(wraps.count(), 1);
}

// With two loops the marquee turns itself off, and the 100000-frame cap ends the loop if it never
// does. sawLastAlone records a frame after the first wrap in which item 2 is the only one visible.
TEST_F(MarqueeTest, NumLoopsStopsAfterTheLastItemOfTheLastCycleHasLeft)
{
    addBlocks({40, 60, 80});
    m_marquee.setNumLoops(2);
    m_marquee.setSpacing(10);
    m_marquee.setLoopSpacing(20);
    QSignalSpy wraps(&m_marquee, &TRealTimeMarquee::OnWrap);
    m_marquee.setActive(true);
    int steps = 0;
    bool sawLastAlone = false;
    while (m_marquee.Active() && steps < 100000) {
        frames(1);
        ++steps;
        const auto rects = m_marquee.visibleItemRects();
        if (rects.size() == 1 && rects[0].first == 2 && wraps.count() == 1)
            sawLastAlone = true;
    }
    EXPECT_FALSE(m_marquee.Active());
    EXPECT_EQ(wraps.count(), 2);
    EXPECT_TRUE(sawLastAlone); // the second cycle ends with its third item leaving alone
    EXPECT_FALSE(m_marquee.isTimerRunning());
    EXPECT_EQ(m_marquee.scroll().visibleCount(), 0);
    // Two cycles of 3 items with their gaps, across a 300-pixel strip, at 100 px/s.
    const int distance = 2 * (40 + 60 + 80 + 30 + 30) + 60 + 300;
    EXPECT_NEAR(steps * 100.0 / 60.0, distance, 3);
}

// m_services is declared after m_fake, so the fake exists before it is installed for the test's
// lifetime, and URLs the marquee opens can be counted through m_fake.
class MarqueeLinks : public MarqueeTest
{
protected:
    // Item 0's visible rectangle gives its position on the strip; the link area is relative to the
    // item, so adding the two gives a point on the link in widget coordinates.
    QPoint linkCentre()
    {
        const auto rects = m_marquee.visibleItemRects();
        const Marquee::TMarqueeItem &item = m_marquee.item(0);
        return rects.at(0).second.topLeft() + item.links().at(0).area.center();
    }
    // A MouseMove event is sent on top of QTest::mouseMove so the marquee sees the pointer over
    // the point, and sets its active link and cursor, before the click arrives.
    void click(const QPoint &at)
    {
        QTest::mouseMove(&m_marquee, at);
        QMouseEvent move(QEvent::MouseMove, at, m_marquee.mapToGlobal(at), Qt::NoButton, {}, {});
        QCoreApplication::sendEvent(&m_marquee, &move);
        QTest::mouseClick(&m_marquee, Qt::LeftButton, {}, at);
    }
    Platform::FakeServices m_fake;
    Platform::ScopedServices m_services{m_fake};
};

TEST_F(MarqueeLinks, OnlyWebAddressesAreOpened)
{
    struct Case
    {
        QString href;
        bool opened;
    };
    const Case cases[] = {
        {u"https://www.varsel.com.tr/kampanya"_s, true},
        {u"HTTP://varsel.com.tr"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"/etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"http:///yol"_s, false},
        {u"smb://sunucu/paylasim"_s, false},
    };
    m_marquee.show();
    // For every href the link becomes active and the pointer a hand, but only http and https
    // addresses with a host are opened. The count is taken against openedBefore because m_fake
    // keeps the URLs of all earlier cases.
    for (const Case &c : cases) {
        const qsizetype openedBefore = m_fake.openedUrls().size();
        m_marquee.Clear();
        Marquee::TMarqueeItem &item = m_marquee.Add();
        item.setStyle(TMarqueeStyle::msHTML);
        item.setText(u"<a href=\""_s + c.href + u"\">tıklayın</a>"_s);
        m_marquee.setActive(true);
        frames(30);
        const QPoint at = linkCentre();
        click(at);
        EXPECT_EQ(m_marquee.ActiveLink(), c.href);
        EXPECT_EQ(m_marquee.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(m_fake.openedUrls().size() - openedBefore, c.opened ? 1 : 0) << c.href.toStdString();
        if (c.opened && m_fake.openedUrls().size() > openedBefore) {
            // Compared in lower case because one case spells the scheme as HTTP.
            EXPECT_EQ(m_fake.openedUrls().constLast().toString().toLower(), c.href.toLower());
        }
    }
    // An owner's handler gets every link and decides itself.
    QStringList handled;
    // After the loop the last case's smb link is still on screen, so this click reaches the
    // owner's handler with exactly that href, even though the loop never opened it.
    m_marquee.setOnLink([&handled](TRealTimeMarquee &, const QString &link) { handled << link; });
    click(linkCentre());
    EXPECT_EQ(handled, QStringList{u"smb://sunucu/paylasim"_s});
    // Off the link the pointer is the normal one again.
    click(QPoint(1, 1));
    EXPECT_TRUE(m_marquee.ActiveLink().isEmpty());
}

// The second item names a real 200-pixel PNG on disk; its size equalling that of the item with a
// missing picture shows the file was not loaded. Once an owner handler supplies a 200 by 30
// picture, the item is at least 200 wide.
TEST_F(MarqueeLinks, PicturesAreNeverReadFromLocalFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"resim.png"_s);
    QImage picture(200, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    Marquee::TMarqueeItem &plain = m_marquee.Add();
    plain.setStyle(TMarqueeStyle::msHTML);
    plain.setText(u"a<img src=\"yok.png\">b"_s);
    Marquee::TMarqueeItem &withPicture = m_marquee.Add();
    withPicture.setStyle(TMarqueeStyle::msHTML);
    withPicture.setText(u"a<img src=\""_s + path + u"\">b"_s);
    m_marquee.setActive(true);
    frames(1);
    EXPECT_EQ(withPicture.size(), plain.size());
    // The owner may supply pictures.
    m_marquee.setOnImage([](TRealTimeMarquee &, const QString &) {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    });
    withPicture.setText(u"a<img src=\"logo\">b"_s);
    frames(1);
    EXPECT_GE(withPicture.size().width(), 200);
}

} // namespace
