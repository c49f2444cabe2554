#pragma once

#include <cstdint>
#include <string>

#include "platform/draw.h"

// The skin pictures of the colour setup and the bitmap scroll bar, drawn by code so that the skin
// generator writes the same bytes on every run: the hue and saturation disc "bmColorCircle" and
// the 16 bitmaps of the "scrollbar" collection. Uses platform only, so that the generator can be
// built before the libraries that embed its output.
class UColorPictures {
public:
    static constexpr int32_t kColorCircleSide = 200;
    static constexpr int32_t kColorCircleLuminance = 130;
    static constexpr const char* kColorCircleFile = "colorcircle.png";
    static constexpr platform::Color kColorCircleBackground = 0xFFFFFFFF;

    // The collection's layout: 0..5 the vertical bar (up arrow, down arrow, track, thumb middle,
    // thumb top and bottom caps), 6..11 the same for the horizontal bar, 12..15 the track's end
    // caps (top, bottom, left, right). Arrows hold the normal state in their first half and the
    // pressed state in their second.
    static constexpr int32_t kScrollBarBitmaps = 16;
    static constexpr int32_t kScrollBarThickness = 18;
    static constexpr int32_t kScrollBarTile = 8;
    static constexpr int32_t kScrollBarThumbCap = 4;
    static constexpr int32_t kScrollBarEndCap = 2;

    // The colour of hue, luminance and saturation (each 0..255) as opaque 0xFFRRGGBB.
    static platform::Color colorFromHLS(int32_t hue, int32_t luminance, int32_t saturation);
    // The disc over the whole view: centre (width / 2, height / 2), radius width / 2, hue 0
    // straight up growing counter-clockwise, saturation growing outwards. Pixels outside stay.
    static void drawColorDisc(platform::PixelView target, int32_t luminance = kColorCircleLuminance);
    // The "bmColorCircle" picture: kColorCircleSide square, the disc on white.
    static bool drawColorCircle(platform::Surface& into);

    // False for an index outside 0..15 or a surface that cannot be had.
    static bool drawScrollBarBitmap(int32_t index, platform::Surface& into);
    // "scrollbar00.png" .. "scrollbar15.png"; empty outside 0..15.
    static std::string scrollBarFileName(int32_t index);
};
