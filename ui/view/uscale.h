#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// Maps entry indices (rows of a table, lanes of an editor) to pixel positions and back: every
// entry is one step high, counted from the offset. The step is zoomed while zooming is on.
// Positions are computed in 64 bits; a position past the 32-bit range is refused, never wrapped.
// UI thread.
class UScale : public CmObject {
    CM_DECLARE_CLASS(UScale, CmObject)
public:
    static constexpr int32_t kDefaultStep = 20;

    UScale() = default;
    UScale(double factor, double offset, double zoom);
    UScale(const UScale& other) = default;

    double getFactor() const { return m_factor; }
    double getOffset() const { return m_offset; }
    double getZoom() const { return m_zoom; }
    void setZoom(double zoom);
    bool isZooming() const { return m_zooming; }
    void setZooming(bool on);
    // While active, a change of the step or the zoom is announced to the dependents (code 1).
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // Steps below 1 are taken as 1.
    void setStepSize(int32_t step);
    // The step, times the zoom while zooming is on (at least 1).
    int32_t getStepSize() const;
    // Start of entry `index`; false (y unchanged) when it lies outside the 32-bit range.
    bool getPosition(int32_t index, int32_t& y) const;
    int64_t getPosition64(int64_t index) const;
    // The entry holding y; false above the first entry.
    bool indexAt(int32_t y, int32_t& index) const;

private:
    void announce();

    double m_factor = 1.0;
    double m_offset = 0.0;
    double m_zoom = 1.0;
    int32_t m_step = kDefaultStep;
    bool m_zooming = false;
    bool m_active = true;
};
