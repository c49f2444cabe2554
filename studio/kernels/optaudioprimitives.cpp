#include "studio/kernels/optaudioprimitives.h"

#include <cmath>
#include <cstring>

namespace {

const OptAudioprimitives s_genericPrimitives;
const OptAudioprimitives* s_installedPrimitives = nullptr;

// Samples summed per pass of the mixing loops: few enough that the running sums stay in registers.
constexpr int32_t kMixRun = 16;

} // namespace

const OptAudioprimitives& OptAudioprimitives::instance()
{
    return s_installedPrimitives ? *s_installedPrimitives : s_genericPrimitives;
}

void OptAudioprimitives::install(const OptAudioprimitives* module)
{
    s_installedPrimitives = module;
}

void OptAudioprimitives::copyWithGainAndPeak(int32_t count, const float* source, float* destination,
                                             float& peak, float gain) const
{
    float top = peak;
    for (int32_t i = 0; i < count; ++i) {
        const float v = source[i] * gain;
        destination[i] = v;
        const float m = std::fabs(v);
        if (m > top)
            top = m;
    }
    peak = top;
}

void OptAudioprimitives::ringCopy(int32_t count, const float* source, float* destination,
                                  float* ring, int32_t ringLength, int32_t writePosition,
                                  int32_t readPosition) const
{
    if (ringLength <= 0 || count <= 0)
        return;
    int32_t w = writePosition % ringLength;
    for (int32_t i = 0; i < count; ++i) {
        ring[w] = source[i];
        if (++w == ringLength)
            w = 0;
    }
    int32_t r = readPosition % ringLength;
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = ring[r];
        if (++r == ringLength)
            r = 0;
    }
}

void OptAudioprimitives::fill(int32_t count, float* buffer, float value) const
{
    if (count <= 0)
        return;
    if (value == 0.0f) {
        std::memset(buffer, 0, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = (i & 1) ? -value : value;
}

void OptAudioprimitives::copyWithGain(int32_t count, const float* source, float* destination,
                                      float gain) const
{
    if (count <= 0)
        return;
    if (gain == 1.0f) {
        if (source != destination)
            std::memmove(destination, source, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        destination[i] = source[i] * gain;
}

void OptAudioprimitives::splitCopy(int32_t count, const float* source, float* const* destinations,
                                   int32_t destinationCount, float gain) const
{
    for (int32_t d = 0; d < destinationCount; ++d)
        if (destinations[d] != source)
            copyWithGain(count, source, destinations[d], gain);
}

void OptAudioprimitives::mixDown(int32_t count, const float* const* sources, float* destination,
                                 int32_t sourceCount, float gain) const
{
    if (sourceCount <= 0) {
        fill(count, destination, 0.0f);
        return;
    }
    // A short run of samples at a time, every source added into sums held in registers: each
    // sample still adds its sources in order, but the loads stream and the adds vectorise. The
    // sums are written only after every source is read, so a destination that is also a source
    // stays right.
    int32_t first = 0;
    for (; first + kMixRun <= count; first += kMixRun) {
        float sum[kMixRun];
        for (int32_t i = 0; i < kMixRun; ++i)
            sum[i] = sources[0][first + i];
        for (int32_t s = 1; s < sourceCount; ++s) {
            const float* src = sources[s] + first;
            for (int32_t i = 0; i < kMixRun; ++i)
                sum[i] += src[i];
        }
        for (int32_t i = 0; i < kMixRun; ++i)
            destination[first + i] = sum[i] * gain;
    }
    for (int32_t i = first; i < count; ++i) {
        float sum = sources[0][i];
        for (int32_t s = 1; s < sourceCount; ++s)
            sum += sources[s][i];
        destination[i] = sum * gain;
    }
}

void OptAudioprimitives::mixDownAdd(int32_t count, const float* const* sources, float* destination,
                                    int32_t sourceCount, float gain) const
{
    int32_t first = 0;
    for (; first + kMixRun <= count; first += kMixRun) {
        float sum[kMixRun];
        for (int32_t i = 0; i < kMixRun; ++i)
            sum[i] = 0.0f;
        for (int32_t s = 0; s < sourceCount; ++s) {
            const float* src = sources[s] + first;
            for (int32_t i = 0; i < kMixRun; ++i)
                sum[i] += src[i];
        }
        for (int32_t i = 0; i < kMixRun; ++i)
            destination[first + i] += sum[i] * gain;
    }
    for (int32_t i = first; i < count; ++i) {
        float sum = 0.0f;
        for (int32_t s = 0; s < sourceCount; ++s)
            sum += sources[s][i];
        destination[i] += sum * gain;
    }
}

void OptAudioprimitives::mixWithGain(int32_t count, const float* source, float* destination,
                                     float gain) const
{
    if (gain == 1.0f) {
        for (int32_t i = 0; i < count; ++i)
            destination[i] += source[i];
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        destination[i] += source[i] * gain;
}

bool OptAudioprimitives::exceedsLevel(int32_t count, const float* buffer, float threshold) const
{
    for (int32_t i = 0; i < count; ++i)
        if (std::fabs(buffer[i]) > threshold)
            return true;
    return false;
}

void OptAudioprimitives::addDenormalOffset(int32_t count, float* buffer, float value) const
{
    if (value == 0.0f)
        return;
    for (int32_t i = 0; i < count; ++i)
        buffer[i] += (i & 1) ? -value : value;
}

void OptAudioprimitives::copyFloats(int32_t count, const float* source, float* destination) const
{
    if (count > 0 && source != destination)
        std::memmove(destination, source, static_cast<size_t>(count) * sizeof(float));
}
