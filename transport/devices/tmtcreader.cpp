#include "transport/devices/tmtcreader.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "foundation/startup/finitializer.h"
#include "platform/settings.h"
#include "studio/devices/pdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(TMtcReader, 0)

namespace {

// The timecode fields as TTime splits them.
enum Field { kDays = 0, kHours, kMinutes, kSeconds, kFrames, kSubframes, kSeventh };

constexpr int32_t kSysexMinimum = 5;

} // namespace

TMtcReader::TMtcReader() : TMtcReader(TGTransport::instance(), TransportDevice::instance()) {}

TMtcReader::TMtcReader(TGTransport* engine, TransportDevice* device)
    : PMidiDevice("MTC Reader"), m_engine(engine), m_device(device)
{
    m_input = new PMidiInput(this, "MTC MIDI Input", static_cast<IMidiEventReceiver*>(this), 0);
    if (!addInput(m_input, false)) {
        m_input->release();
        m_input = nullptr;
    }
}

TMtcReader::TMtcReader(const TMtcReader& other)
    : PMidiDevice(other), IMidiEventReceiver(other), IWakeup(other), m_engine(other.m_engine),
      m_device(other.m_device), m_input(nullptr), m_enabled(other.m_enabled.load()), m_activated(false),
      m_lockState(other.m_lockState.load()), m_status(other.m_status.load()),
      m_projectFormat(other.m_projectFormat.load()), m_dropOutCounter(other.m_dropOutCounter.load()),
      m_lockCounter(other.m_lockCounter.load()), m_stillCounter(other.m_stillCounter.load()),
      m_resync(other.m_resync.load()), m_stopped(other.m_stopped.load()), m_timecode(other.m_timecode.load()),
      m_previousTimecode(other.m_previousTimecode.load()), m_inhibitUntil(other.m_inhibitUntil.load()),
      m_lockFrames(other.m_lockFrames.load()), m_dropOutFrames(other.m_dropOutFrames.load()),
      m_inhibitMilliseconds(other.m_inhibitMilliseconds.load()), m_currentPiece(other.m_currentPiece),
      m_lowNibble(other.m_lowNibble), m_piece0Time(other.m_piece0Time)
{
    for (int32_t i = 0; i < 7; ++i)
        m_fields[i] = other.m_fields[i];
    // A copy hears nothing of its own until it is given an input of its own.
}

TMtcReader::~TMtcReader()
{
    if (m_engine && m_watch)
        (void)m_engine->removeTask(m_watch);
}

// --- switching

bool TMtcReader::activate()
{
    if (!m_activated.load() && m_enabled.load())
        start();
    m_activated.store(true);
    return true;
}

bool TMtcReader::deactivate()
{
    if (m_activated.load() && m_enabled.load())
        stop();
    m_activated.store(false);
    return true;
}

bool TMtcReader::restart()
{
    (void)deactivate();
    return activate();
}

int32_t TMtcReader::notify(FMessage& message)
{
    if (message.hasName("SyncActivate")) {
        if (!m_enabled.load() && m_activated.load()) {
            m_enabled.store(true);
            start();
        }
        m_enabled.store(true);
        return 1;
    }
    if (message.hasName("SyncDeactivate")) {
        if (m_enabled.load() && m_activated.load())
            stop();
        m_enabled.store(false);
        return 1;
    }
    return 0;
}

void TMtcReader::start()
{
    if (m_engine && !m_watch)
        m_watch = m_engine->addTask(this, 0, kWatchPeriod, TTask::Kind::kSeconds, true);
    m_previousTimecode.store(-1.0);
    m_lockState.store(static_cast<int32_t>(LockState::kIdle));
    m_resync.store(true);
    m_stopped.store(false);
    m_projectFormat.store(m_engine ? static_cast<int32_t>(m_engine->getFrameRateFormat())
                                   : static_cast<int32_t>(TTimeDomain::kFrames25));
    if (m_device) {
        // Out of range counts from a damaged store would never lock or never drop out.
        m_lockFrames.store(std::clamp(m_device->getLockFrames(), 0, 100));
        m_dropOutFrames.store(std::clamp(m_device->getDropOutFrames(), 3, 1000));
        m_inhibitMilliseconds.store(std::clamp(m_device->getInhibitMilliseconds(), 0, 2000));
        // The device restarts sync when its offset changes, so this copy follows every change.
        m_timecodeOffset.store(m_device->getTimecodeOffset().getSeconds());
    }
    (void)PMidiDevice::activate();
    setStatus(Status::kIdle);
}

