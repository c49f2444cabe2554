#include "studio/kernels/zykbiquad.h"

#include <cmath>

bool ZykBiquadState::isFinite() const
{
    return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
}

void zykBiquad(int32_t count, const float* input, float* output, const ZykBiquadCoefficients& c,
               ZykBiquadState& state)
{
    float x1 = state.x1;
    float x2 = state.x2;
    float y1 = state.y1;
    float y2 = state.y2;
    for (int32_t i = 0; i < count; ++i) {
        const float x = input[i];
        const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        output[i] = y;
    }
    state.x1 = x1;
    state.x2 = x2;
    state.y1 = y1;
    state.y2 = y2;
}
