#include "ui/control/utabstrip.h"

#include <algorithm>
#include <string>

#include "foundation/graphics/ufont.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utextlayout.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"

namespace utabstrip {

int32_t layoutWidth(const UScheme& scheme, const std::vector<UView*>& panes, int32_t rowWidth, int32_t fixedWidth)
{
    if (fixedWidth > 0)
        return fixedWidth;
    UFont font = scheme.getFont(kFontTab);
    font.addStyle(UFont::kBold);
    int32_t widest = 0;
    for (const UView* pane : panes)
        if (!pane->getTitle().empty())
            widest = std::max(widest, measureControlText(font, pane->getTitle()));
    int32_t width = widest > 0 ? widest + kTitlePadding : 0;
    const auto count = static_cast<int64_t>(panes.size());
    if (count > 0 && rowWidth < count * width)
        width = std::max(0, rowWidth) / static_cast<int32_t>(count);
    return width;
}

URect tabRect(const URect& row, int32_t tabWidth, int32_t index)
{
    const int32_t left = row.left + index * tabWidth;
    return URect(left, row.top, left + tabWidth, row.bottom);
}

int32_t tabAt(const URect& row, int32_t tabWidth, int32_t count, const Orvantide::Point& point)
{
    for (int32_t i = 0; i < count; ++i)
        if (tabRect(row, tabWidth, i).pointInside(point))
            return i;
    return -1;
}

void draw(UDrawPort& port, UScheme& scheme, const std::vector<UView*>& panes, const URect& row,
          int32_t tabWidth, int32_t active, int32_t activeKind, int32_t inactiveKind)
{
    // Tabs without width show nothing.
    if (tabWidth <= 0)
        return;
    UFont font = scheme.getFont(kFontTab);
    font.setColor(udraw::fromPlatform(scheme.getColor(kColorLabel)));
    const platform::Rect saved = port.clip();
    const platform::Point origin = port.origin();
    for (int32_t i = 0; i < static_cast<int32_t>(panes.size()); ++i) {
        URect tab = tabRect(row, tabWidth, i);
        const platform::Rect onPort{tab.left, tab.top, tab.getWidth(), tab.getHeight()};
        const platform::Rect onDevice{origin.x + tab.left, origin.y + tab.top, tab.getWidth(), tab.getHeight()};
        port.setClip(saved.intersected(onDevice));
        (void)scheme.drawElement(port, onPort, i == active ? activeKind : inactiveKind, nullptr);
        if (i == active)
            font.addStyle(UFont::kBold);
        else
            font.removeStyle(UFont::kBold);
        port.setFont(font);
        std::string title = panes[size_t(i)]->getTitle();
        if (port.getStringWidth(title) > tabWidth) {
            tab.insetXY(2, 0);
            (void)shortenToFit(port, title, tab, 0);
            port.drawStringInRect(title, {tab.left, tab.top, tab.getWidth(), tab.getHeight()}, UDrawDevice::kAlignLeft, 0);
        } else {
            port.drawStringInRect(title, onPort, 0, 0);
        }
    }
    port.setClip(saved);
}

} // namespace utabstrip
