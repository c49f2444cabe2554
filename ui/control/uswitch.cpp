#include "ui/control/uswitch.h"

#include <algorithm>

#include "files/image/udibitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uskinbitmap.h"

CM_REGISTER_CLASS(USwitch, 0)

USwitch::USwitch(const URect& frame, UBitmap* bitmap, uint32_t style) : USwitchBase(frame, bitmap, style)
{
    sizeToBitmap();
}

USwitch::USwitch(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t style)
    : USwitchBase(frame, value, bitmap, style)
{
    sizeToBitmap();
}

bool USwitch::hasLoadedBitmap() const
{
    UBitmap* bitmap = getBitmap();
    return bitmap && bitmap->isValid() && bitmap->getWidth() > 0 && bitmap->getHeight() > 0;
}

int32_t USwitch::framesPerState() const
{
    return (getStyle() & kRollover) ? 3 : 2;
}

int32_t USwitch::stateCount() const
{
    switch (getKind()) {
    case kToggle:
    case kSetOn:
    case kMenu:
    case kCommandMenu:
        return 2;
    case kMultiState:
        return std::max(1, getValueObject()->getMax());
    default:
        return 1;
    }
}

int32_t USwitch::frameHeight() const
{
    if (!hasLoadedBitmap())
        return getHeight();
    return getBitmap()->getHeight() / (framesPerState() * stateCount());
}

int32_t USwitch::currentState() const
{
    const UValue* value = getValueObject();
    if (!value->isEnabled())
        return 0;
    switch (getKind()) {
    case kToggle:
    case kSetOn:
        return value->getValue() != value->getMin() ? 1 : 0;
    case kMultiState:
        // The value runs up to the number of states, one more than there are frames for.
        return std::clamp(value->getValue(), 0, stateCount() - 1);
    default:
        return 0;
    }
}

int32_t USwitch::currentFrame() const
{
    return framesPerState() * currentState() + currentSubframe();
}

void USwitch::sizeToBitmap()
{
    URect frame = getFrame();
    if (hasLoadedBitmap()) {
        frame.right = frame.left + getBitmap()->getWidth();
        frame.bottom = frame.top + std::max(0, getBitmap()->getHeight() / (framesPerState() * stateCount()));
    } else if (frame.getWidth() <= 0 || frame.getHeight() <= 0) {
        frame.set(0, 0, getScheme().getMetric(2), getScheme().getMetric(1));
    } else {
        return;
    }
    (void)setFrame(frame, false);
}

UDIBitmap* USwitch::alphaPicture() const
{
    UBitmap* bitmap = getBitmap();
    if (!bitmap)
        return nullptr;
    if (bitmap->isA("UDIBitmap"))
        return static_cast<UDIBitmap*>(bitmap);
    if (bitmap->isA("USkinBitmap")) {
        UBitmap* picture = static_cast<USkinBitmap*>(bitmap)->getSkinBitmap();
        if (picture && picture->isA("UDIBitmap"))
            return static_cast<UDIBitmap*>(picture);
    }
    return nullptr;
}

bool USwitch::usesAlphaHitTest() const
{
    if (!(getStyle() & kAlphaHitTest) || !hasLoadedBitmap())
        return false;
    const UDIBitmap* picture = alphaPicture();
    return picture && picture->hasPixels() && picture->getDepth() == 32;
}

bool USwitch::hitTest(const Orvantide::Point& point) const
{
    UDIBitmap* picture = alphaPicture();
    if (!picture || !picture->hasPixels() || picture->getDepth() != 32)
        return true;
    const int32_t x = point.x;
    const int32_t y = point.y + currentFrame() * frameHeight();
    // A point beyond the picture (a view larger than its bitmap) has no pixel to hit.
    if (x < 0 || y < 0 || x >= picture->getWidth() || y >= picture->getHeight())
        return false;
    const uint8_t* row = picture->getMemoryRow(picture->getHeight() - y - 1);
    return row && row[static_cast<size_t>(x) * 4 + 3] != 0;
}

bool USwitch::onMouseDown(platform::Point point)
{
    if (usesAlphaHitTest() && !hitTest({point.x, point.y}))
        return false;
    return USwitchBase::onMouseDown(point);
}

bool USwitch::onMouseEnter(platform::Point point)
{
    if (usesAlphaHitTest() && !hitTest({point.x, point.y}))
        return false;
    return USwitchBase::onMouseEnter(point);
}

bool USwitch::onMouseMove(platform::Point point)
{
    if (usesAlphaHitTest() && !hitTest({point.x, point.y})) {
        (void)onMouseLeave(point);
        return false;
    }
    return USwitchBase::onMouseMove(point);
}

void USwitch::drawFrame(UDrawPort& port, bool forceNormal)
{
    if (!hasLoadedBitmap())
        return;
    UBitmap* bitmap = getBitmap();
    const int32_t top = currentFrame() * frameHeight();
    // Only what the bitmap holds: a view larger than its frame, or a frame past the end, draws
    // nothing there.
    const platform::Rect source =
        platform::Rect{0, top, getWidth(), getHeight()}.intersected({0, 0, bitmap->getWidth(), bitmap->getHeight()});
    if (source.isEmpty())
        return;
    const platform::Rect target{source.x, source.y - top, source.width, source.height};
    const bool enabled = getValueObject()->isEnabled();
    port.drawBitmap(bitmap, source, target,
                    enabled || forceNormal ? UBitmap::kModeNormal : UBitmap::kModeDisabled);
}

void USwitch::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    drawFrame(port, false);
    // The tree draws the mark of views that take the focus; others draw it here.
    if (getValueObject()->isEnabled() && hasFocus() && !wantsFocus())
        drawFocus(port, true);
}

bool USwitch::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    return UView::updateRect(rect);
}

int32_t USwitch::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 0;
    return USwitchBase::notify(message);
}
