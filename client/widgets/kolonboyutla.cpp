/*
 * Splits a grid's width among its visible columns in proportion to integer weights, after holding
 * back 30 pixels. KolonBoyutla gives each visible column its weight times one whole-pixel unit.
 * fitColumnWidths starts from that result. When some share is below a column's least width, it
 * pins such columns at their least width and shares the remaining room among the others, repeating
 * until no unpinned share falls short. Negative weights and least widths count as 0. Columns past
 * the end of visible are hidden, and columns past the end of leastWidths have no least width.
 */
#include "kolonboyutla.h"

#include <algorithm>

namespace Widgets {

std::vector<int> KolonBoyutla(const std::vector<int> &weights, const std::vector<bool> &visible, int gridWidth)
{
    std::vector<int> widths(weights.size(), 0);
    long sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (i < visible.size() && visible[i])
            sum += std::max(weights[i], 0);
    }
    if (sum <= 0 || gridWidth <= 30)
        return widths;
    // Example: weights {2, 1} with gridWidth 331 give unit 301 / 3 = 100 and widths {200, 100};
    // the pixel left over stays unused.
    const long unit = (gridWidth - 30) / sum; // integer division drops the fraction
    for (size_t i = 0; i < weights.size(); ++i) {
        if (i < visible.size() && visible[i])
            widths[i] = int(std::max(weights[i], 0) * unit);
    }
    return widths;
}

std::vector<int> fitColumnWidths(const std::vector<int> &weights, const std::vector<bool> &visible,
                                 const std::vector<int> &leastWidths, int gridWidth)
{
    const size_t n = weights.size();
    auto shown = [&](size_t i) { return i < visible.size() && visible[i]; };
    auto least = [&](size_t i) { return i < leastWidths.size() ? std::max(leastWidths[i], 0) : 0; };
    std::vector<int> widths = KolonBoyutla(weights, visible, gridWidth);
    bool allFit = true;
    for (size_t i = 0; i < n; ++i)
        allFit = allFit && (!shown(i) || widths[i] >= least(i));
    if (allFit)
        return widths;

    std::vector<bool> pinned(n, false);
    // Example: weights {1, 3}, least widths {150, 0}, gridWidth 330: unit 75 pins column 0, then
    // room 150 over sum 3 gives unit 50, so the widths are {150, 150}.
    for (;;) {
        long room = long(gridWidth) - 30;
        long sum = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!shown(i))
                continue;
            if (pinned[i])
                room -= least(i);
            else
                sum += std::max(weights[i], 0);
        }
        const long unit = sum > 0 && room > 0 ? room / sum : 0;
        bool pinnedMore = false;
        for (size_t i = 0; i < n; ++i) {
            if (shown(i) && !pinned[i] && std::max(weights[i], 0) * unit < least(i)) {
                pinned[i] = true;
                pinnedMore = true;
            }
        }
        // Each pass either pins at least one more column or returns, so the loop ends after at
        // most n + 1 passes.
        if (pinnedMore)
            continue;
        for (size_t i = 0; i < n; ++i) {
            if (shown(i))
                widths[i] = pinned[i] ? least(i) : int(std::max(weights[i], 0) * unit);
        }
        return widths;
    }
}

} // namespace Widgets
