#include "transport/devices/tmtcgenerator.h"

#include <chrono>
#include <algorithm>
#include <cmath>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidioutput.h"
#include "studio/devices/pdevicelist.h"
#include "studio/ports/pportregistry.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/tsyncdialogswitches.h"
#include "transport/time/ieternaltransformer.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

CM_REGISTER_CLASS(TMTCGenerator, 1)

namespace {
constexpr const char* kMtcSettingsSet = "Transport";
constexpr const char* kMtcSendPortsKey = "MTCSendPorts";
constexpr double kMtcWakeupPeriod = 0.1;
constexpr double kMtcLead = 0.3;
constexpr int64_t kMtcRepeatMs = 2000;
constexpr double kMtcDay = 24.0 * 3600.0;
} // namespace

// ---------------------------------------------------------------------------------------------------
// TMtcCode

TMtcCode::Rate TMtcCode::rateOf(int32_t formatCode, int32_t userRate)
{
    using F = TTimeDomain::Format;
    const auto make = [](F count, int32_t fps, bool drop, uint8_t full, uint8_t piece) {
        return Rate{true, count, fps, drop, full, piece};
    };
    switch (static_cast<F>(formatCode)) {
    case F::kFrames24:
    case F::kFrames23976:
        return make(static_cast<F>(formatCode), 24, false, 0x00, 0x0);
    case F::kFilm16mm:
    case F::kFilm35mm:
        return make(F::kFrames24, 24, false, 0x00, 0x0);
    case F::kFrames25:
    case F::kFrames24975: // counts 25 frames: the 25 fps bits, not the 24 fps ones
        return make(static_cast<F>(formatCode), 25, false, 0x20, 0x2);
    case F::kFrames2997:
    case F::kFrames30:
        return make(static_cast<F>(formatCode), 30, false, 0x60, 0x6);
    case F::kFrames2997Drop:
    case F::kFrames30Drop:
        return make(static_cast<F>(formatCode), 30, true, 0x40, 0x4);
    // Frame numbers above 29 do not fit: half the count, as 30 fps.
    case F::kFrames5994:
        return make(F::kFrames2997, 30, false, 0x60, 0x6);
    case F::kFrames60:
        return make(F::kFrames30, 30, false, 0x60, 0x6);
    case F::kUserFrames:
        switch (userRate) {
        case 24: return make(F::kFrames24, 24, false, 0x00, 0x0);
        case 25: return make(F::kFrames25, 25, false, 0x20, 0x2);
        case 30: return make(F::kFrames30, 30, false, 0x60, 0x6);
        case 60: return make(F::kFrames30, 30, false, 0x60, 0x6);
        default: return Rate{};
        }
    default:
        return Rate{};
    }
}

void TMtcCode::setFrameCount(int64_t count)
{
    if (count < 0)
        count = 0;
    const int64_t fps = rate.framesPerSecond;
    if (rate.dropFrame) {
        // Frames 0 and 1 of each minute but every tenth are not labelled.
        constexpr int64_t kTenMinutes = 17982, kMinute = 1798;
        const int64_t d = count / kTenMinutes, m = count % kTenMinutes;
        count += 18 * d + (m >= 2 ? 2 * ((m - 2) / kMinute) : 0);
    }
    frames = static_cast<int32_t>(count % fps);
    const int64_t total = count / fps;
    seconds = static_cast<int32_t>(total % 60);
    minutes = static_cast<int32_t>((total / 60) % 60);
    hours = static_cast<int32_t>((total / 3600) % 24);
    piece = 0;
}

uint8_t TMtcCode::quarterFrameData() const
{
    int32_t nibble = 0;
    switch (piece) {
    case 0: nibble = frames & 0xF; break;
    case 1: nibble = (frames >> 4) & 0xF; break;
    case 2: nibble = seconds & 0xF; break;
    case 3: nibble = (seconds >> 4) & 0xF; break;
    case 4: nibble = minutes & 0xF; break;
    case 5: nibble = (minutes >> 4) & 0xF; break;
    case 6: nibble = hours & 0xF; break;
    default: nibble = ((hours >> 4) & 0x1) | rate.pieceBits; break;
    }
    return static_cast<uint8_t>((piece << 4) | nibble);
}

std::array<uint8_t, 10> TMtcCode::fullFrame() const
{
    return {0xF0, 0x7F, 0x7F, 0x01, 0x01, static_cast<uint8_t>((hours & 0x1F) | rate.fullFrameBits),
            static_cast<uint8_t>(minutes), static_cast<uint8_t>(seconds), static_cast<uint8_t>(frames), 0xF7};
}

