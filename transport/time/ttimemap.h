#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"
#include "transport/time/ttimedomain.h"

// The transport engine's map between seconds and musical time, and its rates: the tempo and
// signature tracks, the sample rate, the frame-rate format and the film speed factor.
//
// Any thread. The two track pointers are guarded by a small lock of their own, held only to copy
// or swap a pointer: a reader takes a counted reference under it and converts outside it, so a
// track replaced meanwhile lives until the last reader lets it go. The rates are atomics. The lock
// is taken after every other lock of the engine and nothing is called while it is held.
class TTimeMap {
public:
    // Starts with the host's tracks, or the transport's own kinds when nobody registered any.
    TTimeMap();
    ~TTimeMap();
    TTimeMap(const TTimeMap&) = delete;
    TTimeMap& operator=(const TTimeMap&) = delete;

    // New tracks through the host-class registry.
    static Orvantide::IPtr<Orvantide::ITempoTrack> makeTempoTrack();
    static Orvantide::IPtr<Orvantide::ISignatureTrack> makeSignatureTrack();

    Orvantide::IPtr<Orvantide::ITempoTrack> getTempoTrack() const;
    // With the installation's number, unique program-wide: an equal number later means the same
    // track has stayed installed all along, so what a reader derived from it still holds.
    Orvantide::IPtr<Orvantide::ITempoTrack> getTempoTrack(uint64_t& installation) const;
    Orvantide::IPtr<Orvantide::ISignatureTrack> getSignatureTrack() const;
    // Installs the track and answers the one it replaces.
    Orvantide::IPtr<Orvantide::ITempoTrack> exchangeTempoTrack(Orvantide::IPtr<Orvantide::ITempoTrack> track);
    Orvantide::IPtr<Orvantide::ISignatureTrack>
    exchangeSignatureTrack(Orvantide::IPtr<Orvantide::ISignatureTrack> track);

    // 0 without a tempo track.
    double getTempoAtTicks(double ticks) const;
    double getTempoAtSeconds(double seconds) const;
    double secondsToTicks(double seconds) const;
    double ticksToSeconds(double ticks) const;
    // False without an answer from the signature track.
    bool getSignatureAt(double ticks, int32_t& numerator, int32_t& denominator) const;

    // False, nothing changed, for the rate in force or one that is not a finite positive number.
    bool setSampleRate(double rate);
    double getSampleRate() const { return m_sampleRate.load(std::memory_order_acquire); }
    // False for a code outside the format table.
    bool setFrameRateFormat(TTimeDomain::Format format);
    TTimeDomain::Format getFrameRateFormat() const
    {
        return m_frameRateFormat.load(std::memory_order_acquire);
    }
    double getFrameRate() const;
    // Sets the program-wide factor; false as setSampleRate.
    bool setFilmSpeedFactor(double factor);
    double getPulledSampleRate() const;

private:
    mutable FLock m_trackLock;                              // the two pointers only
    Orvantide::ITempoTrack* m_tempoTrack = nullptr;         // counted
    uint64_t m_tempoInstallation = 0;                       // under the lock
    Orvantide::ISignatureTrack* m_signatureTrack = nullptr; // counted
    std::atomic<double> m_sampleRate{44100.0};
    std::atomic<TTimeDomain::Format> m_frameRateFormat;
};
