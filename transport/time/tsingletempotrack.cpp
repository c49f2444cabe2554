#include "transport/time/tsingletempotrack.h"

#include <cmath>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TSingleTempoTrack, 0)
CM_REGISTER_PERSISTENT(TSingleTempoTrack)

double tempoSecondsToTicks(double seconds, float tempo)
{
    // seconds / (60 / tempo) x 480, rounded once: x 8 is exact.
    return seconds * static_cast<double>(tempo) * 8.0;
}

double tempoTicksToSeconds(double ticks, float tempo)
{
    return ticks / (static_cast<double>(tempo) * 8.0);
}

TSingleTempoTrack::TSingleTempoTrack(float tempo) : m_tempo(Orvantide::ITempoTrack::isUsableTempo(tempo) ? tempo : 120.0f) {}

Orvantide::tresult TSingleTempoTrack::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this, {{Orvantide::ITempoTrack::iid, static_cast<Orvantide::ITempoTrack*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

float TSingleTempoTrack::getTempoAtTicks(double ticks)
{
    (void)ticks;
    return m_tempo;
}

float TSingleTempoTrack::getTempoAtSeconds(double seconds)
{
    (void)seconds;
    return m_tempo;
}

double TSingleTempoTrack::secondsToTicks(double seconds)
{
    return tempoSecondsToTicks(seconds, m_tempo);
}

double TSingleTempoTrack::ticksToSeconds(double ticks)
{
    return tempoTicksToSeconds(ticks, m_tempo);
}

void TSingleTempoTrack::setFixedTempo(float tempo)
{
    if (!Orvantide::ITempoTrack::isUsableTempo(tempo) || tempo == m_tempo)
        return;
    m_tempo = tempo;
    changed(1);
}

bool TSingleTempoTrack::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeFloat(m_tempo);
}

bool TSingleTempoTrack::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    float tempo = 0.0f;
    if (!stream || !stream->readFloat(tempo) || !Orvantide::ITempoTrack::isUsableTempo(tempo))
        return false;
    m_tempo = tempo;
    return true;
}

bool TSingleTempoTrack::storeAttributes(FAttributes& attributes)
{
    return attributes.setDouble("Tempo", m_tempo);
}

bool TSingleTempoTrack::restoreAttributes(FAttributes& attributes)
{
    float tempo = 0.0f;
    if (!attributes.getFloat("Tempo", tempo) || !Orvantide::ITempoTrack::isUsableTempo(tempo))
        return false;
    m_tempo = tempo;
    return true;
}
