#pragma once

#include <cstdint>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextdisplay.h"

class UBitmap;
class UDIBitmap;
class UDrawDevice;
class UFilmStrip;

// A value shown as the angle of a pointer on a dial, turned with the mouse (around the centre, or
// by straight movement), the wheel or the pop-up slider. The dial runs clockwise from the lower
// left (normalized 0, 225 degrees) over the top (0.5) to the lower right (1); the quarter at the
// bottom is a dead zone. A full-circle dial ("alphaDial") starts and ends at the bottom.
//
// How a drag turns the knob is the program-wide "Knob Mode" (0 circular, 1 relative circular,
// 2 linear), which the application shell answers through a hook. UI thread only; the drag runs
// inside the mouse-down call on the window system's tracking poll.
class UKnob : public UControl {
    CM_DECLARE_CLASS(UKnob, UControl)
public:
    enum Style : uint16_t {
        kPopupSlider = 0x200,
        kAlphaDial = 0x400,
        kRotateHandle = 0x1000,
        kShowValue = 0x2000,
    };
    enum KnobMode : int32_t { kModeCircular = 0, kModeRelativeCircular = 1, kModeLinear = 2 };
    // Normalized change per pixel of a linear drag, without and with Shift.
    static constexpr double kLinearSensitivity = 1.0 / 200.0;
    static constexpr double kFineSensitivity = 1.0 / 350.0;

    UKnob();
    // Its own integer value.
    UKnob(const URect& frame, uint16_t style, int32_t initial, int32_t minimum, int32_t maximum);
    // Binds the value (a reference added); null binds a new integer value 0..100.
    UKnob(const URect& frame, uint16_t style, UValue* value);
    UKnob(const UKnob& other) = default;

    uint16_t getStyle() const { return m_style; }
    int32_t getRadius() const { return m_radius; }
    const UPoint& getLastHandlePoint() const { return m_lastHandle; }
    // The handle point for a normalized value: the pointer's end, or a bitmap handle's top-left.
    UPoint handlePoint(float normalized) const;
    // The normalized value a point (view coordinates) stands for around the centre (r, r).
    float valueAtPoint(const Orvantide::Point& point) const;

    // --- the knob's own operations
    virtual void redrawUnderHandle(UDrawDevice& port, bool partial);
    virtual void drawBody(UDrawDevice& port, bool partial);
    virtual void drawHandle(UDrawDevice& port, const UPoint& point, bool partial);

    // --- overrides
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    // Within the circle of half the bounds' width around their centre.
    bool containsPoint(const Orvantide::Point& point) const override;

    // The program-wide "Knob Mode"; without a hook (or with an answer outside 0..2) circular.
    using KnobModeHook = int16_t (*)();
    static void setKnobModeHook(KnobModeHook hook) { s_knobMode = hook; }
    static int32_t knobModePreference();
    // Opens the pop-up slider for a control's value at a screen point (orientation 1 vertical);
    // the pop-up window system installs it. No hook: nothing opens.
    using PopupHook = void (*)(UControl* control, UValue* value, const Orvantide::Point& screen, int32_t orientation);
    static void setPopupHook(PopupHook hook) { s_popup = hook; }

protected:
    void setRadius(int32_t radius) { m_radius = radius; }
    void setLastHandlePoint(const UPoint& point) { m_lastHandle = point; }

private:
    void dragLoop(const Orvantide::Point& click, bool linear, bool relative, bool fine);
    // The normalized value of a direction given as a fraction of a turn counter-clockwise from the right.
    float valueAtTurn(double turn) const;

    static inline KnobModeHook s_knobMode = nullptr;
    static inline PopupHook s_popup = nullptr;
    int32_t m_radius = 0;
    UPoint m_lastHandle{-1, -1};
    uint16_t m_style = 0;
};

// A knob drawn from pictures: a background and a handle that moves on the circle, turned with the
// value when "rotate-handle" is set (a value whose range is empty is not turned).
class UBitmapKnob : public UKnob {
    CM_DECLARE_CLASS(UBitmapKnob, UKnob)
public:
    UBitmapKnob() = default;
    // The pictures may be null; both are retained.
    UBitmapKnob(const URect& frame, uint16_t style, int32_t initial, int32_t minimum, int32_t maximum, UBitmap* handle,
                UBitmap* background, const UPoint& backgroundOffset);
    UBitmapKnob(const URect& frame, uint16_t style, UValue* value, UBitmap* handle, UBitmap* background,
                const UPoint& backgroundOffset);
    UBitmapKnob(const UBitmapKnob& other);
    ~UBitmapKnob() override;
    UBitmapKnob& operator=(const UBitmapKnob&) = delete;

    UBitmap* getHandleImage() const { return m_handle; }
    UBitmap* getBackgroundImage() const { return m_background; }
    // The angle (radians) "rotate-handle" turns the handle by for the value now; 0 for an empty range.
    double handleRotation() const;

    void redrawUnderHandle(UDrawDevice& port, bool partial) override;
    void drawBody(UDrawDevice& port, bool partial) override;
    void drawHandle(UDrawDevice& port, const UPoint& point, bool partial) override;

private:
    void setUpPictures(UBitmap* handle, UBitmap* background);
    void drawBackgroundPart(UDrawDevice& port, const URect& rect);
    void drawValueText(UDrawDevice& port);

    UBitmap* m_handle = nullptr;       // retained
    UBitmap* m_background = nullptr;   // retained
    UPoint m_offset;
    Orvantide::IPtr<UDIBitmap> m_rotation;   // only with "rotate-handle"
};

// A knob shown by the frame of a film strip that belongs to the value.
class UAnimatedKnob : public UKnob {
    CM_DECLARE_CLASS(UAnimatedKnob, UKnob)
public:
    UAnimatedKnob() = default;
    // The strip is retained; a copy shares it.
    UAnimatedKnob(const URect& frame, uint16_t style, UValue* value, UFilmStrip* strip);
    UAnimatedKnob(const UAnimatedKnob& other);
    ~UAnimatedKnob() override;
    UAnimatedKnob& operator=(const UAnimatedKnob&) = delete;

    UFilmStrip* getFilmStrip() const { return m_strip; }

    void redrawUnderHandle(UDrawDevice& port, bool partial) override
    {
        (void)port;
        (void)partial;
    }
    void drawBody(UDrawDevice& port, bool partial) override
    {
        (void)port;
        (void)partial;
    }
    void drawHandle(UDrawDevice& port, const UPoint& point, bool partial) override;

private:
    UFilmStrip* m_strip = nullptr;   // retained
};

// A text display that steps through its value's range on each click: from the maximum back to the
// minimum, a two-state value straight to its maximum.
class UOptionToggle : public UTextDisplay {
    CM_DECLARE_CLASS(UOptionToggle, UTextDisplay)
public:
    UOptionToggle() = default;
    // A null value binds a new plain value that only the toggle holds.
    UOptionToggle(const URect& frame, uint16_t style, UValue* value, const char* text, uint32_t displayFlags);
    UOptionToggle(const UOptionToggle& other) = default;

    bool onMouseDown(platform::Point point) override;
    bool isInteractive() const override { return true; }
};
