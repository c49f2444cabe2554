#pragma once

#include <cstdint>

namespace platform {

// The colour model's HLS (each 0 to 255) as an opaque 0xAARRGGBB colour. The program's colour
// values and the pictures the build draws both convert here, so they agree to the pixel.
uint32_t colorFromHLS(int32_t hue, int32_t luminance, int32_t saturation);
// One channel (0 to 1) of that conversion, at a hue in degrees.
double hlsHueToChannel(double m1, double m2, double hue);

} // namespace platform
