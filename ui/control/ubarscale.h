#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "ui/control/ucontrol.h"

class UBarScale;
class UDrawPort;

// Paints one part of a bar scale: part 0 an empty segment, 1 a filled segment or the peak marker,
// 2 the background over the whole view. The rectangle is in view coordinates.
using UBarScaleDrawProc = void (*)(int32_t part, UBarScale& scale, UDrawPort& port, const URect& rect);

// A level bar: the main value's normalized level (0 to 1) as a filled bar, horizontal from the left
// or vertical from the bottom, or growing from the middle (centred style, no peak marker); an
// optional second value gives a 2-pixel peak marker. Every part is painted by the creator's draw
// procedure. The bar observes the peak value while it has one. UI thread.
class UBarScale : public UControl {
    CM_DECLARE_CLASS(UBarScale, UControl)
public:
    enum Style : int32_t { kVertical = 0x2, kCentred = 0x4 };
    enum DrawPart : int32_t { kEmptyPart = 0, kFilledPart = 1, kBackgroundPart = 2 };

    UBarScale();
    // The peak value may be null.
    UBarScale(const URect& frame, int32_t style, UBarScaleDrawProc drawProc, UValue* value, UValue* peakValue);
    UBarScale(const UBarScale& other);
    ~UBarScale() override;

    // The main value's normalized level; subclasses map their own values.
    virtual float getLevel();
    // The peak value's normalized level, 0 without one.
    virtual float getPeakLevel();

    UValue* getPeakValue() const { return m_peakValue; }
    int32_t getBarStyle() const { return m_barStyle; }

    // The peak value's change (1) redraws the bar; its end (2) drops it.
    void update(CmObject* sender, int32_t message) override;
    // The bar ignores the wheel.
    int32_t notify(FMessage& message) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    void paint(UDrawPort& port, int32_t part, const URect& rect);
    void setPeakValue(UValue* peakValue);

    UValue* m_peakValue = nullptr; // observed, not owned
    int32_t m_barStyle = 0;
    UBarScaleDrawProc m_drawProc = nullptr;
};

// A level meter whose level and peak come from float values through the meter's scale. Least form:
// the scale is a hook (linear, clamped to 0..1, until the project window installs its own).
class UVuBarScale : public UBarScale {
    CM_DECLARE_CLASS(UVuBarScale, UBarScale)
public:
    using LevelScale = float (*)(float level);

    UVuBarScale() = default;
    UVuBarScale(const URect& frame, int32_t style, UBarScaleDrawProc drawProc, UValue* value, UValue* peakValue)
        : UBarScale(frame, style, drawProc, value, peakValue)
    {
    }
    UVuBarScale(const UVuBarScale& other) = default;

    float getLevel() override;
    float getPeakLevel() override;

    static void setLevelScale(LevelScale scale) { s_scale = scale; }

private:
    static float mapLevel(UValue* value);
    static inline LevelScale s_scale = nullptr;
};
