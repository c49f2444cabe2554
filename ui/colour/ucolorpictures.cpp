#include "ui/colour/ucolorpictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/hlscolor.h"

namespace ucolorpictures_detail {

constexpr double kTurn = 6.2831853;
constexpr double kPi = 3.14159265;

constexpr platform::Color kFace = 0xFFD4D0C8;
constexpr platform::Color kLight = 0xFFFFFFFF;
constexpr platform::Color kShadow = 0xFF808080;
constexpr platform::Color kDarkShadow = 0xFF404040;
constexpr platform::Color kTrack = 0xFFE8E6E1;
constexpr platform::Color kTrackEdge = 0xFFC0C0C0;
constexpr platform::Color kGlyph = 0xFF000000;

// The angle of (dx, dy) counter-clockwise from straight up, exact on the axes.
double angleFromUp(int32_t dx, int32_t dy)
{
    if (dx == 0)
        return dy <= 0 ? 0.0 : kPi;
    if (dy == 0)
        return dx < 0 ? kPi / 2 : 3 * kPi / 2;
    double a = std::atan2(-double(dx), -double(dy));
    if (a < 0)
        a += 2 * kPi;
    return a;
}


void fill(platform::Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, platform::Color c)
{
    for (int32_t row = std::max(0, y); row < std::min(s.height(), y + h); ++row)
        for (int32_t col = std::max(0, x); col < std::min(s.width(), x + w); ++col)
            s.row(row)[col] = c;
}

// A raised (or, pressed, sunken) face: light top and left, shadow bottom and right.
void bevel(platform::Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, bool sunken)
{
    fill(s, x, y, w, h, kFace);
    const platform::Color topLeft = sunken ? kShadow : kLight;
    const platform::Color bottomRight = sunken ? kLight : kDarkShadow;
    fill(s, x, y, w, 1, topLeft);
    fill(s, x, y, 1, h, topLeft);
    fill(s, x, y + h - 1, w, 1, bottomRight);
    fill(s, x + w - 1, y, 1, h, bottomRight);
    if (!sunken && w > 2 && h > 2) {
        fill(s, x + 1, y + h - 2, w - 2, 1, kShadow);
        fill(s, x + w - 2, y + 1, 1, h - 2, kShadow);
    }
}

// A solid triangle of height 4 and base 7 centred in the square, pointing `direction` (0 up,
// 1 down, 2 left, 3 right), moved by `shift` towards the lower right.
void arrowGlyph(platform::Surface& s, int32_t x, int32_t y, int32_t side, int32_t direction, int32_t shift)
{
    const int32_t cx = x + side / 2 - 1 + shift;
    const int32_t cy = y + side / 2 - 1 + shift;
    for (int32_t step = 0; step < 4; ++step) {
        const int32_t half = step;
        switch (direction) {
        case 0: fill(s, cx - half, cy - 2 + step, 2 * half + 1, 1, kGlyph); break;
        case 1: fill(s, cx - half, cy + 1 - step, 2 * half + 1, 1, kGlyph); break;
        case 2: fill(s, cx - 2 + step, cy - half, 1, 2 * half + 1, kGlyph); break;
        default: fill(s, cx + 1 - step, cy - half, 1, 2 * half + 1, kGlyph); break;
        }
    }
}

void arrowBitmap(platform::Surface& s, bool vertical, int32_t direction)
{
    const int32_t t = UColorPictures::kScrollBarThickness;
    for (int32_t state = 0; state < 2; ++state) {
        const int32_t x = vertical ? 0 : state * t;
        const int32_t y = vertical ? state * t : 0;
        bevel(s, x, y, t, t, state == 1);
        arrowGlyph(s, x, y, t, direction, state);
    }
}

// The track: a light body with a line along both long edges.
void trackBitmap(platform::Surface& s, bool vertical)
{
    fill(s, 0, 0, s.width(), s.height(), kTrack);
    if (vertical) {
        fill(s, 0, 0, 1, s.height(), kTrackEdge);
        fill(s, s.width() - 1, 0, 1, s.height(), kTrackEdge);
    } else {
        fill(s, 0, 0, s.width(), 1, kTrackEdge);
        fill(s, 0, s.height() - 1, s.width(), 1, kTrackEdge);
    }
}

// The thumb's middle: the raised face's two long sides only, so that it tiles.
void thumbMiddle(platform::Surface& s, bool vertical)
{
    fill(s, 0, 0, s.width(), s.height(), kFace);
    if (vertical) {
        fill(s, 0, 0, 1, s.height(), kLight);
        fill(s, s.width() - 2, 0, 1, s.height(), kShadow);
        fill(s, s.width() - 1, 0, 1, s.height(), kDarkShadow);
    } else {
        fill(s, 0, 0, s.width(), 1, kLight);
        fill(s, 0, s.height() - 2, s.width(), 1, kShadow);
        fill(s, 0, s.height() - 1, s.width(), 1, kDarkShadow);
    }
}

// A thumb cap: the raised face's end, cut from a bevel twice as long.
void thumbCap(platform::Surface& s, bool vertical, bool first)
{
    const int32_t w = s.width();
    const int32_t h = s.height();
    platform::Surface whole(vertical ? w : 2 * w, vertical ? 2 * h : h);
    bevel(whole, 0, 0, whole.width(), whole.height(), false);
    const int32_t ox = (!vertical && !first) ? w : 0;
    const int32_t oy = (vertical && !first) ? h : 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s.row(y)[x] = whole.pixel(ox + x, oy + y);
}

} // namespace ucolorpictures_detail

