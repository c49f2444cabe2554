#include "project/audio/warp/audiowarpstreambase.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(AudioWarpStreamBase, 1)

AudioWarpStreamBase::AudioWarpStreamBase(AudioStream* source) : m_source(Orvantide::IPtr<AudioStream>::share(source)) {}

void AudioWarpStreamBase::setPitchFactor(double factor)
{
    if (std::isnan(factor))
        return;
    m_pitchFactor = factor < kMinPitchFactor ? kMinPitchFactor : (factor > kMaxPitchFactor ? kMaxPitchFactor : factor);
}

void AudioWarpStreamBase::setRange(int64_t start, int64_t end)
{
    if (start < 0 || end <= start)
        return;
    m_rangeStart = start;
    m_rangeEnd = end;
}

void AudioWarpStreamBase::init(CmObject* clip, TWarpContext* context)
{
    m_clip = Orvantide::IPtr<CmObject>::share(clip);
    m_warp = Orvantide::IPtr<TWarpContext>::share(context);
}

int32_t AudioWarpStreamBase::getChannelCount()
{
    return m_source ? m_source->getChannelCount() : AudioStream::getChannelCount();
}

double AudioWarpStreamBase::getSampleRate()
{
    return m_source ? m_source->getSampleRate() : AudioStream::getSampleRate();
}

int64_t AudioWarpStreamBase::getFrameCount()
{
    return m_source ? m_source->getFrameCount() : 0;
}
