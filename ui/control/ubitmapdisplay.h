#pragma once

#include <cstdint>

#include "ui/control/ucontrol.h"

class UBitmap;

// Shows one picture of a film strip per value: the bitmap holds (max - min + 1) pictures of equal
// height stacked from the top, and the control shows the one of the current value (state lamps,
// multi-state indicators). It only shows; gestures are not its business. UI thread.
//
// Ownership: the bitmap is retained from construction to destruction.
class UBitmapDisplay : public UControl {
    CM_DECLARE_CLASS(UBitmapDisplay, UControl)
public:
    enum Options : uint32_t {
        kGreyedWhenDisabled = 0x1,   // disabled value: drawing mode 5 instead of 4
        kHiddenWhenDisabled = 0x2,   // disabled value: nothing drawn
    };

    UBitmapDisplay();
    UBitmapDisplay(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t options);
    UBitmapDisplay(const UBitmapDisplay& other);
    UBitmapDisplay& operator=(const UBitmapDisplay&) = delete;
    ~UBitmapDisplay() override;

    UBitmap* getBitmap() const { return m_bitmap; }
    uint32_t getOptions() const { return m_options; }

    bool isInteractive() const override { return false; }
    // A value outside its range, a reversed range, or more values than the bitmap has rows draw
    // nothing.
    void draw(UDrawPort& port, const platform::Rect& update) override;
    // Paints at once unless drawing is deferred or the bitmap needs its background drawn first.
    bool updateRect(const URect& rect) override;

private:
    UBitmap* m_bitmap = nullptr; // retained
    uint32_t m_options = 0;
};
