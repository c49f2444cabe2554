#include "transport/devices/taudiotimecodehandler.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/message/fmessage.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

namespace {

int64_t tcAbs(int64_t v)
{
    return v < 0 ? -v : v;
}

// The signed distance between two block positions' low 32 bits, as drivers count them.
int64_t tcLowDifference(uint32_t a, int64_t b)
{
    return static_cast<int32_t>(a - static_cast<uint32_t>(b));
}

} // namespace

TAudioTimeCodeHandler::TAudioTimeCodeHandler(TGTransport* engine) : m_engine(engine) {}

TAudioTimeCodeHandler::~TAudioTimeCodeHandler()
{
    setActive(false);
}

Orvantide::tresult TAudioTimeCodeHandler::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    if (Orvantide::sameIid(iid, Orvantide::ITimeCodeInterpreter::iid)) {
        addRef();
        *obj = static_cast<Orvantide::ITimeCodeInterpreter*>(this);
        return Orvantide::kResultOk;
    }
    if (Orvantide::sameIid(iid, Orvantide::ISyncClock::iid)) {
        addRef();
        *obj = static_cast<Orvantide::ISyncClock*>(this);
        return Orvantide::kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

TGTransport* TAudioTimeCodeHandler::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

void TAudioTimeCodeHandler::setLinked()
{
    m_flags.fetch_or(kLinked);
    m_flags.fetch_and(~kAutoStop);
}

// --- the ring (one writer: the audio side; one reader: the idle step)

int32_t TAudioTimeCodeHandler::pendingCommands() const
{
    return (m_ringWrite.load() - m_ringRead.load() + kRingSlots) % kRingSlots;
}

bool TAudioTimeCodeHandler::queue(CommandType type, int64_t position)
{
    const int32_t w = m_ringWrite.load(std::memory_order_relaxed);
    const int32_t next = (w + 1) % kRingSlots;
    if (next == m_ringRead.load(std::memory_order_acquire))
        return false; // full: the command is lost
    m_ring[w] = {position, m_sourceTime.load(std::memory_order_relaxed), type};
    m_ringWrite.store(next, std::memory_order_release);
    return true;
}

bool TAudioTimeCodeHandler::takeCommand(TransportCommand& command)
{
    const int32_t r = m_ringRead.load(std::memory_order_relaxed);
    if (r == m_ringWrite.load(std::memory_order_acquire))
        return false;
    command = m_ring[r];
    m_ringRead.store((r + 1) % kRingSlots, std::memory_order_release);
    return true;
}

void TAudioTimeCodeHandler::reset()
{
    m_flags.fetch_and(0xFA13u);
    m_outputCountdown = 0;
    m_holdCountdown = 0;
    m_sourcePosition.store(0);
    m_sourceBlockPosition.store(0);
    m_pendingEvent.store(0);
    m_state.store(0);
    m_ringRead.store(m_ringWrite.load(std::memory_order_acquire), std::memory_order_release);
}

// --- interpreter face

void TAudioTimeCodeHandler::setActive(bool on)
{
    const uint32_t flags = m_flags.load();
    if (on == ((flags & kActive) != 0))
        return;
    if (!on && (flags & kOwnRunning))
        if (TGTransport* transport = engine())
            (void)transport->transportStopped();
    if (on)
        m_flags.fetch_or(kActive);
    else
        m_flags.fetch_and(~kActive);
    reset();
    const TransportDevice::Hooks& hooks = TransportDevice::hooks();
    if (on) {
        if (hooks.addIdleReceiver && !m_idleRegistered) {
            hooks.addIdleReceiver(this);
            m_idleRegistered = true;
        }
        showStatus("Idle");
    } else {
        if (hooks.removeIdleReceiver && m_idleRegistered)
            hooks.removeIdleReceiver(this);
        m_idleRegistered = false;
        showStatus("Offline");
    }
}

void TAudioTimeCodeHandler::interpret(int64_t position, uint8_t running, int64_t timeStamp, int64_t blockPosition,
                                      int32_t blockSize)
{
    const uint32_t flags = m_flags.load();
    const int64_t source = m_sourcePosition.load();
    if ((flags & kReported) && static_cast<int32_t>(static_cast<uint32_t>(position)) < 0 &&
        tcAbs(position - source) > 50000)
        return;
    const bool continuous = tcAbs(position - source - blockSize) <= 5000;
    int32_t event = 0;
    if (running == 1)
        event = !(flags & kSourceRunning) ? 1 : (continuous ? 0 : 4);
    else if (running == 0)
        event = (flags & kSourceRunning) ? 2 : (position == source ? 0 : 3);
    else
        event = continuous ? 0 : 4;
    m_pendingEvent.store(event);
    if (running != 0)
        m_flags.fetch_or(kSourceRunning);
    else
        m_flags.fetch_and(~kSourceRunning);
    m_sourcePosition.store(position);
    m_sourceBlockPosition.store(blockPosition);
    m_sourceTime.store(timeStamp);
    if (!(flags & kLinked) && (flags & kActive))
        queuePendingEvent(event);
    m_flags.fetch_or(kReported | kFreshReport);
}

void TAudioTimeCodeHandler::queuePendingEvent(int32_t event)
{
    const int64_t source = m_sourcePosition.load();
    switch (event) {
    case 1:
        (void)queue(CommandType::kStart, source);
        m_flags.fetch_or(kStartQueued);
        break;
    case 4:
        (void)queue(CommandType::kPark, source + 10000);
        (void)queue(CommandType::kStart, source);
        m_flags.fetch_or(kStartQueued);
        break;
    case 2:
        m_flags.fetch_and(~kMovedWhileStopped);
        (void)queue(CommandType::kPark, source);
        break;
    case 3:
        m_flags.fetch_or(kMovedWhileStopped);
        (void)queue(CommandType::kPark, source);
        break;
    default:
        break;
    }
}

void TAudioTimeCodeHandler::requestLocate(int64_t position)
{
    (void)queue(CommandType::kLocate, position);
}

// --- clock face

bool TAudioTimeCodeHandler::getSyncPosition(int64_t samplePosition, int64_t* out)
{
    if (!(m_flags.load() & (kStartQueued | kResync)))
        return false;
    m_flags.fetch_and(~(kStartQueued | kResync));
    const int64_t d = tcLowDifference(static_cast<uint32_t>(samplePosition), m_sourceBlockPosition.load());
    if (out)
        *out = m_sourcePosition.load() + d - m_timecodeOffset.load();
    return true;
}

// --- the link owner's blocks

bool TAudioTimeCodeHandler::processBlock(int64_t& position, uint8_t& running, double sampleRate, int32_t blockSize,
                                         uint32_t blockPositionLow)
{
    const int64_t n = blockSize;
    const int64_t own = position + m_timecodeOffset.load();
    uint32_t flags = m_flags.load();
    if (!(flags & kFreshReport) && (flags & kSourceRunning)) {
        m_sourcePosition.fetch_add(n);
        m_sourceBlockPosition.fetch_add(n);
    }
    int64_t lead = m_sourcePosition.load();
    if (flags & kSourceRunning)
        lead += tcLowDifference(blockPositionLow, m_sourceBlockPosition.load());

    const int64_t previousOwn = m_ownPosition.load();
    const bool continuous = tcAbs(own - previousOwn - n) <= 10;
    int32_t ownEvent = 0;
    if (running == 1)
        ownEvent = !(flags & kOwnRunning) ? 1 : (continuous ? 0 : 4);
    else if (running == 0)
        ownEvent = (flags & kOwnRunning) ? 2 : (own == previousOwn ? 0 : 3);
    else
        ownEvent = continuous ? 0 : 4;
    m_ownPosition.store(own);
    if (running != 0)
        m_flags.fetch_or(kOwnRunning);
    else
        m_flags.fetch_and(~kOwnRunning);
    flags = m_flags.load();
    const bool active = (flags & kActive) != 0;

    if (active && m_holdCountdown > 0) {
        TGTransport* transport = engine();
        const bool waiting = pendingCommands() > 0 || (transport && transport->hasPendingCommands());
        if (m_state.load() != 1 || !waiting) {
            m_holdCountdown -= static_cast<int32_t>(n);
            if (m_holdCountdown <= 0) {
                m_state.store(0);
                m_holdCountdown = 0;
            }
        }
    }
    const auto holdFor = [&](double seconds) {
        return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(seconds * sampleRate), 2 * n));
    };
    bool due = false;
    if (ownEvent != 0 && m_state.load() != 2) {
        if (active) {
            m_state.store(1);
            m_holdCountdown = holdFor(ownEvent == 4 ? 1.5 : 0.75);
        }
        m_flags.fetch_and(~kFollowing);
        (void)queue(CommandType::kOwnChange, 0);
        due = true;
    }
    if (active) {
        const int32_t e = m_pendingEvent.load();
        flags = m_flags.load();
        if (e != 0 && m_state.load() != 1) {
            if (e == 1 && running == 0 && static_cast<double>(tcAbs(lead - own)) > 0.75 * sampleRate)
                (void)queue(CommandType::kPark, lead);
            if (!((e == 1 && running == 1) || (e == 2 && running == 0))) {
                m_flags.fetch_or(kFollowing);
                m_state.store(2);
                m_holdCountdown = holdFor(0.75);
                queuePendingEvent(e);
            }
        } else if (e == 0 && (flags & kFreshReport) && (flags & kSourceRunning) && (flags & kFollowing) &&
                   !(flags & kResync) && m_state.load() == 0 && running != 0) {
            if (tcAbs(lead - own) > 100) {
                m_flags.fetch_or(kResync | kFollowing);
                m_state.store(2);
                m_holdCountdown = holdFor(0.75);
            }
        }
    }
    m_flags.fetch_and(~kFreshReport);
    m_pendingEvent.store(0);
    if (m_outputCountdown > 0 && !due) {
        m_outputCountdown -= static_cast<int32_t>(n);
        return false;
    }
    m_outputCountdown = static_cast<int32_t>(0.5 * sampleRate);
    flags = m_flags.load();
    if (flags & kFollowing) {
        position = lead;
        running = (flags & kSourceRunning) ? 1 : 0;
    } else {
        position = own + (running != 0 ? m_outputOffset.load() : 0);
    }
    return true;
}

