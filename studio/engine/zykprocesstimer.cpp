#include "studio/engine/zykprocesstimer.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "studio/engine/izyksyncclock.h"
#include "transport/time/itransport.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

namespace {

// Truncates towards zero; what lies beyond int64 (or is not a number) becomes the nearest end or 0,
// never undefined behaviour.
int64_t zykTimerTruncate(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Seconds to whole frames, truncated; a product that should be whole but came out a hair below
// counts as whole, so that a frame converted to seconds and back stays the same frame.
int64_t zykTimerFrames(double seconds, double rate)
{
    const double frames = seconds * rate;
    return zykTimerTruncate(frames + (frames >= 0.0 ? 1e-6 : -1e-6));
}

} // namespace

namespace zyktimerfollow {

// The timer's ear on the transport it follows; it lives as long as the program, like the timer.
class TransportListener : public ITransport {
public:
    bool transportStarted() override
    {
        ZykProcessTimer& timer = ZykProcessTimer::getInstance();
        // Offline the render drives the root on its own clock; the driver's clock stays out of it.
        if (getTransportMode() != Mode::kOffline)
            if (TGTransport* transport = timer.getFollowedTransport())
                timer.transportStarted(transport->getPositionSeconds());
        return true;
    }
    bool transportStopped() override
    {
        ZykProcessTimer& timer = ZykProcessTimer::getInstance();
        if (timer.getFollowedTransport())
            timer.transportStopped();
        return true;
    }
    bool positionSet(const TTime&) override
    {
        ZykProcessTimer& timer = ZykProcessTimer::getInstance();
        if (TGTransport* transport = timer.getFollowedTransport())
            timer.transportLocated(transport->getPositionSeconds());
        return true;
    }
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }
};

TransportListener& listener()
{
    static TransportListener s_listener;
    return s_listener;
}

} // namespace zyktimerfollow

ZykProcessTimer& ZykProcessTimer::getInstance()
{
    static ZykProcessTimer timer;
    return timer;
}

void ZykProcessTimer::setRunning(bool running, int64_t startPosition)
{
    m_startPosition.store(startPosition, std::memory_order_release);
    m_running.store(running, std::memory_order_release);
}

void ZykProcessTimer::setRunningPosition(int64_t position, bool valid)
{
    m_runningPosition.store(position, std::memory_order_release);
    m_positionValid.store(valid, std::memory_order_release);
}

void ZykProcessTimer::followTransport(TGTransport* transport)
{
    TGTransport* old = m_followed.exchange(transport, std::memory_order_acq_rel);
    if (old == transport)
        return;
    if (old)
        (void)old->removeListener(&zyktimerfollow::listener());
    if (transport) {
        // The transport tells its listeners of mode changes only as they happen.
        zyktimerfollow::listener().setTransportMode(transport->getTransportMode());
        (void)transport->addListener(&zyktimerfollow::listener());
    }
}

void ZykProcessTimer::transportStarted(double positionSeconds)
{
    const double rate = getSampleRate();
    const int64_t start = rate > 0.0 ? zykTimerTruncate(std::floor(positionSeconds * rate + 0.5)) : 0;
    // Not valid until the block thread has placed it; a block that reads it meanwhile plays the
    // start position's silence.
    setRunningPosition(start, false);
    setRunning(true, start);
}

void ZykProcessTimer::transportStopped()
{
    setRunning(false, getStartPosition());
    m_positionValid.store(false, std::memory_order_release);
}

void ZykProcessTimer::transportLocated(double positionSeconds)
{
    if (isRunning())
        return;
    const double rate = getSampleRate();
    setRunning(false, rate > 0.0 ? zykTimerTruncate(std::floor(positionSeconds * rate + 0.5)) : 0);
}

