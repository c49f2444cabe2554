#include "project/audio/mhitpointevent.h"

#include <cmath>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MHitPointEvent, 2)
CM_REGISTER_PERSISTENT(MHitPointEvent)
CM_REGISTER_CLASS(MValidHitPointFilter, 0)

MHitPointEvent::MHitPointEvent(int64_t position, float intensity, int32_t qPointOffset)
    : m_position(static_cast<double>(position)), m_intensity(intensity), m_qPointOffset(qPointOffset)
{
}

void MHitPointEvent::setLength(double length)
{
    // Also refuses NaN, and lengths an int32 cannot hold.
    m_qPointOffset = length >= 0.0 && length < 2147483647.0 ? static_cast<int32_t>(length) : -1;
}

void MHitPointEvent::clearHitpointFlags()
{
    m_hitpointFlags = 0;
    m_adjustment = 0.0f;
}

bool MHitPointEvent::isDisabled() const
{
    return (getFlags() & kMuted) != 0 || ((m_hitpointFlags & kExcluded) != 0 && !isLocked());
}

bool MHitPointEvent::isForced() const
{
    return isLocked() || ((m_hitpointFlags & kIncluded) != 0 && (getFlags() & kMuted) == 0);
}

void MHitPointEvent::setLocked(bool locked)
{
    clearHitpointFlags();
    if (locked)
        setMuted(false);
    changeFlags(kLockBit, locked);
}

void MHitPointEvent::setDisabled(bool disabled)
{
    clearHitpointFlags();
    if (disabled)
        clearFlags(kLockBit);
    setMuted(disabled);
}

bool MHitPointEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeDouble(m_position) || !stream->writeFloat(m_intensity) ||
        !stream->writeInt32(getFlags()) || !stream->writeInt16(static_cast<int16_t>(m_hitpointFlags)) ||
        !stream->writeInt32(m_qPointOffset)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MHitPointEvent::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    double position = 0.0;
    float intensity = 0.0f;
    int32_t flags = 0;
    int16_t hitpointFlags = static_cast<int16_t>(m_hitpointFlags);
    int32_t qPointOffset = m_qPointOffset;
    const int16_t version = archive.getClassVersion(kClassName);
    if (!stream || !stream->readDouble(position) || !stream->readFloat(intensity) ||
        !stream->readInt32(flags) || (version >= 1 && !stream->readInt16(hitpointFlags)) ||
        (version >= 2 && !stream->readInt32(qPointOffset))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    // A position or strength without meaning would place or weigh the hitpoint nowhere.
    if (!std::isfinite(position) || !std::isfinite(intensity)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_position = position;
    m_intensity = intensity;
    setFlags(static_cast<uint16_t>(flags));
    m_hitpointFlags = static_cast<uint16_t>(hitpointFlags);
    m_qPointOffset = qPointOffset;
    return true;
}

bool MValidHitPointFilter::accept(MEvent* event)
{
    auto* hitpoint = castTo<MHitPointEvent>(event);
    if (!hitpoint || hitpoint->isDisabled())
        return false;
    return hitpoint->isForced() || hitpoint->getIntensity(false) >= m_threshold;
}
