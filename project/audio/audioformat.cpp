#include "project/audio/audioformat.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(AudioFormat, 0)
CM_REGISTER_PERSISTENT(AudioFormat)

bool AudioFormat::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    if (other == nullptr || !other->isA(kClassName))
        return false;
    const auto* o = static_cast<const AudioFormat*>(other);
    return o->m_rate == m_rate && o->m_sampleSize == m_sampleSize && o->m_channels == m_channels;
}

bool AudioFormat::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    float rate = 0.0f;
    int16_t sampleSize = 0;
    int16_t channels = 0;
    // Nothing changes unless the whole record was read.
    if (stream == nullptr || !stream->readFloat(rate) || !stream->readInt16(sampleSize) ||
        !stream->readInt16(channels)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_rate = rate;
    m_sampleSize = sampleSize;
    m_channels = channels;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AudioFormat::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (stream == nullptr || !stream->writeFloat(m_rate) || !stream->writeInt16(m_sampleSize) ||
        !stream->writeInt16(m_channels))
        archive.setError(FObjectArchiveBase::kStreamError);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AudioFormat::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("rate", m_rate);
    attributes.setInt64("sampleSize", m_sampleSize);
    attributes.setInt64("channels", m_channels);
    return true;
}

bool AudioFormat::restoreAttributes(FAttributes& attributes)
{
    float rate = m_rate;
    int16_t sampleSize = m_sampleSize;
    int16_t channels = m_channels;
    if (attributes.getFloat("rate", rate))
        m_rate = rate;
    if (attributes.getInt16("sampleSize", sampleSize))
        m_sampleSize = sampleSize;
    if (attributes.getInt16("channels", channels))
        m_channels = channels;
    return true;
}
