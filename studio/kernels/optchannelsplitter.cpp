#include "studio/kernels/optchannelsplitter.h"

#include <algorithm>
#include <cmath>

namespace {

const OptChannelSplitter s_genericSplitter;
const OptChannelSplitter* s_installedSplitter = nullptr;

// The gains of the taps over one block, advanced in the ramp and held afterwards. Taps are few
// (a channel's sends), so a small fixed array keeps the loop free of allocation.
constexpr int32_t kTapBatch = 16;

// The gain at sample i of a ramp: advanced by the step before each sample. Computed from the start
// rather than summed, so that a fade to silence ends at silence instead of a rounding residue.
inline float rampGain(float start, float step, int32_t i)
{
    return static_cast<float>(double(start) + double(step) * double(i + 1));
}

void writeTaps(int32_t count, int32_t rampLength, const float* source, float* const* taps,
               const float* startGains, const float* steps, int32_t tapCount)
{
    for (int32_t first = 0; first < tapCount; first += kTapBatch) {
        const int32_t n = std::min(kTapBatch, tapCount - first);
        for (int32_t t = 0; t < n; ++t) {
            float* out = taps[first + t];
            const float start = startGains[first + t];
            const float step = steps[first + t];
            float gain = start;
            int32_t i = 0;
            if (step != 0.0f) {
                const int32_t ramp = std::min(rampLength, count);
                for (; i < ramp; ++i) {
                    gain = rampGain(start, step, i);
                    out[i] = source[i] * gain;
                }
                gain = rampGain(start, step, rampLength - 1);
            }
            for (; i < count; ++i)
                out[i] = source[i] * gain;
        }
    }
}

} // namespace

const OptChannelSplitter& OptChannelSplitter::instance()
{
    return s_installedSplitter ? *s_installedSplitter : s_genericSplitter;
}

void OptChannelSplitter::install(const OptChannelSplitter* module)
{
    s_installedSplitter = module;
}

void OptChannelSplitter::split(int32_t count, int32_t rampLength, const float* source,
                               float* mainDestination, float* const* tapDestinations,
                               const float* tapStartGains, const float* tapGainSteps,
                               int32_t tapCount, float mainStartGain, float mainGainStep) const
{
    if (count <= 0)
        return;
    // Taps first: the main destination may be the source.
    writeTaps(count, rampLength, source, tapDestinations, tapStartGains, tapGainSteps, tapCount);
    if (!mainDestination)
        return;
    float gain = mainStartGain;
    int32_t i = 0;
    if (mainGainStep != 0.0f) {
        const int32_t ramp = std::min(rampLength, count);
        for (; i < ramp; ++i) {
            gain = rampGain(mainStartGain, mainGainStep, i);
            mainDestination[i] = source[i] * gain;
        }
        gain = rampGain(mainStartGain, mainGainStep, rampLength - 1);
    }
    if (gain == 1.0f && mainDestination == source)
        return;
    for (; i < count; ++i)
        mainDestination[i] = source[i] * gain;
}

void OptChannelSplitter::splitInPlace(int32_t count, int32_t rampLength, const float* buffer,
                                      float* const* tapDestinations, const float* tapStartGains,
                                      const float* tapGainSteps, int32_t tapCount) const
{
    if (count > 0)
        writeTaps(count, rampLength, buffer, tapDestinations, tapStartGains, tapGainSteps, tapCount);
}

void OptChannelSplitter::splitWithPeak(int32_t count, int32_t rampLength, const float* source,
                                       float* mainDestination, float* const* tapDestinations,
                                       const float* tapStartGains, const float* tapGainSteps,
                                       int32_t tapCount, float& peak) const
{
    if (count <= 0)
        return;
    writeTaps(count, rampLength, source, tapDestinations, tapStartGains, tapGainSteps, tapCount);
    // Eight running peaks that the compiler can keep in vector lanes. Magnitudes are never
    // negative zero and a NaN never raises a peak, so the largest of them is the peak a single
    // running value would find.
    constexpr int32_t kLanes = 8;
    float lanes[kLanes];
    for (float& lane : lanes)
        lane = peak;
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (int32_t j = 0; j < kLanes; ++j) {
            const float m = std::fabs(source[i + j]);
            lanes[j] = m > lanes[j] ? m : lanes[j];
        }
    float top = peak;
    for (const float lane : lanes)
        if (lane > top)
            top = lane;
    for (; i < count; ++i) {
        const float m = std::fabs(source[i]);
        if (m > top)
            top = m;
    }
    peak = top;
    if (mainDestination && mainDestination != source)
        std::copy(source, source + count, mainDestination);
}
