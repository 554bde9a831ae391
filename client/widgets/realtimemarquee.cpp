#include "realtimemarquee.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Marquee {

namespace {
// One frame at 60 Hz, rounded down so a frame is never late for the display.
constexpr int kFrameMilliseconds = 16;
// A stall of the UI thread longer than this is not made up for by a jump.
constexpr qint64 kMaxCatchUpNanoseconds = 250'000'000;
// A DUR element holds the strip still this long once it comes into view. The frames go on
// being timed meanwhile: nothing waits, and the user's events are handled as ever.
constexpr qint64 kPauseNanoseconds = 500'000'000;
} // namespace

TRealTimeMarquee::TRealTimeMarquee(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted by the marquee itself, so Qt may move them when scrolling.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    resize(200, 20);
    m_elapsed.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &TRealTimeMarquee::runFrame);
    updateGaps();
}

TRealTimeMarquee::~TRealTimeMarquee() = default;

qint64 TRealTimeMarquee::now() const
{
    return m_clock ? m_clock() : m_elapsed.nsecsElapsed();
}

void TRealTimeMarquee::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_lastFrame = now();
    m_carry = 0;
}

void TRealTimeMarquee::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Time that passed while stopped is not scrolled through.
    m_lastFrame = now();
    m_carry = 0;
    updateTimer();
}

void TRealTimeMarquee::setInterval(unsigned milliseconds)
{
    m_interval = std::clamp(milliseconds, 1u, 1000u);
}

void TRealTimeMarquee::setStep(quint8 pixels)
{
    m_step = pixels == 0 ? 1 : pixels;
}

void TRealTimeMarquee::setSpacing(int percent)
{
    m_spacing = std::clamp(percent, 0, 100);
    updateGaps();
    relayout();
}

void TRealTimeMarquee::setLoopSpacing(int percent)
{
    m_loopSpacing = std::clamp(percent, 0, 100);
    updateGaps();
    relayout();
}

void TRealTimeMarquee::setNumLoops(unsigned loops)
{
    m_numLoops = loops;
    updateGaps();
}

void TRealTimeMarquee::setOrientation(TMarqueeOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    discardAll();
    updateGaps();
    Reset();
}

TMarqueeItem &TRealTimeMarquee::Add()
{
    return Insert(count());
}

TMarqueeItem &TRealTimeMarquee::Insert(int index)
{
    index = std::clamp(index, 0, count());
    auto item = std::unique_ptr<TMarqueeItem>(new TMarqueeItem(this));
    TMarqueeItem &added = *item;
    m_items.insert(m_items.begin() + index, std::move(item));
    relayout();
    updateTimer();
    return added;
}

void TRealTimeMarquee::Delete(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.erase(m_items.begin() + index);
    relayout();
    updateTimer();
}

void TRealTimeMarquee::Clear()
{
    m_items.clear();
    m_scroll.reset();
    updateTimer();
    update();
}

void TRealTimeMarquee::BeginUpdate()
{
    ++m_updating;
}

void TRealTimeMarquee::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0) {
        relayout();
        updateTimer();
    }
}

void TRealTimeMarquee::Reset()
{
    m_scroll.reset();
    m_carry = 0;
    update();
}

void TRealTimeMarquee::itemChanged(TMarqueeItem &item, bool discard)
{
    if (discard) {
        item.m_prepared = false;
        item.m_bitmap = QImage();
        item.m_links.clear();
    }
    relayout();
}

int TRealTimeMarquee::axisExtent() const
{
    return m_orientation == TMarqueeOrientation::moHorizontal ? width() : height();
}

void TRealTimeMarquee::updateGaps()
{
    // A hidden control gets its resize event only when shown; its size is read here instead.
    MarqueeScroll::Settings settings;
    settings.clientExtent = axisExtent();
    settings.gapBetweenItems = int(std::lround(axisExtent() * m_spacing / 100.0));
    settings.gapBetweenLoops = int(std::lround(axisExtent() * m_loopSpacing / 100.0));
    settings.numLoops = m_numLoops;
    m_scroll.setSettings(settings);
}

void TRealTimeMarquee::relayout()
{
    if (m_updating > 0)
        return;
    updateGaps();
    m_scroll.recount(sizesOfPrepared());
    update();
}

void TRealTimeMarquee::discardAll()
{
    for (auto &item : m_items) {
        item->m_prepared = false;
        item->m_bitmap = QImage();
        item->m_links.clear();
    }
}

void TRealTimeMarquee::prepareAll()
{
    for (auto &item : m_items)
        prepare(*item);
}

std::vector<int> TRealTimeMarquee::extents()
{
    if (m_scroll.settings().clientExtent != axisExtent()) {
        updateGaps();
        m_scroll.recount(sizesOfPrepared());
    }
    return sizesOfPrepared();
}

