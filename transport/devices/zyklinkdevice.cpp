#include "transport/devices/zyklinkdevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <cmath>
#include <thread>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/thread.h"
#include "studio/engine/wexil/wexilinterfaces.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/ports/pportregistry.h"
#include "transport/devices/pzslport.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/tscrubclockprovider.h"
#include "transport/devices/zslmidiinput.h"
#include "transport/devices/zslmidioutput.h"
#include "transport/time/itempotrack.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

namespace {

// The smallest payload each code is read with; a shorter one is ignored.
int32_t zslMinimumPayload(int32_t code)
{
    switch (code) {
    case ZykLinkDevice::kNodeInfo:
        return 80;
    case ZykLinkDevice::kRingOrder:
        return 260;
    case ZykLinkDevice::kCycle:
    case ZykLinkDevice::kScrub:
        return 24;
    case ZykLinkDevice::kBandwidth:
        return 8;
    case ZykLinkDevice::kTempo:
        return 16;
    case ZykLinkDevice::kSelfTest:
        return 128;
    case ZykLinkDevice::kPreRoll:
        return 12;
    default:
        return 0;
    }
}

int32_t zslReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(Orvantide::Zsl::readU32(p));
}

double zslReadDouble(const uint8_t* p)
{
    double d = 0.0;
    std::memcpy(&d, p, sizeof d);
    return d;
}

constexpr int32_t zslAlign4(int32_t n)
{
    return (n + 3) & ~3;
}

void zslWriteDouble(uint8_t* p, double d)
{
    std::memcpy(p, &d, sizeof d);
}

int64_t zslRoundSamples(double seconds, double rate)
{
    return static_cast<int64_t>(std::trunc(seconds * rate + 0.5));
}

UValue* zslDeviceValue(TransportDevice* device, const char* name)
{
    return device ? device->findValue(name) : nullptr;
}

bool zslSwitch(TransportDevice* device, const char* name)
{
    UValue* value = zslDeviceValue(device, name);
    return value && value->getValue() != 0;
}

const char* const kSettingsSet = ZykLinkDevice::kName;

} // namespace

ZykLinkDevice::ZykLinkDevice(TGTransport* engine)
    : PDevice(kName, kName), m_input(new Orvantide::ZykLinkInputFilter(this)),
      m_output(new Orvantide::ZykLinkOutputFilter), m_ring(new uint8_t[kReceiveRingBytes]()),
      m_handler(Orvantide::IPtr<TAudioTimeCodeHandler>::adopt(new TAudioTimeCodeHandler(engine))),
      m_engine(engine)
{
    m_handler->setLinked();
    FUID id;
    if (id.generate())
        m_identifier = id.getLong1() + id.getLong2() + id.getLong3() + id.getLong4();
    uint8_t linkId = 2;
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t b = static_cast<uint8_t>(m_identifier >> (8 * i));
        if (b >= 2 && b <= 253) {
            linkId = b;
            break;
        }
    }
    m_output->sender().setLinkId(linkId);
    m_audioIn = makeAudioPort(true);
    m_audioOut = makeAudioPort(false);
}

PZslPort* ZykLinkDevice::makeAudioPort(bool input)
{
    auto* port = new PZslPort(this, input ? "ZSL In" : "ZSL Out", input);
    const bool added = input ? addInput(port, false) : addOutput(port, false);
    return added ? port : nullptr;
}

ZykLinkDevice::~ZykLinkDevice()
{
    (void)deactivate();
    if (m_clockReceiverAdded)
        (void)ZykProcessTimer::getInstance().removeClockReceiver(this);
    m_clockReceiverAdded = false;
    // Off the channels and out of the audio thread's reach while this device is still whole.
    for (auto& slot : m_midiOutputs)
        slot.store(nullptr);
    waitForPortUsers();
    if (m_audioIn)
        (void)m_audioIn->disconnectAll();
    if (m_audioOut)
        (void)m_audioOut->disconnectAll();
    m_input->setReceiver(nullptr);
    m_input->release();
    m_output->release();
}

TGTransport* ZykLinkDevice::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

void ZykLinkDevice::waitForPortUsers() const
{
    // seq_cst on both sides: a user counted after this load finds the slot already empty.
    while (m_portUsers.load() != 0)
        std::this_thread::yield();
}

uint32_t ZykLinkDevice::ticksNow() const
{
    return static_cast<uint32_t>(platform::monotonicNanoseconds() / 1'000'000);
}

void ZykLinkDevice::setFlag(uint32_t bit, bool on)
{
    if (on)
        m_flags.fetch_or(bit);
    else
        m_flags.fetch_and(~bit);
}

int32_t ZykLinkDevice::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        const int64_t ticks = message.getInt64Arg("CurrentTicks");
        idleStep(static_cast<uint32_t>(ticks ? ticks : ticksNow()));
        return 1;
    }
    if (message.hasName("SyncActivate")) {
        setFlag(kSyncRequested, message.getInt64Arg("Krestan Slave") > 0);
        (void)setOnline(true);
        return 1;
    }
    if (message.hasName("SyncDeactivate")) {
        setFlag(kSyncRequested, false);
        (void)setOnline(false);
        return 1;
    }
    return PDevice::notify(message);
}

bool ZykLinkDevice::activate()
{
    (void)PDevice::activate();
    setDataBits(24);
    if (!m_registered) {
        if (TGTransport* transport = engine()) {
            (void)transport->addListener(this);
            transport->addDependent(this);
        }
        if (const auto add = TransportDevice::hooks().addIdleReceiver)
            add(this);
        if (TransportDevice* device = TransportDevice::instance())
            device->addDisplay(this);
        m_registered = true;
    }
    restoreSettings();
    return true;
}

