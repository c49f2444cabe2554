#include "ui/control/utransparentbutton.h"

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UTransparentButton, 0)

UTransparentButton::UTransparentButton(const URect& frame, UBitmap* bitmap, uint32_t style)
    : USwitchBase(frame, bitmap, style)
{
}

UTransparentButton::UTransparentButton(const URect& frame, const char* title, uint32_t style)
    : USwitchBase(frame, nullptr, style)
{
    setTitle(title);
}

UTransparentButton::UTransparentButton(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t style,
                                       const char* title)
    : USwitchBase(frame, value, bitmap, style)
{
    setTitle(title);
}

bool UTransparentButton::isShownOn() const
{
    const UValue* value = getValueObject();
    return value->getValue() > value->getMin() || currentSubframe() == 1;
}

bool UTransparentButton::isShownActive() const
{
    return currentSubframe() > 0 || (isShownOn() && getKind() != kMultiState);
}

void UTransparentButton::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const uint32_t style = getStyle();
    const bool rollover = (style & kRollover) != 0;
    const bool quiet = (style & kFlat) != 0;
    if (quiet && !rollover)
        return;
    const bool on = isShownOn();
    const bool active = isShownActive();
    if (quiet && !active && !on)
        return;
    UScheme& scheme = getScheme();
    const platform::Rect all{0, 0, getWidth(), getHeight()};
    if (all.isEmpty())
        return;
    if (!quiet || !getTitle().empty()) {
        if (!rollover) {
            port.setFill(scheme.getBrush(0));
            port.fillRect(all);
        } else if (active) {
            port.setFill(UBrush(scheme.getNamedColorOrStandard("rolloverButton", 3)));
            port.fillRect(all);
        }
    }
    if (!rollover || active || on)
        scheme.drawBevel(port, {0, 0, all.width - 1, all.height - 1}, on);

    const bool enabled = getValueObject()->isEnabled();
    int32_t textLeft = 3;
    if (UBitmap* icon = getBitmap(); icon && icon->isValid()) {
        const int32_t w = icon->getWidth();
        const int32_t h = icon->getHeight();
        platform::Point at{getTitle().empty() ? (all.width - w) / 2 : 3, (all.height - h) / 2};
        if (on && (!rollover || quiet))
            at = {at.x + 1, at.y + 1};
        port.drawBitmapAt(icon, at, enabled ? UBitmap::kModeTransparent : UBitmap::kModeDisabledDefault);
        textLeft = 3 + w + 3;
    }
    if (!getTitle().empty()) {
        UFont font = scheme.getFont(2);
        font.setColor(scheme.getNamedColorOrItem(nullptr, enabled ? 20 : 21));
        port.setFont(font);
        const bool hasIcon = textLeft > 3;
        const platform::Rect text{textLeft, 0, all.width - textLeft - 3, all.height};
        if (text.width > 0)
            port.drawStringInRect(getTitle(), text, hasIcon ? 1 : 0, 0);
    }
    if (hasFocus() && !wantsFocus())
        drawFocus(port, true);
}
