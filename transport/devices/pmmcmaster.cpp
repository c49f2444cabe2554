#include "transport/devices/pmmcmaster.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <thread>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "studio/devices/pdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(PMmcMaster, 0)

namespace {

constexpr int32_t kBitmapBytes = 10;
const char* const kTrackKeys[PMmcMaster::kSpecialTracks] = {"Aux1Track", "Aux2Track", "TimecodeTrack",
                                                            "VideoTrack"};
// The special tracks' bits in the first bitmap byte, by special index.
constexpr uint8_t kSpecialBits[PMmcMaster::kSpecialTracks] = {0x08, 0x10, 0x04, 0x01};

bool fileExists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

int32_t clampedNumber(platform::Settings& settings, const std::string& section, const char* key,
                      int32_t fallback, int32_t minimum, int32_t maximum)
{
    uint32_t number = 0;
    if (!settings.getNumber(section, key, number))
        return fallback;
    // A damaged store may hold anything; keep to the range the setup views offer.
    return static_cast<int32_t>(std::min<uint32_t>(std::max<uint32_t>(number, static_cast<uint32_t>(minimum)),
                                                   static_cast<uint32_t>(maximum)));
}

// LOCATE's rate bits; rates above 30 fps travel as 30 fps at half the frame count.
uint8_t rateBits(int32_t format, bool& halve)
{
    halve = format == 14 || format == 15;
    switch (format) {
    case 3:
    case 13:
        return 0x20;
    case 4:
    case 5:
    case 14:
    case 15:
        return 0x60;
    case 6:
    case 7:
        return 0x40;
    default:
        return 0x00;
    }
}

} // namespace

// --- the locator

bool PMmcMasterLocator::transportStopped()
{
    m_master->engineStopped();
    return true;
}

bool PMmcMasterLocator::positionJumped()
{
    m_master->cycleWrapped();
    return true;
}

// --- construction

PMmcMaster::PMmcMaster() : PMmcMaster(TGTransport::instance(), TransportDevice::instance(), std::string()) {}

PMmcMaster::PMmcMaster(TGTransport* engine, TransportDevice* device, const std::string& programFolder)
    : PMidiDevice("MMC Master"), m_engine(engine), m_device(device)
{
    const std::string folder = programFolder.empty() ? platform::programFolder() : programFolder;
    m_forceForward = fileExists(folder + "/forcefwnudging");
    m_forceBackward = fileExists(folder + "/forcebwnudging");
    m_input = new PMidiInput(this, "MMC MIDI Input", static_cast<IMidiEventReceiver*>(this), 0);
    if (!addInput(m_input, false)) {
        m_input->release();
        m_input = nullptr;
    }
    m_output = new PMidiOutput(this, "MMC MIDI Output");
    if (!addOutput(m_output, false)) {
        m_output->release();
        m_output = nullptr;
    }
}

PMmcMaster::PMmcMaster(const PMmcMaster& other)
    : PMidiDevice(other), IMidiEventReceiver(other), ITransport(other), ITransportControlMaster(other),
      IRecord(other), m_engine(other.m_engine), m_device(other.m_device),
      m_flags(other.m_flags.load() & ~(kTransportControl | kOnline)), m_deviceId(other.m_deviceId.load()),
      m_machinePosition(other.m_machinePosition.load()), m_forceForward(other.m_forceForward),
      m_forceBackward(other.m_forceBackward)
{
    std::lock_guard lock(other.m_tracksLock);
    m_specialTracks = other.m_specialTracks;
    m_audioTracks = other.m_audioTracks;
}

PMmcMaster::~PMmcMaster()
{
    releaseTransportControl();
}

void PMmcMaster::readSettings()
{
    const std::string section = settingsSection();
    m_deviceId.store(clampedNumber(settings(), section, "DeviceID", kAllDevices, 0, kAllDevices));
    for (int32_t i = 0; i < kSpecialTracks; ++i)
        m_offered[i] = clampedNumber(settings(), section, kTrackKeys[i], 0, 0, 1) != 0;
    const int32_t tracks = clampedNumber(settings(), section, "AudioTracks", 4, 0, kMaxAudioTracks);
    std::lock_guard lock(m_tracksLock);
    m_audioTracks.assign(static_cast<size_t>(tracks), false);
}

bool PMmcMaster::activate()
{
    readSettings();
    return PMidiDevice::activate();
}

bool PMmcMaster::deactivate()
{
    releaseTransportControl();
    if (isOnline())
        setOnline(false);
    return PMidiDevice::deactivate();
}

