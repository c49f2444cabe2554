#include "project/audio/pgriddefinition.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/audio/prhythminfo.h"
#include "transport/time/tsingletempotrack.h"

CM_REGISTER_CLASS(PGridDefinition, 0)
CM_REGISTER_PERSISTENT(PGridDefinition)

namespace {

constexpr uint32_t kGridDetectedFlag = 0x1;
constexpr double kGridMaxBeats = 2147483647.0;

} // namespace

PGridDefinition::PGridDefinition(const PRhythmInfo& rhythm)
{
    (void)setSignature(rhythm.getNumerator(), rhythm.getDenominator());
    const int64_t beats = rhythm.getTotalBeats();
    (void)setBeats(beats > INT32_MAX ? INT32_MAX : static_cast<int32_t>(beats));
    (void)setTempo(rhythm.getTempo());
    m_changes = 0;
}

bool PGridDefinition::setTempo(double tempo)
{
    if (!std::isfinite(tempo) || tempo <= 0.0)
        return false;
    if (tempo != m_tempo)
        m_changes |= kChangeTempo;
    m_tempo = tempo;
    return true;
}

bool PGridDefinition::setSignature(int32_t numerator, int32_t denominator)
{
    if (numerator < 1 || denominator < 1)
        return false;
    if (numerator != m_numerator || denominator != m_denominator)
        m_changes |= kChangeSignature;
    m_numerator = numerator;
    m_denominator = denominator;
    return true;
}

bool PGridDefinition::setBeats(int32_t beats)
{
    if (beats < 0)
        return false;
    if (beats != m_beats)
        m_changes |= kChangeBeats;
    m_beats = beats;
    return true;
}

bool PGridDefinition::setFirstBeatOffset(double seconds)
{
    if (!std::isfinite(seconds))
        return false;
    if (seconds != m_firstBeatOffset)
        m_changes |= kChangeOffset;
    m_firstBeatOffset = seconds;
    return true;
}

int32_t PGridDefinition::beatsFromLength(double seconds) const
{
    // The tempo counts quarter notes, beats count the denominator's note.
    const double beats = std::round(seconds * m_tempo / 60.0 * m_denominator / 4.0);
    if (!(beats > 0.0))
        return 0;
    return beats >= kGridMaxBeats ? INT32_MAX : static_cast<int32_t>(beats);
}

void PGridDefinition::barsAndBeatsFromLength(double seconds, int32_t& bars, int32_t& beats) const
{
    const int32_t total = beatsFromLength(seconds);
    bars = total / m_numerator;
    beats = total % m_numerator;
}

double PGridDefinition::secondsToTicks(double seconds) const
{
    return seconds * m_tempo / 60.0 * kTicksPerQuarter;
}

double PGridDefinition::ticksToSeconds(double ticks) const
{
    return ticks / kTicksPerQuarter * 60.0 / m_tempo;
}

Orvantide::IPtr<TSingleTempoTrack> PGridDefinition::makeTempoMap() const
{
    return Orvantide::IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(static_cast<float>(m_tempo)));
}

int32_t PGridDefinition::countGridPoints(double step) const
{
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    const double ticks = static_cast<double>(m_beats) * (4.0 * kTicksPerQuarter / m_denominator);
    const double points = std::floor(ticks / step) + 1.0;
    return points >= kGridMaxBeats ? INT32_MAX : static_cast<int32_t>(points);
}

double PGridDefinition::getGridPointTime(int32_t index, double step) const
{
    return ticksToSeconds(static_cast<double>(index) * step);
}

bool PGridDefinition::analyse(double lengthSeconds, bool force)
{
    if (!force || !std::isfinite(lengthSeconds) || lengthSeconds < 0.0)
        return false;
    (void)setBeats(beatsFromLength(lengthSeconds));
    m_detected = false;
    return true;
}

bool PGridDefinition::takeValues(double tempo, int32_t numerator, int32_t denominator, int32_t beats,
                                 double offset)
{
    PGridDefinition read;
    if (!read.setTempo(tempo) || !read.setSignature(numerator, denominator) || !read.setBeats(beats) ||
        !read.setFirstBeatOffset(offset))
        return false;
    m_tempo = tempo;
    m_numerator = numerator;
    m_denominator = denominator;
    m_beats = beats;
    m_firstBeatOffset = offset;
    return true;
}

bool PGridDefinition::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeDouble(m_tempo) || !stream->writeInt32(m_numerator) ||
        !stream->writeInt32(m_denominator) || !stream->writeInt32(m_beats) ||
        !stream->writeDouble(m_firstBeatOffset) ||
        !stream->writeInt32(m_detected ? static_cast<int32_t>(kGridDetectedFlag) : 0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool PGridDefinition::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    double tempo = 0.0, offset = 0.0;
    int32_t numerator = 0, denominator = 0, beats = 0, flags = 0;
    if (!stream || !stream->readDouble(tempo) || !stream->readInt32(numerator) ||
        !stream->readInt32(denominator) || !stream->readInt32(beats) || !stream->readDouble(offset) ||
        !stream->readInt32(flags)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!takeValues(tempo, numerator, denominator, beats, offset)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_detected = (static_cast<uint32_t>(flags) & kGridDetectedFlag) != 0;
    return true;
}

bool PGridDefinition::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Tempo", m_tempo);
    attributes.setInt64("Numerator", m_numerator);
    attributes.setInt64("Denominator", m_denominator);
    attributes.setInt64("Beats", m_beats);
    attributes.setDouble("Offset", m_firstBeatOffset);
    if (m_detected)
        attributes.setInt64("Detected", 1);
    return true;
}

bool PGridDefinition::restoreAttributes(FAttributes& attributes)
{
    double tempo = m_tempo, offset = m_firstBeatOffset;
    int32_t numerator = m_numerator, denominator = m_denominator, beats = m_beats, detected = 0;
    (void)attributes.getDouble("Tempo", tempo);
    (void)attributes.getInt32("Numerator", numerator);
    (void)attributes.getInt32("Denominator", denominator);
    (void)attributes.getInt32("Beats", beats);
    (void)attributes.getDouble("Offset", offset);
    if (!takeValues(tempo, numerator, denominator, beats, offset))
        return false;
    m_detected = attributes.getInt32("Detected", detected) && detected != 0;
    return true;
}