bool ZykLinkDevice::deactivate()
{
    (void)setOnline(false);
    if (m_registered) {
        if (TransportDevice* device = TransportDevice::instance())
            device->removeDisplay(this);
        if (const auto remove = TransportDevice::hooks().removeIdleReceiver)
            remove(this);
        if (TGTransport* transport = engine()) {
            (void)transport->removeListener(this);
            transport->removeDependent(this);
        }
        m_registered = false;
    }
    return PDevice::deactivate();
}

// --- settings

void ZykLinkDevice::applyDriverSettings()
{
    FDefaults* set = FDefaultPool::global().getDefaults(kSettingsSet, 0, true);
    if (!set)
        return;
    (void)set->setInt("Active", isLinkActive() ? 1 : 0);
    (void)set->setInt("MidiOutCount", getMidiPortCount(true));
    (void)set->setInt("MidiInCount", getMidiPortCount(false));
    const std::pair<const char*, PZslPort*> ports[] = {{"AudioOutput", m_audioOut},
                                                       {"AudioInput", m_audioIn}};
    for (const auto& [key, port] : ports) {
        Orvantide::String id;
        PPort* channel = port && port->getConnectionCount() > 0 ? port->getConnection(0) : nullptr;
        if (channel && channel->getFullName(id))
            (void)set->setString(key, id.getText());
        else
            (void)set->remove(key);
    }
    (void)set->setInt("Bandwidth", getBandwidth());
    (void)set->setInt("DataBits", getDataBits());
    (void)set->setInt("TransmitTimeOffset", getTransmitTimeOffset());
}

void ZykLinkDevice::restoreSettings()
{
    FDefaults* set = FDefaultPool::global().getDefaults(kSettingsSet, 0, false);
    if (!set)
        return;
    if (set->contains("TransmitTimeOffset"))
        setTransmitTimeOffset(set->getInt("TransmitTimeOffset"));
    if (set->contains("MidiOutCount"))
        setMidiPortCount(true, set->getInt("MidiOutCount"));
    if (set->contains("MidiInCount"))
        setMidiPortCount(false, set->getInt("MidiInCount"));
    const std::pair<const char*, PZslPort*> ports[] = {{"AudioOutput", m_audioOut},
                                                       {"AudioInput", m_audioIn}};
    for (const auto& [key, port] : ports) {
        if (!port || !set->contains(key))
            continue;
        (void)port->disconnectAll();
        PPortRegistry* registry = PPortRegistry::instance();
        if (PPort* channel = registry ? registry->findPortByID(set->getString(key)) : nullptr)
            (void)port->connect(channel);
    }
    if (set->contains("DataBits"))
        setDataBits(set->getInt("DataBits"));
    if (set->contains("Bandwidth"))
        setBandwidth(set->getInt("Bandwidth"));
    (void)setLinkActive(set->getInt("Active") > 0);
}

void ZykLinkDevice::update(CmObject* sender, int32_t message)
{
    TGTransport* transport = engine();
    if (transport && sender == transport && message == 1)
        sendTransportState(false);
    PDevice::update(sender, message);
}

// --- the transport's notices (its thread)

void ZykLinkDevice::forwardTransportNotice(int32_t what, double seconds)
{
    setFlag(kScrubFromRing, false);
    m_portUsers.fetch_add(1);
    for (auto& slot : m_midiOutputs) {
        ZslMidiOutput* port = slot.load();
        if (!port)
            continue;
        if (what == 0)
            port->transportRunning(true);
        else if (what == 1)
            port->transportRunning(false);
        else
            port->transportLocated(seconds);
    }
    m_portUsers.fetch_sub(1);
}

bool ZykLinkDevice::transportStarted()
{
    forwardTransportNotice(0, 0.0);
    return true;
}

bool ZykLinkDevice::transportStopped()
{
    forwardTransportNotice(1, 0.0);
    return true;
}

bool ZykLinkDevice::positionSet(const TTime& position)
{
    forwardTransportNotice(2, position.getSeconds());
    TGTransport* transport = engine();
    if (transport && transport->getEngineState() != TGTransport::EngineState::kRunning)
        m_triggerPending.store(true); // the port list belongs to the user-interface thread
    return true;
}

bool ZykLinkDevice::cycleRangeChanged(const TTime&, const TTime&)
{
    // The state is gathered on the user-interface thread, at the next idle step.
    m_statePending.store(true);
    return true;
}

ZykLinkRemoteNode* ZykLinkDevice::remoteNodeAt(int32_t index) const
{
    if (index < 0 || index >= remoteNodeCount())
        return nullptr;
    return m_nodes[static_cast<size_t>(index)].get();
}

void ZykLinkDevice::setMidiSink(MidiSink sink, void* context)
{
    m_midiContext.store(context);
    m_midiSink.store(sink);
}

// --- switches

bool ZykLinkDevice::setLinkActive(bool on)
{
    if (on == isLinkActive())
        return true;
    Orvantide::ZslPacketSender& sender = m_output->sender();
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    if (!on) {
        (void)setOnline(false);
        sender.reset();
        const int32_t sent = sender.sentCount();
        (void)sender.queueMessage(kGoingOffline, m_identifier, nullptr, 0, 0);
        // The goodbye leaves with the next blocks; without audio the wait ends after 200 ms.
        for (int32_t waited = 0; waited < 200 && sender.sentCount() == sent; ++waited)
            platform::sleepMilliseconds(1);
        if (m_clockReceiverAdded)
            (void)timer.removeClockReceiver(this);
        m_clockReceiverAdded = false;
    } else {
        m_input->resetErrors();
        m_clockReceiverAdded = timer.addClockReceiver(this) >= 0;
    }
    for (PZslPort* port : {m_audioIn, m_audioOut})
        if (port)
            port->setActive(on);
    if (on) {
        setFlag(kActive, true);
        sendNodeInfo();
        sendTransportState(true);
    } else {
        setFlag(kActive, false);
    }
    clearRemoteNodes();
    if (!on)
        (void)setSelfTest(false);
    deferChanged(kChangedActive);
    return true;
}

