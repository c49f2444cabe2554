#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "ui/colour/ucolorsetup.h"
#include "ui/composite/uimage.h"

class UBitmap;

// The colour setup's hue and saturation disc: hue 0 straight up, growing counter-clockwise,
// saturation from the centre outwards, all at luminance 130. Shows the description's picture when
// it has one, else its own rendering (made once per size). A cross marks the current pair; dragging
// sends "HLS Change" to the window. UI thread.
class UColorCircle : public UImage, public IColorPicker {
    CM_DECLARE_CLASS(UColorCircle, UImage)
public:
    static constexpr int32_t kLuminance = 130;

    UColorCircle(const URect& frame, UBitmap* picture);
    UColorCircle(const UColorCircle& other);
    ~UColorCircle() override;

    Orvantide::Point centre() const;
    Orvantide::Point pointForHS(int32_t hue, int32_t saturation) const;
    // False when the point lies outside the disc (hue and saturation then point at its edge).
    bool hsFromPoint(const Orvantide::Point& point, int32_t& hue, int32_t& saturation) const;
    // The disc into a pixel view of the view's size; pixels outside it stay as they are.
    static void renderDisc(platform::PixelView target);
    // Makes this circle and ULuminanceBar the colour setup's "RoundSelector" and "LumSelector"
    // (the circle shows the skin's "bmColorCircle" when there is one). Done at start-up.
    static bool installAsPickers();
    int32_t getHue() const { return m_hue; }
    int32_t getSaturation() const { return m_saturation; }

    void setHLS(int32_t hue, int32_t luminance, int32_t saturation) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;

private:
    int32_t m_hue = 0;
    int32_t m_saturation = 0;
    UBitmap* m_disc = nullptr; // one reference; the rendering when no picture was given
};

// The colour setup's luminance bar: top white, bottom black, at the current hue and saturation,
// with a two-pixel marker at the current luminance. UI thread.
class ULuminanceBar : public UView, public IColorPicker {
    CM_DECLARE_CLASS(ULuminanceBar, UView)
public:
    explicit ULuminanceBar(const URect& frame);
    ULuminanceBar(const ULuminanceBar& other) = default;

    int32_t luminanceAt(int32_t y) const;
    int32_t markerRow() const;
    int32_t getLuminance() const { return m_luminance; }

    void setHLS(int32_t hue, int32_t luminance, int32_t saturation) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;

private:
    int32_t m_hue = 0;
    int32_t m_saturation = 0;
    int32_t m_luminance = 255;
};