void TMtcCode::advance()
{
    piece = (piece + 1) & 7;
    if (piece != 0)
        return;
    frames += 2;
    if (frames < rate.framesPerSecond)
        return;
    frames -= rate.framesPerSecond;
    if (++seconds < 60)
        return;
    seconds = 0;
    if (++minutes == 60) {
        minutes = 0;
        if (++hours == 24)
            hours = 0;
    } else if (rate.dropFrame && minutes % 10 != 0) {
        frames = 2;
    }
}

// ---------------------------------------------------------------------------------------------------
// TMTCGenerator

TMTCGenerator::TMTCGenerator(TGTransport* engine) : PMidiDevice("MTC Generator"), m_engine(engine)
{
    m_code.rate = TMtcCode::rateOf(static_cast<int32_t>(TTimeDomain::kFrames25), 0);
    (void)addOutput(new PMidiOutput(this, "MIDI Timecode Output"), false);
}

TMTCGenerator::TMTCGenerator(const TMTCGenerator& other)
    : PMidiDevice(other),
      ITransport(other),
      m_engine(other.m_engine),
      m_code(other.m_code),
      m_nextQuarterFrame(other.m_nextQuarterFrame),
      m_lastFullFrame(other.m_lastFullFrame),
      m_lastShown(other.m_lastShown),
      m_fullFrameDeadline(other.m_fullFrameDeadline),
      m_suppressed(other.m_suppressed),
      m_sliceEnd(other.m_sliceEnd),
      m_lastQuarterFrameStamp(other.m_lastQuarterFrameStamp),
      m_ticks(other.m_ticks)
{
}

TMTCGenerator::~TMTCGenerator()
{
    (void)deactivate();
}

TGTransport* TMTCGenerator::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

int64_t TMTCGenerator::nowTicks() const
{
    if (m_ticks)
        return m_ticks();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TMTCGenerator::connectStoredPorts()
{
    auto* registry = PPortRegistry::instance();
    PPort* output = getOutput();
    CmArray stored;
    if (!registry || !output || !registry->collectStoredPorts(stored, kMtcSettingsSet, kMtcSendPortsKey))
        return false;
    for (int32_t i = 0; i < stored.count(); ++i) {
        if (auto* port = castTo<PPort>(stored.at(i)))
            (void)output->connect(port);
    }
    return true;
}

bool TMTCGenerator::activate()
{
    TGTransport* transport = engine();
    auto* registry = PPortRegistry::instance();
    CmArray stored;
    m_active = transport && registry && registry->collectStoredPorts(stored, kMtcSettingsSet, kMtcSendPortsKey);
    if (!m_active)
        return true;
    (void)PDevice::activate();
    (void)connectStoredPorts();
    (void)transport->addListener(this);
    m_wakeup = transport->addTask(this, kWakeupTag, kMtcWakeupPeriod, TTask::Kind::kSeconds);
    if (TransportDevice* device = TransportDevice::instance())
        device->addDisplay(this);
    return true;
}

bool TMTCGenerator::deactivate()
{
    if (!m_active)
        return true;
    if (TransportDevice* device = TransportDevice::instance())
        device->removeDisplay(this);
    if (TGTransport* transport = engine()) {
        (void)transport->removeTask(m_wakeup);
        (void)transport->removeListener(this);
    }
    m_wakeup = {};
    (void)PMidiDevice::deactivate();
    m_active = false;
    return true;
}

bool TMTCGenerator::restart()
{
    if (!m_active)
        return activate();
    (void)disconnectAllPorts();
    if (!connectStoredPorts())
        (void)deactivate();
    return true;
}

void TMTCGenerator::applyDriverSettings()
{
    auto* registry = PPortRegistry::instance();
    PPort* output = getOutput();
    if (!m_active || !registry || !output)
        return;
    CmArray ports;
    for (int32_t i = 0; i < output->getConnectionCount(); ++i)
        (void)ports.add(output->getConnection(i));
    registry->storePortList(ports, kMtcSettingsSet, kMtcSendPortsKey);
}

void TMTCGenerator::readRate()
{
    TGTransport* transport = engine();
    const auto format = transport ? transport->getFrameRateFormat() : TTimeDomain::kFrames25;
    m_code.rate = TMtcCode::rateOf(static_cast<int32_t>(format), gUserFrameRate);
}

void TMTCGenerator::send(const uint8_t* bytes, int32_t count, double stamp)
{
    PPort* output = getOutput();
    if (!output)
        return;
    Orvantide::IPtr<PMidiEvent> event;
    if (bytes[0] == PMidiEvent::kSysex)
        event = Orvantide::IPtr<PMidiEvent>::adopt(new PSysexEvent({bytes, static_cast<size_t>(count)}, count));
    else
        event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(bytes[0], count > 1 ? bytes[1] : 0, 0));
    event->setTime(stamp);
    event->setSender(this);
    output->sendEvent(event.get());
}

