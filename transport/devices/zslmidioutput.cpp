#include "transport/devices/zslmidioutput.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"
#include "transport/devices/zyklinkdevice.h"
#include "transport/devices/zyklinkpacket.h"
#include "transport/time/tgtransport.h"

CM_CLASS_WITHOUT_RECORD(ZslMidiOutput)

namespace {

bool zslIsNoteOff(const uint8_t* bytes)
{
    const uint8_t kind = bytes[0] & 0xF0;
    return kind == PMidiEvent::kNoteOff || (kind == PMidiEvent::kNoteOn && bytes[2] == 0);
}

} // namespace

ZslMidiOutput::ZslMidiOutput()
{
    makePool();
}

ZslMidiOutput::ZslMidiOutput(PDeviceNode* owner, const char* name, int32_t port)
    : PPort(owner, name), m_port(port)
{
    setFlag(kMulti | kNoPassThrough, true);
    makePool();
}

ZslMidiOutput::ZslMidiOutput(const ZslMidiOutput& other) : PPort(other), m_port(other.m_port)
{
    makePool();
    m_running.store(other.m_running.load());
    auto& source = const_cast<ZslMidiOutput&>(other);
    m_held = source.heldEvents();
}

ZslMidiOutput::~ZslMidiOutput() = default;

void ZslMidiOutput::makePool()
{
    for (auto& event : m_pool)
        event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent);
    m_ring = std::make_unique<Held[]>(kHeldRingSlots);
}

ZykLinkDevice* ZslMidiOutput::linkDevice() const
{
    return dynamic_cast<ZykLinkDevice*>(getOwner());
}

TGTransport* ZslMidiOutput::engine() const
{
    if (ZykLinkDevice* device = linkDevice())
        return device->engine();
    return TGTransport::instance();
}

double ZslMidiOutput::sampleRate() const
{
    TGTransport* transport = engine();
    const double rate = transport ? transport->getSampleRate() : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}

PMidiEvent* ZslMidiOutput::takePoolEvent()
{
    // Only the pool holds a free event; a receiver that keeps one holds its own reference.
    for (auto& event : m_pool)
        if (event->getRefCount() == 1)
            return event.get();
    return nullptr;
}

void ZslMidiOutput::play(PMidiEvent* event, const uint8_t* bytes, double time, uint16_t flags)
{
    event->setStatus(bytes[0] & 0xF0);
    event->setChannel(bytes[0] & 0x0F);
    event->setData1(bytes[1]);
    event->setData2(bytes[2]);
    event->setData3(0);
    event->setLength(0.0);
    event->setFlags(flags);
    event->setTime(time);
    event->setSender(this);
    sendEvent(event);
}

// --- the audio thread

void ZslMidiOutput::receivePacket(const uint8_t* packet)
{
    const uint32_t samples = Orvantide::Zsl::readU32(packet + 4);
    const uint8_t* bytes = packet + 8;
    TGTransport* transport = engine();
    if (samples == 0xFFFFFFFFu) {
        PMidiEvent* event = takePoolEvent();
        if (!event) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        play(event, bytes, transport ? transport->getClockTime() : 0.0, PMidiEvent::kPlayNow);
        return;
    }
    const bool running = isTransportRunning();
    if (running || (packet[2] & Orvantide::Zsl::kTypeRunning)) {
        const double seconds = samples / sampleRate();
        const bool late =
            running && transport && seconds < transport->getLocatedPositionSeconds() - kLateSeconds;
        if (!late) {
            if (PMidiEvent* event = takePoolEvent()) {
                play(event, bytes, seconds, PMidiEvent::kAtTime);
                return;
            }
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    const int32_t w = m_ringWrite.load(std::memory_order_relaxed);
    const int32_t next = (w + 1) % kHeldRingSlots;
    if (next == m_ringRead.load(std::memory_order_acquire)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Held& held = m_ring[static_cast<size_t>(w)];
    held.samples = samples;
    held.bytes[0] = bytes[0];
    held.bytes[1] = bytes[1];
    held.bytes[2] = bytes[2];
    // Release: a reader that sees the new index sees the slot.
    m_ringWrite.store(next, std::memory_order_release);
}

// --- the transport's notices

void ZslMidiOutput::drainLocked()
{
    int32_t r = m_ringRead.load(std::memory_order_relaxed);
    const int32_t w = m_ringWrite.load(std::memory_order_acquire);
    while (r != w) {
        m_held.push_back(m_ring[static_cast<size_t>(r)]);
        r = (r + 1) % kHeldRingSlots;
    }
    m_ringRead.store(r, std::memory_order_release);
}

std::vector<ZslMidiOutput::Held> ZslMidiOutput::heldEvents()
{
    std::lock_guard lock(m_lock);
    drainLocked();
    return m_held;
}

void ZslMidiOutput::transportRunning(bool running)
{
    if (!running) {
        m_running.fetch_and(~1);
        return;
    }
    m_running.fetch_or(1);
    std::vector<Held> held;
    {
        std::lock_guard lock(m_lock);
        drainLocked();
        held.swap(m_held);
    }
    const double rate = sampleRate();
    for (const Held& h : held) {
        auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent);
        play(event.get(), h.bytes, h.samples / rate, PMidiEvent::kAtTime);
    }
}

void ZslMidiOutput::transportLocated(double seconds)
{
    m_running.fetch_and(~1);
    const double rate = sampleRate();
    std::vector<Held> dropped;
    {
        std::lock_guard lock(m_lock);
        drainLocked();
        std::vector<Held> kept;
        for (const Held& h : m_held) {
            const double at = h.samples / rate;
            if (at >= seconds && at <= seconds + kKeepSeconds)
                kept.push_back(h);
            else if (zslIsNoteOff(h.bytes))
                dropped.push_back(h);
        }
        m_held.swap(kept);
    }
    // Sent outside the lock: a receiver may call back into the port.
    TGTransport* transport = engine();
    const double now = transport ? transport->getClockTime() : 0.0;
    for (const Held& h : dropped) {
        auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent);
        play(event.get(), h.bytes, now, PMidiEvent::kPlayNow);
    }
}
