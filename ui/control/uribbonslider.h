#pragma once

#include <cstdint>

#include "ui/control/uslider.h"

class UBitmap;
class UFilmStrip;

// A slider whose background is a film strip: the frame shown follows the value (with a repeat
// count of 1 or more, the value runs through the strip that many times), with an optional handle
// picture on top. Both pictures are retained, and shared by copies. UI thread.
class URibbonSlider : public USlider {
    CM_DECLARE_CLASS(URibbonSlider, USlider)
public:
    URibbonSlider() = default;
    // The style is a 16-bit word: the bitmap-slider bits above it are not available here.
    URibbonSlider(const URect& frame, uint16_t style, UValue* value, UFilmStrip* filmStrip, int32_t repeatCount,
                  UBitmap* handle);
    URibbonSlider(const URibbonSlider& other);
    URibbonSlider& operator=(const URibbonSlider&) = delete;
    ~URibbonSlider() override;

    UFilmStrip* getFilmStrip() const { return m_filmStrip; }
    UBitmap* getHandleBitmap() const { return m_handle; }
    int32_t getRepeatCount() const { return m_repeatCount; }

    // The strip position shown for normalized value x.
    float stripPosition(float x) const;

    void drawBackground(UDrawPort& port, const URect& rect, bool partial) override;
    void drawHandle(UDrawPort& port, const URect& handle, bool partial) override;

private:
    UFilmStrip* m_filmStrip = nullptr;   // retained
    UBitmap* m_handle = nullptr;         // retained
    int32_t m_repeatCount = 0;
};
