#pragma once

#include <atomic>
#include <cstdint>

class FAttributes;
class FObjectArchiveBase;

namespace Orvantide {
class ITempoTrack;
class ISignatureTrack;
} // namespace Orvantide

// What a time value counts. Linear domains count a fixed unit (seconds, timecode or film frames,
// samples); the musical domain counts ticks (480 per quarter note) and holds counted references to a
// tempo track, which converts ticks to seconds, and a signature track, which splits ticks into bars.
//
// Linear rates are kept as an exact ratio (units per second = rate numerator / rate denominator) so
// that conversions between seconds, samples and frames round once where the exact result allows,
// rather than through the rounded period.
//
// A value type, copied between threads; each copy belongs to one thread at a time. Conversions
// allocate nothing, take no lock and call out only to the tempo track of a musical domain, and only
// for values that are not 0.
// Not an object: its owner reads it in place, so it is never on the list of classes files create.
class TTimeDomain {
public:
    // The codes files and the display settings store; a number read from outside is checked against
    // kFormatCount before it becomes one.
    enum class Format : int32_t {
        kMusical = 0,
        kSeconds = 1,
        kFrames24 = 2,
        kFrames25 = 3,
        kFrames2997 = 4,
        kFrames30 = 5,
        kFrames2997Drop = 6,
        kFrames30Drop = 7,
        kFilm16mm = 8,
        kFilm35mm = 9,
        kSamples = 10,
        kUserFrames = 11,
        kFrames23976 = 12,
        kFrames24975 = 13,
        kFrames5994 = 14,
        kFrames60 = 15,
    };
    using enum Format;
    static constexpr int32_t kFormatCount = 16;

    // Seconds.
    constexpr TTimeDomain() = default;
    // setFormat applied to seconds; an invalid request leaves seconds.
    TTimeDomain(Format format, double sampleRate);
    // Musical over the tracks given (each referenced); without both it converts only 0.
    TTimeDomain(Orvantide::ITempoTrack* tempoTrack, Orvantide::ISignatureTrack* signatureTrack);
    TTimeDomain(const TTimeDomain& other);
    TTimeDomain(TTimeDomain&& other) noexcept;
    TTimeDomain& operator=(const TTimeDomain& other);
    TTimeDomain& operator=(TTimeDomain&& other) noexcept;
    ~TTimeDomain();

    // Makes the domain linear (musical becomes seconds). The sample rate matters for samples only.
    // False, and nothing changed, for a code outside the table or a sample rate that is not a finite
    // positive number.
    [[nodiscard]] bool setFormat(Format format, double sampleRate = 44100.0);
    // False, and nothing changed, when either track is null.
    [[nodiscard]] bool setMusical(Orvantide::ITempoTrack* tempoTrack, Orvantide::ISignatureTrack* signatureTrack);

    Format getFormat() const { return m_format; }
    bool isMusical() const { return m_format == kMusical; }
    // Seconds per unit; 0 for the musical domain.
    double getPeriod() const { return isMusical() ? 0.0 : m_period; }
    // Units per second of a linear domain (sample rate, frame rate); 0 for the musical domain.
    double getRate() const { return isMusical() ? 0.0 : m_rateNum / m_rateDen; }
    // Not referenced for the caller; null for linear domains.
    Orvantide::ITempoTrack* getTempoTrack() const { return m_tempoTrack; }
    Orvantide::ISignatureTrack* getSignatureTrack() const { return m_signatureTrack; }

    // Same code; same period when linear, same tracks when musical.
    bool operator==(const TTimeDomain& other) const;
    bool operator!=(const TTimeDomain& other) const { return !(*this == other); }

    // The value of this domain expressed in the target domain; exactly 0 stays 0 without consulting
    // a track. NaN and infinities pass through by IEEE arithmetic. A musical domain without a tempo
    // track answers NaN for any other value.
    double convert(const TTimeDomain& target, double value) const
    {
        if (value == 0.0)
            return 0.0;
        if (!isMusical() && !target.isMusical()) {
            if (m_rateNum == target.m_rateNum && m_rateDen == target.m_rateDen)
                return value;
            // One rounding when either ratio is 1 (seconds to samples and back, frames to seconds).
            return value * (m_rateDen * target.m_rateNum) / (m_rateNum * target.m_rateDen);
        }
        return convertSlow(target, value);
    }
    double toSeconds(double value) const;
    double fromSeconds(double seconds) const;

    // Units per second of a code: the frame rate for codes 2 to 9 and 11 to 15, otherwise 1.0.
    static double framesPerSecond(Format format);
    static bool isDropFrame(Format format) { return format == kFrames2997Drop || format == kFrames30Drop; }
    static bool isFractionalRate(Format format);
    // The code of a stored number; false for a number outside the table.
    static bool formatOf(int32_t number, Format& format);

    // A sub-archive under name: "Type", then "Period" or the objects "Tempo Track" and
    // "Signature Track" (tracks that are CmObjects only).
    bool storeAttributes(FAttributes& attributes, const char* name) const;
    // False, and the domain unchanged, without the sub-archive or a valid "Type" (or "Period").
    // A musical domain whose tracks can be found neither in the sub-archive, nor in the enclosing
    // archive, nor through the host-class registry falls back to seconds and answers false.
    [[nodiscard]] bool restoreAttributes(FAttributes& attributes, const char* name);
    // int32 code, then the float64 period or the two track objects.
    [[nodiscard]] bool writeObject(FObjectArchiveBase& archive) const;
    // As restoreAttributes: false on a malformed record (domain unchanged) or on missing tracks
    // (seconds, and fellBack set when given).
    [[nodiscard]] bool readObject(FObjectArchiveBase& archive, bool* fellBack = nullptr);

private:
    double convertSlow(const TTimeDomain& target, double value) const;
    void releaseTracks();
    void setLinear(Format format, double rateNum, double rateDen);
    // A linear domain read from a file: the code's own rate when the period matches it.
    [[nodiscard]] bool adoptStoredPeriod(Format format, double period);
    void fallBackToSeconds();

    Format m_format = kSeconds;
    double m_period = 1.0;
    double m_rateNum = 1.0;
    double m_rateDen = 1.0;
    Orvantide::ITempoTrack* m_tempoTrack = nullptr;         // counted, musical only
    Orvantide::ISignatureTrack* m_signatureTrack = nullptr; // counted, musical only
};

// The reference for absolute seconds everywhere.
extern const TTimeDomain gSecondsDomain;
// Film pull-up or pull-down; set by the transport's thread, read on any thread when a film domain
// is made.
extern std::atomic<double> gFilmSpeedFactor;
// The rate of code 11.
extern int32_t gUserFrameRate;