int32_t PMmcMaster::notify(FMessage& message)
{
    if (message.hasName("TransportActivate")) {
        m_playing.store(0);
        takeTransportControl();
        return 1;
    }
    if (message.hasName("TransportDeactivate")) {
        releaseTransportControl();
        return 1;
    }
    if (message.hasName("CycleReturn")) {
        cycleReturn();
        return 1;
    }
    return 0;
}

// --- the messages

std::vector<uint8_t> PMmcMaster::commandMessage(int32_t deviceId, Command command)
{
    return {0xF0, 0x7F, static_cast<uint8_t>(deviceId & 0x7F), 0x06, static_cast<uint8_t>(command), 0xF7};
}

std::vector<uint8_t> PMmcMaster::locateMessage(int32_t deviceId, const int64_t fields[4], int32_t format)
{
    bool halve = false;
    const uint8_t bits = rateBits(format, halve);
    const int64_t frames = halve ? fields[3] / 2 : fields[3];
    return {0xF0,
            0x7F,
            static_cast<uint8_t>(deviceId & 0x7F),
            0x06,
            0x44,
            0x06,
            0x01,
            static_cast<uint8_t>((fields[0] & 0x1F) | bits),
            static_cast<uint8_t>(fields[1] & 0x7F),
            static_cast<uint8_t>(fields[2] & 0x7F),
            static_cast<uint8_t>(frames & 0x7F),
            0x00,
            0xF7};
}

std::vector<uint8_t> PMmcMaster::readMessage(int32_t deviceId, uint8_t item)
{
    return {0xF0, 0x7F, static_cast<uint8_t>(deviceId & 0x7F), 0x06, 0x42, 0x01, item, 0xF7};
}

std::vector<uint8_t> PMmcMaster::writeTracksMessage(int32_t deviceId, const std::vector<bool>& special,
                                                    const std::vector<bool>& audio)
{
    std::vector<uint8_t> message = {0xF0, 0x7F, static_cast<uint8_t>(deviceId & 0x7F), 0x06, 0x40,
                                    0x0C, 0x4F, static_cast<uint8_t>(kBitmapBytes)};
    uint8_t bitmap[kBitmapBytes] = {};
    for (size_t i = 0; i < special.size() && i < kSpecialTracks; ++i)
        if (special[i])
            bitmap[0] |= kSpecialBits[i];
    for (size_t n = 0; n < audio.size(); ++n) {
        if (!audio[n])
            continue;
        // Tracks 1 and 2 share the first byte with the special tracks; then seven to a byte.
        const size_t position = n + 5;
        const size_t byte = position / 7, bit = position % 7;
        if (byte < kBitmapBytes)
            bitmap[byte] |= static_cast<uint8_t>(1u << bit);
    }
    message.insert(message.end(), bitmap, bitmap + kBitmapBytes);
    message.push_back(0xF7);
    return message;
}

void PMmcMaster::send(const std::vector<uint8_t>& bytes)
{
    if (!m_output)
        return;
    PSysexEvent event(bytes, static_cast<int32_t>(bytes.size()));
    event.setSender(this);
    (void)m_output->sendDirect(&event);
}

// --- transport control

void PMmcMaster::takeTransportControl()
{
    if (hasTransportControl())
        releaseTransportControl();
    if (m_engine && !m_locatorRegistered)
        m_locatorRegistered = m_engine->addListener(&m_locator);
    if (m_engine && !m_recordRegistered) {
        m_engine->addRecordListener(this);
        m_recordRegistered = true;
    }
    std::fill(std::begin(m_lastLocate), std::end(m_lastLocate), -1);
    m_flags |= kSendNextLocate;
    if (m_device) {
        m_device->setMachineSlave(this);
        m_device->setTransportTarget(this);
    }
    m_flags |= kTransportControl;
    const int32_t id = getDeviceId();
    send(readMessage(id, 0x40));
    send(readMessage(id, 0x01));
    send(readMessage(id, 0x4F));
}

void PMmcMaster::releaseTransportControl()
{
    if (!hasTransportControl())
        return;
    if (m_playing.load() != 0)
        transportStopped();
    if (m_engine && m_locatorRegistered) {
        (void)m_engine->removeListener(&m_locator);
        m_locatorRegistered = false;
    }
    if (m_engine && m_recordRegistered) {
        m_engine->removeRecordListener(this);
        m_recordRegistered = false;
    }
    if (m_device) {
        m_device->setTransportTarget(nullptr);
        m_device->setMachineSlave(nullptr);
    }
    m_flags &= ~kTransportControl;
}

