#include "transport/time/trackloophandler.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "foundation/object/cmclassinfo.h"
#include "transport/time/itempomapserial.h"
#include "transport/time/itempotrack.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(TrackLoopHandler, 0)

namespace {

// Set once before any player runs; read from the players' threads.
std::atomic<const TrackLoopHandler::TrackHooks*> s_hooks{nullptr};

const TrackLoopHandler::TrackHooks* hooks()
{
    return s_hooks.load(std::memory_order_acquire);
}

// Without a tempo map ticks are seconds.
double toTicks(Orvantide::ITempoTrack* tempo, double seconds)
{
    return tempo ? tempo->secondsToTicks(seconds) : seconds;
}

double toSeconds(Orvantide::ITempoTrack* tempo, double ticks)
{
    return tempo ? tempo->ticksToSeconds(ticks) : ticks;
}

// The remainder of distance over length in [0, length), given 1 / length: a multiplication instead
// of fmod, which costs as much as both tempo conversions together. The rounded quotient may leave
// the product a hair off, which one step puts right.
double loopRemainder(double distance, double length, double inverseLength)
{
    // distance is positive: truncating the quotient floors it, cheaper than floor; a quotient past
    // what an integer holds exactly takes fmod.
    const double quotient = distance * inverseLength;
    if (!(quotient < 9.0e15))
        return std::fmod(distance, length);
    double rest = distance - static_cast<double>(static_cast<int64_t>(quotient)) * length;
    if (rest < 0.0)
        rest += length;
    else if (rest >= length)
        rest -= length;
    return rest;
}

// x folded into [start, end] the way repeated steps of one length would fold it: from above into
// (start, end], from below into [start, end), in one step for a short loop far away.
double fold(double x, double start, double end, double inverseLength)
{
    const double length = end - start;
    if (x > end) {
        const double rest = loopRemainder(x - start, length, inverseLength);
        return rest == 0.0 ? end : start + rest;
    }
    if (x < start) {
        const double rest = loopRemainder(start - x, length, inverseLength);
        return rest == 0.0 ? start : end - rest;
    }
    return x;
}

} // namespace

void TrackLoopHandler::setTrackHooks(const TrackHooks& hooks)
{
    s_hooks.store(&hooks, std::memory_order_release);
}

TrackLoopHandler::TrackLoopHandler() : m_loopStart(gSecondsDomain, 0.0), m_loopEnd(gSecondsDomain, 0.0) {}

TrackLoopHandler::TrackLoopHandler(CmObject* track) : TrackLoopHandler()
{
    m_track = track;
}

TrackLoopHandler::TrackLoopHandler(const TrackLoopHandler& other)
    : CmObject(other), m_value(other.m_value), m_referencePosition(other.m_referencePosition),
      m_loopStart(other.m_loopStart), m_loopEnd(other.m_loopEnd), m_intValue(other.m_intValue),
      m_useCount(other.m_useCount), m_track(other.m_track), m_offset(other.m_offset), m_phase(other.m_phase),
      m_preparedPosition(other.m_preparedPosition)
{
}

uint32_t TrackLoopHandler::trackFlags() const
{
    const TrackHooks* h = hooks();
    return m_track && h && h->getFlags ? h->getFlags(m_track) : 0;
}

void TrackLoopHandler::setTrackFlags(uint32_t flags)
{
    const TrackHooks* h = hooks();
    if (m_track && h && h->setFlags)
        h->setFlags(m_track, flags);
}

void TrackLoopHandler::refreshTrack()
{
    const TrackHooks* h = hooks();
    if (m_track && h && h->refresh)
        h->refresh(m_track);
}

bool TrackLoopHandler::isValid() const
{
    return isLoopOn() && m_loopStart.getSeconds() < m_loopEnd.getSeconds();
}

double TrackLoopHandler::getLoopStart(TTime* into) const
{
    if (into)
        *into = m_loopStart;
    return m_loopStart.getValue();
}

double TrackLoopHandler::getLoopEnd(TTime* into) const
{
    if (into)
        *into = m_loopEnd;
    return m_loopEnd.getValue();
}

void TrackLoopHandler::setLoopStart(double value)
{
    m_loopStart.setValue(value);
    refreshTrack();
}

void TrackLoopHandler::setLoopEnd(double value)
{
    m_loopEnd.setValue(value);
    refreshTrack();
}

void TrackLoopHandler::copyRange(const TrackLoopHandler& other)
{
    m_loopStart = other.m_loopStart;
    m_loopEnd = other.m_loopEnd;
}

bool TrackLoopHandler::isLoopOn() const
{
    if ((trackFlags() & kLoopOn) == 0)
        return false;
    const TGTransport* transport = TGTransport::instance();
    return !transport || transport->getTransportMode() != ITransport::Mode::kOffline;
}