std::vector<int> TRealTimeMarquee::sizesOfPrepared()
{
    prepareAll();
    std::vector<int> result;
    result.reserve(m_items.size());
    const bool horizontal = m_orientation == TMarqueeOrientation::moHorizontal;
    for (const auto &item : m_items)
        result.push_back(horizontal ? item->m_size.width() : item->m_size.height());
    return result;
}

QRect TRealTimeMarquee::itemRect(const TMarqueeItem &item, int position) const
{
    const QSize size = item.m_size;
    auto across = [&item](int client, int extent) {
        switch (item.m_alignment) {
        case TMarqueeAlignment::maLeftOrTop: return 0;
        case TMarqueeAlignment::maRightOrBottom: return client - extent;
        case TMarqueeAlignment::maCenter: break;
        }
        return (client - extent) / 2;
    };
    if (m_orientation == TMarqueeOrientation::moVertical)
        return QRect(QPoint(across(width(), size.width()), position), size);
    const int x = layoutDirection() == Qt::RightToLeft ? width() - position - size.width() : position;
    return QRect(QPoint(x, across(height(), size.height())), size);
}

std::vector<std::pair<int, QRect>> TRealTimeMarquee::visibleItemRects()
{
    const std::vector<int> sizes = extents();
    std::vector<std::pair<int, QRect>> rects;
    m_scroll.visit(sizes, [this, &rects](int index, int position) {
        rects.emplace_back(index, itemRect(*m_items[size_t(index)], position));
    });
    return rects;
}

void TRealTimeMarquee::updateTimer()
{
    const bool run = m_active && !m_items.empty() && isVisible();
    if (run && !m_timer.isActive()) {
        m_lastFrame = now();
        m_carry = 0;
        m_timer.start();
    } else if (!run && m_timer.isActive()) {
        m_timer.stop();
    }
}

void TRealTimeMarquee::runFrame()
{
    if (!m_active || m_items.empty())
        return;
    const qint64 current = now();
    if (current < m_pausedUntil) {
        m_lastFrame = current; // the pause is not made up for afterwards
        return;
    }
    const qint64 passed = std::clamp<qint64>(current - m_lastFrame, 0, kMaxCatchUpNanoseconds);
    m_lastFrame = current;
    m_carry += double(passed) * m_step / (double(m_interval) * 1e6);
    const int pixels = int(std::floor(m_carry));
    if (pixels <= 0)
        return;
    m_carry -= pixels;

    const std::vector<int> sizes = extents();
    const MarqueeScroll::Advance moved = m_scroll.advance(pixels, sizes, true);
    // Move what is painted and paint only what comes in; Qt repaints in full where the strip
    // was waiting to be repainted anyway.
    if (pixels >= axisExtent())
        update();
    else if (m_orientation == TMarqueeOrientation::moVertical)
        QWidget::scroll(0, -pixels);
    else
        QWidget::scroll(layoutDirection() == Qt::RightToLeft ? pixels : -pixels, 0);

    if (pauseCameIntoView(pixels, sizes))
        m_pausedUntil = current + kPauseNanoseconds;
    if (moved.stopped) {
        m_active = false;
        updateTimer();
    }
    if (m_mouseInside)
        evaluateCursor(m_mouseAt);
    for (int i = 0; i < moved.wraps; ++i)
        emit OnWrap();
}

bool TRealTimeMarquee::pauseCameIntoView(int pixels, const std::vector<int> &sizes)
{
    // Most strips hold no DUR at all: nothing to look at every frame.
    if (std::none_of(m_items.begin(), m_items.end(), [](const auto &item) { return !item->m_pauses.isEmpty(); }))
        return false;
    // A pause point at `offset` along the axis of an item at `position` is in view once
    // position + offset is inside the client extent; it came in if it was not one move ago.
    const int client = axisExtent();
    const bool vertical = m_orientation == TMarqueeOrientation::moVertical;
    const bool rtl = !vertical && layoutDirection() == Qt::RightToLeft;
    bool cameIn = false;
    m_scroll.visit(sizes, [&](int index, int position) {
        const TMarqueeItem &item = *m_items[size_t(index)];
        for (int x : item.m_pauses) {
            // Vertically the whole line comes in at once; right to left it reads from the right.
            const int offset = vertical ? 0 : rtl ? item.m_size.width() - x : x;
            const int at = position + offset;
            if (at < client && at + pixels >= client)
                cameIn = true;
        }
    });
    return cameIn;
}

void TRealTimeMarquee::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(backgroundRole()));
    for (const auto &[index, rect] : visibleItemRects()) {
        const TMarqueeItem &item = *m_items[size_t(index)];
        if (!item.m_bitmap.isNull() && rect.intersects(area))
            painter.drawImage(rect.topLeft(), item.m_bitmap);
    }
}

void TRealTimeMarquee::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_orientation == TMarqueeOrientation::moVertical)
        discardAll();
    updateGaps();
    relayout();
}

void TRealTimeMarquee::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        discardAll();
        relayout();
        break;
    default: break;
    }
}

void TRealTimeMarquee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void TRealTimeMarquee::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

} // namespace Marquee
