#include "project/audio/audioprocessingstream.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audioaccessor.h"

CM_REGISTER_ABSTRACT_CLASS(AudioProcessingStreamBase, 0)
CM_REGISTER_ABSTRACT_CLASS(AudioProcessingStream, 0)

AudioProcessingStream::AudioProcessingStream(AudioStream* source, int64_t start, int64_t length)
    : m_source(source), m_start(start), m_length(length)
{
    if (m_source)
        m_source->addRef();
}

AudioProcessingStream::AudioProcessingStream(const AudioProcessingStream& other)
    : AudioProcessingStreamBase(other), m_source(other.m_source), m_start(other.m_start), m_length(other.m_length)
{
    if (m_source)
        m_source->addRef();
}

AudioProcessingStream::~AudioProcessingStream()
{
    if (m_accessor)
        m_accessor->release();
    if (m_source)
        m_source->release();
}

bool AudioProcessingStream::getSpeakerArrangement(ASpeakerArrangement& arrangement)
{
    return m_source ? m_source->getSpeakerArrangement(arrangement) : AudioStream::getSpeakerArrangement(arrangement);
}

int32_t AudioProcessingStream::getChannelCount()
{
    return m_source ? m_source->getChannelCount() : AudioProcessingStreamBase::getChannelCount();
}

double AudioProcessingStream::getSampleRate()
{
    return m_source ? m_source->getSampleRate() : AudioProcessingStreamBase::getSampleRate();
}

AudioAccessStream* AudioProcessingStream::openAccess(int32_t mode)
{
    if (mode & kWrite)
        return nullptr;
    if (m_accessor) {
        ++m_openCount;
        return this;
    }
    // Made even when the source cannot be opened: reads then fail.
    m_accessor = new AudioAccessor(m_source, mode, true);
    m_accessor->setByteOrder(static_cast<int16_t>(getByteOrder()));
    (void)m_accessor->setFrameFormat(getFrameFormat());
    (void)m_accessor->setSampleFormat(getSampleFormat());
    (void)m_accessor->setSampleSize(32);
    m_openCount = 1;
    if (m_accessor->isOpen())
        opened();
    return this;
}

int32_t AudioProcessingStream::read(int32_t frames, void* buffer)
{
    if (!m_accessor)
        return kError;
    const int64_t position = getPosition();
    const int32_t got = m_accessor->read(frames, buffer);
    if (got <= 0)
        return got;
    if (!process(static_cast<float*>(buffer), got, getChannelCount(), static_cast<int32_t>(position)))
        return kError;
    return got;
}

int64_t AudioProcessingStream::seek(int64_t frame)
{
    if (!m_accessor)
        return -1;
    return m_accessor->setPosition(m_start + frame) - m_start;
}

int64_t AudioProcessingStream::getPosition()
{
    return m_accessor ? m_accessor->getPosition() - m_start : 0;
}

bool AudioProcessingStream::close()
{
    if (m_accessor && --m_openCount <= 0) {
        m_accessor->release();
        m_accessor = nullptr;
        m_openCount = 0;
    }
    return true;
}
