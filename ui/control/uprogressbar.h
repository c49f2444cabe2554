#pragma once

#include <cstdint>
#include <string>

#include "foundation/value/uintvalue.h"
#include "ui/control/uanimation.h"
#include "ui/control/ucontrol.h"

class UDrawDevice;

// Lets the interface breathe while long work runs on the UI thread, however often it is called:
// a full message step (one message taken and dispatched) when 250 ms passed since the last one or
// a mouse-button event waits, else a repaint step (deferred change notices, one paint, one timer)
// when 30 ms passed since the last one (or the clock went backwards), else nothing. The window
// system's idle step is held off meanwhile. A call made from inside a step does nothing.
// UI thread; nothing without a window system.
void pumpProgressEvents();
// The window system's clock (ms) as the pump last read it, so that a caller right behind it need
// not read it again.
int64_t progressPumpTicks();

// How many steps of each kind the pump ran; tests start from a fresh pump.
struct ProgressPumpCounts {
    int64_t fullSteps = 0;
    int64_t repaintSteps = 0;
};
ProgressPumpCounts progressPumpCounts();
// Counts to 0; the next call runs a full step.
void resetProgressPump();

// The value of a progress bar: every set value lets the interface breathe (pumpProgressEvents).
// Range 0 to 1 at construction.
class UProgressIntValue : public UIntValue {
    CM_DECLARE_CLASS(UProgressIntValue, UIntValue)
public:
    UProgressIntValue() = default;
    UProgressIntValue(const UProgressIntValue& other) = default;
    void setValue(int32_t value) override;
};

// The moving segment of a progress bar for work of unknown length: every 40 ms it moves 10 pixels
// and turns 100 pixels past either edge. Answers its base's class name.
class UProgressSegmentAnimation : public UAnimation {
public:
    static constexpr int32_t kSegment = 100;

    explicit UProgressSegmentAnimation(CmObject* view) : UAnimation(view, 40) {}
    bool step() override;
    // Turns at the edges of the area, then draws the empty bar and the segment over it.
    void drawInto(UDrawDevice& device, const platform::Rect& area);

    int32_t position() const { return m_position; }
    bool forward() const { return m_direction == 1; }

private:
    int32_t m_position = 0;
    int32_t m_step = 10;
    uint8_t m_direction = 1;
};

// The bar control: the fraction of its value drawn by the scheme, with the bar's text and the
// percentage. A value whose minimum equals its maximum, or that is disabled, draws neither fill
// nor text. Style 4 replaces the fill by the moving segment.
class UProgressBar : public UControl {
    CM_DECLARE_CLASS(UProgressBar, UControl)
public:
    static constexpr uint32_t kFramed = 1; // a sunken 2-pixel frame around the drawing area
    static constexpr uint32_t kNoPercentage = 2;
    static constexpr uint32_t kIndeterminate = 4;

    UProgressBar() : UProgressBar(URect(), 0) {}
    // Binds the value (a reference added); null binds a new progress value.
    UProgressBar(const URect& frame, UValue* value, uint32_t styleFlags);
    UProgressBar(const URect& frame, uint32_t styleFlags);
    UProgressBar(const UProgressBar& other);
    UProgressBar& operator=(const UProgressBar&) = delete;
    ~UProgressBar() override;

    uint32_t getStyle() const { return m_style; }
    // Each redraws the bar.
    void setStyle(uint32_t flags);
    void addStyle(uint32_t flags) { setStyle(m_style | flags); }
    void removeStyle(uint32_t flags) { setStyle(m_style & ~flags); }
    const std::string& getText() const { return m_text; }
    void setText(const char* text);

    // The bounds, inset by 2 when framed.
    platform::Rect drawingArea() const;
    // The fraction and text the scheme is given now (fraction -1: no fill, no text).
    float fraction(std::string* text) const;
    UProgressSegmentAnimation* animation() const { return m_animation; }

    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool isInteractive() const override { return false; }

private:
    void stopAnimation();

    uint32_t m_style = 0;
    std::string m_text;
    UProgressSegmentAnimation* m_animation = nullptr; // owned (one reference)
};
