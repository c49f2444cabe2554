#include "project/audio/audiomanipstream.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(AudioManipStream, 0)

AudioManipStream::AudioManipStream(AudioStream* source) : AudioAccessStream(this), m_source(source)
{
    if (m_source)
        m_source->addRef();
}

AudioManipStream::AudioManipStream(const AudioManipStream& other)
    : AudioStream(other), AudioAccessStream(this), m_source(other.m_source), m_edits(other.m_edits),
      m_editFirst(other.m_editFirst), m_editLast(other.m_editLast)
{
    if (m_source)
        m_source->addRef();
}

AudioManipStream::~AudioManipStream()
{
    if (m_sourceAccess) {
        (void)m_sourceAccess->close();
        m_sourceAccess->releaseAccess();
    }
    if (m_source)
        m_source->release();
}

AudioAccessStream* AudioManipStream::openAccess(int32_t mode)
{
    if (m_openCount > 0) {
        ++m_openCount;
        return this;
    }
    if (!m_source)
        return nullptr;
    m_sourceAccess = m_source->openAccess(mode);
    if (!m_sourceAccess)
        return nullptr;
    m_openCount = 1;
    return this;
}

AudioAccessStream* AudioManipStream::createAccess(int32_t mode)
{
    (void)mode;
    return this;
}

bool AudioManipStream::close()
{
    if (m_openCount > 0 && --m_openCount == 0 && m_sourceAccess) {
        (void)m_sourceAccess->close();
        m_sourceAccess->releaseAccess();
        m_sourceAccess = nullptr;
    }
    return true;
}

int64_t AudioManipStream::seek(int64_t frame)
{
    if (m_sourceAccess)
        return m_sourceAccess->seek(frame);
    m_position = frame;
    return m_position;
}

int64_t AudioManipStream::getPosition()
{
    return m_sourceAccess ? m_sourceAccess->getPosition() : m_position;
}

bool AudioManipStream::readSource(int64_t frames, uint8_t* out)
{
    if (frames <= 0)
        return true;
    return m_sourceAccess && m_sourceAccess->read(static_cast<int32_t>(frames), out) == frames;
}

void AudioManipStream::copyEdits(int64_t fromFrame, int64_t frames, uint8_t* out) const
{
    const auto fs = static_cast<size_t>(m_source->getFrameSize());
    std::memcpy(out, m_edits.data() + static_cast<size_t>(fromFrame - m_editFirst) * fs, static_cast<size_t>(frames) * fs);
}

int32_t AudioManipStream::read(int32_t frames, void* buffer)
{
    if (!m_sourceAccess || frames < 0)
        return kError;
    if (frames == 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const auto fs = static_cast<size_t>(m_source->getFrameSize());
    const int64_t p = getPosition();
    const int64_t q = p + frames - 1;
    if (!hasEdits() || q < m_editFirst || p > m_editLast)
        return m_sourceAccess->read(frames, buffer);
    const bool startsInside = p >= m_editFirst;
    const bool endsInside = q <= m_editLast;
    if (startsInside && endsInside) {
        copyEdits(p, frames, out);
        (void)seek(p + frames);
    } else if (startsInside) {
        const int64_t edited = m_editLast - p + 1;
        copyEdits(p, edited, out);
        (void)seek(m_editLast + 1);
        if (!readSource(frames - edited, out + static_cast<size_t>(edited) * fs))
            return -1;
    } else if (endsInside) {
        const int64_t before = m_editFirst - p;
        if (!readSource(before, out))
            return -1;
        copyEdits(m_editFirst, frames - before, out + static_cast<size_t>(before) * fs);
        (void)seek(p + frames);
    } else {
        const int64_t before = m_editFirst - p;
        const int64_t edited = m_editLast - m_editFirst + 1;
        if (!readSource(before, out))
            return -1;
        copyEdits(m_editFirst, edited, out + static_cast<size_t>(before) * fs);
        (void)seek(m_editLast + 1);
        if (!readSource(frames - before - edited, out + static_cast<size_t>(before + edited) * fs))
            return -1;
    }
    return frames;
}

int32_t AudioManipStream::write(int32_t frames, const void* buffer)
{
    if (!m_source || frames < 0 || (frames > 0 && !buffer))
        return kError;
    const int32_t frameSize = m_source->getFrameSize();
    if (frameSize <= 0)
        return kError;
    const int64_t p = getPosition();
    if (p < 0)
        return kError;
    if (frames == 0)
        return 0;
    const auto fs = static_cast<size_t>(frameSize);
    const int64_t q = p + frames - 1;
    if (!hasEdits()) {
        m_edits.assign(static_cast<size_t>(frames) * fs, 0);
        m_editFirst = p;
        m_editLast = q;
    } else {
        if (p < m_editFirst) {
            m_edits.insert(m_edits.begin(), static_cast<size_t>(m_editFirst - p) * fs, uint8_t(0));
            m_editFirst = p;
        }
        // A write beyond the range leaves silence in the gap, as at the front.
        m_editLast = std::max(m_editLast, q);
        m_edits.resize(static_cast<size_t>(m_editLast - m_editFirst + 1) * fs, 0);
    }
    std::memcpy(m_edits.data() + static_cast<size_t>(p - m_editFirst) * fs, buffer, static_cast<size_t>(frames) * fs);
    (void)seek(p + frames);
    return frames;
}
