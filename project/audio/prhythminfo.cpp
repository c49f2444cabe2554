#include "project/audio/prhythminfo.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(PRhythmInfo, 0)
CM_REGISTER_PERSISTENT(PRhythmInfo)

bool PRhythmInfo::setSignature(int32_t numerator, int32_t denominator)
{
    if (numerator < 1 || denominator < 1)
        return false;
    m_numerator = numerator;
    m_denominator = denominator;
    return true;
}

bool PRhythmInfo::setBarsAndBeats(int32_t bars, int32_t beats)
{
    if (bars < 0 || beats < 0)
        return false;
    m_bars = bars;
    m_beats = beats;
    return true;
}

bool PRhythmInfo::setTempo(double tempo)
{
    if (!std::isfinite(tempo) || tempo <= 0.0)
        return false;
    m_tempo = tempo;
    return true;
}

int64_t PRhythmInfo::getTotalBeats() const
{
    return static_cast<int64_t>(m_bars) * m_numerator + m_beats;
}

void PRhythmInfo::update(double rate, int64_t length)
{
    if (!(rate > 0.0) || !std::isfinite(rate) || length <= 0)
        return;
    m_rate = rate;
    m_length = length;
    (void)setTempo(tempoOver(rate, length));
}

double PRhythmInfo::tempoOver(double rate, int64_t length) const
{
    const int64_t beats = getTotalBeats();
    if (!(rate > 0.0) || !std::isfinite(rate) || length <= 0 || beats <= 0)
        return 0.0;
    // Beats count the denominator's note; the tempo counts quarter notes.
    const double quarters = static_cast<double>(beats) * 4.0 / m_denominator;
    return quarters * 60.0 * rate / static_cast<double>(length);
}

bool PRhythmInfo::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_numerator) || !stream->writeInt32(m_denominator) ||
        !stream->writeInt32(m_bars) || !stream->writeInt32(m_beats) || !stream->writeDouble(m_tempo) ||
        !stream->writeDouble(m_rate) || !stream->writeInt64(m_length)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool PRhythmInfo::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t numerator = 0, denominator = 0, bars = 0, beats = 0;
    double tempo = 0.0, rate = 0.0;
    int64_t length = 0;
    if (!stream || !stream->readInt32(numerator) || !stream->readInt32(denominator) ||
        !stream->readInt32(bars) || !stream->readInt32(beats) || !stream->readDouble(tempo) ||
        !stream->readDouble(rate) || !stream->readInt64(length)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    PRhythmInfo read;
    if (!read.setSignature(numerator, denominator) || !read.setBarsAndBeats(bars, beats) ||
        !read.setTempo(tempo) || !read.takeLength(rate, length)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    *this = read;
    return true;
}

bool PRhythmInfo::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("Numerator", m_numerator);
    attributes.setInt64("Denominator", m_denominator);
    attributes.setInt64("Bars", m_bars);
    attributes.setInt64("Beats", m_beats);
    attributes.setDouble("Tempo", m_tempo);
    attributes.setDouble("Rate", m_rate);
    attributes.setInt64("Length", m_length);
    return true;
}

bool PRhythmInfo::restoreAttributes(FAttributes& attributes)
{
    int32_t numerator = m_numerator, denominator = m_denominator, bars = m_bars, beats = m_beats;
    double tempo = m_tempo, rate = m_rate;
    int64_t length = m_length;
    (void)attributes.getDouble("Rate", rate);
    (void)attributes.getInt64("Length", length);
    (void)attributes.getInt32("Numerator", numerator);
    (void)attributes.getInt32("Denominator", denominator);
    (void)attributes.getInt32("Bars", bars);
    (void)attributes.getInt32("Beats", beats);
    (void)attributes.getDouble("Tempo", tempo);
    PRhythmInfo read;
    if (!read.setSignature(numerator, denominator) || !read.setBarsAndBeats(bars, beats) ||
        !read.setTempo(tempo) || !read.takeLength(rate, length))
        return false;
    *this = read;
    return true;
}

bool PRhythmInfo::takeLength(double rate, int64_t length)
{
    // 0 and 0: never updated.
    if (!std::isfinite(rate) || rate < 0.0 || length < 0)
        return false;
    m_rate = rate;
    m_length = length;
    return true;
}
