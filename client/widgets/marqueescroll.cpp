/*
 * Tracks a run of consecutive items moving through a client area of clientExtent pixels, using
 * only their extents. The run goes from m_oldest to m_newest, wrapping past the last index. Each
 * offset is how far that item's leading edge has come in from the trailing edge, so its position
 * is clientExtent minus the offset. advance adds the move to both offsets, lets items leave at the
 * leading edge and enter at the trailing edge, and counts cycles against numLoops. visit and
 * recount work backwards from the newest item.
 */
#include "marqueescroll.h"

#include <algorithm>

namespace Marquee {

namespace {
// Items of no extent with no gaps would let one move pass any number of them; a move passes
// at most this many, which no real marquee comes near.
constexpr int kMaxPassesPerMove = 4096;
} // namespace

void MarqueeScroll::reset()
{
    m_newest = 0;
    m_oldest = 0;
    m_newestOffset = 0;
    m_oldestOffset = 0;
    m_visible = 0;
    m_cyclesStarted = 0;
    m_cyclesEnded = 0;
}

int MarqueeScroll::gapAfter(int index, int count) const
{
    // With 3 items, gapAfter(2, 3) is gapBetweenLoops and every other index gets gapBetweenItems.
    return index == count - 1 ? m_settings.gapBetweenLoops : m_settings.gapBetweenItems;
}

auto MarqueeScroll::advance(int pixels, const std::vector<int> &extents, bool active) -> Advance
{
    Advance result;
    // No items or no forward move gives a zero Advance and leaves the state as it was.
    if (extents.empty() || pixels <= 0)
        return result;
    stepOnce(pixels, extents, active, result);
    return result;
}

void MarqueeScroll::stepOnce(int pixels, const std::vector<int> &extents, bool active, Advance &result)
{
    const int count = int(extents.size());
    if (m_newest >= count || m_oldest >= count)
        recount(extents);
    // From nothing visible, item 0 starts with its leading edge on the trailing edge and counts as
    // the first cycle started.
    if (m_visible == 0) {
        m_newest = 0;
        m_oldest = 0;
        m_newestOffset = 0;
        m_oldestOffset = 0;
        m_cyclesStarted = 1;
        m_visible = 1;
    }
    m_newestOffset += pixels;
    m_oldestOffset += pixels;

    // Leaving: the oldest item has passed the leading edge entirely.
    for (int pass = 0; pass < kMaxPassesPerMove && m_visible > 0; ++pass) {
        // An item has left once its position plus its extent is at most 0: with clientExtent 100
        // and extent 30, that is an offset of 130.
        if (m_oldestOffset < m_settings.clientExtent + extents[size_t(m_oldest)])
            break;
        m_oldestOffset -= extents[size_t(m_oldest)];
        --m_visible;
        int gap = m_settings.gapBetweenItems;
        if (++m_oldest >= count) {
            m_oldest = 0;
            ++m_cyclesEnded;
            ++result.wraps;
            gap = m_settings.gapBetweenLoops;
            if (m_settings.numLoops != 0 && unsigned(m_cyclesEnded) >= m_settings.numLoops) {
                result.stopped = true;
                active = false;
                m_cyclesStarted = 0;
                m_cyclesEnded = 0;
            }
        }
        m_oldestOffset -= gap;
    }

    // Entering: the newest item and the gap after it have come in whole.
    for (int pass = 0; pass < kMaxPassesPerMove && active; ++pass) {
        const bool last = m_newest == count - 1;
        const int gap = gapAfter(m_newest, count);
        if (m_newestOffset < extents[size_t(m_newest)] + gap)
            break;
        // Once numLoops cycles have started, the last item lets no item enter after it.
        const bool mayGoOn = m_settings.numLoops == 0 || unsigned(m_cyclesStarted) < m_settings.numLoops || !last;
        if (!mayGoOn)
            break;
        m_newestOffset -= extents[size_t(m_newest)] + gap;
        if (++m_newest >= count) {
            m_newest = 0;
            ++m_cyclesStarted;
        }
        ++m_visible;
    }
}

void MarqueeScroll::visit(const std::vector<int> &extents,
                          const std::function<void(int index, int position)> &visitor) const
{
    const int count = int(extents.size());
    if (count == 0 || m_visible == 0 || m_newest >= count)
        return;
    // Example: clientExtent 100, extents {30, 20}, gap 10, after a move of 45: item 1 is at 95 and
    // item 0 at 95 − 10 − 30 = 55.
    long long position = m_settings.clientExtent - m_newestOffset;
    int index = m_newest;
    for (int shown = 0; shown < m_visible; ++shown) {
        // Positions are clamped to ±2^30 so they fit an int.
        visitor(index, int(std::clamp<long long>(position, -(1LL << 30), 1LL << 30)));
        const int older = index == 0 ? count - 1 : index - 1;
        position -= gapAfter(older, count) + extents[size_t(older)];
        index = older;
    }
}

void MarqueeScroll::recount(const std::vector<int> &extents)
{
    const int count = int(extents.size());
    if (count == 0) {
        m_visible = 0;
        return;
    }
    if (m_visible == 0)
        return;
    m_newest = std::min(m_newest, count - 1);
    long long position = m_settings.clientExtent - m_newestOffset;
    int index = m_newest;
    int visible = 1;
    // Back through the items while the one before still reaches into the client area.
    while (visible < kMaxPassesPerMove) {
        const int older = index == 0 ? count - 1 : index - 1;
        const long long olderPosition = position - gapAfter(older, count) - extents[size_t(older)];
        // An older item still counts while its trailing end lies past the leading edge.
        if (olderPosition + extents[size_t(older)] <= 0)
            break;
        position = olderPosition;
        index = older;
        ++visible;
    }
    m_visible = visible;
    m_oldest = index;
    m_oldestOffset = m_settings.clientExtent - position;
}

} // namespace Marquee