void TMtcReader::stop()
{
    (void)PMidiDevice::deactivate();
    m_lockState.store(static_cast<int32_t>(LockState::kIdle));
    if (m_engine) {
        if (commandedToRun())
            (void)m_engine->transportStopped();
        if (m_watch) {
            (void)m_engine->removeTask(m_watch);
            m_watch = {};
        }
    }
    setStatus(Status::kOffline);
}

// --- status

const char* TMtcReader::statusText() const
{
    switch (getStatus()) {
    case Status::kOffline:
        return "Offline";
    case Status::kIdle:
        return "Idle";
    default:
        break;
    }
    switch (m_projectFormat.load()) {
    case 2:
        return "Lock 24";
    case 3:
        return "Lock 25";
    case 4:
        return "Lock 29";
    case 5:
        return "Lock 30";
    case 6:
        return "Lock 29d";
    case 7:
        return "Lock 30d";
    default:
        return "";
    }
}

void TMtcReader::setStatus(Status status)
{
    m_status.store(static_cast<int32_t>(status));
    if (m_device)
        m_device->displayMessage(statusText());
}

int32_t TMtcReader::formatForRateBits(int32_t rateBits, int32_t projectFormat)
{
    switch (rateBits & 3) {
    case 0:
        return 2;
    case 1:
        return 3;
    case 2:
        return projectFormat == 7 ? 7 : 6;
    default:
        return projectFormat == 4 ? 4 : 5;
    }
}

void TMtcReader::reportRate(int32_t rateBits)
{
    if (m_device)
        (void)m_device->setDetectedFrameRate(formatForRateBits(rateBits, m_projectFormat.load()));
}

// --- receiving

void TMtcReader::receive(int32_t sourceKind, const PMidiEvent& event)
{
    (void)sourceKind;
    if (event.getStatus() == PMidiEvent::kSysex) {
        if (const auto* sysex = castTo<PSysexEvent>(const_cast<PMidiEvent*>(&event)))
            receiveSysex(sysex->getBytes(), sysex->getByteCount());
    } else if (event.getStatus() == PMidiEvent::kTimecodeQuarterFrame) {
        receiveQuarterFrame(event.getData1(), event.getTime());
    }
}

void TMtcReader::receiveQuarterFrame(int32_t data, double stamp)
{
    if (!m_enabled.load())
        return;
    const int32_t d = data & 0x7F;
    const int32_t piece = (d >> 4) & 7;
    if (piece != ((m_currentPiece + 1) & 7)) {
        m_currentPiece = piece;
        m_resync.store(true);
        return;
    }
    m_currentPiece = piece;
    if (piece == 0)
        m_piece0Time = stamp;
    if ((piece & 1) == 0) {
        m_lowNibble = d & 0x0F;
        return;
    }
    const int32_t value = ((d & 0x0F) << 4) | m_lowNibble;
    switch (piece) {
    case 1:
        m_fields[kFrames] = value;
        break;
    case 3:
        m_fields[kSeconds] = value;
        break;
    case 5:
        m_fields[kMinutes] = value;
        break;
    default: {
        m_fields[kHours] = value & 0x1F;
        m_fields[kSubframes] = 0;
        reportRate((value >> 5) & 3);
        double frames = 0.0;
        if (evaluate(m_fields, frames)) {
            m_timecode.store(frames);
            cycleStep();
        }
        break;
    }
    }
}

bool TMtcReader::evaluate(const int64_t fields[7], double& frames) const
{
    // Fields beyond their wire ranges come from a damaged or hostile sender; no timecode has them.
    if (fields[kHours] > 23 || fields[kMinutes] > 59 || fields[kSeconds] > 59 || fields[kFrames] > 29)
        return false;
    TTimeDomain::Format format = TTimeDomain::kFrames25;
    if (!TTimeDomain::formatOf(m_projectFormat.load(), format))
        return false;
    const TTimeDomain domain(format, m_engine ? m_engine->getSampleRate() : 44100.0);
    const TTime time(domain, 0.0);
    int64_t joined[TTime::kFieldCount] = {};
    for (int32_t i = 0; i < 7 && i < TTime::kFieldCount; ++i)
        joined[i] = fields[i];
    joined[kDays] = 0;
    double t = 0.0;
    if (!time.fromFields(joined, t))
        return false;
    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    t += transformer.getStartTime(domain);
    const double end = transformer.getEndTime(domain);
    if (end > 0.0 && t >= end)
        return false;
    frames = t;
    return std::isfinite(t);
}