// --- the executor (user-interface thread)

int32_t TAudioTimeCodeHandler::notify(FMessage& message)
{
    if (message.hasName("Idle"))
        executeCommands();
    return 1;
}

void TAudioTimeCodeHandler::showStatus(const char* text)
{
    if (TransportDevice* device = TransportDevice::instance())
        device->displayMessage(text);
}

void TAudioTimeCodeHandler::executeCommands()
{
    TGTransport* transport = engine();
    if (!transport)
        return;
    const uint32_t flags = m_flags.load();
    const bool runs = transport->getEngineState() == TGTransport::EngineState::kRunning;
    if ((flags & kAutoStop) && (flags & kSourceRunning) && pendingCommands() == 0 && runs &&
        transport->getClockTime() - static_cast<double>(m_sourceTime.load()) / 1e9 > 0.5) {
        // Executed here, never written into the ring: the ring has one writer.
        execute({m_sourcePosition.load(), m_sourceTime.load(), CommandType::kPark});
    }
    TransportCommand command;
    while (takeCommand(command))
        execute(command);
}

void TAudioTimeCodeHandler::execute(const TransportCommand& command)
{
    TGTransport* transport = engine();
    const double rate = transport->getSampleRate();
    if (!(rate > 0.0))
        return;
    const double seconds = static_cast<double>(command.position - m_timecodeOffset.load()) / rate;
    const TTime t(gSecondsDomain, seconds);
    const bool runs = transport->getEngineState() == TGTransport::EngineState::kRunning;
    const uint32_t flags = m_flags.load();
    switch (command.type) {
    case CommandType::kLocate:
        if (runs)
            (void)transport->positionSet(t);
        else if (TransportDevice* device = TransportDevice::instance())
            device->showSyncPosition(t);
        return;
    case CommandType::kPark:
        if (!runs && transport->getPositionSeconds() == seconds)
            return;
        if (runs)
            (void)transport->transportStopped();
        (void)transport->positionSet(t);
        showStatus("Idle");
        return;
    case CommandType::kStart:
        if (runs)
            return;
        // A position the user entered must not hold the display against the ring's.
        if (TransportDevice* device = TransportDevice::instance())
            device->setDisplayHold(0.0);
        if (flags & kMovedWhileStopped)
            (void)transport->transportStarted();
        else
            transport->startAt(static_cast<double>(command.timeStamp) / 1e9, t);
        showStatus((flags & kLinked) ? "Slave" : "Sync");
        return;
    case CommandType::kOwnChange:
        showStatus((flags & kOwnRunning) ? "Master" : "Idle");
        return;
    }
}
