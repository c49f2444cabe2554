#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/urect.h"

class UDrawPort;
class UScheme;
class UView;

// The row of equal tabs that multi-pane and tab views draw over their panes: one tab per pane,
// titled with the pane's title. UI thread.
namespace utabstrip {

// Scheme numbers the tabs are drawn with.
constexpr int32_t kMetricTabHeight = 12;
constexpr int32_t kMetricTabOverlap = 14;
constexpr int32_t kFontTab = 10;
constexpr int32_t kColorLabel = 20;
// What a tab adds to its widest title.
constexpr int32_t kTitlePadding = 18;

// A preset width above 0 wins; otherwise the widest title in the bold tab font plus the padding
// (0 when every title is empty), narrowed to width / count when the row would not fit.
int32_t layoutWidth(const UScheme& scheme, const std::vector<UView*>& panes, int32_t rowWidth, int32_t fixedWidth);
// Tab i of a row.
URect tabRect(const URect& row, int32_t tabWidth, int32_t index);
// The first tab holding the point (right and bottom edges outside); -1 for none.
int32_t tabAt(const URect& row, int32_t tabWidth, int32_t count, const Orvantide::Point& point);
// Each tab clipped to itself: the scheme's element (activeKind for the active one, inactiveKind
// for the others) and the title, bold on the active tab; a title wider than its tab is shortened and
// drawn left-aligned, else centred. The port's clip is as before afterwards.
void draw(UDrawPort& port, UScheme& scheme, const std::vector<UView*>& panes, const URect& row,
          int32_t tabWidth, int32_t active, int32_t activeKind, int32_t inactiveKind);

} // namespace utabstrip
