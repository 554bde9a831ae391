#pragma once

#include <vector>

namespace Widgets {

// The proportional column sizing: every visible column gets weight × trunc((W − 30) / sum of the
// visible weights) pixels, W being the grid's width. Hidden columns get 0. When no visible
// column has weight, or the grid is narrower than 30 pixels, every width is 0.
std::vector<int> KolonBoyutla(const std::vector<int> &weights, const std::vector<bool> &visible, int gridWidth);

// The proportional sizing with a least width per column. While every visible column's share
// is at least its least width, the widths are KolonBoyutla's. A column whose share falls short
// gets its least width, and what room is left is shared among the other columns by their
// weights in the same way, until no share falls short. When the least widths alone are wider
// than the grid, every column has its least width and the grid scrolls sideways.
std::vector<int> fitColumnWidths(const std::vector<int> &weights, const std::vector<bool> &visible,
                                 const std::vector<int> &leastWidths, int gridWidth);

} // namespace Widgets
