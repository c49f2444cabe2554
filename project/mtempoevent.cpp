#include "project/mtempoevent.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
#include "project/mtempomap.h"
#include "project/mtempotracknode.h"

CM_REGISTER_CLASS(MTempoEvent, 0)
CM_REGISTER_PERSISTENT(MTempoEvent)

namespace {

float secondsPerQuarterOf(float bpm)
{
    return MTempoMap::clampSecondsPerQuarter(MTempoMap::sixtyOver(MTempoMap::clampTempo(bpm)));
}

} // namespace

MTempoEvent::MTempoEvent(double position, float bpm, int32_t type)
    : m_secondsPerQuarter(secondsPerQuarterOf(bpm)), m_position(position), m_type(type)
{
}

MTempoEvent::MTempoEvent(const MTempoEvent& other)
    : MEvent(other), m_secondsPerQuarter(other.m_secondsPerQuarter), m_startTime(other.m_startTime),
      m_position(other.m_position), m_type(other.m_type)
{
}

Orvantide::tresult MTempoEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::ITempoObject::iid, static_cast<Orvantide::ITempoObject*>(this)}}))
        return Orvantide::kResultOk;
    return MEvent::queryInterface(iid, obj);
}

void MTempoEvent::setVerticalPosition(int32_t value)
{
    setTempo(std::max(static_cast<float>(value / 100.0), 1.0f));
}

int32_t MTempoEvent::getVerticalPosition() const
{
    return static_cast<int32_t>(static_cast<double>(getTempo()) * 100.0 + 0.5);
}

float MTempoEvent::getTempo() const
{
    return MTempoMap::sixtyOver(m_secondsPerQuarter);
}

void MTempoEvent::setTempo(float bpm)
{
    m_secondsPerQuarter = secondsPerQuarterOf(bpm);
    changedInPlace();
}

void MTempoEvent::setType(int32_t type)
{
    m_type = type;
    changedInPlace();
}

void MTempoEvent::changedInPlace()
{
    if (auto* node = castTo<MTempoTrackNode>(getParentNode()))
        node->eventChanged(this);
}

Orvantide::tresult MTempoEvent::setTempo(Orvantide::FUnknown* context, float tempo, Orvantide::FUnknown* edit)
{
    (void)context;
    (void)edit;
    setTempo(tempo);
    return Orvantide::kResultOk;
}

Orvantide::tresult MTempoEvent::setTempoType(Orvantide::FUnknown* context, int32_t type,
                                             Orvantide::FUnknown* edit)
{
    (void)context;
    (void)edit;
    setType(type);
    return Orvantide::kResultOk;
}

bool MTempoEvent::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("BPM", static_cast<double>(getTempo()));
    attributes.setDouble("PPQ", m_position);
    if (m_type != kJump)
        attributes.setInt64("Func", m_type);
    return true;
}

bool MTempoEvent::restoreAttributes(FAttributes& attributes)
{
    float secondsPerQuarter = 0.5f;
    float bpm = 0.0f;
    if (attributes.getFloat("BPM", bpm)) {
        // 60 / BPM: 0 gives infinity, infinity 0; both are refused below.
        secondsPerQuarter = MTempoMap::sixtyOver(bpm);
        if (!std::isfinite(bpm))
            secondsPerQuarter = 0.0f;
    } else if (!attributes.getFloat("TempoSPB", secondsPerQuarter)) {
        secondsPerQuarter = 0.5f;
    }
    if (!MTempoMap::isUsableSecondsPerQuarter(secondsPerQuarter))
        return false;
    double position = 0.0;
    if (attributes.contains("PPQ") && (!attributes.getDouble("PPQ", position) || !std::isfinite(position)))
        return false;
    int32_t type = kJump;
    if (attributes.contains("Func") && !attributes.getInt32("Func", type))
        return false;
    m_secondsPerQuarter = MTempoMap::clampSecondsPerQuarter(secondsPerQuarter);
    m_position = position;
    m_type = type;
    m_startTime = 0.0;
    return true;
}

bool MTempoEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MEvent::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeFloat(m_secondsPerQuarter) ||
        !stream->writeInt16(static_cast<int16_t>(m_type))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTempoEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MEvent::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    float secondsPerQuarter = 0.0f;
    int16_t type = 0;
    if (!stream || !stream->readFloat(secondsPerQuarter) || !stream->readInt16(type)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!MTempoMap::isUsableSecondsPerQuarter(secondsPerQuarter) || !std::isfinite(m_position)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_secondsPerQuarter = MTempoMap::clampSecondsPerQuarter(secondsPerQuarter);
    m_type = type;
    m_startTime = 0.0;
    return archive.getError() == FObjectArchiveBase::kNoError;
}
