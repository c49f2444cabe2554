#pragma once

#include <cstdint>

#include "files/image/ucolor.h"
#include "ui/control/uslider.h"

class UBitmap;

// A slider drawn from skin pictures: a background (placed at an offset, stretched, tiled, or split
// into an unlit and a lit image) and a handle picture, with an optional coloured light strip and
// the value's text on the handle. Both pictures are retained; either may be missing (no background,
// or no handle and a handle length of 1). UI thread.
class UBitmapSlider : public USlider {
    CM_DECLARE_CLASS(UBitmapSlider, USlider)
public:
    // Not available to bitmap sliders: the skin reader's "no background" mark.
    static constexpr uint32_t kNoBackgroundMark = 0x4000;
    // Stand-in for the handle picture's length in the strip rules when there is no handle.
    static constexpr int32_t kStripHandleFallback = 10;

    UBitmapSlider() = default;
    UBitmapSlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum,
                  UBitmap* handle, UBitmap* background, const UPoint& offset);
    UBitmapSlider(const URect& frame, uint32_t style, UValue* value, UBitmap* handle, UBitmap* background,
                  const UPoint& offset);
    UBitmapSlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum,
                  int32_t defaultValue, UBitmap* handle, UBitmap* background, const UPoint& offset);
    UBitmapSlider(const UBitmapSlider& other);
    UBitmapSlider& operator=(const UBitmapSlider&) = delete;
    ~UBitmapSlider() override;

    UBitmap* getHandleBitmap() const { return m_handle; }
    UBitmap* getBackgroundBitmap() const { return m_background; }
    const UPoint& getBackgroundOffset() const { return m_offset; }
    // Retains the new picture, releases the old one, takes the handle length from it and redraws.
    void setHandleBitmap(UBitmap* handle);
    const UColor& getLightStripColor() const { return m_stripColor; }
    void setLightStripColor(const UColor& color) { m_stripColor = color; }

    // The handle length of a horizontal "showvalue" slider whose widest value text is that wide.
    static int32_t showValueHandleSize(int32_t textWidth);

    void drawBackground(UDrawPort& port, const URect& rect, bool partial) override;
    void drawHandle(UDrawPort& port, const URect& handle, bool partial) override;
    bool updateRect(const URect& rect) override;
    void resizeSubviews(const URect& oldBounds) override;

private:
    void initBitmapSlider(UBitmap* handle, UBitmap* background);
    int32_t handleLengthFromBitmap() const;
    bool hasTransparentPicture() const;
    void drawSplit(UDrawPort& port, float x);
    void drawSegments(UDrawPort& port, float x);
    void drawTiled(UDrawPort& port);
    void drawLightStrip(UDrawPort& port, const URect& handle);
    void drawValueText(UDrawPort& port, const URect& rect);

    UBitmap* m_background = nullptr;   // retained
    UBitmap* m_handle = nullptr;       // retained
    UPoint m_offset;
    UColor m_stripColor;
};
