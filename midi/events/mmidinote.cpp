#include "midi/events/mmidinote.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/mcontext.h"

CM_REGISTER_CLASS(MMidiNote, 1)
CM_REGISTER_PERSISTENT(MMidiNote)
CM_REGISTER_CLASS(MChordEvent, 0)
CM_REGISTER_PERSISTENT(MChordEvent)

MMidiNote::MMidiNote()
{
    MMidiEvent::setData3(kDefaultReleaseVelocity);
}

MMidiNote::MMidiNote(int32_t pitch, int32_t velocity) : MMidiNote()
{
    MMidiEvent::setData1(pitch);
    MMidiEvent::setData2(velocity);
}

void MMidiNote::setStart(double position)
{
    MMidiEvent::setStart(position);
    m_initialStartOffset = 0.0;
}

void MMidiNote::setLength(double length)
{
    m_length = length;
    m_initialLengthOffset = 0.0;
}

void MMidiNote::moveStartKeepingOrigin(double position)
{
    m_initialStartOffset += getStart() - position;
    MMidiEvent::setStart(position);
}

void MMidiNote::resizeKeepingOrigin(double length)
{
    m_initialLengthOffset += m_length - length;
    m_length = length;
}

void MMidiNote::setInitialOffsets(double startOffset, double lengthOffset)
{
    m_initialStartOffset = startOffset;
    m_initialLengthOffset = lengthOffset;
}

Orvantide::IPtr<MEvent> MMidiNote::glue(MContext& context, MEvent* other)
{
    if (!other || !other->isClass(MMidiNote::kClassName))
        return {};
    MEvent* earlier = other->getStart() < getStart() ? other : this;
    const double end = std::max(context.getEventEndSeconds(this), context.getEventEndSeconds(other));
    Orvantide::IPtr<MEvent> joined = earlier->clone(1);
    if (joined)
        context.setEventEndSeconds(joined.get(), end);
    return joined;
}

bool MMidiNote::writeNoteFields(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeDouble(m_length) || !stream->writeDouble(m_initialStartOffset) ||
        !stream->writeDouble(m_initialLengthOffset) || !stream->writeUInt8(static_cast<uint8_t>(getData3()))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MMidiNote::readNoteFields(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    double length = 0.0, startOffset = 0.0, lengthOffset = 0.0;
    if (!stream->readDouble(length) || !stream->readDouble(startOffset) || !stream->readDouble(lengthOffset)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(length) || !std::isfinite(startOffset) || !std::isfinite(lengthOffset)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_length = length;
    m_initialStartOffset = startOffset;
    m_initialLengthOffset = lengthOffset;
    if (archive.getClassVersion(MMidiNote::kClassName) >= 1) {
        uint8_t release = 0;
        if (!stream->readUInt8(release)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        MMidiEvent::setData3(release);
    }
    return true;
}

bool MMidiNote::writeObject(FObjectArchiveBase& archive)
{
    return MMidiEvent::writeObject(archive) && writeNoteFields(archive) &&
           archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiNote::readObject(FObjectArchiveBase& archive)
{
    return MMidiEvent::readObject(archive) && readNoteFields(archive) &&
           archive.getError() == FObjectArchiveBase::kNoError;
}

bool MMidiNote::storeAttributes(FAttributes& attributes)
{
    if (!MMidiEvent::storeAttributes(attributes))
        return false;
    attributes.setDouble("Length", m_length);
    if (m_initialStartOffset != 0.0)
        attributes.setDouble("Initial Startoffset", m_initialStartOffset);
    if (m_initialLengthOffset != 0.0)
        attributes.setDouble("Initial Lengthoffset", m_initialLengthOffset);
    if (getData3() != 0)
        attributes.setInt64("Data3", getData3());
    return true;
}

bool MMidiNote::restoreAttributes(FAttributes& attributes)
{
    double length = m_length, startOffset = m_initialStartOffset, lengthOffset = m_initialLengthOffset;
    int64_t release = getData3();
    auto readDouble = [&attributes](const char* key, double& value) {
        return !attributes.contains(key) || (attributes.getDouble(key, value) && std::isfinite(value));
    };
    if (!readDouble("Length", length) || !readDouble("Initial Startoffset", startOffset) ||
        !readDouble("Initial Lengthoffset", lengthOffset) ||
        (attributes.contains("Data3") && !attributes.getInt64("Data3", release)))
        return false;
    if (!MMidiEvent::restoreAttributes(attributes))
        return false;
    m_length = length;
    m_initialStartOffset = startOffset;
    m_initialLengthOffset = lengthOffset;
    MMidiEvent::setData3(static_cast<int32_t>(release));
    return true;
}

bool MChordEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MMidiNote::writeObject(archive))
        return false;
    if (!archive.getStream()->writeUInt8(m_chord)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MChordEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MMidiNote::readObject(archive))
        return false;
    uint8_t chord = 0;
    if (!archive.getStream()->readUInt8(chord)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_chord = chord;
    return true;
}

bool MChordEvent::storeAttributes(FAttributes& attributes)
{
    if (!MMidiNote::storeAttributes(attributes))
        return false;
    if (m_chord != 0)
        attributes.setInt64("Chord", m_chord);
    return true;
}

bool MChordEvent::restoreAttributes(FAttributes& attributes)
{
    int64_t chord = m_chord;
    if (attributes.contains("Chord") && !attributes.getInt64("Chord", chord))
        return false;
    if (!MMidiNote::restoreAttributes(attributes))
        return false;
    m_chord = static_cast<uint8_t>(chord);
    return true;
}
