#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "ui/draw/uphysicaldrawdevice.h"

class UDIBitmap;

// A drawing device on pixels of its own: either a 32-bit bitmap's (drawing changes the bitmap,
// which is marked changed when the offscreen goes) or a buffer the size of a window's area that is
// copied onto the window afterwards. Invalid when its pixels could not be had. UI thread.
class UOffscreen : public UPhysicalDrawDevice {
    CM_DECLARE_CLASS(UOffscreen, UPhysicalDrawDevice)
public:
    // On a bitmap with a 32-bit pixel block; the area is the bitmap's bounds. A reference to the
    // bitmap is held.
    explicit UOffscreen(UDIBitmap* bitmap);
    // A buffer for `area` of a window (the window buffer's coordinates); it draws in its own
    // coordinates, (0, 0) being the area's top left. Invalid for an empty or oversized area.
    explicit UOffscreen(const platform::Rect& area);
    UOffscreen(const UOffscreen&) = delete;
    UOffscreen& operator=(const UOffscreen&) = delete;
    ~UOffscreen() override;

    bool isValid() const { return !target().isEmpty(); }
    // Where the offscreen lies in its window (or the bitmap's bounds).
    const platform::Rect& area() const { return m_area; }
    // Copies `area` (window coordinates) of what was drawn onto a native device with the raster
    // operation; false when either side has no pixels.
    [[nodiscard]] bool copyTo(UDrawDevice* device, const platform::Rect& area, platform::RasterOp mode) const;

private:
    static platform::PixelView bitmapPixels(UDIBitmap* bitmap);

    UDIBitmap* m_bitmap = nullptr;   // reference held
    platform::Surface m_buffer;
    platform::Rect m_area;
};
