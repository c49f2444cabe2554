#include "ui/control/ubitmapdisplay.h"

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UBitmapDisplay, 0)

UBitmapDisplay::UBitmapDisplay() = default;

UBitmapDisplay::UBitmapDisplay(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t options)
    : UControl(frame, nullptr, value), m_bitmap(bitmap), m_options(options)
{
    if (m_bitmap)
        m_bitmap->addReference();
}

UBitmapDisplay::UBitmapDisplay(const UBitmapDisplay& other)
    : UControl(other), m_bitmap(other.m_bitmap), m_options(other.m_options)
{
    if (m_bitmap)
        m_bitmap->addReference();
}

UBitmapDisplay::~UBitmapDisplay()
{
    if (m_bitmap)
        m_bitmap->releaseReference();
}

void UBitmapDisplay::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    if (!m_bitmap)
        return;
    UValue* value = getValueObject();
    const bool disabled = !value->isEnabled();
    if (disabled && (m_options & kHiddenWhenDisabled))
        return;
    const int64_t minimum = value->getMin();
    const int64_t frames = int64_t(value->getMax()) - minimum + 1;
    const int64_t index = int64_t(value->getValue()) - minimum;
    if (frames < 1 || index < 0 || index >= frames)
        return;
    const int64_t frameHeight = m_bitmap->getHeight() / frames;
    // More values than the bitmap has rows: no value has a picture of its own.
    if (frameHeight < 1)
        return;
    const int64_t top = index * frameHeight;
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    const int32_t mode = disabled && (m_options & kGreyedWhenDisabled) ? UBitmap::kModeDisabled : UBitmap::kModeNormal;
    port.drawBitmap(m_bitmap, {0, int32_t(top), width, height}, {0, 0, width, height}, mode);
}

bool UBitmapDisplay::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    if (!drawsDeferred() && m_bitmap && !m_bitmap->hasTransparentColor())
        return UView::updateRect(rect);
    // The background shows through: it must be drawn first, at the window's next paint.
    (void)invalidRect(rect);
    return true;
}