void ZykProcessTimer::reset()
{
    // Only forgotten: the transport may be gone, and its stale notifications are ignored.
    m_followed.store(nullptr, std::memory_order_release);
    setRunning(false, 0);
    setRunningPosition(0, false);
    setClockSilence(false);
    for (auto& slot : m_receivers)
        slot.store(nullptr, std::memory_order_release);
    setSyncClock(nullptr);
    for (auto& slot : m_clients)
        slot.store(nullptr, std::memory_order_release);
    setSyncSource(nullptr);
    resetTo(0);
    m_discontinuity.store(false, std::memory_order_release);
    m_refEngine.store(0, std::memory_order_release);
    m_refSystem.store(0, std::memory_order_release);
    m_lastSystem.store(0, std::memory_order_release);
    m_lastPosition.store(0, std::memory_order_release);
    m_positionAtReference.store(0, std::memory_order_release);
}

int64_t ZykProcessTimer::getNanoseconds()
{
    return platform::monotonicNanoseconds();
}

void ZykProcessTimer::setSampleRate(double rate)
{
    m_rate.store(std::isfinite(rate) && rate > 0.0 ? rate : 0.0, std::memory_order_release);
}

void ZykProcessTimer::clear()
{
    m_synchronised.store(false, std::memory_order_release);
    m_referenceSet.store(false, std::memory_order_release);
}

void ZykProcessTimer::resetTo(int64_t engineTime)
{
    clear();
    m_engineTime.store(engineTime, std::memory_order_release);
}

void ZykProcessTimer::update(int64_t systemNanoseconds, int64_t driverPosition, int32_t blockSize)
{
    m_blockSequence.fetch_add(1);
    const int64_t block = blockSize > 0 ? blockSize : 0;
    ZykTimerSyncSource* source = m_source.load();
    if (isSynchronised()) {
        const bool jumped = driverPosition != m_lastPosition.load(std::memory_order_relaxed) + block;
        if (jumped || (source && source->changed())) {
            m_synchronised.store(false, std::memory_order_release);
            m_discontinuity.store(true, std::memory_order_release);
            m_engineTime.fetch_add(block, std::memory_order_acq_rel);
        }
    }
    m_pairSequence.fetch_add(1, std::memory_order_acq_rel);
    m_lastSystem.store(systemNanoseconds, std::memory_order_release);
    m_lastPosition.store(driverPosition, std::memory_order_release);
    if (isReferenceSet() && !isSynchronised()) {
        int64_t resolved = 0;
        if (source && source->resolve(driverPosition, &resolved)) {
            m_refEngine.store(resolved, std::memory_order_release);
            m_engineTime.store(resolved, std::memory_order_release);
            m_positionAtReference.store(driverPosition, std::memory_order_release);
        } else {
            const double rate = getSampleRate();
            const int64_t d = zykTimerTruncate(
                double(systemNanoseconds - m_refSystem.load(std::memory_order_acquire)) * rate / 1e9);
            m_engineTime.store(m_refEngine.load(std::memory_order_acquire) + d, std::memory_order_release);
            m_positionAtReference.store(driverPosition - d, std::memory_order_release);
        }
        m_synchronised.store(true, std::memory_order_release);
    } else {
        m_engineTime.fetch_add(block, std::memory_order_acq_rel);
    }
    m_pairSequence.fetch_add(1, std::memory_order_acq_rel);
    const bool synchronised = isSynchronised();
    const int64_t told = synchronised ? getEngineTime() : getReferenceEngineTime();
    for (auto& slot : m_clients)
        if (ZykTimerClient* client = slot.load())
            client->timeUpdate(driverPosition, told, synchronised);
    m_blockSequence.fetch_add(1);
}

ZykProcessTimer::Pair ZykProcessTimer::readPair() const
{
    for (;;) {
        const uint64_t before = m_pairSequence.load(std::memory_order_acquire);
        Pair pair{m_lastSystem.load(std::memory_order_acquire), m_lastPosition.load(std::memory_order_acquire),
                  m_positionAtReference.load(std::memory_order_acquire),
                  m_engineTime.load(std::memory_order_acquire)};
        if ((before & 1) == 0 && m_pairSequence.load(std::memory_order_acquire) == before)
            return pair;
        std::this_thread::yield();
    }
}

