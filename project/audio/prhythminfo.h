#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// The rhythm of a clip's audio as the sample editor describes it: the signature, the length in bars
// and remaining beats, and the tempo (quarter notes per minute) those make over the clip's length.
// Kept by the clip as "RHYI". User-interface thread.
class PRhythmInfo : public CmObject {
    CM_DECLARE_CLASS(PRhythmInfo, CmObject)
public:
    PRhythmInfo() = default;
    PRhythmInfo(const PRhythmInfo& other) = default;

    int32_t getNumerator() const { return m_numerator; }
    int32_t getDenominator() const { return m_denominator; }
    // Numerators and denominators below 1 are refused.
    bool setSignature(int32_t numerator, int32_t denominator);
    int32_t getBars() const { return m_bars; }
    int32_t getBeats() const { return m_beats; }
    // Negative counts are refused.
    bool setBarsAndBeats(int32_t bars, int32_t beats);
    double getTempo() const { return m_tempo; }
    // Tempos that are not finite and positive are refused.
    bool setTempo(double tempo);
    // Bars times the numerator plus the beats.
    int64_t getTotalBeats() const;

    // Takes the length of the audio (frames at rate) and the tempo its bars and beats make over it;
    // the tempo stays when the length, the rate or the beats are not positive.
    void update(double rate, int64_t length);
    // The tempo the bars and beats make over length frames at rate; 0 when any is not positive.
    double tempoOver(double rate, int64_t length) const;
    double getRate() const { return m_rate; }
    int64_t getLength() const { return m_length; }

    // Numerator, denominator, bars, beats (int32 each), tempo, rate (float64), length (int64);
    // records with values the setters refuse are read errors. Attributes: "Numerator",
    // "Denominator", "Bars", "Beats", "Tempo", "Rate", "Length".
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool takeLength(double rate, int64_t length);

    int32_t m_numerator = 4;
    int32_t m_denominator = 4;
    int32_t m_bars = 0;
    int32_t m_beats = 0;
    double m_tempo = 120.0;
    double m_rate = 0.0;
    int64_t m_length = 0;
};
