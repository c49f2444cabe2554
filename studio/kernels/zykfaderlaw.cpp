#include "studio/kernels/zykfaderlaw.h"

#include <algorithm>
#include <cmath>

namespace zykfader {

double faderPositionToGain(int32_t position)
{
    const double p = std::clamp(position, 0, kMaxPosition);
    if (p < 18688.0)
        return p * p * 1.43167471e-9;
    if (p < 25856.0)
        return p * 0.00006975446428 - 0.80357142857;
    if (p == 25856.0)
        return 1.0;
    if (p == 32767.0)
        return 2.0;
    return p * 0.00014469686 - 2.74128201418;
}

double gainToFaderPosition(double gain, bool clampTop)
{
    if (!(gain > 0.0))
        return 0.0;
    if (gain < 0.5)
        return std::sqrt(gain * 698482688.0);
    if (gain < 1.0)
        return (gain + 0.80357142857) * 14336.0;
    if (gain > 2.0 && clampTop)
        return kMaxPosition;
    return (gain + 2.74128201418) * 6911.0 + 1e-7;
}

} // namespace zykfader
