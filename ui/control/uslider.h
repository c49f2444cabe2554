#pragma once

#include <cstdint>

#include "ui/control/ucontrol.h"

class UDrawPort;

// A value shown as the position of a handle along a groove, changed by mouse, wheel and keys. All
// position arithmetic works on the value's normalized form (0.0 to 1.0); range, steps and text are
// the value's business.
//
// The style is fixed at construction. A slider with any of kVerticalMask is vertical (maximum at
// the top), else horizontal (maximum at the right). "Reversed" flips that: the small-reversed bit of
// the orientation, or the value's reversed mode unless kNoReverse is set.
//
// A slider shorter than its handle (travel 0 or less) keeps the handle at the start and ignores
// drags rather than dividing by zero. UI thread only; drag and ramp loops run inside onMouseDown
// and stay responsive through the window system's tracking poll.
class USlider : public UControl {
    CM_DECLARE_CLASS(USlider, UControl)
public:
    enum Style : uint32_t {
        kVertical = 0x1,
        kVerticalSmall = 0x2,
        kVerticalSmallReversed = 0x4,
        kHorizontal = 0x8,
        kHorizontalSmall = 0x10,
        kHorizontalSmallReversed = 0x20,
        kNoReverse = 0x40,
        kJump = 0x80,
        kTouch = 0x100,
        kRamp = 0x200,
        kBorder = 0x400,
        kPopup = 0x800,
        kVolume = 0x1000,
        kMouseTransparent = 0x2000,
        kLightStripLinear = 0x8000,
        kLightStripLinearMax = 0x10000,
        kLightStripBilinear = 0x20000,
        kScale = 0x40000,
        kTiled = 0x80000,
        kSegments = 0x100000,
        kShowValue = 0x200000,
        kSplit = 0x400000,
        kSplitCentered = 0x800000,
        kSplitReversed = 0x1000000,

        kVerticalMask = 0x7,
        kSmallMask = 0x36,
        kEndZoneMask = 0x16,
    };
    // The mouse modes, also the values of the "Slider Mode" preference.
    enum MouseMode : int32_t { kModeJump = 0, kModeTouch = 1, kModeRamp = 2, kModeRelative = 3 };
    // Length of each end zone of a ramp slider with arrows.
    static constexpr int32_t kEndZone = 12;
    // Ramp timing (ms) and step per round (normalized; three times that without Shift).
    static constexpr int64_t kRampFirstDelay = 500;
    static constexpr int64_t kRampInterval = 50;
    static constexpr double kRampStep = 1.0 / 300.0;

    USlider() = default;
    // Its own integer value.
    USlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum);
    // Binds the value (a reference added); null binds a new integer value 0..100.
    USlider(const URect& frame, uint32_t style, UValue* value = nullptr);
    // Its own integer value with a default.
    USlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum,
            int32_t defaultValue);
    USlider(const USlider& other) = default;

    uint32_t getStyle() const { return m_style; }
    bool isVertical() const { return (m_style & kVerticalMask) != 0; }
    bool hasEndZones() const { return (m_style & kRamp) != 0 && (m_style & kEndZoneMask) != 0; }
    // Orientation's reversed bit, or the value's reversed mode unless kNoReverse.
    bool isReversed() const;
    // The normalized value the handle was last drawn at; -1 while the value is disabled.
    float getDrawnPosition() const { return m_drawnPosition; }

    // --- the slider's own operations
    virtual int32_t getHandleSize() const { return m_handleSize; }
    virtual void setHandleSize(int32_t size) { m_handleSize = size; }
    virtual void drawBackground(UDrawPort& port, const URect& rect, bool partial);
    virtual void drawHandle(UDrawPort& port, const URect& handle, bool partial);
    // The handle for normalized value x, in view coordinates; the travel (length the handle moves
    // along, may be 0 or less on a short slider) when asked for.
    virtual void getHandleRect(URect& out, float x, int32_t* travel = nullptr) const;

    // Normalized value under a point (view coordinates): grab is the distance from the handle's
    // leading edge to the point; fine divides the movement from anchor by 10. Clamped to 0..1;
    // returns anchor when travel is 0 or less.
    float pointToNormalized(const Orvantide::Point& point, int32_t travel, bool fine, float anchor,
                            int32_t grab) const;
    // The mouse mode a click at the point gets (style bits, end zones, else the preference).
    int32_t mouseModeAt(const Orvantide::Point& point) const;

    // --- overrides
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    void drawFocus(UDrawPort& port, bool hasFocus) override
    {
        (void)port;
        (void)hasFocus;
    }
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    void updateBounds() override;
    void attached(UView* to) override;

    // The program-wide "Slider Mode" preference as the application shell answers it; without a hook
    // (or with an answer outside 0..3) Jump. Read at each click.
    using SliderModeHook = int16_t (*)();
    static void setSliderModeHook(SliderModeHook hook) { s_sliderMode = hook; }
    static int32_t sliderModePreference();

    // Opens the pop-up slider for a "popup" slider at a screen point with orientation 1 (vertical,
    // beside) or 8 (horizontal, below); the pop-up window system installs it. No hook: nothing opens.
    using PopupHook = void (*)(USlider* slider, UValue* value, const Orvantide::Point& screen,
                               int32_t orientation);
    static void setPopupHook(PopupHook hook) { s_popup = hook; }

protected:
    // Handle size and bounds from the style (the constructors' tail).
    void initSlider(uint32_t style);

private:
    void dragLoop(bool inside, Orvantide::Point reference, int32_t grab, int32_t shift, int32_t travel, float snap,
                  bool hasSnap);
    void rampLoop(int32_t grab);

    static inline SliderModeHook s_sliderMode = nullptr;
    static inline PopupHook s_popup = nullptr;
    uint32_t m_style = kHorizontal;
    int32_t m_handleSize = 16;
    float m_drawnPosition = 0.0f;
};

// The volume look as one preset: a small horizontal jump slider with the rising wedge.
class UVolumeSlider : public USlider {
    CM_DECLARE_CLASS(UVolumeSlider, USlider)
public:
    static constexpr uint32_t kStyle = kHorizontal | kHorizontalSmall | kJump | kVolume;

    UVolumeSlider() : USlider(URect{}, kStyle) {}
    UVolumeSlider(const URect& frame, UValue* value) : USlider(frame, kStyle, value) {}
    UVolumeSlider(const UVolumeSlider& other) = default;
};