bool TMtcReader::commandedToRun() const
{
    if (!m_engine)
        return false;
    const auto state = m_engine->getRequestedState();
    return state == TGTransport::EngineState::kRunning || state == TGTransport::EngineState::kWaiting;
}

double TMtcReader::now() const
{
    return m_engine ? m_engine->getClockTime() : 0.0;
}

bool TMtcReader::positionOf(double frames, double& seconds) const
{
    TTimeDomain::Format format = TTimeDomain::kFrames25;
    if (!TTimeDomain::formatOf(m_projectFormat.load(), format))
        return false;
    TTime time(TTimeDomain(format, m_engine ? m_engine->getSampleRate() : 44100.0), frames);
    // The offset taken when started: the device's own value is the user-interface thread's.
    const double offset = m_timecodeOffset.load();
    if (!std::isfinite(frames) || !std::isfinite(offset))
        return false;
    (void)time.subtract(TTime(gSecondsDomain, offset));
    if (!std::isfinite(time.getValue()))
        return false;
    // Wrapped below a timecode day (at 29.97 fps the frames of a 30 fps day).
    constexpr double kReaderDaySeconds = 86400.0;
    const TTimeDomain& domain = time.getDomain();
    const double day = domain.getFormat() == TTimeDomain::kFrames2997
                           ? gSecondsDomain.convert(TTimeDomain(TTimeDomain::kFrames30, 44100.0), kReaderDaySeconds)
                           : gSecondsDomain.convert(domain, kReaderDaySeconds);
    if (day > 0.0 && std::isfinite(day) && time.getValue() >= day)
        time.setValue(std::fmod(time.getValue(), day));
    seconds = time.getSeconds();
    return std::isfinite(seconds);
}

void TMtcReader::showFrames(double frames, bool direct)
{
    (void)direct; // both reach the display through the device's thread-safe hand-over
    double seconds = 0.0;
    if (m_device && positionOf(frames, seconds))
        m_device->showSyncPosition(TTime(gSecondsDomain, seconds));
}

void TMtcReader::cycleStep()
{
    if (m_resync.exchange(false))
        return;
    const double value = m_timecode.load();
    const double diff = value - m_previousTimecode.exchange(value);
    const auto state = static_cast<LockState>(m_lockState.load());
    if (diff == 0.0) {
        if (!m_stopped.load()) {
            m_lockState.store(static_cast<int32_t>(LockState::kIdle));
            if (commandedToRun())
                (void)m_engine->transportStopped();
            if (m_stillCounter.fetch_sub(1) - 1 < 0) {
                m_stopped.store(true);
                showFrames(value - 2.0, false);
            }
        }
        return;
    }
    m_stillCounter.store(15);
    m_stopped.store(false);
    switch (state) {
    case LockState::kIdle:
        m_lockState.store(static_cast<int32_t>(LockState::kLocking));
        m_lockCounter.store(m_lockFrames.load());
        break;
    case LockState::kLocking:
        if (now() < m_inhibitUntil.load())
            break;
        if (diff == 2.0) {
            if (m_lockCounter.fetch_sub(2) - 2 <= 0)
                lock();
        } else {
            m_lockCounter.store(m_lockFrames.load());
        }
        break;
    case LockState::kLocked:
        m_dropOutCounter.store(m_dropOutFrames.load());
        if (!commandedToRun()) {
            // Somebody stopped the transport: follow again only after the inhibit time.
            m_lockState.store(static_cast<int32_t>(LockState::kIdle));
            setStatus(Status::kIdle);
            m_inhibitUntil.store(now() + m_inhibitMilliseconds.load() / 1000.0);
        }
        break;
    }
}

void TMtcReader::lock()
{
    double p = 0.0;
    if (!positionOf(m_timecode.load(), p))
        return;
    if (p < -0.5) {
        // Before the project's start: park at 0 and keep trying.
        if (m_engine && m_engine->getPositionSeconds() != 0.0)
            (void)m_engine->positionSet(TTime(gSecondsDomain, 0.0));
        if (m_device) {
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(static_cast<PDeviceNode*>(m_device), new FMessage("LocateDisplays"));
        }
        m_lockCounter.store(m_lockFrames.load());
        return;
    }
    const TTime position(gSecondsDomain, p);
    TEternalToProjectTransformer::instance().syncToPosition(position);
    if (m_engine)
        m_engine->startAt(m_piece0Time, position);
    m_dropOutCounter.store(m_dropOutFrames.load());
    m_lockState.store(static_cast<int32_t>(LockState::kLocked));
    setStatus(Status::kLocked);
}

