#pragma once

#include <QString>

namespace Widgets {

class BadgeTabBar;
struct TabCaption;

// What a screen reader says for a tab: its title, and its count in brackets when it has a
// badge ("Sepet (3)"), as the tab shows it.
QString accessibleTabName(const TabCaption &caption);

// Makes the accessibility bus see a BadgeTabBar as a page tab list with one page tab per
// shown tab: name, selected state and a press action that makes it the current tab. Safe to
// call more than once; the bar calls it when the first one is made.
void installTabBarAccessibility();

} // namespace Widgets
