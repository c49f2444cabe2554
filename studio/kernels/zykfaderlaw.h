#pragma once

#include <cstdint>

// The mixer's fader law: 16-bit fader positions (0 to 32767, unity gain at 25856, +6 dB at the top)
// to linear gains and back. Pure functions, any thread; the mixer's level scales and the engine's
// click both use it, so it lives below both.
namespace zykfader {

constexpr int32_t kMaxPosition = 32767;
constexpr int32_t kUnityPosition = 25856;

// Positions outside 0 to 32767 are clamped.
double faderPositionToGain(int32_t position);
// clampTop: gains above 2 give the top position. A gain of 0 or below, or not a number, gives 0.
double gainToFaderPosition(double gain, bool clampTop);

} // namespace zykfader