bool ZykLinkDevice::setSelfTest(bool on)
{
    if (on == (m_selfTest != nullptr))
        return false;
    if (on) {
        (void)setLinkActive(true);
        m_selfTest = Orvantide::IPtr<ZslSelfTestData>::adopt(new ZslSelfTestData);
    } else {
        m_selfTest = nullptr;
    }
    return true;
}

void ZykLinkDevice::setDataBits(int32_t bits)
{
    if (bits >= maxDataBits())
        bits = -1;
    else if (bits < 16)
        bits = 16;
    m_input->setDataBits(bits);
    m_output->setDataBits(bits);
}

int32_t ZykLinkDevice::getDataBits() const
{
    const int32_t bits = m_output->getDataBits();
    if (bits > 0)
        return bits;
    return std::clamp(maxDataBits(), 16, 32);
}

void ZykLinkDevice::setBandwidth(int32_t n)
{
    if (n <= 0)
        n = 1;
    n = std::min(n, getDataBits());
    if (n == getBandwidth())
        return;
    (void)m_input->setExtendedBits(n - 1);
    (void)m_output->setExtendedBits(n - 1);
    if (isLinkActive()) {
        uint8_t payload[8] = {};
        Orvantide::Zsl::writeU32(payload + 4, static_cast<uint32_t>(n));
        (void)m_output->sender().queueMessage(kBandwidth, m_identifier, payload, 8, 0);
    }
    deferChanged(kChangedBandwidth);
}

// --- nodes

void ZykLinkDevice::clearRemoteNodes()
{
    m_nodes.clear();
    for (auto& word : m_ringIds)
        word.store(0);
    if (isLinkActive()) {
        announce();
        m_lastAnnounce = ticksNow();
    }
    deferChanged(kChangedNodes);
}

void ZykLinkDevice::announce()
{
    (void)m_output->sender().queueMessage(kAnnounce, m_identifier, nullptr, 0, 0);
}

void ZykLinkDevice::sendNodeInfo()
{
    uint8_t payload[80] = {};
    std::memcpy(payload, &m_sampleRate, sizeof m_sampleRate);
    Orvantide::Zsl::writeU32(payload + 16, (m_flags.load() & kOnline) ? 1u : 0u);
    Orvantide::Zsl::writeU32(payload + 20, static_cast<uint32_t>(m_transmitTimeOffset));
    Orvantide::Zsl::writeU32(payload + 24, static_cast<uint32_t>(inputLatency()));
    Orvantide::Zsl::writeU32(payload + 28, static_cast<uint32_t>(outputLatency()));
    payload[47] = static_cast<uint8_t>(getBandwidth());
    char name[40] = {};
    std::snprintf(name, sizeof name, "%s %s (%0d)", "Orvantide", "Win",
                  static_cast<int32_t>(m_identifier & 0xFF));
    std::memcpy(payload + 48, name, std::min<size_t>(32, std::strlen(name)));
    (void)m_output->sender().queueMessage(kNodeInfo, m_identifier, payload, 80, 0);
}

void ZykLinkDevice::applyNodeInfo(uint32_t source, const uint8_t* payload)
{
    ZykLinkRemoteNode* node = nullptr;
    for (auto& n : m_nodes)
        if (n->identifier == source)
            node = n.get();
    if (!node) {
        m_nodes.push_back(Orvantide::IPtr<ZykLinkRemoteNode>::adopt(new ZykLinkRemoteNode));
        node = m_nodes.back().get();
        node->identifier = source;
    }
    node->sampleRate = zslReadDouble(payload);
    node->flags = zslReadI32(payload + 16);
    node->transmitTimeOffset = zslReadI32(payload + 20);
    node->inputLatency = zslReadI32(payload + 24);
    node->outputLatency = zslReadI32(payload + 28);
    node->bandwidth = payload[47];
    // At most 32 bytes: a full field has no terminating zero.
    const auto* name = reinterpret_cast<const char*>(payload + 48);
    node->name.assign(name, strnlen(name, 32));
    // The forwarding check learns the node's link id byte.
    uint8_t linkId = 2;
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t b = static_cast<uint8_t>(source >> (8 * i));
        if (b >= 2 && b <= 253) {
            linkId = b;
            break;
        }
    }
    m_ringIds[linkId >> 6].fetch_or(uint64_t{1} << (linkId & 63));
    deferChanged(kChangedNodes);
}

void ZykLinkDevice::applyRingOrder(const uint8_t* payload, int32_t count)
{
    for (auto& node : m_nodes)
        for (int32_t i = 0; i < count; ++i)
            if (Orvantide::Zsl::readU32(payload + 4 + 4 * i) == node->identifier)
                node->ringPosition = i;
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const auto& a, const auto& b) { return a->ringPosition < b->ringPosition; });
    deferChanged(kChangedNodes);
}

bool ZykLinkDevice::originOnRing(uint8_t origin) const
{
    return (m_ringIds[origin >> 6].load(std::memory_order_relaxed) >> (origin & 63)) & 1u;
}

// --- audio thread