platform::Color UColorPictures::colorFromHLS(int32_t hue, int32_t luminance, int32_t saturation)
{
    return platform::colorFromHLS(hue, luminance, saturation);
}

void UColorPictures::drawColorDisc(platform::PixelView target, int32_t luminance)
{
    using namespace ucolorpictures_detail;
    const int32_t cx = target.width / 2;
    const int32_t cy = target.height / 2;
    const double r = target.width / 2;
    for (int32_t y = 0; y < target.height; ++y) {
        uint32_t* row = target.row(y);
        for (int32_t x = 0; x < target.width; ++x) {
            const int32_t dx = x - cx;
            const int32_t dy = y - cy;
            const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
            if (distance > r)
                continue;
            row[x] = colorFromHLS(int32_t(angleFromUp(dx, dy) / kTurn * 255), luminance, int32_t(distance / r * 255));
        }
    }
}

bool UColorPictures::drawColorCircle(platform::Surface& into)
{
    if (!into.resize(kColorCircleSide, kColorCircleSide))
        return false;
    std::fill(into.data(), into.data() + size_t(kColorCircleSide) * kColorCircleSide, kColorCircleBackground);
    drawColorDisc(into);
    return true;
}

bool UColorPictures::drawScrollBarBitmap(int32_t index, platform::Surface& into)
{
    using namespace ucolorpictures_detail;
    if (index < 0 || index >= kScrollBarBitmaps)
        return false;
    const int32_t t = kScrollBarThickness;
    const bool vertical = index < 6 || index == 12 || index == 13;
    int32_t along = 0;
    switch (index) {
    case 0: case 1: case 6: case 7: along = 2 * t; break;
    case 2: case 3: case 8: case 9: along = kScrollBarTile; break;
    case 4: case 5: case 10: case 11: along = kScrollBarThumbCap; break;
    default: along = kScrollBarEndCap; break;
    }
    if (!into.resize(vertical ? t : along, vertical ? along : t))
        return false;
    switch (index) {
    case 0: arrowBitmap(into, true, 0); break;
    case 1: arrowBitmap(into, true, 1); break;
    case 6: arrowBitmap(into, false, 2); break;
    case 7: arrowBitmap(into, false, 3); break;
    case 2: case 8: trackBitmap(into, vertical); break;
    case 3: case 9: thumbMiddle(into, vertical); break;
    case 4: case 10: thumbCap(into, vertical, true); break;
    case 5: case 11: thumbCap(into, vertical, false); break;
    default: fill(into, 0, 0, into.width(), into.height(), kShadow); break;
    }
    return true;
}

std::string UColorPictures::scrollBarFileName(int32_t index)
{
    if (index < 0 || index >= kScrollBarBitmaps)
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "scrollbar%02d.png", int(index));
    return name;
}
