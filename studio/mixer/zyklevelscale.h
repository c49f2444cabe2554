#pragma once

#include <cstdint>

// The mixer's level scales: the fader law between fader positions (0 to 32767, 25856 at 0 dB) and
// gains, and the dB conversions the channel values use. Pure functions; any thread.
class ZykLevelScale {
public:
    static constexpr int32_t kMaxPosition = 32767;
    static constexpr int32_t kUnityPosition = 25856;

    static double faderPositionToGain(int32_t position);
    // clampTop: gains above 2 give the top position.
    static double gainToFaderPosition(double gain, bool clampTop);
    // "-oo" (the mixer's minus infinity) gives 0; a comma is taken for a point; above 6.0206 dB the
    // top, at or below -100 dB (or an unreadable text) 0.
    static int32_t textToFaderPosition(const char* text);
    static double dbToGain(double dB);
    // -1000 for gains of 0 or below.
    static double gainToDb(double gain);

    static constexpr const char* kMinusInfinityText = "-oo";
};