bool ZykLinkDevice::storeMessage(const uint8_t* packet, int32_t length)
{
    const int32_t need = zslAlign4(length);
    if (need >= kReceiveRingBytes - 4)
        return false;
    const int32_t w = m_ringWrite.load(std::memory_order_relaxed);
    const int32_t r = m_ringRead.load(std::memory_order_acquire);
    // Four bytes stay free, so that a full ring never looks empty.
    const int32_t free = (r - w - 4 + 2 * kReceiveRingBytes) % kReceiveRingBytes;
    int32_t at = w;
    if (w + need > kReceiveRingBytes) {
        // A zero word sends the reader back to the start.
        if (kReceiveRingBytes - w + need > free)
            return false;
        at = 0;
    } else if (need > free) {
        return false;
    }
    std::memcpy(m_ring.get() + at, packet, static_cast<size_t>(length));
    if (at == 0 && w != 0)
        std::memset(m_ring.get() + w, 0, 4);
    const int32_t next = at + need;
    // Release: the reader that sees the new offset sees the bytes.
    m_ringWrite.store(next == kReceiveRingBytes ? 0 : next, std::memory_order_release);
    return true;
}

void ZykLinkDevice::packetReceived(const uint8_t* packet, int64_t startPosition)
{
    const uint32_t flags = m_flags.load();
    if (!(flags & kActive))
        return;
    m_received.fetch_add(1, std::memory_order_relaxed);
    Orvantide::ZslPacketSender& sender = m_output->sender();
    const uint8_t origin = packet[3];
    switch (Orvantide::Zsl::kindOf(packet)) {
    case Orvantide::Zsl::kKindMidi: {
        if (origin == sender.getLinkId())
            return;
        const uint8_t status = packet[8];
        if (status < 0x80 || status > 0xEF || packet[9] > 0x7F || packet[10] > 0x7F)
            return; // no channel message: neither passed on nor played
        if (originOnRing(origin))
            (void)sender.queueMidi(Orvantide::Zsl::readU32(packet + 4), packet + 8, origin,
                                   (packet[2] & Orvantide::Zsl::kTypeRunning) != 0);
        if (MidiSink sink = m_midiSink.load())
            sink(m_midiContext.load(), packet);
        const uint8_t number = packet[11];
        if (number < kMaxMidiPorts) {
            m_portUsers.fetch_add(1);
            if (ZslMidiOutput* port = m_midiOutputs[number].load())
                port->receivePacket(packet);
            m_portUsers.fetch_sub(1);
        }
        return;
    }
    case Orvantide::Zsl::kKindMessage: {
        const int32_t code = zslReadI32(packet + Orvantide::Zsl::kOffsetCode);
        if (code < Orvantide::Zsl::kFirstCode || code > Orvantide::Zsl::kLastCode)
            return;
        const int32_t length = zslReadI32(packet + Orvantide::Zsl::kOffsetLength);
        (void)storeMessage(packet, Orvantide::Zsl::kHeaderSize + length);
        const uint32_t source = Orvantide::Zsl::readU32(packet + Orvantide::Zsl::kOffsetSource);
        const uint32_t hops = Orvantide::Zsl::readU32(packet + Orvantide::Zsl::kOffsetHops) + 1;
        if (m_identifier != 0 && source != m_identifier && code != kSelfTest && code != kRingOrder &&
            hops < kMaxHops)
            (void)sender.queueMessage(code, source, packet + Orvantide::Zsl::kHeaderSize, length, -1, hops);
        return;
    }
    default:
        receiveTiming(packet, startPosition);
        return;
    }
}

void ZykLinkDevice::receiveTiming(const uint8_t* packet, int64_t startPosition)
{
    if (packet[3] == m_output->sender().getLinkId())
        return;
    if (packet[3] == 1)
        setFlag(kExternalTiming, true);
    const uint8_t type = packet[2];
    const uint8_t kind = type & 0x07;
    const bool online = (m_flags.load() & kOnline) != 0;
    const uint32_t value = Orvantide::Zsl::readU32(packet + 4);
    if (kind == Orvantide::Zsl::kKindLocate ||
        (kind == Orvantide::Zsl::kKindPosition && (type & Orvantide::Zsl::kTypeCommand))) {
        if (online)
            m_handler->requestLocate(value);
        return;
    }
    if (kind != Orvantide::Zsl::kKindPosition)
        return;
    int64_t v = value;
    const double rate = m_rate.load();
    if (type & Orvantide::Zsl::kTypeScaled)
        v *= Orvantide::Zsl::rateFactor(rate);
    const bool running = (type & Orvantide::Zsl::kTypeRunning) != 0;
    if (running)
        v += inputLatency();
    if (online) {
        TGTransport* engine = TGTransport::instance();
        const int64_t now = engine ? static_cast<int64_t>(engine->getClockTime() * 1e9) : 0;
        m_handler->interpret(v, running ? 1 : 0, now, startPosition, m_blockSize.load());
    }
}

void ZykLinkDevice::onClock(int64_t blockPosition, int64_t transportPosition, bool running)
{
    if (!(m_flags.load() & kActive))
        return;
    const int32_t outLat = outputLatency();
    const double rate = m_rate.load();
    if (running && transportPosition + outLat < 0) {
        transportPosition = 0;
        running = false;
    }
    int64_t position = transportPosition;
    uint8_t run = running ? 1 : 0;
    if (m_handler->processBlock(position, run, rate, m_blockSize.load(),
                                static_cast<uint32_t>(blockPosition))) {
        int64_t value = position + (run ? outLat : 0);
        const int32_t factor = Orvantide::Zsl::rateFactor(rate);
        uint8_t bits = run ? Orvantide::Zsl::kTypeRunning : 0;
        if (factor > 1) {
            value /= factor;
            bits |= Orvantide::Zsl::kTypeScaled;
        }
        value = std::clamp<int64_t>(value, 0, 0xFFFFFFFFLL);
        (void)m_output->sender().queueTiming(blockPosition, static_cast<uint32_t>(value), bits, factor);
    }
    const double offset =
        TransportDevice::instance() ? TransportDevice::instance()->getTimecodeOffsetSeconds() : 0.0;
    m_handler->setTimecodeOffset(static_cast<int64_t>(offset * rate + 0.5));
}

