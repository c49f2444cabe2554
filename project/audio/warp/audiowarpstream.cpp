#include "project/audio/warp/audiowarpstream.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(AudioWarpStream, 1)

AudioWarpStream::AudioWarpStream(AudioStream* source, int32_t windowSize, int32_t overlaps, double minimumRatio,
                                 int32_t quality)
    : AudioWarpStreamBase(source),
      m_windowSize(windowSize),
      m_overlaps(overlaps),
      m_minimumRatio(minimumRatio),
      m_quality(quality)
{
}

AudioWarpStream::AudioWarpStream(AudioStream* source) : AudioWarpStreamBase(source) {}

void AudioWarpStream::setSpeedFactor(double factor)
{
    if (std::isnan(factor))
        return;
    m_speed = factor < kMinSpeed ? kMinSpeed : (factor > kMaxSpeed ? kMaxSpeed : factor);
}

void AudioWarpStream::setGrainSize(int32_t size)
{
    m_grainSize = size == 0 ? 1740 : (size < 222 ? 222 : (size > 7500 ? 7500 : size));
    if (m_overlap == 0 || m_overlap > m_grainSize)
        m_overlap = static_cast<int32_t>(2.0 * m_grainSize * 0.2);
}

void AudioWarpStream::setPrecision(int32_t precision)
{
    m_precision = precision < 1 || precision > 30 ? 3 : precision;
}

void AudioWarpStream::setOverlap(double fraction)
{
    const double block = 2.0 * m_grainSize;
    const double overlap = std::isfinite(fraction) ? std::trunc(block * fraction) : -1.0;
    m_overlap = overlap < 1.0 || overlap > m_grainSize ? static_cast<int32_t>(block * 0.2) : static_cast<int32_t>(overlap);
}

void AudioWarpStream::setVariance(double fraction)
{
    const double variance = std::isfinite(fraction) ? std::trunc(m_grainSize * fraction) : -1.0;
    m_variance = variance < 0.0 || variance > m_grainSize ? m_grainSize : static_cast<int32_t>(variance);
}
