#include "ui/draw/ubitmapdevice.h"

#include "files/image/udibitmap.h"

UColor UBitmapDevice::s_defaultTransparent = UColor::fromRgb8(255, 0, 255);

UBitmapDevice::UBitmapDevice(platform::PixelView target) : m_hasTarget(!target.isEmpty()), m_painter(target) {}

namespace {
platform::PixelView pictureOfBitmapForDevice(UBitmap& bitmap)
{
    UDIBitmap* picture = bitmap.getHandle();
    return picture ? bitmapPixelsForWriting(*picture) : platform::PixelView{};
}
} // namespace

UBitmapDevice::UBitmapDevice(UBitmap& bitmap) : UBitmapDevice(pictureOfBitmapForDevice(bitmap))
{
    m_bitmap = &bitmap;
}

UBitmapDevice::~UBitmapDevice()
{
    if (m_bitmap && m_hasTarget)
        m_bitmap->markChanged();
}