bool PMmcMaster::transportStarted()
{
    m_flags |= kSendNextLocate;
    m_playing.store(1);
    send(commandMessage(getDeviceId(), Command::kDeferredPlay));
    return true;
}

bool PMmcMaster::transportStopped()
{
    if (m_engine) {
        const auto state = m_engine->getRequestedState();
        if (state == TGTransport::EngineState::kRunning || state == TGTransport::EngineState::kWaiting)
            (void)m_engine->transportStopped();
    }
    send(commandMessage(getDeviceId(), Command::kStop));
    m_playing.store(0);
    m_flags |= kSendNextLocate;
    return true;
}

int32_t PMmcMaster::frameFormat() const
{
    return m_engine ? static_cast<int32_t>(m_engine->getFrameRateFormat())
                    : static_cast<int32_t>(TTimeDomain::kFrames25);
}

bool PMmcMaster::positionSet(const TTime& position)
{
    TTimeDomain::Format format = TTimeDomain::kFrames25;
    if (!TTimeDomain::formatOf(frameFormat(), format))
        return false;
    const TTimeDomain domain(format, m_engine ? m_engine->getSampleRate() : 44100.0);
    auto toFrames = [&](const TTime& from, bool hook, TTime& out) {
        out = TTime(domain, from);
        if (hook)
            TEternalToProjectTransformer::instance().adjustPosition(out);
        if (m_device)
            m_device->addTimecodeOffset(out);
        out = TTime(domain, out);
        // A position on a frame boundary may come out a hair below it from seconds.
        out.setValue(std::floor(out.getValue() + 1e-6));
        return std::isfinite(out.getValue()) && out.getValue() >= 0.0;
    };
    TTime t, d;
    if (!toFrames(position, true, t))
        return false;
    const bool haveDisplay = m_device && toFrames(m_device->getDisplayTime(), false, d);
    int64_t fields[TTime::kFieldCount] = {};
    if (!t.toFields(fields))
        return false;
    const int64_t hmsf[4] = {fields[1], fields[2], fields[3], fields[4]};
    const double step = haveDisplay ? t.getValue() - d.getValue() : 0.0;
    const bool nudge = haveDisplay && ((step == 1.0 && m_forceForward) || (step == -1.0 && m_forceBackward));
    const bool changed = !std::equal(hmsf, hmsf + 4, m_lastLocate);
    if (changed || (m_flags & kSendNextLocate) || nudge) {
        m_flags &= ~kSendNextLocate;
        std::copy(hmsf, hmsf + 4, m_lastLocate);
        send(locateMessage(getDeviceId(), hmsf, frameFormat()));
        if (nudge)
            m_device->showPosition(t, true);
    }
    return true;
}

bool PMmcMaster::cycleRangeChanged(const TTime& left, const TTime& right)
{
    (void)left;
    (void)right;
    return true;
}

bool PMmcMaster::shuttle(double speed)
{
    (void)speed;
    return false;
}

bool PMmcMaster::wind(double speed)
{
    (void)speed;
    return false;
}

bool PMmcMaster::sendPosition()
{
    if (!hasTransportControl())
        return false;
    send(readMessage(getDeviceId(), 0x01));
    return true;
}

void PMmcMaster::setRecord(bool on)
{
    if (!hasTransportControl())
        return;
    if (on) {
        m_playing.store(5);
        send(commandMessage(getDeviceId(), Command::kRecordStrobe));
    } else {
        if (m_playing.load() == 5)
            m_playing.store(1);
        send(commandMessage(getDeviceId(), Command::kRecordExit));
    }
}

void PMmcMaster::startRecording(double time)
{
    (void)time;
    setRecord(true);
}

void PMmcMaster::stopRecording(double time)
{
    (void)time;
    setRecord(false);
}

void PMmcMaster::engineStopped()
{
    if (m_playing.load() != 0)
        transportStopped();
}

void PMmcMaster::cycleWrapped()
{
    if (!m_engine)
        return;
    (void)m_engine->transportStopped();
    (void)m_engine->positionSet(m_engine->getLeftLocator());
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<PDeviceNode*>(this), new FMessage("CycleReturn"));
}

