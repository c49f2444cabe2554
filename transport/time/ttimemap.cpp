#include "transport/time/ttimemap.h"

#include <cmath>

#include "foundation/object/fhostclasses.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttimedomain.h"

namespace {

// A new track of the interface from the host-class registry; the transport's own kind when nobody
// registered one yet.
template <class Interface, class Fallback> Orvantide::IPtr<Interface> makeTrack()
{
    Interface* track = nullptr;
    if (Orvantide::FUnknown* made = createHostClassObject(Interface::iid)) {
        void* asked = nullptr;
        if (made->queryInterface(Interface::iid, &asked) == Orvantide::kResultOk)
            track = static_cast<Interface*>(asked);
        made->release();
    }
    if (!track)
        track = new Fallback;
    return Orvantide::IPtr<Interface>::adopt(track);
}

template <class T> Orvantide::IPtr<T> exchange(FLock& lock, T*& slot, Orvantide::IPtr<T> track)
{
    T* previous;
    {
        FScopedLock guard(&lock);
        previous = slot;
        slot = track.get();
        if (slot)
            slot->addRef();
    }
    // The slot's reference passes to the caller, who lets it go outside the lock.
    return Orvantide::IPtr<T>::adopt(previous);
}

} // namespace

TTimeMap::TTimeMap() : m_frameRateFormat(TTimeDomain::kFrames25)
{
    (void)exchangeTempoTrack(makeTempoTrack());
    (void)exchangeSignatureTrack(makeSignatureTrack());
}

TTimeMap::~TTimeMap()
{
    (void)exchangeTempoTrack({});
    (void)exchangeSignatureTrack({});
}

Orvantide::IPtr<Orvantide::ITempoTrack> TTimeMap::makeTempoTrack()
{
    return makeTrack<Orvantide::ITempoTrack, TSingleTempoTrack>();
}

Orvantide::IPtr<Orvantide::ISignatureTrack> TTimeMap::makeSignatureTrack()
{
    return makeTrack<Orvantide::ISignatureTrack, TFixedSignatureTrack>();
}

Orvantide::IPtr<Orvantide::ITempoTrack> TTimeMap::getTempoTrack() const
{
    FScopedLock guard(&m_trackLock);
    return Orvantide::IPtr<Orvantide::ITempoTrack>::share(m_tempoTrack);
}

Orvantide::IPtr<Orvantide::ITempoTrack> TTimeMap::getTempoTrack(uint64_t& installation) const
{
    FScopedLock guard(&m_trackLock);
    installation = m_tempoInstallation;
    return Orvantide::IPtr<Orvantide::ITempoTrack>::share(m_tempoTrack);
}

Orvantide::IPtr<Orvantide::ISignatureTrack> TTimeMap::getSignatureTrack() const
{
    FScopedLock guard(&m_trackLock);
    return Orvantide::IPtr<Orvantide::ISignatureTrack>::share(m_signatureTrack);
}

Orvantide::IPtr<Orvantide::ITempoTrack> TTimeMap::exchangeTempoTrack(Orvantide::IPtr<Orvantide::ITempoTrack> track)
{
    static std::atomic<uint64_t> s_installations{0};
    const uint64_t installation = s_installations.fetch_add(1, std::memory_order_relaxed) + 1;
    Orvantide::ITempoTrack* previous;
    {
        // The track and its number change together.
        FScopedLock guard(&m_trackLock);
        previous = m_tempoTrack;
        m_tempoTrack = track.get();
        if (m_tempoTrack)
            m_tempoTrack->addRef();
        m_tempoInstallation = installation;
    }
    return Orvantide::IPtr<Orvantide::ITempoTrack>::adopt(previous);
}

Orvantide::IPtr<Orvantide::ISignatureTrack>
TTimeMap::exchangeSignatureTrack(Orvantide::IPtr<Orvantide::ISignatureTrack> track)
{
    return exchange(m_trackLock, m_signatureTrack, std::move(track));
}

double TTimeMap::getTempoAtTicks(double ticks) const
{
    auto track = getTempoTrack();
    return track ? track->getTempoAtTicks(ticks) : 0.0;
}

double TTimeMap::getTempoAtSeconds(double seconds) const
{
    auto track = getTempoTrack();
    return track ? track->getTempoAtSeconds(seconds) : 0.0;
}

double TTimeMap::secondsToTicks(double seconds) const
{
    auto track = getTempoTrack();
    return track ? track->secondsToTicks(seconds) : 0.0;
}

double TTimeMap::ticksToSeconds(double ticks) const
{
    auto track = getTempoTrack();
    return track ? track->ticksToSeconds(ticks) : 0.0;
}

bool TTimeMap::getSignatureAt(double ticks, int32_t& numerator, int32_t& denominator) const
{
    auto track = getSignatureTrack();
    Orvantide::BarPosition bar;
    if (!track || !track->getBarPosition(ticks, &bar))
        return false;
    numerator = bar.numerator;
    denominator = bar.denominator;
    return true;
}

bool TTimeMap::setSampleRate(double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate))
        return false;
    return m_sampleRate.exchange(rate, std::memory_order_acq_rel) != rate;
}

bool TTimeMap::setFrameRateFormat(TTimeDomain::Format format)
{
    if (static_cast<int32_t>(format) < 0 || static_cast<int32_t>(format) >= TTimeDomain::kFormatCount)
        return false;
    m_frameRateFormat.store(format, std::memory_order_release);
    return true;
}

double TTimeMap::getFrameRate() const
{
    return TTimeDomain::framesPerSecond(getFrameRateFormat());
}

bool TTimeMap::setFilmSpeedFactor(double factor)
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return false;
    return gFilmSpeedFactor.exchange(factor, std::memory_order_acq_rel) != factor;
}

double TTimeMap::getPulledSampleRate() const
{
    return getSampleRate() / gFilmSpeedFactor.load(std::memory_order_acquire);
}
