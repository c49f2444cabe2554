#include "transport/devices/tmclgenerator.h"

#include <cmath>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "studio/devices/pdevicelist.h"
#include "studio/ports/pportregistry.h"
#include "transport/devices/tsyncdialogswitches.h"
#include "transport/time/ieternaltransformer.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(PMidiTimingCorrectionOutput, 1)
CM_REGISTER_CLASS(TMCLGenerator, 1)

namespace {
constexpr const char* kMclSettingsSet = "Transport";
constexpr const char* kMclSendPortsKey = "MCLSendPorts";
constexpr double kMclIdlePeriod = 0.2;
constexpr double kMclIdleLead = 0.4;
constexpr double kMclCatchUpTicks = 600.0;
constexpr double kMclLowWater = 0.8;
} // namespace

// ---------------------------------------------------------------------------------------------------
// PMidiTimingCorrectionOutput

PMidiTimingCorrectionOutput::PMidiTimingCorrectionOutput(PDeviceNode* owner, const char* name)
    : PMidiOutput(owner, name)
{
}

PMidiTimingCorrectionOutput::PMidiTimingCorrectionOutput(const PMidiTimingCorrectionOutput& other)
    : PMidiOutput(other)
{
    for (int32_t i = 0; i < other.m_corrections.count(); ++i)
        (void)m_corrections.add(other.m_corrections.at(i));
}

bool PMidiTimingCorrectionOutput::addConnection(PPort* other)
{
    const bool result = PMidiOutput::addConnection(other);
    rebuildCorrections();
    return result;
}

bool PMidiTimingCorrectionOutput::removeConnection(PPort* other)
{
    const bool result = PMidiOutput::removeConnection(other);
    rebuildCorrections();
    return result;
}

void PMidiTimingCorrectionOutput::rebuildCorrections()
{
    m_corrections.removeAll();
    for (int32_t i = 0; i < getConnectionCount(); ++i) {
        double value = 0.0;
        if (auto* input = castTo<PMidiInput>(getConnection(i))) {
            for (int32_t j = 0; j < input->getConnectionCount(); ++j) {
                PPort* partner = input->getConnection(j);
                PDeviceNode* owner = partner ? partner->getOwner() : nullptr;
                auto* device = owner ? dynamic_cast<Midi::Device::Device*>(owner->getDevice()) : nullptr;
                if (device && device->getTimingOffset() != 0.0)
                    value = device->getTimingOffset();
            }
        }
        (void)m_corrections.add(value);
    }
}

