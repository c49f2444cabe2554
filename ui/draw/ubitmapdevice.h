#pragma once

#include "files/image/ubitmap.h"
#include "platform/draw.h"

// The native drawing device bitmaps draw on: a painter over pixels that someone else owns (a
// window's back buffer, a surface, or a bitmap's own picture for an offscreen). One thread at a
// time; the pixels must outlive the device.
class UBitmapDevice final : public IBitmapDevice {
public:
    explicit UBitmapDevice(platform::PixelView target);
    // An offscreen on the bitmap's picture; the bitmap is marked changed when the device ends.
    // Without a picture the device draws nothing.
    explicit UBitmapDevice(UBitmap& bitmap);
    ~UBitmapDevice();
    UBitmapDevice(const UBitmapDevice&) = delete;
    UBitmapDevice& operator=(const UBitmapDevice&) = delete;

    platform::Painter* getPainter() override { return m_hasTarget ? &m_painter : nullptr; }
    UColor getDefaultTransparentColor() override { return s_defaultTransparent; }
    platform::Color getOutlineColor() override { return platform::rgb(0, 0, 0); }

    // The schemes' default transparent colour until a scheme sets its own.
    static void setDefaultTransparentColor(const UColor& color) { s_defaultTransparent = color; }
    static UColor defaultTransparentColor() { return s_defaultTransparent; }

private:
    static UColor s_defaultTransparent;
    UBitmap* m_bitmap = nullptr;
    bool m_hasTarget = false;
    platform::Painter m_painter;
};
