#pragma once
// A stereo 32-bit float memory stream of a slow sine, made once per benchmark and kept for the run.
#include <cmath>
#include <cstdint>
#include <vector>

#include "project/audio/audiomemorystream.h"

inline AudioMemoryStream* makeSineStream(int32_t frames)
{
    auto* s = new AudioMemoryStream(48000.0f, 32, 2, 2);
    std::vector<float> samples(size_t(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(double(i) * 0.001));
    (void)s->write(frames, samples.data());
    return s;
}
