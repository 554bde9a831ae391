#pragma once

#include "marqueescroll.h"
#include "simplehtmllayout.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Marquee {

enum class TMarqueeStyle { msText, msHTML, msOwnerDraw };
enum class TMarqueeAlignment { maCenter, maLeftOrTop, maRightOrBottom };
enum class TMarqueeOrientation { moHorizontal, moVertical };

class TRealTimeMarquee;

// One item of a marquee: a line of text, a line of simple HTML, or a picture its owner draws.
// It is rendered once into its own picture, which every frame copies.
class TMarqueeItem final
{
public:
    const QString &Text() const { return m_text; }
    void setText(const QString &text);
    TMarqueeStyle Style() const { return m_style; }
    void setStyle(TMarqueeStyle style);
    TMarqueeAlignment Alignment() const { return m_alignment; }
    void setAlignment(TMarqueeAlignment alignment);
    qint32 Tag() const { return m_tag; }
    void setTag(qint32 tag) { m_tag = tag; }

    bool isPrepared() const { return m_prepared; }
    const QImage &bitmap() const { return m_bitmap; }
    const TSimpleLinks &links() const { return m_links; }
    // Where the item's DUR elements begin, from the item's left edge.
    const QList<int> &pauses() const { return m_pauses; }
    QSize size() const { return m_size; }

private:
    friend class TRealTimeMarquee;
    explicit TMarqueeItem(TRealTimeMarquee *owner)
        : m_owner(owner)
    {}

    TRealTimeMarquee *m_owner;
    QString m_text;
    TMarqueeStyle m_style = TMarqueeStyle::msText;
    TMarqueeAlignment m_alignment = TMarqueeAlignment::maCenter;
    qint32 m_tag = 0;
    bool m_prepared = false;
    QImage m_bitmap;
    TSimpleLinks m_links;
    QList<int> m_pauses;
    QSize m_size;
};

// A strip that scrolls its items continuously. It runs on a precise timer on the UI thread
// at the display's frame rate and moves by the distance that Step pixels per Interval
// milliseconds give for the time that really passed, so the speed holds whatever the frame
// rate; each frame moves the painted pixels and paints only the strip that comes in.
class TRealTimeMarquee final : public QWidget
{
    Q_OBJECT

public:
    using DrawItemHandler = std::function<void(TRealTimeMarquee &, TMarqueeItem &, QImage &bitmap)>;
    using ImageHandler = std::function<QImage(TRealTimeMarquee &, const QString &source)>;
    using LinkHandler = std::function<void(TRealTimeMarquee &, const QString &link)>;
    using Clock = std::function<qint64()>; // nanoseconds of a monotonic clock

    explicit TRealTimeMarquee(QWidget *parent = nullptr);
    ~TRealTimeMarquee() override;

    bool Active() const { return m_active; }
    void setActive(bool active);
    unsigned Interval() const { return m_interval; }
    void setInterval(unsigned milliseconds);
    quint8 Step() const { return m_step; }
    void setStep(quint8 pixels);
    int Spacing() const { return m_spacing; }
    void setSpacing(int percent);
    int LoopSpacing() const { return m_loopSpacing; }
    void setLoopSpacing(int percent);
    unsigned NumLoops() const { return m_numLoops; }
    void setNumLoops(unsigned loops);
    TMarqueeOrientation Orientation() const { return m_orientation; }
    void setOrientation(TMarqueeOrientation orientation);

    // The items (the collection of the marquee). BeginUpdate/EndUpdate group changes so the
    // strip is recounted and repainted once.
    int count() const { return int(m_items.size()); }
    TMarqueeItem &item(int index) { return *m_items[size_t(index)]; }
    TMarqueeItem &Add();
    TMarqueeItem &Insert(int index);
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

    // Starts the scrolling over: nothing visible, no cycles counted.
    void Reset();

    void setOnDrawItem(DrawItemHandler handler) { m_onDrawItem = std::move(handler); }
    void setOnImage(ImageHandler handler) { m_onImage = std::move(handler); }
    void setOnLink(LinkHandler handler) { m_onLink = std::move(handler); }

    QString ActiveLink() const { return m_activeLink; }
    bool isTimerRunning() const { return m_timer.isActive(); }
    const MarqueeScroll &scroll() const { return m_scroll; }
    // Where an item is drawn now, in the control's coordinates, for each visible item.
    std::vector<std::pair<int, QRect>> visibleItemRects();

    // The clock frames measure time with; tests give a clock they move themselves.
    void setClock(Clock clock);
    // One frame: the work the timer does. Public for tests and benchmarks.
    void runFrame();

    QSize sizeHint() const override { return {200, 20}; }

signals:
    void OnWrap();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class TMarqueeItem;
    void itemChanged(TMarqueeItem &item, bool discard);
    void prepare(TMarqueeItem &item);
    void prepareAll();
    std::vector<int> extents();         // the items' extents along the axis, the size kept up to date
    std::vector<int> sizesOfPrepared(); // the same, preparing what is not yet
    QRect itemRect(const TMarqueeItem &item, int position) const;
    void updateGaps();
    void relayout();
    void discardAll();
    void updateTimer();
    void evaluateCursor(const QPoint &at);
    void openLink(const QString &link);
    int axisExtent() const;
    bool pauseCameIntoView(int pixels, const std::vector<int> &sizes); // after a move of `pixels`
    qint64 now() const;

    std::vector<std::unique_ptr<TMarqueeItem>> m_items;
    MarqueeScroll m_scroll;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    Clock m_clock;
    qint64 m_lastFrame = 0;
    double m_carry = 0;
    qint64 m_pausedUntil = 0; // a DUR element came into view: no scrolling before this time

    bool m_active = false;
    unsigned m_interval = 10;
    quint8 m_step = 1;
    int m_spacing = 100;
    int m_loopSpacing = 100;
    unsigned m_numLoops = 0;
    TMarqueeOrientation m_orientation = TMarqueeOrientation::moHorizontal;
    int m_updating = 0;

    DrawItemHandler m_onDrawItem;
    ImageHandler m_onImage;
    LinkHandler m_onLink;
    QString m_activeLink;
    bool m_mouseInside = false;
    QPoint m_mouseAt;
};

// Whether a link from untrusted text may be opened: an absolute http or https address with
// a host. Anything else (a file, a program, a script) is never handed to the desktop.
bool isOpenableLink(const QString &link);

} // namespace Marquee
