#pragma once

#include <cstdint>
#include <vector>

#include "ui/draw/udrawdevice.h"

// Gathers short line segments and hands them to a drawing device in few calls: a segment that
// continues the last one along the same vertical or horizontal line widens it instead of being
// added, and a full batch flushes by itself. Segments collected so far are drawn with the pen current
// at the next flush, so callers flush before they change the pen. Lives for one draw routine on the
// thread that draws.
class ULineBatch {
public:
    static constexpr int32_t kSegments = 512;

    ULineBatch() = default;
    ULineBatch(const ULineBatch&) = delete;
    ULineBatch& operator=(const ULineBatch&) = delete;

    // Room for that many segments (at least one); the pen a copy of the device's with flag 1.
    void begin(UDrawDevice* device, int32_t segments = kSegments);
    // Copies the pen with flag 1; does not flush.
    void setPen(const UPen& pen);
    void add(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Sets the pen on the device and draws the pending segments in one call.
    void flush();
    // Flushes and lets the device go.
    void end();

    // Integers in use, four per segment.
    int32_t count() const { return static_cast<int32_t>(m_coords.size()); }
    const int32_t* segments() const { return m_coords.data(); }
    const UPen& pen() const { return m_pen; }

private:
    UDrawDevice* m_device = nullptr;
    std::vector<int32_t> m_coords;
    size_t m_capacity = 0;   // integers
    UPen m_pen;
};
