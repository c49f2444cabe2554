#pragma once

#include "foundation/object/cmobject.h"
#include "transport/time/itempotrack.h"

// A tempo map of one constant tempo (quarter notes per minute). The transport uses it until a
// project's tempo track is set, and musical domains of free-standing objects use it.
// Reference counted. Conversions may run on any thread; the tempo itself is set on one thread while
// nothing converts (a float written whole).
class TSingleTempoTrack : public CmObject, public Orvantide::ITempoTrack {
    CM_DECLARE_CLASS(TSingleTempoTrack, CmObject)
public:
    // A tempo that is not a finite positive number gives 120.
    explicit TSingleTempoTrack(float tempo = 120.0f);
    TSingleTempoTrack(const TSingleTempoTrack& other) : CmObject(other), m_tempo(other.m_tempo) {}

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    float getTempoAtTicks(double ticks) override;
    float getTempoAtSeconds(double seconds) override;
    double secondsToTicks(double seconds) override;
    double ticksToSeconds(double ticks) override;
    // A tempo that is not a finite positive number is refused.
    void setFixedTempo(float tempo) override;
    float getFixedTempo() override { return m_tempo; }
    void setFixedMode(bool fixed) override { (void)fixed; }
    bool isFixedMode() override { return true; }
    bool isTempoMapModified() override { return false; }

    // The tempo as float32 / "Tempo", so that a stored musical domain keeps its tempo. Reading
    // refuses a tempo that is not a finite positive number.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    float m_tempo;
};

// Seconds and ticks at a constant tempo, each with one rounding: ticks = seconds x tempo x 8.
double tempoSecondsToTicks(double seconds, float tempo);
double tempoTicksToSeconds(double ticks, float tempo);