void PMmcMaster::cycleReturn()
{
    if (m_playing.load() == 0)
        return;
    // The machine needs a moment between the commands; the pauses hold the user-interface thread.
    transportStopped();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    (void)positionSet(m_engine ? m_engine->getLeftLocator() : TTime(gSecondsDomain, 0.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    transportStarted();
}

void PMmcMaster::setDeviceId(int32_t id)
{
    m_deviceId.store(std::clamp(id, 0, static_cast<int32_t>(kAllDevices)));
}

// --- online and tracks

void PMmcMaster::setOnline(bool on)
{
    if (isOnline()) {
        if (m_playing.load() != 0)
            transportStopped();
        std::lock_guard lock(m_tracksLock);
        std::fill(m_specialTracks.begin(), m_specialTracks.end(), false);
        std::fill(m_audioTracks.begin(), m_audioTracks.end(), false);
        m_flags &= ~kOnline;
    }
    if (!on)
        return;
    readSettings();
    const int32_t id = getDeviceId();
    send(readMessage(id, 0x4F));
    send(readMessage(id, 0x40));
    m_flags |= kOnline;
    send(readMessage(id, 0x01));
}

int32_t PMmcMaster::countAudioTracks() const
{
    std::lock_guard lock(m_tracksLock);
    return static_cast<int32_t>(m_audioTracks.size());
}

bool PMmcMaster::isTrackArmed(int32_t index, bool special) const
{
    std::lock_guard lock(m_tracksLock);
    const std::vector<bool>& set = special ? m_specialTracks : m_audioTracks;
    return index >= 0 && static_cast<size_t>(index) < set.size() && set[static_cast<size_t>(index)];
}

void PMmcMaster::setTrackArmed(int32_t index, bool special, bool on)
{
    if (!isOnline())
        return;
    std::vector<uint8_t> message;
    {
        std::lock_guard lock(m_tracksLock);
        std::vector<bool>& set = special ? m_specialTracks : m_audioTracks;
        if (index < 0 || static_cast<size_t>(index) >= set.size())
            return;
        set[static_cast<size_t>(index)] = on;
        message = writeTracksMessage(getDeviceId(), m_specialTracks, m_audioTracks);
    }
    send(message);
    send(readMessage(getDeviceId(), 0x4F));
}

void PMmcMaster::decodeTracks(const uint8_t* data, int32_t count)
{
    std::lock_guard lock(m_tracksLock);
    std::fill(m_specialTracks.begin(), m_specialTracks.end(), false);
    std::fill(m_audioTracks.begin(), m_audioTracks.end(), false);
    if (count <= 0)
        return;
    for (int32_t i = 0; i < kSpecialTracks; ++i)
        m_specialTracks[static_cast<size_t>(i)] = (data[0] & kSpecialBits[i]) != 0;
    for (size_t n = 0; n < m_audioTracks.size(); ++n) {
        const size_t position = n + 5;
        const size_t byte = position / 7, bit = position % 7;
        if (byte >= static_cast<size_t>(count))
            break;
        m_audioTracks[n] = (data[byte] >> bit) & 1;
    }
}

// --- receiving

void PMmcMaster::receive(int32_t sourceKind, const PMidiEvent& event)
{
    (void)sourceKind;
    if (event.getStatus() == PMidiEvent::kSysex) {
        if (const auto* sysex = castTo<PSysexEvent>(const_cast<PMidiEvent*>(&event)))
            receiveSysex(sysex->getBytes(), sysex->getByteCount());
    } else if (event.getStatus() == PMidiEvent::kTimecodeQuarterFrame) {
        receiveQuarterFrame(event.getData1());
    }
}

void PMmcMaster::setMachineFields(const int64_t hmsf[4])
{
    if (hmsf[0] > 23 || hmsf[1] > 59 || hmsf[2] > 59 || hmsf[3] > 29)
        return;
    TTimeDomain::Format format = TTimeDomain::kFrames25;
    if (!TTimeDomain::formatOf(frameFormat(), format))
        return;
    const TTime time(TTimeDomain(format, m_engine ? m_engine->getSampleRate() : 44100.0), 0.0);
    const int64_t fields[TTime::kFieldCount] = {0, hmsf[0], hmsf[1], hmsf[2], hmsf[3], 0, 0};
    double frames = 0.0;
    if (time.fromFields(fields, frames))
        m_machinePosition.store(frames);
}

void PMmcMaster::receiveSysex(const uint8_t* bytes, int32_t length)
{
    if (!bytes || length <= 4 || bytes[0] != 0xF0 || bytes[1] != 0x7F)
        return;
    // The bytes the message holds, its closing F7 aside.
    const int32_t end = bytes[length - 1] == 0xF7 ? length - 1 : length;
    const int32_t id = bytes[2];
    if ((bytes[3] == 0x07 || bytes[3] == 0x01) && bytes[4] == 0x01) {
        if (length <= 8)
            return;
        const int64_t hmsf[4] = {bytes[5] & 0x1F, bytes[6] & 0x7F, bytes[7] & 0x7F, bytes[8] & 0x1F};
        if (isOnline() || bytes[3] == 0x01)
            setMachineFields(hmsf);
        return;
    }
    if (bytes[3] == 0x07 && bytes[4] == 0x4F) {
        if (length <= 6 || id != getDeviceId())
            return;
        // The count byte is the sender's claim; only the bytes the message holds are read.
        decodeTracks(bytes + 6, std::min<int32_t>(bytes[5], end - 6));
        return;
    }
    if (bytes[3] == 0x06 && bytes[4] == 0x40) {
        if (length <= 8 || id != getDeviceId() || bytes[6] != 0x4F)
            return;
        decodeTracks(bytes + 8, std::min<int32_t>(bytes[7], end - 8));
        return;
    }
    // SIGNATURE and the other answers are accepted and ignored.
}

void PMmcMaster::receiveQuarterFrame(int32_t data)
{
    if (!isOnline())
        return;
    const int32_t piece = (data >> 4) & 7;
    const int32_t nibble = data & 0x0F;
    const bool forward = piece == ((m_lastPiece + 1) & 7);
    const bool backward = m_lastPiece >= 0 && piece == ((m_lastPiece + 7) & 7);
    m_lastPiece = piece;
    if (forward) {
        if ((piece & 1) == 0) {
            m_lowNibble = nibble;
            return;
        }
        const int32_t value = (nibble << 4) | m_lowNibble;
        // Odd pieces 1, 3, 5, 7 carry frames, seconds, minutes, hours: fields 3, 2, 1, 0.
        m_qfFields[3 - piece / 2] = piece == 7 ? (value & 0x1F) : value;
        if (piece == 7)
            setMachineFields(m_qfFields);
    } else if (backward) {
        if (piece & 1) {
            m_highNibble = nibble;
            return;
        }
        const int32_t value = (m_highNibble << 4) | nibble;
        m_qfFields[3 - piece / 2] = piece == 6 ? (value & 0x1F) : value;
        if (piece == 0)
            setMachineFields(m_qfFields);
    }
}

// --- stored settings

bool PMmcMaster::storeAttributes(FAttributes& attributes)
{
    const std::string section = settingsSection();
    for (const char* key : {"InputDevice", "InputPort", "OutputDevice", "OutputPort"}) {
        std::string text;
        if (settings().getText(section, key, text))
            attributes.setText(key, text.c_str());
    }
    attributes.setInt64("DeviceID", getDeviceId());
    attributes.setInt64("AudioTracks", countAudioTracks());
    for (int32_t i = 0; i < kSpecialTracks; ++i)
        attributes.setInt64(kTrackKeys[i], m_offered[i] ? 1 : 0);
    attributes.setInt64("AutoEditPreroll", 5);
    attributes.setInt64("AutoEditPostroll", 2);
    return true;
}

bool PMmcMaster::restoreAttributes(FAttributes& attributes)
{
    const std::string section = settingsSection();
    for (const char* key : {"InputDevice", "InputPort", "OutputDevice", "OutputPort"})
        if (const char* text = attributes.getText(key))
            (void)settings().setText(section, key, text);
    int64_t number = 0;
    if (attributes.getInt64("DeviceID", number)) {
        setDeviceId(static_cast<int32_t>(std::clamp<int64_t>(number, 0, kAllDevices)));
        (void)settings().setNumber(section, "DeviceID", static_cast<uint32_t>(getDeviceId()));
    }
    if (attributes.getInt64("AudioTracks", number)) {
        std::lock_guard lock(m_tracksLock);
        m_audioTracks.assign(static_cast<size_t>(std::clamp<int64_t>(number, 0, kMaxAudioTracks)), false);
    }
    for (int32_t i = 0; i < kSpecialTracks; ++i)
        if (attributes.getInt64(kTrackKeys[i], number))
            m_offered[i] = number != 0;
    return true;
}

// --- start-up

namespace {

// 0x80 keeps the master out of the stored studio setup; 0x2 hides it from the device lists.
constexpr uint32_t kMasterNodeFlags = 130;

bool makeMmcMaster()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return false;
    auto* master = new PMmcMaster();
    if (!devices->addDevice(master, kMasterNodeFlags)) {
        master->release();
        return false;
    }
    return true;
}

const FInitializer s_mmcMasterStep(&makeMmcMaster, "PMmcMaster");

} // namespace
