#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class PRhythmInfo;
class TSingleTempoTrack;

// The musical grid of a clip's audio: tempo (quarter notes per minute), signature, length in beats
// (of the denominator's note) and where the first beat lies in the audio (seconds). Its tempo map is
// a constant tempo from the first beat on; grid points lie every step ticks (1920 ticks a 4/4 bar).
//
// A change is noted in the change word and announced (changed(1)) by whoever made it; the clip, a
// dependent of its definition, follows and clears the word. Finding a grid in a file is the sample
// editor's: until then a definition is made only on demand (analyse with force). User-interface
// thread.
class PGridDefinition : public CmObject {
    CM_DECLARE_CLASS(PGridDefinition, CmObject)
public:
    enum Change : uint32_t {
        kChangeTempo = 0x1,
        kChangeOffset = 0x2,
        kChangeSignature = 0x4,
        kChangeBeats = 0x8,
        kChangeTempoMap = 0x10,
        kChangeLength = 0x20,
    };
    static constexpr double kTicksPerQuarter = 480.0;

    PGridDefinition() = default;
    // Signature, beats (bars times numerator plus beats) and tempo of the rhythm info.
    explicit PGridDefinition(const PRhythmInfo& rhythm);
    PGridDefinition(const PGridDefinition& other) = default;

    double getTempo() const { return m_tempo; }
    // Tempos that are not finite and positive are refused; a new value notes kChangeTempo.
    bool setTempo(double tempo);
    int32_t getNumerator() const { return m_numerator; }
    int32_t getDenominator() const { return m_denominator; }
    // Values below 1 are refused; a new value notes kChangeSignature.
    bool setSignature(int32_t numerator, int32_t denominator);
    int32_t getBeats() const { return m_beats; }
    // Negative counts are refused; a new value notes kChangeBeats.
    bool setBeats(int32_t beats);
    double getFirstBeatOffset() const { return m_firstBeatOffset; }
    // Offsets that are not finite are refused; a new value notes kChangeOffset.
    bool setFirstBeatOffset(double seconds);
    bool isDetected() const { return m_detected; }

    uint32_t getChanges() const { return m_changes; }
    void noteChanges(uint32_t bits) { m_changes |= bits; }
    void clearChanges() { m_changes = 0; }

    // Whole beats that seconds of audio make at the tempo, rounded to the nearest.
    int32_t beatsFromLength(double seconds) const;
    // The same split into bars of the numerator and remaining beats.
    void barsAndBeatsFromLength(double seconds, int32_t& bars, int32_t& beats) const;

    // The tempo map: seconds from the first beat to ticks and back.
    double secondsToTicks(double seconds) const;
    double ticksToSeconds(double ticks) const;
    // The tempo map as a track a musical domain can hold: a new track of the definition's present
    // tempo, so that a domain built on it keeps converting as it did when the tempo changes later.
    [[nodiscard]] Orvantide::IPtr<TSingleTempoTrack> makeTempoMap() const;
    // Grid points every step ticks from the first beat over the definition's beats, both ends
    // included; 0 for a step that is not positive.
    int32_t countGridPoints(double step) const;
    // Seconds from the first beat to grid point index.
    double getGridPointTime(int32_t index, double step) const;

    // The sample editor's analysis of length seconds of audio: without force nothing is found (until
    // the editor provides one); with force the definition covers the length at its tempo. True when
    // the definition was filled.
    bool analyse(double lengthSeconds, bool force);

    // Tempo (float64), numerator, denominator, beats (int32 each), first-beat offset (float64), a
    // flag word (0x1 detected); records with values the setters refuse are read errors. Attributes:
    // "Tempo", "Numerator", "Denominator", "Beats", "Offset", "Detected".
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool takeValues(double tempo, int32_t numerator, int32_t denominator, int32_t beats, double offset);

    double m_tempo = 120.0;
    int32_t m_numerator = 4;
    int32_t m_denominator = 4;
    int32_t m_beats = 0;
    double m_firstBeatOffset = 0.0;
    uint32_t m_changes = 0;
    bool m_detected = false;
};
