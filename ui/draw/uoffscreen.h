#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/draw.h"
#include "ui/draw/uphysicaldrawdevice.h"

class UDIBitmap;
class UView;

// A drawing device on pixels of its own, for drawing that must not flicker: a 32-bit bitmap's
// (drawing changes the bitmap, which is marked changed and announces change 1 when the off-screen
// goes), a buffer the size of a window's area, or, for a view, the program's one shared surface
// as large as the desktop. The finished picture is copied onto the window in one step. It draws in
// its own coordinates, (0, 0) being the area's top left. Invalid until it has pixels. UI thread.
//
// The shared surface serves one view off-screen at a time: while two exist, neither prepares and
// their views draw directly. It is made at start-up and again when the display changes (sized to
// the desktop then), and deleted at shut-down.
class UOffscreen : public UPhysicalDrawDevice {
    CM_DECLARE_CLASS(UOffscreen, UPhysicalDrawDevice)
public:
    // Modes of copyTo: a plain copy, and destination XNOR source (twice restores the window).
    static constexpr int32_t kModeCopy = 0;
    static constexpr int32_t kModeXnor = 2;
    // Larger desktops get no shared surface (their views draw directly).
    static constexpr int32_t kMaxSharedSide = 16384;
    static constexpr int64_t kMaxSharedPixels = int64_t(8192) * 8192;

    UOffscreen() : UPhysicalDrawDevice(platform::PixelView{}) {}
    // On a bitmap with a 32-bit pixel block; the area is the bitmap's bounds. A reference to the
    // bitmap is held.
    explicit UOffscreen(UDIBitmap* bitmap);
    // A buffer for `area` of a window (the window buffer's coordinates). Invalid for an empty or
    // oversized area.
    explicit UOffscreen(const platform::Rect& area);
    // For an area of the view (view coordinates; the area is kept in window coordinates). Counted
    // among the view off-screens; no pixels until prepare.
    UOffscreen(UView* view, const platform::Rect& areaInView);
    UOffscreen(const UOffscreen&) = delete;
    UOffscreen& operator=(const UOffscreen&) = delete;
    ~UOffscreen() override;

    bool isValid() const { return !target().isEmpty(); }
    // Where the off-screen lies in its window (or the bitmap's bounds).
    const platform::Rect& area() const { return m_area; }
    UView* view() const { return m_view; }

    // A view off-screen takes its part of the shared surface and becomes the view's drawing
    // object. False (draw directly) while another view off-screen exists, without the shared
    // surface, or for an area outside it.
    [[nodiscard]] bool prepare();
    // The view draws on its own again (the destructor does it too).
    void detachFromView();
    // Copies `area` (window coordinates) of what was drawn onto a native device with the raster
    // operation; false when either side has no pixels.
    [[nodiscard]] bool copyTo(UDrawDevice* device, const platform::Rect& area, platform::RasterOp mode) const;
    // The whole area to the same place of the device, mode 0 copy or 2 XNOR; with a clip, the
    // device stays clipped to it. No device: false; an empty area: true.
    [[nodiscard]] bool copyTo(UDrawDevice* device, const platform::Rect* clip, int32_t mode) const;
    static platform::RasterOp rasterOpForMode(int32_t mode);
    // Copies what the view's window shows in the area into the off-screen (preparing it first when
    // needed); false without a window or pixels.
    [[nodiscard]] bool grabFromWindow();
    // The coordinate range to which the device clips what it draws.
    int32_t minCoordinate() const { return -5; }
    int32_t maxCoordinate() const { return std::max(m_area.right(), m_area.bottom()) + 10; }
    int32_t getMinCoordinate() const override { return minCoordinate(); }
    int32_t getMaxCoordinate() const override { return maxCoordinate(); }

    // The shared surface. Creating needs the window system's desktop and does nothing without it.
    static bool createSharedBitmap();
    static void deleteSharedBitmap();
    static bool recreateSharedBitmap();
    static bool hasSharedBitmap();
    static int32_t sharedWidth();
    static int32_t sharedHeight();
    static int32_t liveOffscreens() { return s_liveOffscreens; }

private:
    static platform::PixelView bitmapPixels(UDIBitmap* bitmap);
    static std::unique_ptr<platform::Surface>& sharedSurface();

    UDIBitmap* m_bitmap = nullptr;   // reference held
    UView* m_view = nullptr;         // not held: the view outlives its drawing pass
    bool m_counted = false;
    bool m_registered = false;
    platform::Surface m_buffer;
    platform::Rect m_area;
    static inline int32_t s_liveOffscreens = 0;
    // The view off-screen drawing on the shared surface now; it loses its pixels with the surface.
    static inline UOffscreen* s_sharedUser = nullptr;
};