bool ZykLinkDevice::setOnline(bool on)
{
    if (on == isOnline())
        return true;
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    TransportDevice* device = TransportDevice::instance();
    if (on) {
        setFlag(kOnline, true);
        m_handler->setActive(true);
        timer.setSyncClock(static_cast<Orvantide::ISyncClock*>(m_handler.get()));
        if (!isLinkActive())
            (void)setLinkActive(true);
    } else {
        setFlag(kOnline, false);
        if (timer.getSyncClock() == static_cast<Orvantide::ISyncClock*>(m_handler.get()))
            timer.setSyncClock(nullptr);
        m_handler->setActive(false);
        // Switching the transport's sync off tells this device "SyncDeactivate": already offline.
        if ((m_flags.load() & kSyncRequested) && device)
            device->setSyncActive(false);
    }
    if (isOnline() && !(m_flags.load() & kSyncRequested) && device)
        setOnlineSource();
    if (device && device->getTimecodeSource() == this)
        if (UValue* sync = device->findValue("syncActive"))
            sync->setValue(isOnline() ? 1 : 0);
    if (isLinkActive())
        announce();
    return true;
}

void ZykLinkDevice::setOnlineSource()
{
    TransportDevice* device = TransportDevice::instance();
    PDevice* source = device->getTimecodeSource();
    if (source == this)
        return;
    if (source && source->getName() == "Krestan") {
        const std::string mine = kName;
        const std::string theirs = source->getName().getText();
        const char* const buttons[] = {mine.c_str(), theirs.c_str()};
        if (runQuestionAlert("Please select the timecode source.", buttons, 2) != 0) {
            device->setSyncActive(true);
            return;
        }
    }
    if (platform::Settings* settings = device->getSettings())
        (void)settings->setText(TransportDevice::settingsSection(), "TimecodeSource", kName);
    (void)device->reconnectSync();
}

void ZykLinkDevice::setTransmitTimeOffset(int32_t samples)
{
    m_transmitTimeOffset = samples;
    m_handler->setOutputOffset(samples);
}

void ZykLinkDevice::setLatencies(int32_t input, int32_t output)
{
    m_inputLatency.store(input);
    m_outputLatency.store(output);
}

// --- the transport state

void ZykLinkDevice::sendTransportState(bool force)
{
    TGTransport* transport = engine();
    if (!isLinkActive() || !transport)
        return;
    TransportDevice* device = TransportDevice::instance();
    Orvantide::ZslPacketSender& sender = m_output->sender();
    const bool quiet = (m_flags.load() & kApplyingState) != 0;
    const double rate = transport->getSampleRate();
    const int64_t offset = m_handler->getTimecodeOffset();
    const uint32_t now = ticksNow();

    const int64_t left = zslRoundSamples(transport->getLeftLocatorSeconds(), rate) + offset;
    const int64_t right = zslRoundSamples(transport->getRightLocatorSeconds(), rate) + offset;
    const bool cycle = transport->isCycleOn();
    if (force || left != m_lastLeft || right != m_lastRight ||
        cycle != ((m_flags.load() & kSentCycle) != 0)) {
        m_lastLeft = left;
        m_lastRight = right;
        setFlag(kSentCycle, cycle);
        if (!quiet) {
            uint8_t payload[24] = {};
            zslWriteDouble(payload, static_cast<double>(left));
            zslWriteDouble(payload + 8, static_cast<double>(right));
            Orvantide::Zsl::writeU32(payload + 16, cycle ? 1u : 0u);
            (void)sender.queueMessage(kCycle, m_identifier, payload, 24, 0);
            m_lastTransportSend = now ? now : 1;
        }
    }

    if (auto tempoTrack = transport->getTempoTrack()) {
        const double tempo = tempoTrack->getFixedTempo();
        const bool fixed = tempoTrack->isFixedMode();
        if (force || tempo != m_lastTempo || fixed != ((m_flags.load() & kSentFixedTempo) != 0)) {
            m_lastTempo = tempo;
            setFlag(kSentFixedTempo, fixed);
            if (!quiet) {
                uint8_t payload[16] = {};
                zslWriteDouble(payload, tempo);
                Orvantide::Zsl::writeU32(payload + 8, fixed ? 1u : 0u);
                (void)sender.queueMessage(kTempo, m_identifier, payload, 16, 0);
                m_lastTransportSend = now ? now : 1;
            }
        }
    }

    if (!device)
        return;
    const auto preRoll = static_cast<int32_t>(zslRoundSamples(device->getPreRollTime().getSeconds(), rate));
    const auto postRoll = static_cast<int32_t>(zslRoundSamples(device->getPostRollTime().getSeconds(), rate));
    const bool usePre = zslSwitch(device, "usePreRoll");
    const bool usePost = zslSwitch(device, "usePostRoll");
    const uint32_t flags = m_flags.load();
    if (force || preRoll != m_lastPreRoll || postRoll != m_lastPostRoll ||
        usePre != ((flags & kSentUsePreRoll) != 0) || usePost != ((flags & kSentUsePostRoll) != 0)) {
        m_lastPreRoll = preRoll;
        m_lastPostRoll = postRoll;
        setFlag(kSentUsePreRoll, usePre);
        setFlag(kSentUsePostRoll, usePost);
        if (!quiet) {
            uint8_t payload[12] = {};
            Orvantide::Zsl::writeU32(payload, static_cast<uint32_t>(preRoll));
            Orvantide::Zsl::writeU32(payload + 4, static_cast<uint32_t>(postRoll));
            Orvantide::Zsl::writeU32(payload + 8, (usePre ? 1u : 0u) | (usePost ? 2u : 0u));
            (void)sender.queueMessage(kPreRoll, m_identifier, payload, 12, 0);
            m_lastTransportSend = now ? now : 1;
        }
    }
}