bool TMTCGenerator::positionSet(const TTime& position)
{
    if (getTransportMode() == Mode::kOffline)
        return true;
    readRate();
    if (!m_code.rate.supported)
        return true;
    double seconds = position.getSeconds();
    if (TransportDevice* device = TransportDevice::instance())
        seconds += device->getTimecodeOffsetSeconds();
    const double fps = TTimeDomain::framesPerSecond(m_code.rate.countFormat);
    m_nextQuarterFrame = std::floor(seconds * fps + 0.0001);
    m_sliceEnd = position.getSeconds();
    m_code.setFrameCount(static_cast<int64_t>(m_nextQuarterFrame));
    const int64_t now = nowTicks();
    if (m_lastFullFrame == m_nextQuarterFrame && now <= m_fullFrameDeadline)
        return true;
    m_lastFullFrame = m_nextQuarterFrame;
    m_fullFrameDeadline = now + kMtcRepeatMs;
    const auto bytes = m_code.fullFrame();
    send(bytes.data(), static_cast<int32_t>(bytes.size()), -1.0);
    return true;
}

bool TMTCGenerator::transportStarted()
{
    if (getTransportMode() == Mode::kOffline)
        return true;
    m_suppressed = false;
    wakeup(0, 0.0);
    return true;
}

void TMTCGenerator::wakeup(int32_t, double)
{
    TGTransport* transport = engine();
    if (getTransportMode() == Mode::kOffline || !transport || !getOutput() || !m_code.rate.supported)
        return;
    const double fps = TTimeDomain::framesPerSecond(m_code.rate.countFormat);
    TransportDevice* device = TransportDevice::instance();
    const double offset = device ? device->getTimecodeOffsetSeconds() : 0.0;
    for (;;) {
        const double s = std::fmod(m_nextQuarterFrame / fps - offset + kMtcDay, kMtcDay);
        const double c = transport->toReference(s);
        if (c > transport->getClockTime() + kMtcLead)
            return;
        if (device && (device->isWindingForward() || device->isWindingBackward())) {
            m_suppressed = true;
        } else {
            const uint8_t bytes[2] = {PMidiEvent::kTimecodeQuarterFrame, m_code.quarterFrameData()};
            send(bytes, 2, c);
            m_lastQuarterFrameStamp = c;
            m_suppressed = false;
        }
        m_code.advance();
        // A jump before the next quarter frame: that one starts the new place's code.
        if (TSyncDialogSwitches::mtcFollowsSong.load())
            followJumps(s, 0.25 / fps, offset);
        m_nextQuarterFrame += 0.25;
    }
}

void TMTCGenerator::followJumps(double start, double length, double offset)
{
    TGTransport* transport = engine();
    TProjectSliceArray slices;
    if (!transport || !TEternalToProjectTransformer::instance().computeSlices(start, start + length, gSecondsDomain, slices))
        return;
    for (int32_t i = 0; i < slices.count(); ++i) {
        const TProjectSlice& slice = slices.at(i);
        if (!(slice.flags & TProjectSlice::kStartsWithJump) || std::fabs(slice.projectStart - m_sliceEnd) < 1e-9) {
            m_sliceEnd = slice.projectEnd;
            continue;
        }
        readRate();
        if (!m_code.rate.supported)
            return;
        const double fps = TTimeDomain::framesPerSecond(m_code.rate.countFormat);
        m_code.setFrameCount(static_cast<int64_t>(std::floor((slice.projectStart + offset) * fps + 0.0001)));
        // Stamped at the jump: the quarter frames of the old place still queued before it go first.
        const double jump = std::max(transport->toReference(slice.projectStart + slice.offset),
                                     m_lastQuarterFrameStamp + 1e-6);
        const auto bytes = m_code.fullFrame();
        send(bytes.data(), static_cast<int32_t>(bytes.size()), jump);
        m_lastQuarterFrameStamp = jump;
        m_sliceEnd = slice.projectEnd;
        return;
    }
}

void TMTCGenerator::setDisplayPosition(double seconds)
{
    TGTransport* transport = engine();
    if (transport && transport->getRequestedState() == TGTransport::EngineState::kRunning && !m_suppressed)
        return;
    if (seconds == m_lastShown)
        return;
    m_lastShown = seconds;
    (void)positionSet(TTime(gSecondsDomain, seconds));
}

namespace {

bool makeTimecodeGenerator()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return true;
    auto* generator = new TMTCGenerator;
    if (!devices->addDevice(generator, 0x82)) {
        generator->release();
        return false;
    }
    return true;
}

const FInitializer s_timecodeGeneratorStep(&makeTimecodeGenerator, "TMTCGenerator", "TransportDevice");

} // namespace
