#include "studio/mixer/zyklevelscale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "studio/kernels/zykfaderlaw.h"

double ZykLevelScale::faderPositionToGain(int32_t position)
{
    return zykfader::faderPositionToGain(position);
}

double ZykLevelScale::gainToFaderPosition(double gain, bool clampTop)
{
    return zykfader::gainToFaderPosition(gain, clampTop);
}

int32_t ZykLevelScale::textToFaderPosition(const char* text)
{
    if (!text || std::strcmp(text, kMinusInfinityText) == 0)
        return 0;
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    char* end = nullptr;
    const double dB = std::strtod(number.c_str(), &end);
    if (end == number.c_str() || !std::isfinite(dB))
        return 0;
    if (dB > 6.0206)
        return kMaxPosition;
    if (dB <= -100.0)
        return 0;
    const double p = gainToFaderPosition(dbToGain(dB), true);
    return static_cast<int32_t>(std::clamp(p, 0.0, double(kMaxPosition)));
}

double ZykLevelScale::dbToGain(double dB)
{
    return std::pow(10.0, dB * 0.05);
}

double ZykLevelScale::gainToDb(double gain)
{
    return gain <= 0.0 ? -1000.0 : 20.0 * std::log10(gain);
}