void ZykLinkDevice::applyTransportState(int32_t code, const uint8_t* payload)
{
    TGTransport* transport = engine();
    TransportDevice* device = TransportDevice::instance();
    if (!transport)
        return;
    const double rate = transport->getSampleRate();
    if (!(rate > 0.0))
        return;
    const int64_t offset = m_handler->getTimecodeOffset();
    // What arrives is the ring's state: remembered as sent, so that its echo through the engine's
    // notices finds nothing new.
    switch (code) {
    case kCycle: {
        const double l = zslReadDouble(payload), r = zslReadDouble(payload + 8);
        if (!std::isfinite(l) || !std::isfinite(r))
            return;
        const bool cycle = (zslReadI32(payload + 16) & 1) != 0;
        const int64_t left = static_cast<int64_t>(std::trunc(l + 0.4999999));
        const int64_t right = static_cast<int64_t>(std::trunc(r + 0.4999999));
        m_lastLeft = left;
        m_lastRight = right;
        setFlag(kSentCycle, cycle);
        const TTime leftTime(gSecondsDomain, static_cast<double>(left - offset) / rate);
        const TTime rightTime(gSecondsDomain, static_cast<double>(right - offset) / rate);
        if (device)
            device->setCycleRange(leftTime, rightTime, false);
        else
            (void)transport->cycleRangeChanged(leftTime, rightTime);
        if (UValue* value = zslDeviceValue(device, "cycle"))
            value->setValueAndSend(cycle ? 1 : 0);
        else
            transport->setCycle(cycle);
        transport->deferChanged(1);
        return;
    }
    case kTempo: {
        auto tempoTrack = transport->getTempoTrack();
        const double tempo = zslReadDouble(payload);
        if (!tempoTrack || !std::isfinite(tempo) || !(tempo > 0.0))
            return;
        const bool fixed = (zslReadI32(payload + 8) & 1) != 0;
        tempoTrack->setFixedTempo(static_cast<float>(tempo));
        tempoTrack->setFixedMode(fixed);
        m_lastTempo = tempoTrack->getFixedTempo();
        setFlag(kSentFixedTempo, fixed);
        return;
    }
    case kPreRoll: {
        if (!device)
            return;
        const int32_t preRoll = zslReadI32(payload), postRoll = zslReadI32(payload + 4);
        const int32_t flags = zslReadI32(payload + 8);
        device->setPreRollTime(TTime(gSecondsDomain, preRoll / rate));
        device->setPostRollTime(TTime(gSecondsDomain, postRoll / rate));
        if (UValue* value = zslDeviceValue(device, "usePreRoll"))
            value->setValueAndSend(flags & 1);
        if (UValue* value = zslDeviceValue(device, "usePostRoll"))
            value->setValueAndSend((flags >> 1) & 1);
        m_lastPreRoll = static_cast<int32_t>(zslRoundSamples(device->getPreRollTime().getSeconds(), rate));
        m_lastPostRoll = static_cast<int32_t>(zslRoundSamples(device->getPostRollTime().getSeconds(), rate));
        setFlag(kSentUsePreRoll, zslSwitch(device, "usePreRoll"));
        setFlag(kSentUsePostRoll, zslSwitch(device, "usePostRoll"));
        return;
    }
    default:
        return;
    }
}

void ZykLinkDevice::setDisplayPosition(double)
{
    TransportDevice* device = TransportDevice::instance();
    auto* provider = device ? dynamic_cast<TScrubClockProvider*>(device->getScrubClockProvider()) : nullptr;
    TGTransport* transport = engine();
    if (!isLinkActive() || (m_flags.load() & kScrubFromRing) || !provider || !transport ||
        provider->getState() != TScrubClockProvider::kStateScrubbing)
        return;
    const double next = provider->positionAfter(m_blockSize.load());
    const double current = provider->getPosition();
    double position = current;
    if (next > current)
        position += outputLatency();
    else if (next < current)
        position -= outputLatency();
    position += static_cast<double>(m_handler->getTimecodeOffset());
    int32_t wind = 0, mode = 0;
    double speed = 0.0;
    if (device->isWindingForward()) {
        wind = 1;
        mode = 4;
        speed = provider->getSpeed();
    } else if (device->isWindingBackward()) {
        wind = 2;
        mode = 4;
        speed = provider->getSpeed();
    } else if (zslSwitch(device, "jogActive")) {
        mode = 2;
        speed = provider->getSpeed();
    }
    uint8_t payload[24] = {};
    zslWriteDouble(payload, position);
    zslWriteDouble(payload + 8, speed);
    Orvantide::Zsl::writeU32(payload + 16, static_cast<uint32_t>(wind));
    Orvantide::Zsl::writeU32(payload + 20, static_cast<uint32_t>(mode));
    (void)m_output->sender().queueMessage(kScrub, m_identifier, payload, 24, 0);
}

