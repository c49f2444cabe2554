#include "files/image/ufilmstrip.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UFilmStrip, 0)

UFilmStrip::UFilmStrip(UBitmap* source, int32_t frameCount, bool horizontal, uint32_t extraValue,
                       int32_t firstFrame)
    : m_source(source), m_frameCount(frameCount < 1 ? 1 : frameCount), m_horizontal(horizontal),
      m_extraValue(extraValue)
{
    if (m_source)
        m_source->addRef();
    setFrame(firstFrame);
}

UFilmStrip::UFilmStrip(const UFilmStrip& other)
    : UBitmap(other), m_source(other.m_source), m_frameCount(other.m_frameCount),
      m_horizontal(other.m_horizontal), m_frame(other.m_frame), m_extraValue(other.m_extraValue),
      m_offset(other.m_offset)
{
    if (m_source)
        m_source->addRef();
}

UFilmStrip::~UFilmStrip()
{
    if (m_source)
        m_source->release();
}

void UFilmStrip::setFrame(int32_t index)
{
    m_frame = index;
    if (m_horizontal)
        m_offset = UPoint(frameWidth() * index, 0);
    else
        m_offset = UPoint(0, frameHeight() * index);
    setSize(UPoint(frameWidth(), frameHeight()));
}

URect UFilmStrip::getFrameRect(int32_t index) const
{
    if (m_horizontal) {
        const int32_t w = frameWidth();
        return URect(w * index, 0, w * (index + 1), sourceHeight());
    }
    const int32_t h = frameHeight();
    return URect(0, h * index, sourceWidth(), h * (index + 1));
}

int32_t UFilmStrip::frameForValue(float value) const
{
    // NaN reads as 0, like any value below the range.
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return int32_t(float(m_frameCount - 1) * clamped + 0.5f);
}

URect UFilmStrip::getFrameRectForValue(float value) const
{
    return getFrameRect(frameForValue(value));
}

URect UFilmStrip::getPartRect(float value) const
{
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    const int32_t n = int32_t(float(m_frameCount) * clamped);
    if (m_horizontal)
        return URect(0, 0, n * frameWidth(), sourceHeight());
    return URect(0, 0, sourceWidth(), n * frameHeight());
}

bool UFilmStrip::drawFrame(IBitmapDevice& device, const UPoint& point, int32_t index, int32_t mode)
{
    if (!m_source)
        return false;
    const URect source = getFrameRect(index);
    return m_source->draw(device, source, URect(point, source.getWidth(), source.getHeight()), mode);
}

bool UFilmStrip::drawFrameForValue(IBitmapDevice& device, const UPoint& point, float value, int32_t mode)
{
    return drawFrame(device, point, frameForValue(value), mode);
}

bool UFilmStrip::drawPart(IBitmapDevice& device, const UPoint* point, float value)
{
    if (!m_source)
        return false;
    const URect part = getPartRect(value);
    const UPoint at = point ? *point : UPoint();
    return m_source->draw(device, part, URect(at, part.getWidth(), part.getHeight()), kModeNormal);
}

URect UFilmStrip::moved(const URect& rect) const
{
    URect out = rect;
    out.offset(m_offset.x, m_offset.y);
    return out;
}

UDIBitmap* UFilmStrip::getHandle()
{
    return m_source ? m_source->getHandle() : nullptr;
}

int32_t UFilmStrip::getDepth() const
{
    return m_source ? m_source->getDepth() : 0;
}

void UFilmStrip::setTransparentColor(const UColor& color)
{
    if (m_source)
        m_source->setTransparentColor(color);
}

void UFilmStrip::clearTransparentColor()
{
    if (m_source)
        m_source->clearTransparentColor();
}

bool UFilmStrip::hasTransparency() const
{
    return m_source && m_source->hasTransparency();
}

bool UFilmStrip::hasTransparentColor() const
{
    return m_source && m_source->hasTransparentColor();
}

const UColor* UFilmStrip::getTransparentColor() const
{
    return m_source ? m_source->getTransparentColor() : nullptr;
}

bool UFilmStrip::copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst)
{
    return m_source && m_source->copyFromDevice(device, src, moved(dst));
}

bool UFilmStrip::copyFromBitmap(UBitmap& other, const URect& src, const URect& dst)
{
    return m_source && m_source->copyFromBitmap(other, src, moved(dst));
}

Orvantide::IPtr<UBitmap> UFilmStrip::copyRect(const URect& rect) const
{
    if (!m_source)
        return {};
    return m_source->copyRect(moved(rect));
}

bool UFilmStrip::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    return m_source && m_source->draw(device, moved(src), dst, mode);
}

bool UFilmStrip::resize(UPoint newSize)
{
    (void)newSize;
    return false;
}
