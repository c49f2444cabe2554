#pragma once

#include <cstdint>

#include "foundation/graphics/upoint.h"
#include "ui/control/ucontrol.h"

class UBitmap;

// A level bar drawn from two bitmaps: up to the value's normalised position the lit bitmap shows,
// the rest comes from the unlit one (moved by the unlit offset); an optional second value (a peak
// hold) lights one step of the bar. Vertical bars grow from the bottom, horizontal ones from the
// left. An editable scale follows the mouse; the wheel never changes a scale.
//
// Levels outside 0..1 are taken as the nearest end, and a scale of no extent lights nothing and
// ignores the mouse. Ownership: both bitmaps are retained; the second value is observed, not held,
// and forgotten when it goes. UI thread.
class UBitmapScale : public UControl {
    CM_DECLARE_CLASS(UBitmapScale, UControl)
public:
    enum Options : uint32_t {
        kVertical = 0x1,
        kEditable = 0x2,
    };

    UBitmapScale();
    UBitmapScale(const URect& frame, UValue* value, uint32_t options, UBitmap* litBitmap, UBitmap* unlitBitmap,
                 const UPoint& unlitOffset);
    UBitmapScale(const URect& frame, UValue* value, UValue* secondValue, uint32_t options, UBitmap* litBitmap,
                 UBitmap* unlitBitmap, const UPoint& unlitOffset);
    // Observes the same second value.
    UBitmapScale(const UBitmapScale& other);
    UBitmapScale& operator=(const UBitmapScale&) = delete;
    ~UBitmapScale() override;

    // The normalised levels shown; subclasses show other quantities.
    virtual float getLevel();
    virtual float getSecondLevel();

    // Pixel granularity of the lit extent; below 1 counts as 1.
    void setStep(int32_t step) { m_step = step; }
    int32_t getStep() const { return m_step; }
    uint32_t getOptions() const { return m_options; }
    bool isVertical() const { return (m_options & kVertical) != 0; }
    UValue* getSecondValue() const { return m_secondValue; }
    UBitmap* getLitBitmap() const { return m_litBitmap; }
    UBitmap* getUnlitBitmap() const { return m_unlitBitmap; }
    const UPoint& getUnlitOffset() const { return m_unlitOffset; }
    // The edge of the lit part for the current level: top edge (vertical) or right edge.
    int32_t getLitExtent();
    // As last drawn.
    int32_t getDrawnLitExtent() const { return m_litExtent; }
    float getDrawnSecondLevel() const { return m_secondLevel; }

    bool isInteractive() const override { return (m_options & kEditable) != 0; }
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    void update(CmObject* sender, int32_t message) override;
    // Consumes "Wheel".
    int32_t notify(FMessage& message) override;

private:
    int32_t stepSize() const { return m_step < 1 ? 1 : m_step; }
    // Lit pixels of a level over an extent, rounded down to the step.
    int32_t litPixels(float level, int32_t extent) const;
    void observe(UValue* secondValue);
    void forgetSecondValue();

    int32_t m_step = 1;
    UValue* m_secondValue = nullptr;   // observed, not held
    UBitmap* m_litBitmap = nullptr;    // retained
    UBitmap* m_unlitBitmap = nullptr;  // retained
    UPoint m_unlitOffset;
    uint32_t m_options = 0;
    int32_t m_litExtent = 0;
    float m_secondLevel = 0.0f;
};