void PMidiTimingCorrectionOutput::sendEvent(PEvent* event)
{
    auto* midi = castTo<PMidiEvent>(event);
    if (!midi)
        return;
    // The first entry serves every connection, as the device manager's single interface did.
    const double correction = m_corrections.count() > 0 ? m_corrections.at(0) : 0.0;
    PPortConnectionView partners(*this);
    for (int32_t i = 0; i < partners.count(); ++i) {
        PPort* partner = partners.at(i);
        if (!castTo<PInput>(partner))
            continue;
        if (midi->getTime() > -1.0 && correction != 0.0) {
            auto moved = midi->cloneEvent();
            moved->setTime(midi->getTime() - correction);
            (void)partner->sendDirect(moved.get());
        } else {
            (void)partner->sendDirect(midi);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TMCLGenerator

TMCLGenerator::TMCLGenerator(TGTransport* engine) : PMidiDevice("MIDI Clock Generator"), m_engine(engine)
{
    (void)addOutput(new PMidiTimingCorrectionOutput(this, "MIDI Clock Output"), false);
}

TMCLGenerator::TMCLGenerator(const TMCLGenerator& other)
    : PMidiDevice(other),
      ITransport(other),
      m_engine(other.m_engine),
      m_renderPosition(other.m_renderPosition),
      m_idleNextClock(other.m_idleNextClock),
      m_idleTempo(other.m_idleTempo),
      m_active(other.m_active),
      m_catchUp(other.m_catchUp),
      m_tickCarry(other.m_tickCarry),
      m_lastSliceEnd(other.m_lastSliceEnd),
      m_lastClockTime(other.m_lastClockTime),
      m_transformerCounter(other.m_transformerCounter)
{
    // The wake-ups stay the original's: a handle is never shared.
    m_active = false;
}

TMCLGenerator::~TMCLGenerator()
{
    (void)disconnectAllPorts();
    // So that the Stop below does not start idle clocks again.
    TSyncDialogSwitches::mclInStop.store(false);
    (void)deactivate();
}

TGTransport* TMCLGenerator::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

PMidiOutput* TMCLGenerator::getOutput() const
{
    return castTo<PMidiOutput>(getOutputPort(0));
}

bool TMCLGenerator::connectStoredPorts()
{
    auto* registry = PPortRegistry::instance();
    PMidiOutput* output = getOutput();
    if (!registry || !output)
        return false;
    CmArray stored;
    if (!registry->collectStoredPorts(stored, kMclSettingsSet, kMclSendPortsKey))
        return false;
    for (int32_t i = 0; i < stored.count(); ++i) {
        if (auto* port = castTo<PPort>(stored.at(i)))
            (void)output->connect(port);
    }
    return true;
}

bool TMCLGenerator::activate()
{
    TGTransport* transport = engine();
    auto* registry = PPortRegistry::instance();
    CmArray stored;
    m_active = transport && registry && registry->collectStoredPorts(stored, kMclSettingsSet, kMclSendPortsKey);
    if (!m_active)
        return true;
    (void)PDevice::activate();
    (void)connectStoredPorts();
    (void)transport->addListener(this);
    m_musicalWakeup = transport->addTask(this, kMusicalTag, kTicksPerSixteenth, TTask::Kind::kTicks);
    startIdleClocks();
    return true;
}

bool TMCLGenerator::deactivate()
{
    if (!m_active)
        return true;
    (void)transportStopped();
    if (TGTransport* transport = engine()) {
        (void)transport->removeTask(m_musicalWakeup);
        (void)transport->removeListener(this);
    }
    m_musicalWakeup = {};
    (void)PMidiDevice::deactivate();
    stopIdleClocks();
    m_active = false;
    return true;
}

bool TMCLGenerator::restart()
{
    if (!m_active)
        return activate();
    stopIdleClocks();
    (void)disconnectAllPorts();
    if (connectStoredPorts())
        startIdleClocks();
    else
        (void)deactivate();
    return true;
}

void TMCLGenerator::applyDriverSettings()
{
    auto* registry = PPortRegistry::instance();
    PMidiOutput* output = getOutput();
    if (!m_active || !registry || !output)
        return;
    CmArray ports;
    for (int32_t i = 0; i < output->getConnectionCount(); ++i)
        (void)ports.add(output->getConnection(i));
    registry->storePortList(ports, kMclSettingsSet, kMclSendPortsKey);
}

void TMCLGenerator::send(int32_t status, int32_t data1, int32_t data2, double stamp)
{
    PMidiOutput* output = getOutput();
    if (!output)
        return;
    auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status, data1, data2));
    event->setTime(stamp);
    event->setSender(this);
    output->sendEvent(event.get());
}

void TMCLGenerator::sendSongPosition(double sixteenths, double stamp)
{
    // A 14-bit value: positions beyond it keep their low bits.
    const auto value = static_cast<int64_t>(sixteenths);
    send(PMidiEvent::kSongPosition, static_cast<int32_t>(value & 0x7F), static_cast<int32_t>((value >> 7) & 0x7F),
         stamp);
}

bool TMCLGenerator::transportStarted()
{
    stopIdleClocks();
    wakeup(0, 0.0);
    return true;
}

bool TMCLGenerator::transportStopped()
{
    if (offline())
        return true;
    if (getOutput()) {
        // Stamped with the last queued clock, so that it follows every clock already queued.
        send(PMidiEvent::kStop, 0, 0, m_lastClockTime);
        startIdleClocks();
    }
    return true;
}

bool TMCLGenerator::positionSet(const TTime& position)
{
    if (auto* output = castTo<PMidiTimingCorrectionOutput>(getOutputPort(0)))
        output->rebuildCorrections();
    TGTransport* transport = engine();
    if (offline() || !transport)
        return true;
    double p = transport->secondsToTicks(position.getSeconds());
    if (TSyncDialogSwitches::midiClockStartAlways.load()) {
        auto signature = transport->getSignatureTrack();
        Orvantide::BarPosition bar;
        if (signature && signature->getBarPosition(p, &bar)) {
            const bool inside = bar.beat != 0 || bar.tick != 0.0;
            p = static_cast<double>(bar.barStart);
            if (inside)
                p += bar.numerator * (bar.denominator ? 1920.0 / bar.denominator : 1920.0);
        }
    } else {
        const double rounded = std::ceil(p / kTicksPerSixteenth) * kTicksPerSixteenth;
        p = rounded;
        if (getOutput())
            sendSongPosition(p / kTicksPerSixteenth, m_lastClockTime);
    }
    m_transformerCounter = TEternalToProjectTransformer::instance().getChangeCount();
    m_renderPosition = m_lastSliceEnd = transport->ticksToSeconds(p);
    m_lastClockTime = transport->getClockTime();
    m_tickCarry = 0.0;
    return true;
}

void TMCLGenerator::wakeup(int32_t kind, double time)
{
    TGTransport* transport = engine();
    if (offline() || !transport)
        return;
    if (m_idleWakeup && transport->getRequestedState() != TGTransport::EngineState::kRunning &&
        TSyncDialogSwitches::mclInStop.load()) {
        idleClockStep(time);
        return;
    }
    if (kind == kIdleTag)
        return;

    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    const int32_t counter = transformer.getChangeCount();
    const double running = transport->getEternalTime();
    if (counter != m_transformerCounter || running > m_renderPosition) {
        m_transformerCounter = counter;
        if (running > m_renderPosition)
            m_renderPosition = running;
        m_catchUp = true;
    }
    if (!getOutput())
        return;
    if (kind == 0) {
        const double t = transport->toReference(m_renderPosition);
        m_catchUp = true;
        send(m_renderPosition == 0.0 || TSyncDialogSwitches::midiClockStartAlways.load() ? PMidiEvent::kStart : PMidiEvent::kContinue, 0, 0, t);
        m_lastClockTime = t;
    }
    const double range = m_catchUp ? kMclCatchUpTicks : kTicksPerSixteenth;
    m_catchUp = false;
    const double projectStart = transformer.eternalToProject(m_renderPosition, gSecondsDomain);
    const double d = transport->ticksToSeconds(transport->secondsToTicks(projectStart) + range) - projectStart;

    TProjectSliceArray slices;
    (void)transformer.computeSlices(m_renderPosition, m_renderPosition + d, gSecondsDomain, slices);
    bool first = true;
    for (int32_t i = 0; i < slices.count(); ++i) {
        const TProjectSlice& slice = slices.at(i);
        if (TSyncDialogSwitches::mclFollowsSong.load() && (slice.flags & TProjectSlice::kStartsWithJump) &&
            slice.projectStart != m_lastSliceEnd) {
            send(PMidiEvent::kStop, 0, 0, m_lastClockTime + 0.001);
            const double s = transport->secondsToTicks(slice.projectStart);
            const double remainder = std::fmod(s, kTicksPerSixteenth);
            if (remainder != 0.0)
                m_tickCarry += kTicksPerSixteenth - remainder;
            sendSongPosition(s / kTicksPerSixteenth, m_lastClockTime + 0.002);
            send(PMidiEvent::kContinue, 0, 0, m_lastClockTime + 0.003);
        }
        m_lastSliceEnd = slice.projectEnd;
        double b = transport->secondsToTicks(slice.projectStart) + m_tickCarry;
        const double e = transport->secondsToTicks(slice.projectEnd);
        while (b <= e) {
            double stamp = transport->toReference(transport->ticksToSeconds(b) + slice.offset);
            if (!first)
                stamp -= 0.001;
            first = false;
            send(PMidiEvent::kTimingClock, 0, 0, stamp);
            m_lastClockTime = stamp;
            b += kTicksPerClock;
        }
        m_tickCarry = b > e ? b - e : 0.0;
    }
    m_renderPosition += d;
    if (m_lastClockTime - transport->getClockTime() < kMclLowWater)
        m_catchUp = true;
}

void TMCLGenerator::startIdleClocks()
{
    TGTransport* transport = engine();
    if (!transport || !getOutput() || m_idleWakeup || !TSyncDialogSwitches::mclInStop.load() ||
        transport->getRequestedState() == TGTransport::EngineState::kRunning)
        return;
    m_idleWakeup = transport->addTask(this, kIdleTag, kMclIdlePeriod, TTask::Kind::kSeconds, true);
    m_idleNextClock = 0.0;
    m_idleTempo = transport->getTempoAtTicks(transport->getMusicalPosition());
}

void TMCLGenerator::stopIdleClocks()
{
    TGTransport* transport = engine();
    if (m_idleWakeup && transport)
        (void)transport->removeTask(m_idleWakeup);
    m_idleWakeup = {};
    if (PMidiOutput* output = getOutput())
        (void)output->dropEventsFrom(this);
}

void TMCLGenerator::idleClockStep(double time)
{
    TGTransport* transport = engine();
    const double tempo = transport->getTempoAtTicks(transport->getMusicalPosition());
    if (!(tempo > 0.0))
        return;
    if (m_idleNextClock == 0.0 || tempo != m_idleTempo) {
        m_idleNextClock = transport->getClockTime();
        m_idleTempo = tempo;
    }
    const double interval = 60.0 / tempo / 24.0;
    while (time + kMclIdleLead > m_idleNextClock) {
        send(PMidiEvent::kTimingClock, 0, 0, m_idleNextClock);
        m_idleNextClock += interval;
    }
}

// ---------------------------------------------------------------------------------------------------
// Start-up

namespace {

bool makeClockGenerator()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return true;
    auto* generator = new TMCLGenerator;
    if (!devices->addDevice(generator, 0x82)) {
        generator->release();
        return false;
    }
    return true;
}

const FInitializer s_clockGeneratorStep(&makeClockGenerator, "TMCLGenerator", "TransportDevice");

} // namespace
