#pragma once

#include <cstdint>

#include "platform/draw.h"

// The least draw port: a surface with an origin and a clip, in the coordinates of the view that
// draws. The drawing issue completes it (pens, fonts, bitmaps, the native drawing device).
// One thread at a time, as the surface.
class UDrawPort {
public:
    explicit UDrawPort(platform::Surface& surface) : m_surface(surface), m_clip(surface.bounds()) {}

    platform::Surface& surface() { return m_surface; }
    // Where the drawing view's (0, 0) lies on the surface.
    platform::Point origin() const { return m_origin; }
    void setOrigin(platform::Point origin) { m_origin = origin; }
    // The clip in surface coordinates, always inside the surface.
    const platform::Rect& clip() const { return m_clip; }
    void setClip(const platform::Rect& surfaceRect) { m_clip = surfaceRect.intersected(m_surface.bounds()); }

    // In the drawing view's coordinates, clipped.
    void fillRect(const platform::Rect& rect, platform::Color color);
    // A one-pixel outline inside the rectangle.
    void frameRect(const platform::Rect& rect, platform::Color color);

private:
    platform::Surface& m_surface;
    platform::Point m_origin;
    platform::Rect m_clip;
};
