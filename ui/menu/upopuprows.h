#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "platform/draw.h"

class UDrawDevice;
class UScheme;

// How pop-up rows look: every row as wide as the list and one row high, in the list font; the
// current and the marked row emphasised.
struct UPopupRowsLook {
    const UScheme* scheme = nullptr; // null: the current scheme
    UFont font;
    int32_t rowHeight = 16;
    int32_t markedRow = -1;
};

// Shows texts as a scrolling pop-up list that closes on a choice: `width` wide (the frame
// included), `height` high (0 or less: the rows' own height; more rows than fit scroll), with its
// top-left corner at `screen`, row `current` shown as current. A text "~-~" is a separator line.
// Answers the chosen row, or -1 when the list closed without a choice, is empty or another menu is
// tracking. UI thread.
int32_t popupStringRows(const std::vector<std::string>& texts, int32_t current, int32_t width, int32_t height,
                        platform::Point screen, const UPopupRowsLook& look);

// One row of a string list: the selected one in the scheme's selection colours (30, 31), the
// others on the list background (28) in the list font's colour; "~-~" a line through the middle.
void drawStringRow(UDrawDevice& device, const UScheme& scheme, const UFont& listFont, const std::string& text,
                   const platform::Rect& rect, bool selected, bool emphasised);