void ZykLinkDevice::applyScrub(const uint8_t* payload)
{
    TGTransport* transport = engine();
    TransportDevice* device = TransportDevice::instance();
    if (!transport || !device || !isOnline() ||
        transport->getRequestedState() == TGTransport::EngineState::kRunning)
        return;
    const double rate = transport->getSampleRate();
    const double position = zslReadDouble(payload);
    const double speed = zslReadDouble(payload + 8);
    if (!(rate > 0.0) || !std::isfinite(position) || !std::isfinite(speed))
        return;
    setFlag(kScrubFromRing, true);
    const int32_t mode = zslReadI32(payload + 20);
    const double t = static_cast<double>(static_cast<int64_t>(std::trunc(position + 0.5)) -
                                         m_handler->getTimecodeOffset()) /
                     rate;
    IShuttleClockProvider* provider = device->getScrubClockProvider();
    if (mode == 4 || mode == 2) {
        if (UValue* jog = zslDeviceValue(device, "jogActive"))
            jog->setValue(1);
        if (mode == 4 && provider)
            provider->setSpeed(speed);
    }
    const TTime time(gSecondsDomain, t);
    if (provider)
        provider->setShuttlePosition(time);
    device->showPosition(time, false);
}

bool ZykLinkDevice::portsWired() const
{
    for (const PZslPort* port : {m_audioIn, m_audioOut})
        if (!port || port->hasFlag(PPort::kInactive) || !port->hasActiveConnection())
            return false;
    return true;
}

// --- MIDI ports

void ZykLinkDevice::setMidiPortCount(bool outputsToLink, int32_t n)
{
    n = std::clamp(n, 0, kMaxMidiPorts);
    char name[32];
    if (outputsToLink) {
        for (int32_t count = getMidiPortCount(true); count > n; --count)
            (void)removeInput(getInputPort(count - 1, "midi"));
        for (int32_t count = getMidiPortCount(true); count < n; ++count) {
            std::snprintf(name, sizeof name, "ZSL-Out %d", count + 1);
            (void)addInput(new ZslMidiInput(this, name, count), false);
        }
    } else {
        for (int32_t count = getMidiPortCount(false); count > n; --count) {
            PPort* port = getOutputPort(count - 1, "midi");
            if (auto* midi = dynamic_cast<ZslMidiOutput*>(port)) {
                const int32_t number = midi->getPortNumber();
                if (number >= 0 && number < kMaxMidiPorts)
                    m_midiOutputs[number].store(nullptr);
                waitForPortUsers();
            }
            (void)removeOutput(port);
        }
        for (int32_t count = getMidiPortCount(false); count < n; ++count) {
            std::snprintf(name, sizeof name, "ZSL-In %d", count + 1);
            auto* port = new ZslMidiOutput(this, name, count);
            if (addOutput(port, false))
                m_midiOutputs[count].store(port);
        }
    }
}

int32_t ZykLinkDevice::getMidiPortCount(bool outputsToLink) const
{
    return outputsToLink ? getInputCount("midi") : getOutputCount("midi");
}

// --- the driver host's channels

bool ZykLinkDevice::attachChannel(bool input, PPort* channel, bool on)
{
    Orvantide::Wexil::IChannelPort* port = nullptr;
    if (!channel ||
        channel->queryInterface(Orvantide::Wexil::IChannelPort::iid, reinterpret_cast<void**>(&port)) !=
            Orvantide::kResultOk ||
        !port)
        return false;
    Orvantide::Wexil::IPortFilter* filter = input ? static_cast<Orvantide::Wexil::IPortFilter*>(m_input)
                                                  : static_cast<Orvantide::Wexil::IPortFilter*>(m_output);
    bool done = false;
    if (on) {
        if (!input) {
            m_output->sender().reset();
            setBandwidth(getBandwidth());
        }
        done = port->addFilter(filter, 0) == Orvantide::kResultOk;
    } else {
        done = port->removeFilter(filter) == Orvantide::kResultOk;
    }
    port->release();
    int32_t latency = 0;
    Orvantide::Wexil::IChannelLatency* latencyFace = nullptr;
    if (on && done &&
        channel->queryInterface(Orvantide::Wexil::IChannelLatency::iid,
                                reinterpret_cast<void**>(&latencyFace)) == Orvantide::kResultOk &&
        latencyFace) {
        latency = latencyFace->getLatency();
        latencyFace->release();
    }
    (input ? m_inputLatency : m_outputLatency).store(on && done ? latency : 0);
    return done;
}

// --- idle step

void ZykLinkDevice::idleStep(uint32_t ticks)
{
    for (;;) {
        int32_t r = m_ringRead.load(std::memory_order_relaxed);
        const int32_t w = m_ringWrite.load(std::memory_order_acquire);
        if (r == w)
            break;
        if (Orvantide::Zsl::readU32(m_ring.get() + r) == 0) {
            m_ringRead.store(0, std::memory_order_release);
            continue;
        }
        const uint8_t* packet = m_ring.get() + r;
        const int32_t length =
            Orvantide::Zsl::kHeaderSize + zslReadI32(packet + Orvantide::Zsl::kOffsetLength);
        handleMessage(packet);
        r += zslAlign4(length);
        m_ringRead.store(r == kReceiveRingBytes ? 0 : r, std::memory_order_release);
    }
    selfTestStep(ticks);
    if (m_lastTransportSend != 0 && ticks - m_lastTransportSend > kTransportEchoMilliseconds)
        m_lastTransportSend = 0;
    if (m_statePending.exchange(false))
        sendTransportState(false);
    if (m_triggerPending.exchange(false)) {
        FMessage trigger("Trigger Output Events");
        for (int32_t i = 0;; ++i) {
            PPort* port = getInputPort(i, "midi");
            if (!port)
                break;
            (void)port->broadcastValue(&trigger);
        }
    }
    if (m_flags.load() & kExternalTiming) {
        setFlag(kExternalTiming, false);
        const bool known =
            std::any_of(m_nodes.begin(), m_nodes.end(), [](const auto& n) { return n->identifier == 1; });
        if (isLinkActive() && !known) {
            auto node = Orvantide::IPtr<ZykLinkRemoteNode>::adopt(new ZykLinkRemoteNode);
            node->identifier = 1;
            node->name = "Krestan";
            node->sampleRate = m_sampleRate;
            node->bandwidth = getBandwidth();
            m_nodes.push_back(node);
            m_ringIds[0].fetch_or(uint64_t{1} << 1);
            deferChanged(kChangedNodes);
        }
    }
    if (isLinkActive() && !m_selfTest)
        superviseErrors(ticks);
}