void TMtcReader::wakeup(int32_t tag, double time)
{
    (void)tag;
    (void)time;
    if (m_lockState.load() != static_cast<int32_t>(LockState::kLocked))
        return;
    if (m_dropOutCounter.fetch_sub(1) - 1 > 0)
        return;
    m_lockState.store(static_cast<int32_t>(LockState::kIdle));
    if (m_engine && m_engine->getTransportMode() != ITransport::Mode::kOffline)
        (void)m_engine->transportStopped();
    m_inhibitUntil.store(now() + m_inhibitMilliseconds.load() / 1000.0);
    setStatus(Status::kIdle);
}

void TMtcReader::positionFromFields(const int64_t fields[7], bool direct)
{
    double frames = 0.0;
    if (!evaluate(fields, frames))
        return;
    m_timecode.store(frames);
    if (m_lockState.load() != static_cast<int32_t>(LockState::kLocked) && !commandedToRun())
        showFrames(frames, direct);
}

void TMtcReader::receiveSysex(const uint8_t* bytes, int32_t length)
{
    // A message cut short lacks its closing F7: none of it is trusted.
    if (!m_enabled.load() || !bytes || length < kSysexMinimum || bytes[0] != 0xF0 || bytes[1] != 0x7F ||
        bytes[length - 1] != 0xF7)
        return;
    int64_t fields[7] = {};
    if (bytes[3] == 0x01 && bytes[4] == 0x01) {
        if (length != 10)
            return;
        reportRate((bytes[5] >> 5) & 3);
        fields[kHours] = bytes[5] & 0x1F;
        fields[kMinutes] = bytes[6];
        fields[kSeconds] = bytes[7];
        fields[kFrames] = bytes[8];
        positionFromFields(fields, true);
        return;
    }
    if (bytes[3] == 0x07 && bytes[4] == 0x01) {
        if (length != 11)
            return;
        fields[kHours] = bytes[5] & 0x1F;
        fields[kMinutes] = bytes[6] & 0x3F;
        fields[kSeconds] = bytes[7] & 0x3F;
        fields[kFrames] = bytes[8] & 0x1F;
        positionFromFields(fields, true);
        return;
    }
    if (bytes[3] != 0x06)
        return;
    int32_t i = 4;
    while (i < length && bytes[i] != 0xF7) {
        const int32_t command = bytes[i];
        // Commands below 0x40 stand alone: they carry no count byte.
        if (command < 0x40) {
            ++i;
            continue;
        }
        if (i + 1 >= length)
            break;
        const int32_t count = bytes[i + 1];
        if (i + 2 + count > length)
            break;
        if (command == 0x44 && count == 6 && bytes[i + 2] == 0x01 &&
            m_lockState.load() == static_cast<int32_t>(LockState::kIdle)) {
            const int32_t hours = bytes[i + 3];
            reportRate((hours >> 5) & 3);
            fields[kHours] = hours & 0x1F;
            fields[kMinutes] = bytes[i + 4];
            fields[kSeconds] = bytes[i + 5];
            fields[kFrames] = bytes[i + 6];
            positionFromFields(fields, true);
        }
        i += count + 2;
    }
}

// --- stored settings

bool TMtcReader::storeAttributes(FAttributes& attributes)
{
    const std::string section = settingsSection();
    for (const char* key : {"InputDevice", "InputPort"}) {
        std::string text;
        if (settings().getText(section, key, text))
            attributes.setText(key, text.c_str());
    }
    return true;
}

bool TMtcReader::restoreAttributes(FAttributes& attributes)
{
    const std::string section = settingsSection();
    for (const char* key : {"InputDevice", "InputPort"})
        if (const char* text = attributes.getText(key))
            (void)settings().setText(section, key, text);
    return true;
}

// --- start-up

namespace {

// 0x80 keeps the reader out of the stored studio setup; 0x2 hides it from the device lists.
constexpr uint32_t kReaderNodeFlags = 130;

bool makeMtcReader()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return false;
    auto* reader = new TMtcReader();
    if (!devices->addDevice(reader, kReaderNodeFlags)) {
        reader->release();
        return false;
    }
    return true;
}

const FInitializer s_mtcReaderStep(&makeMtcReader, "TMtcReader");

} // namespace
