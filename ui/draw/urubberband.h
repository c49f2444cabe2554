#pragma once

#include <cstdint>

#include "files/image/urect.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"

// The inverting rectangle or line that tools show while the user drags. Drawing it twice restores
// the pixels, so hide() takes away exactly what show() drew. A band lives for one drag.
// UI thread.
class URubberBand : public CmObject {
    CM_DECLARE_CLASS(URubberBand, CmObject)
public:
    static constexpr uint16_t kLine = 0x1;
    static constexpr uint16_t kMove = 0x2;
    static constexpr uint16_t kLeft = 0x4;
    static constexpr uint16_t kRight = 0x8;
    static constexpr uint16_t kTop = 0x10;
    static constexpr uint16_t kBottom = 0x20;
    static constexpr uint16_t kMayCross = 0x8000;

    // Where a band without a view draws: the window system hands the pixels of the program's
    // windows under the area (coordinates of the desktop).
    static void setDesktopTarget(platform::PixelView pixels, platform::Point origin);

    URubberBand() = default;
    // In a view: `pixels` with the view's (0, 0) at `origin`.
    URubberBand(platform::PixelView pixels, platform::Point origin, const URect& rect, platform::Point start,
                uint16_t modeFlags);
    // On the desktop; the grab offset is kept only in move mode.
    URubberBand(const URect& rect, platform::Point other, uint16_t modeFlags);
    ~URubberBand() override;

    void setLimits(const URect& limits) { m_limits = limits; }
    void setRect(const URect& rect, platform::Point point, bool redraw);
    void trackTo(platform::Point point);
    void show();
    void hide();

    const URect& getRect() const { return m_rect; }
    uint16_t getMode() const { return m_mode; }
    bool isShown() const { return m_shown; }

private:
    void drawBand();

    bool m_inView = false;
    platform::PixelView m_pixels;
    platform::Point m_origin;
    URect m_rect;
    URect m_limits{-2147483647, -2147483647, 2147483647, 2147483647};
    platform::Point m_grab;
    platform::Point m_last{INT32_MIN, INT32_MIN};
    uint16_t m_mode = 0;
    bool m_shown = false;
};