double ZykProcessTimer::fromReferenceTime(double systemSeconds)
{
    const double rate = getSampleRate();
    const Pair pair = readPair();
    if (!(rate > 0.0) || !std::isfinite(systemSeconds))
        return rate > 0.0 ? double(pair.engineTime) / rate : systemSeconds;
    const int64_t x = zykTimerTruncate(systemSeconds * 1e9);
    int64_t frames;
    if (isSynchronised())
        frames = getReferenceEngineTime() + (pair.driverPosition - pair.positionAtReference) +
                 zykTimerTruncate(double(x - pair.systemTime) * rate / 1e9);
    else if (isReferenceSet())
        frames = getReferenceEngineTime() +
                 zykTimerTruncate(double(x - m_refSystem.load(std::memory_order_acquire)) * rate / 1e9);
    else
        frames = pair.engineTime + zykTimerTruncate(double(x - pair.systemTime) * rate / 1e9);
    return double(frames) / rate;
}

double ZykProcessTimer::toReferenceTime(double engineSeconds)
{
    const double rate = getSampleRate();
    const Pair pair = readPair();
    if (!(rate > 0.0) || !std::isfinite(engineSeconds))
        return rate > 0.0 ? double(pair.systemTime) / 1e9 : engineSeconds;
    const int64_t f = zykTimerFrames(engineSeconds, rate);
    int64_t ns;
    if (isSynchronised())
        ns = pair.systemTime + zykTimerTruncate(double(f - getReferenceEngineTime() + pair.positionAtReference -
                                                       pair.driverPosition) / rate * 1e9);
    else if (isReferenceSet())
        ns = m_refSystem.load(std::memory_order_acquire) +
             zykTimerTruncate(double(f - getReferenceEngineTime()) / rate * 1e9);
    else
        ns = pair.systemTime + zykTimerTruncate(double(f - pair.engineTime) / rate * 1e9);
    return double(ns) / 1e9;
}

Orvantide::tresult ZykProcessTimer::setReference(double systemSeconds, double engineSeconds)
{
    if (!std::isfinite(systemSeconds) || !std::isfinite(engineSeconds))
        return Orvantide::kInvalidArgument;
    m_refEngine.store(zykTimerFrames(engineSeconds, getSampleRate()), std::memory_order_release);
    m_refSystem.store(zykTimerTruncate(systemSeconds * 1e9), std::memory_order_release);
    m_synchronised.store(false, std::memory_order_release);
    m_referenceSet.store(true, std::memory_order_release);
    return Orvantide::kResultOk;
}

Orvantide::tresult ZykProcessTimer::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    if (Orvantide::sameIid(iid, Orvantide::IRefClock::iid) || Orvantide::sameIid(iid, Orvantide::FUnknown::iid)) {
        *obj = static_cast<Orvantide::IRefClock*>(this);
        return Orvantide::kResultOk;
    }
    *obj = nullptr;
    return Orvantide::kNoInterface;
}

void ZykProcessTimer::installReferenceClock(TGTransport& transport)
{
    transport.setReferenceClock(this);
}

void ZykProcessTimer::uninstallReferenceClock(TGTransport& transport)
{
    transport.setReferenceClock(nullptr);
}

void ZykProcessTimer::setSyncSource(ZykTimerSyncSource* source)
{
    m_source.store(source);
    waitForBlock();
}

bool ZykProcessTimer::isSourceLocked() const
{
    ZykTimerSyncSource* source = m_source.load();
    return source && source->isLocked();
}

