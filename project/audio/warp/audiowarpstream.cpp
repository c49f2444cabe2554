#include "project/audio/warp/audiowarpstream.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(AudioWarpStream, 1)

AudioWarpStream::AudioWarpStream(AudioStream* source, int32_t windowSize, int32_t overlaps, double minimumRatio,
                                 int32_t quality)
    : m_source(Orvantide::IPtr<AudioStream>::share(source)),
      m_windowSize(windowSize),
      m_overlaps(overlaps),
      m_minimumRatio(minimumRatio),
      m_quality(quality)
{
}

void AudioWarpStream::setSpeedFactor(double factor)
{
    if (std::isnan(factor))
        return;
    m_speed = factor < kMinSpeed ? kMinSpeed : (factor > kMaxSpeed ? kMaxSpeed : factor);
}

int32_t AudioWarpStream::getChannelCount()
{
    return m_source ? m_source->getChannelCount() : AudioStream::getChannelCount();
}

double AudioWarpStream::getSampleRate()
{
    return m_source ? m_source->getSampleRate() : AudioStream::getSampleRate();
}
