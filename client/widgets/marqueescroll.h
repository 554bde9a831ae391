#pragma once

#include <functional>
#include <vector>

namespace Marquee {

// Where the items of a marquee are along its scrolling axis, and how they move. Pure
// arithmetic over the items' extents: the control draws what visit() reports. Positions are
// distances from the leading edge (the left edge of a left-to-right horizontal marquee); the
// content moves towards it.
class MarqueeScroll final
{
public:
    struct Settings
    {
        int clientExtent = 0;    // client width (height when vertical)
        int gapBetweenItems = 0; // pixels
        int gapBetweenLoops = 0; // pixels
        unsigned numLoops = 0;   // 0: endless
    };

    struct Advance
    {
        int wraps = 0;        // cycles that ended during the move
        bool stopped = false; // the last of numLoops cycles ended: scrolling is over
    };

    void setSettings(const Settings &settings) { m_settings = settings; }
    const Settings &settings() const { return m_settings; }

    // Starts over: nothing visible, no cycles counted.
    void reset();

    // Moves the content by pixels towards the leading edge over items of the given extents.
    // Entering stops once the last cycle has started; the caller stops at `stopped`.
    Advance advance(int pixels, const std::vector<int> &extents, bool active = true);

    // The visible items from the newest back to the oldest: index and leading-edge position.
    void visit(const std::vector<int> &extents, const std::function<void(int index, int position)> &visitor) const;

    // After the items or the client extent changed: keeps the newest item where it is and
    // counts the visible items again backwards from it.
    void recount(const std::vector<int> &extents);

    int visibleCount() const { return m_visible; }
    int newest() const { return m_newest; }
    int oldest() const { return m_oldest; }
    int cyclesStarted() const { return m_cyclesStarted; }
    int cyclesEnded() const { return m_cyclesEnded; }

private:
    int gapAfter(int index, int count) const;
    void stepOnce(int pixels, const std::vector<int> &extents, bool active, Advance &result);

    Settings m_settings;
    int m_newest = 0;
    int m_oldest = 0;
    long long m_newestOffset = 0;
    long long m_oldestOffset = 0;
    int m_visible = 0;
    int m_cyclesStarted = 0;
    int m_cyclesEnded = 0;
};

} // namespace Marquee