int32_t ZykProcessTimer::addClient(ZykTimerClient* client)
{
    if (!client)
        return -1;
    for (const auto& slot : m_clients)
        if (slot.load() == client)
            return -1;
    for (int32_t i = 0; i < kMaxClients; ++i) {
        ZykTimerClient* empty = nullptr;
        if (m_clients[i].compare_exchange_strong(empty, client))
            return i;
    }
    return -1;
}

int32_t ZykProcessTimer::removeClient(ZykTimerClient* client)
{
    if (!client)
        return -1;
    for (int32_t i = 0; i < kMaxClients; ++i) {
        ZykTimerClient* expected = client;
        if (m_clients[i].compare_exchange_strong(expected, nullptr)) {
            waitForBlock();
            return i;
        }
    }
    return -1;
}

void ZykProcessTimer::waitForBlock() const
{
    // seq_cst pairs with the block's increments: a block that read the old pointer began before
    // this load, so it is odd here and we wait until it has moved on.
    const uint64_t seen = m_blockSequence.load();
    if ((seen & 1) == 0)
        return;
    while (m_blockSequence.load() == seen)
        std::this_thread::yield();
}

int32_t ZykProcessTimer::addClockReceiver(Orvantide::IClockReceiver* receiver)
{
    if (!receiver)
        return -1;
    for (const auto& slot : m_receivers)
        if (slot.load(std::memory_order_acquire) == receiver)
            return -1;
    for (int32_t i = 0; i < kMaxClockReceivers; ++i) {
        Orvantide::IClockReceiver* empty = nullptr;
        if (m_receivers[i].compare_exchange_strong(empty, receiver))
            return i;
    }
    return -1;
}

int32_t ZykProcessTimer::removeClockReceiver(Orvantide::IClockReceiver* receiver)
{
    if (!receiver)
        return -1;
    for (int32_t i = 0; i < kMaxClockReceivers; ++i) {
        Orvantide::IClockReceiver* expected = receiver;
        if (m_receivers[i].compare_exchange_strong(expected, nullptr)) {
            waitForBlock();
            return i;
        }
    }
    return -1;
}

int32_t ZykProcessTimer::countClockReceivers() const
{
    int32_t n = 0;
    for (const auto& slot : m_receivers)
        n += slot.load(std::memory_order_acquire) != nullptr ? 1 : 0;
    return n;
}

void ZykProcessTimer::setSyncClock(Orvantide::ISyncClock* clock)
{
    if (clock)
        clock->addRef();
    Orvantide::ISyncClock* old = m_syncClock.exchange(clock);
    if (old) {
        waitForBlock();
        old->release();
    }
}

void ZykProcessTimer::placeBlock()
{
    if (!isRunning() || isPositionValid() || m_syncClock.load())
        return;
    // The reference pair ties engine time to the transport's position, start lead included.
    if (!isReferenceSet())
        setRunningPosition(getStartPosition(), true);
    else if (isSynchronised())
        setRunningPosition(getEngineTime(), true);
}

void ZykProcessTimer::clockBlock(int64_t blockPosition, int32_t blockSize)
{
    m_blockSequence.fetch_add(1);
    const bool running = isRunning();
    if (running) {
        if (Orvantide::ISyncClock* clock = m_syncClock.load()) {
            if (clock->isResyncPending())
                m_positionValid.store(false, std::memory_order_release);
            int64_t position = 0;
            if (!isPositionValid() && clock->getSyncPosition(blockPosition, &position))
                setRunningPosition(position, true);
        } else {
            placeBlock();
        }
    }
    const int64_t transportPosition =
        running && isPositionValid() ? getRunningPosition() : getStartPosition();
    for (auto& slot : m_receivers)
        if (Orvantide::IClockReceiver* receiver = slot.load())
            receiver->onClock(blockPosition, transportPosition, running);
    if (running && isPositionValid())
        m_runningPosition.fetch_add(blockSize, std::memory_order_acq_rel);
    m_blockSequence.fetch_add(1);
}
