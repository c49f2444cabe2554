#pragma once

#include <cstdint>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ucolor.h"
#include "ui/control/ucontrol.h"

class UDrawDevice;

// The small arrow button beside numeric fields: either a box of two halves that step the value
// down and up while the mouse is held (first step at once, the next after 200 ms, then every
// 50 ms), or a single arrow that holds the value at its maximum while pressed, optionally pulsing.
// The steps are the value's own decrement and increment, so the value decides size and limits.
// UI thread only; the press loop runs inside the mouse-down call on the tracking poll.
class UUpDownBox : public UControl {
    CM_DECLARE_CLASS(UUpDownBox, UControl)
public:
    enum BoxFlags : uint32_t {
        kStacked = 0x1,     // top half up, bottom half down
        kSideBySide = 0x2,  // left half down, right half up
        kArrowUp = 0x4,
        kArrowDown = 0x8,
        kArrowLeft = 0x10,
        kArrowRight = 0x20,
        kPassive = 0x40,    // no drawing, no pressed look; still steps
        kRepeat = 0x80,     // a single arrow pulses while held
        kSkinLook = 0x100,
    };
    static constexpr int64_t kFirstRepeat = 200;
    static constexpr int64_t kRepeatDelay = 50;
    static constexpr int64_t kPulseFirst = 300;
    static constexpr int64_t kPulseRepeat = 50;

    UUpDownBox();
    // A null value binds a new integer value 0..100.
    UUpDownBox(const URect& frame, uint32_t flags, UValue* value, const char* title = nullptr);
    UUpDownBox(const UUpDownBox& other) = default;

    uint32_t getBoxFlags() const { return m_boxFlags; }
    const UColor& getArrowColor() const { return m_arrowColor; }
    void setArrowColor(const UColor& color) { m_arrowColor = color; }
    const UBrush& getFillBrush() const { return m_fillBrush; }
    void setFillBrush(const UBrush& brush) { m_fillBrush = brush; }
    bool isTwoHalves() const { return (m_boxFlags & (kStacked | kSideBySide)) != 0; }
    // The half under a point (view coordinates): 1 increment, -1 decrement, 0 none.
    int32_t halfAt(const Orvantide::Point& point) const;
    // 1 increment half pressed, -1 decrement half, 0 none; a single arrow: 1 while pressed.
    int32_t pressedPart() const { return m_pressed; }

    // --- the box's own steps: the value's decrement and increment
    virtual void decrement();
    virtual void increment();

    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;

private:
    void drawTriangle(UDrawDevice& port, const URect& in, int32_t direction, int32_t e, int32_t dx, int32_t dy);
    void showPressed(int32_t part);

    UColor m_arrowColor = UColor::UColorFromTable(0);
    UBrush m_fillBrush{1};
    uint32_t m_boxFlags = kStacked;
    int32_t m_pressed = 0;
};
