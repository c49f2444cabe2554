#include "ui/draw/uoffscreen.h"

#include <memory>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(UOffscreen)

std::unique_ptr<platform::Surface>& UOffscreen::sharedSurface()
{
    static std::unique_ptr<platform::Surface> s_surface;
    return s_surface;
}

platform::PixelView UOffscreen::bitmapPixels(UDIBitmap* bitmap)
{
    if (!bitmap || bitmap->getDepth() != 32 || !bitmap->hasPixels())
        return {};
    const int32_t height = bitmap->getHeight();
    // Memory rows are bottom-up: the top row is the last one, and rows go down by a negative stride.
    auto* top = reinterpret_cast<uint32_t*>(bitmap->getMemoryRow(height - 1));
    return {top, bitmap->getWidth(), height, -static_cast<ptrdiff_t>(bitmap->getRowStride() / 4)};
}

UOffscreen::UOffscreen(UDIBitmap* bitmap) : UPhysicalDrawDevice(bitmapPixels(bitmap)), m_bitmap(bitmap)
{
    if (m_bitmap) {
        m_bitmap->addReference();
        m_area = {0, 0, m_bitmap->getWidth(), m_bitmap->getHeight()};
    }
}

UOffscreen::UOffscreen(const platform::Rect& area)
    : UPhysicalDrawDevice(platform::PixelView{}), m_area(area)
{
    if (area.isEmpty() || !m_buffer.resize(area.width, area.height))
        return;
    retarget(platform::PixelView(m_buffer));
}

UOffscreen::~UOffscreen()
{
    detachFromView();
    if (s_sharedUser == this)
        s_sharedUser = nullptr;
    if (m_counted)
        --s_liveOffscreens;
    if (m_bitmap) {
        m_bitmap->setChanged(true);
        m_bitmap->changed(1);
        m_bitmap->releaseReference();
    }
}

platform::RasterOp UOffscreen::rasterOpForMode(int32_t mode)
{
    return mode == kModeXnor ? platform::RasterOp::SrcXnor : platform::RasterOp::SrcCopy;
}

bool UOffscreen::copyTo(UDrawDevice* device, const platform::Rect& area, platform::RasterOp mode) const
{
    auto* native = dynamic_cast<UPhysicalDrawDevice*>(device);
    if (!native || !isValid())
        return false;
    const platform::Rect from = area.intersected(m_area);
    if (from.isEmpty())
        return true;
    native->painter().copy({from.x, from.y}, platform::ConstPixelView(target()),
                           {from.x - m_area.x, from.y - m_area.y, from.width, from.height}, mode);
    return true;
}

bool UOffscreen::copyTo(UDrawDevice* device, const platform::Rect* clip, int32_t mode) const
{
    if (!device)
        return false;
    if (m_area.isEmpty())
        return true;
    if (clip)
        (void)device->clipRect(*clip);
    return copyTo(device, m_area, rasterOpForMode(mode));
}

void UOffscreen::deleteSharedBitmap()
{
    if (UOffscreen* user = s_sharedUser) {
        s_sharedUser = nullptr;
        user->detachFromView();
        user->retarget(platform::PixelView{});
    }
    sharedSurface().reset();
}

bool UOffscreen::recreateSharedBitmap()
{
    deleteSharedBitmap();
    return createSharedBitmap();
}

bool UOffscreen::hasSharedBitmap()
{
    return sharedSurface() != nullptr;
}

int32_t UOffscreen::sharedWidth()
{
    return hasSharedBitmap() ? sharedSurface()->width() : 0;
}

int32_t UOffscreen::sharedHeight()
{
    return hasSharedBitmap() ? sharedSurface()->height() : 0;
}