void TrackLoopHandler::setLoop(bool on, double start, double end)
{
    bool changed = on != isLoopOn();
    if (start != -1.0 && start != m_loopStart.getValue()) {
        setLoopStart(start);
        changed = true;
    }
    if (end != -1.0 && end != m_loopEnd.getValue()) {
        setLoopEnd(end);
        changed = true;
    }
    const TrackHooks* h = hooks();
    if (m_track && h && h->forEachAutomationHandler) {
        struct Range {
            bool on;
            double start;
            double end;
        } range{on, m_loopStart.getValue(), m_loopEnd.getValue()};
        h->forEachAutomationHandler(
            m_track,
            [](TrackLoopHandler& handler, void* data) {
                const Range* r = static_cast<const Range*>(data);
                handler.setLoop(r->on, r->start, r->end);
            },
            &range);
    }
    if (changed) {
        const uint32_t flags = trackFlags();
        setTrackFlags(on ? (flags | kLoopOn) : (flags & ~kLoopOn));
        refreshTrack();
    }
}

void TrackLoopHandler::beginUse()
{
    if (m_useCount++ == 0 && (trackFlags() & kLoopWasOn) != 0)
        setLoop(true, -1.0, -1.0);
    setTrackFlags(trackFlags() & ~kLoopWasOn);
}

void TrackLoopHandler::endUse()
{
    if (--m_useCount > 0)
        return;
    m_useCount = 0;
    const bool wasOn = isLoopOn();
    const uint32_t flags = trackFlags();
    setTrackFlags(wasOn ? (flags | kLoopWasOn) : (flags & ~kLoopWasOn));
    setLoop(false, -1.0, -1.0);
}

double TrackLoopHandler::wrap(double seconds) const
{
    const double start = m_loopStart.getSeconds();
    const double length = m_loopEnd.getSeconds() - start;
    // An empty loop folds nothing (fmod by 0 would answer NaN).
    if (!(length > 0.0))
        return seconds;
    return start + std::fmod(seconds, length);
}

void TrackLoopHandler::prepare(double seconds)
{
    const double wrapped = wrap(seconds);
    m_offset = seconds - wrapped;
    m_phase = wrapped - m_loopStart.getSeconds();
    m_preparedPosition = seconds;
    m_referencePosition = seconds;
    const TGTransport* transport = TGTransport::instance();
    uint64_t installation = 0;
    const Orvantide::IPtr<Orvantide::ITempoTrack> tempo = transport ? transport->getTempoTrack(installation)
                                                                    : Orvantide::IPtr<Orvantide::ITempoTrack>();
    m_loopTicks.serial = 0;
    (void)loopTicks(tempo.get(), installation);
}

const TrackLoopHandler::LoopTicks& TrackLoopHandler::loopTicks(Orvantide::ITempoTrack* tempo,
                                                                uint64_t installation) const
{
    // Read before converting: should the map change meanwhile, the next call sees another serial.
    const uint64_t serial = serialOf(tempo, installation);
    const double startSeconds = m_loopStart.getSeconds();
    const double endSeconds = m_loopEnd.getSeconds();
    LoopTicks& kept = m_loopTicks;
    if (serial != 0 && kept.serial == serial && kept.startSeconds == startSeconds &&
        kept.endSeconds == endSeconds && kept.reference == m_referencePosition)
        return kept;
    kept.serial = serial;
    kept.startSeconds = startSeconds;
    kept.endSeconds = endSeconds;
    kept.reference = m_referencePosition;
    kept.start = toTicks(tempo, startSeconds);
    kept.end = toTicks(tempo, endSeconds);
    kept.wrapped = toTicks(tempo, wrap(m_referencePosition));
    kept.referenceTicks = toTicks(tempo, m_referencePosition);
    kept.inverseLength = kept.end > kept.start ? 1.0 / (kept.end - kept.start) : 0.0;
    return kept;
}

uint64_t TrackLoopHandler::serialOf(Orvantide::ITempoTrack* tempo, uint64_t installation) const
{
    if (!tempo)
        return 0;
    if (installation == 0 || installation != m_serialInstallation) {
        m_serialFace = nullptr;
        m_serialInstallation = installation;
        void* face = nullptr;
        if (tempo->queryInterface(Orvantide::ITempoMapSerial::iid, &face) == Orvantide::kResultOk && face) {
            m_serialFace = static_cast<Orvantide::ITempoMapSerial*>(face);
            // The caller's reference keeps the map alive while the installation stands.
            m_serialFace->release();
        }
    }
    return m_serialFace ? m_serialFace->getTempoMapSerial() : 0;
}

double TrackLoopHandler::mapTime(const TTime& time) const
{
    const TGTransport* transport = TGTransport::instance();
    // One reference to the tempo map for the whole call: the transport takes a lock for each
    // reference it hands out.
    uint64_t installation = 0;
    const Orvantide::IPtr<Orvantide::ITempoTrack> tempo = transport ? transport->getTempoTrack(installation)
                                                                    : Orvantide::IPtr<Orvantide::ITempoTrack>();
    Orvantide::ITempoTrack* map = tempo.get();
    const LoopTicks& loop = loopTicks(map, installation);
    if (!(loop.end - loop.start > 0.0))
        return time.getValue();
    const double ticks = toTicks(map, time.getSeconds());
    const double folded = fold(ticks - loop.referenceTicks + loop.wrapped, loop.start, loop.end, loop.inverseLength);
    return gSecondsDomain.convert(time.getDomain(), toSeconds(map, folded));
}