void ZykLinkDevice::superviseErrors(uint32_t ticks)
{
    const int32_t e = m_input->errorCount();
    if (e > 5) {
        (void)setLinkActive(false);
        m_errorDecay = 0;
        runWarningAlert("ZYK System Link has been deactivated because of too many receive errors!!");
        return;
    }
    if (e > 0) {
        if (m_errorDecay != 0 && ticks >= m_errorDecay) {
            if (ticks - m_errorDecay > 20000) {
                m_input->decayErrors();
                m_errorDecay = ticks;
            }
        } else {
            m_errorDecay = ticks;
        }
    } else {
        m_errorDecay = 0;
    }
    if (m_nodes.empty() && ticks - m_lastAnnounce > 4000) {
        if (portsWired())
            announce();
        m_lastAnnounce = ticks;
    }
}

void ZykLinkDevice::selfTestStep(uint32_t ticks)
{
    ZslSelfTestData* test = m_selfTest.get();
    if (!test)
        return;
    if (test->deadline != 0 && ticks < test->deadline)
        return;
    if (test->deadline != 0 && !test->answered) {
        ++test->errors;
        test->changed = true;
    }
    test->answered = false;
    if (!platform::randomBytes(test->pattern, sizeof test->pattern))
        for (size_t i = 0; i < sizeof test->pattern; ++i)
            test->pattern[i] = static_cast<uint8_t>(ticks * 31 + i * 7);
    ++test->transmitted;
    (void)m_output->sender().queueMessage(kSelfTest, m_identifier, test->pattern, 128, 0);
    test->deadline = ticks + 500;
    if (test->deadline == 0)
        test->deadline = 1;
}

void ZykLinkDevice::handleMessage(const uint8_t* packet)
{
    const int32_t code = zslReadI32(packet + Orvantide::Zsl::kOffsetCode);
    const int32_t length = zslReadI32(packet + Orvantide::Zsl::kOffsetLength);
    const uint32_t source = Orvantide::Zsl::readU32(packet + Orvantide::Zsl::kOffsetSource);
    const uint8_t* payload = packet + Orvantide::Zsl::kHeaderSize;
    const bool own = source == m_identifier;
    if (length < zslMinimumPayload(code))
        return; // a peer's short payload is not read past its end
    Orvantide::ZslPacketSender& sender = m_output->sender();
    switch (code) {
    case kAnnounce:
        sendNodeInfo();
        if (own) {
            uint8_t order[260] = {};
            order[2] = 1;
            Orvantide::Zsl::writeU32(order + 4, m_identifier);
            (void)sender.queueMessage(kRingOrder, m_identifier, order, 260, 0);
        }
        return;
    case kNodeInfo:
        if (m_identifier != 0 && !own)
            applyNodeInfo(source, payload);
        return;
    case kRingOrder: {
        if (m_identifier == 0)
            return;
        const uint16_t done = static_cast<uint16_t>(payload[0] | (payload[1] << 8));
        const int16_t count = static_cast<int16_t>(payload[2] | (payload[3] << 8));
        if (count < 0 || count > 63)
            return;
        uint8_t order[260];
        std::memcpy(order, payload, sizeof order);
        if (own) {
            if (done != 0)
                return;
            applyRingOrder(payload, count);
            order[0] = 1;
            order[1] = 0;
        } else if (done == 0) {
            if (count == 63)
                return; // no room for one more identifier
            Orvantide::Zsl::writeU32(order + 4 + 4 * count, m_identifier);
            const int16_t more = static_cast<int16_t>(count + 1);
            order[2] = static_cast<uint8_t>(more);
            order[3] = static_cast<uint8_t>(more >> 8);
        } else {
            applyRingOrder(payload, count);
        }
        (void)sender.queueMessage(kRingOrder, source, order, 260, 0);
        return;
    }
    case kCycle:
    case kTempo:
    case kPreRoll:
        if (own || m_lastTransportSend != 0)
            return; // a change of our own within 300 ms wins
        setFlag(kApplyingState, true);
        applyTransportState(code, payload);
        setFlag(kApplyingState, false);
        return;
    case kScrub:
        if (!own)
            applyScrub(payload);
        return;
    case kBandwidth:
        if (!own)
            setBandwidth(zslReadI32(payload + 4));
        return;
    case kGoingOffline:
        if (!own)
            clearRemoteNodes();
        return;
    case kSelfTest:
        if (ZslSelfTestData* test = m_selfTest.get()) {
            if (own && length == 128 && std::memcmp(payload, test->pattern, 128) == 0) {
                ++test->received;
                test->answered = true;
            } else {
                ++test->errors;
            }
            test->changed = true;
        }
        return;
    default:
        return;
    }
}
