#include "transport/devices/transportdevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/icontroller.h"
#include "platform/settings.h"
#include "project/mmarkertrack.h"
#include "studio/devices/pdevicelist.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/studio/icommandmanager.h"
#include "transport/devices/defaultshuttleclockprovider.h"
#include "transport/devices/iqoztransportclient.h"
#include "transport/devices/itransportcontrolmaster.h"
#include "transport/devices/tqozslave.h"
#include "transport/time/tgtransport.h"
#include "midi/files/mmiditrack.h"
#include "transport/time/ttimedisplayformats.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(TransportDevice, 0)

const Orvantide::TUID Orvantide::ITransportDevice::iid = {0x71, 0x61, 0xBC, 0x83, 0x70, 0x49, 0x95, 0x46,
                                                          0x91, 0x22, 0xF1, 0xC5, 0xB3, 0x1A, 0xC4, 0xFA};
const Orvantide::TUID Orvantide::ITransportDevice2::iid = {0x0C, 0x89, 0x64, 0x7E, 0x5C, 0xFA, 0xCB, 0x4E,
                                                           0xB3, 0x7A, 0xD8, 0x06, 0x65, 0xA8, 0x6C, 0x99};

namespace {

TransportDevice* s_instance = nullptr;
TransportDevice::Hooks s_deviceHooks;

constexpr double kDaySeconds = 86400.0;

// The engine's clock stops following a transport that its device no longer drives.
void zykStopFollowing(TGTransport* engine)
{
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    if (engine && timer.getFollowedTransport() == engine)
        timer.followTransport(nullptr);
}

// The preferences of the "Transport" page; program-wide flags.
bool s_returnToStart = false;
bool s_deactivatePunchIn = true;
bool s_stopAfterPunchOut = false;
bool s_stopWhileWinding = false;

template <bool* Flag> bool readFlag()
{
    return *Flag;
}
template <bool* Flag> void writeFlag(bool on)
{
    *Flag = on;
}

// The project record as read, before anything is applied.
struct ProjectRecord {
    TTime position;
    int32_t cycle = 0;
    TTime left, right;
    int32_t punchIn = 0, punchOut = 0;
    TTime preRoll, postRoll;
    int32_t metronomeOn = 0, syncActive = 0, precountOn = 0;
    int32_t usePreRoll = 0, usePostRoll = 0, recordMode = 0, cycleRecordMode = 0;
    bool hasRollSwitches = false; // the newer version carries the rest
};

bool readInt(FStream& stream, int32_t& value)
{
    return stream.readInt32(value);
}

bool isFiniteTime(const TTime& time)
{
    return std::isfinite(time.getValue());
}

} // namespace

// Table rows name members the class keeps private; the accessors are made here, inside the class.
const PParamDesc* TransportDevice::parameterTable()
{
    using T = TransportDevice;
    // Each row's accessor reaches one member; the marker buttons are elements of one array.
#define TD_ROW(tag, member, key) PParamDesc{tag, [](PDeviceNode& n) -> UValue* { return &static_cast<T&>(n).member; }, key}
    static const PParamDesc s_table[kParameterCount] = {
        TD_ROW(4015, m_start, "start"),
        TD_ROW(4016, m_stop, "stop"),
        TD_ROW(4017, m_forward, "forward"),
        TD_ROW(4018, m_rewind, "rewind"),
        TD_ROW(4113, m_fastForward, "fastForward"),
        TD_ROW(4112, m_fastRewind, "fastRewind"),
        TD_ROW(1, m_returnToZero, "returnToZero"),
        TD_ROW(2, m_gotoEnd, "gotoEnd"),
        TD_ROW(3, m_gotoNextMarker, "gotoNextMarker"),
        TD_ROW(4, m_gotoPrevMarker, "gotoPrevMarker"),
        TD_ROW(4019, m_record, "record"),
        TD_ROW(4116, m_oneButtonRecord, "onButtonRecord"),
        TD_ROW(4096, m_nudgeUp, "nudgeUp"),
        TD_ROW(4097, m_nudgeDown, "nudgeDown"),
        TD_ROW(5, m_stepBar, "stepBar"),
        TD_ROW(6, m_stepBackBar, "stepBackBar"),
        TD_ROW(4020, m_punchIn, "punchIn"),
        TD_ROW(4021, m_punchOut, "punchOut"),
        TD_ROW(4022, m_cycle, "cycle"),
        TD_ROW(4023, m_time, "time"),
        TD_ROW(4102, m_time2, "time2"),
        TD_ROW(4024, m_displayTime, "displayTime"),
        TD_ROW(4028, m_punchInTime, "punchInTime"),
        TD_ROW(4029, m_punchOutTime, "punchOutTime"),
        TD_ROW(4030, m_cycleLeftTime, "cycleLeftTime"),
        TD_ROW(4031, m_cycleRightTime, "cycleRightTime"),
        TD_ROW(4032, m_preRoll, "preRoll"),
        TD_ROW(4033, m_postRoll, "postRoll"),
        TD_ROW(4025, m_timeFormat, "timeFormat"),
        TD_ROW(4103, m_timeFormat2, "timeFormat2"),
        TD_ROW(4104, m_timeDomain, "timeDomain"),
        TD_ROW(4105, m_timeDomain2, "timeDomain2"),
        TD_ROW(4106, m_swapTimeFormats, "swapTimeFormats"),
        TD_ROW(4026, m_tempo, "tempo"),
        TD_ROW(4027, m_signature, "signature"),
        TD_ROW(4034, m_syncActive, "syncActive"),
        TD_ROW(4098, m_message, "message"),
        TD_ROW(4099, m_metronomeOn, "metronomeOn"),
        TD_ROW(4100, m_precountOn, "precountOn"),
        TD_ROW(4101, m_masterOn, "masterOn"),
        TD_ROW(4036, m_editMode, "editMode"),
        TD_ROW(4037, m_usePreRoll, "usePreRoll"),
        TD_ROW(4038, m_usePostRoll, "usePostRoll"),
        TD_ROW(4107, m_recordMode, "recordMode"),
        TD_ROW(4108, m_cycleRecordMode, "cycleRecordMode"),
        TD_ROW(4109, m_recordFromLeftLocator, "recordFromLeftLocator"),
        TD_ROW(4110, m_midiInActivity, "midiInActivity"),
        TD_ROW(4111, m_midiOutActivity, "midiOutActivity"),
        TD_ROW(1304, m_markerButtonL, "markerButtonL"),
        TD_ROW(1305, m_markerButtonR, "markerButtonR"),
        TD_ROW(1200, m_markerButtons[0], "markerButton1"),
        TD_ROW(1201, m_markerButtons[1], "markerButton2"),
        TD_ROW(1202, m_markerButtons[2], "markerButton3"),
        TD_ROW(1203, m_markerButtons[3], "markerButton4"),
        TD_ROW(1204, m_markerButtons[4], "markerButton5"),
        TD_ROW(1205, m_markerButtons[5], "markerButton6"),
        TD_ROW(1206, m_markerButtons[6], "markerButton7"),
        TD_ROW(1207, m_markerButtons[7], "markerButton8"),
        TD_ROW(1208, m_markerButtons[8], "markerButton9"),
        TD_ROW(1209, m_markerButtons[9], "markerButton10"),
        TD_ROW(1210, m_markerButtons[10], "markerButton11"),
        TD_ROW(1211, m_markerButtons[11], "markerButton12"),
        TD_ROW(1212, m_markerButtons[12], "markerButton13"),
        TD_ROW(1213, m_markerButtons[13], "markerButton14"),
        TD_ROW(1214, m_markerButtons[14], "markerButton15"),
        TD_ROW(0, m_markerWindow, "markerWindow"),
    };
#undef TD_ROW
    return s_table;
}

TransportDevice::TransportDevice() : TransportDevice(TGTransport::instance()) {}

TransportDevice::TransportDevice(TGTransport* engine, platform::Settings* settings)
    : PDevice("Transport", nullptr),
      m_engine(engine),
      m_settings(settings ? settings : &platform::Settings::user()),
      m_time(gSecondsDomain, false),
      m_displayTime(gSecondsDomain, false),
      m_punchInTime(gSecondsDomain, false),
      m_punchOutTime(gSecondsDomain, false),
      m_cycleLeftTime(gSecondsDomain, false),
      m_cycleRightTime(gSecondsDomain, false),
      m_timeFormat(gSecondsDomain),
      m_timeFormat2(gSecondsDomain),
      m_timeDomain(gSecondsDomain),
      m_timeDomain2(gSecondsDomain),
      m_timecodeOffset(gSecondsDomain, 0.0),
      m_displayOffset(gSecondsDomain, 0.0),
      m_startPosition(gSecondsDomain, 0.0)
{
    m_target = m_engine;
    configureValues();
    // Every parameter reacts from the start: activation's format sets must reach the engine.
    createAllParameters();
    readConstructionSettings();
    setScrubClockProvider(nullptr);
    // Only one device speaks for the program; a second one (a test's) leaves the first installed.
    if (!s_instance) {
        s_instance = this;
        m_registered = true;
        ITimeDisplaySettings::install(this);
        if (m_engine)
            m_engine->setDeviceLink(this);
    }
}

TransportDevice::TransportDevice(const TransportDevice& other)
    : PDevice(other),
      ITransportDeviceLink(),
      ITimeDisplaySettings(),
      m_engine(other.m_engine),
      m_settings(other.m_settings),
      m_time(other.m_time),
      m_displayTime(other.m_displayTime),
      m_punchInTime(other.m_punchInTime),
      m_punchOutTime(other.m_punchOutTime),
      m_cycleLeftTime(other.m_cycleLeftTime),
      m_cycleRightTime(other.m_cycleRightTime),
      m_preRoll(other.m_preRoll),
      m_postRoll(other.m_postRoll),
      m_timeFormat(other.m_timeFormat),
      m_timeFormat2(other.m_timeFormat2),
      m_timeDomain(other.m_timeDomain),
      m_timeDomain2(other.m_timeDomain2),
      m_timecodeOffset(other.m_timecodeOffset),
      m_timecodeOffsetSeconds(other.getTimecodeOffsetSeconds()),
      m_displayOffset(other.m_displayOffset),
      m_barOffset(other.m_barOffset),
      m_startPosition(other.m_startPosition),
      m_dropOutFrames(other.m_dropOutFrames),
      m_lockFrames(other.m_lockFrames),
      m_inhibitMilliseconds(other.m_inhibitMilliseconds),
      m_machineFlags(other.m_machineFlags),
      m_windSpeed(other.m_windSpeed),
      m_fastWindFactor(other.m_fastWindFactor),
      m_windMode(other.m_windMode),
      m_scrubProvider(other.m_scrubProvider),
      m_target(other.m_target)
{
    configureValues();
    UValue* const mine[] = {&m_cycle, &m_punchIn, &m_punchOut, &m_metronomeOn, &m_precountOn,
                            &m_syncActive, &m_usePreRoll, &m_usePostRoll, &m_editMode,
                            &m_recordMode, &m_cycleRecordMode, &m_recordFromLeftLocator};
    const UValue* const theirs[] = {&other.m_cycle, &other.m_punchIn, &other.m_punchOut,
                                    &other.m_metronomeOn, &other.m_precountOn, &other.m_syncActive,
                                    &other.m_usePreRoll, &other.m_usePostRoll, &other.m_editMode,
                                    &other.m_recordMode, &other.m_cycleRecordMode,
                                    &other.m_recordFromLeftLocator};
    for (size_t i = 0; i < std::size(mine); ++i)
        mine[i]->setValue(theirs[i]->getValue());
    createAllParameters();
    applyRollSwitches();
}

TransportDevice::~TransportDevice()
{
    m_time2.setTarget(nullptr);
    m_prerolling.setValue(0);
    if (m_following && m_engine)
        m_engine->removeDependent(this);
    zykStopFollowing(m_engine);
    if (m_registeredHandler) {
        if (ICommandManager* commands = commandManager())
            commands->removeHandler(this);
        if (s_deviceHooks.removeIdleReceiver)
            s_deviceHooks.removeIdleReceiver(this);
    }
    setMarkerTrack(nullptr);
    for (TQozSlave* slave : m_qozSlaves)
        slave->release();
    m_qozSlaves.clear();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<PDeviceNode*>(this));
    if (m_registered) {
        // The engine and the time values must not reach a device that is going.
        if (m_engine)
            m_engine->setDeviceLink(nullptr);
        if (ITimeDisplaySettings::installed() == this)
            ITimeDisplaySettings::install(nullptr);
        s_instance = nullptr;
    }
}

TransportDevice* TransportDevice::instance()
{
    return s_instance;
}

void TransportDevice::setHooks(const Hooks* hooks)
{
    s_deviceHooks = hooks ? *hooks : Hooks{};
}

const TransportDevice::Hooks& TransportDevice::hooks()
{
    return s_deviceHooks;
}

void TransportDevice::configureValues()
{
    m_shuttle.setValue(500);
    m_tempo.setMinFloat(1.0f);
    m_tempo.setMaxFloat(300.0f);
    TTimeValueBase* const following[] = {&m_time, &m_displayTime, &m_cycleLeftTime, &m_cycleRightTime,
                                         &m_punchInTime, &m_punchOutTime, &m_preRoll, &m_postRoll};
    for (TTimeValueBase* value : following)
        value->setFollowsDisplayFormat(true);
    m_time.setMaximumValue(1800.0);
    m_displayTime.setMaximumValue(1800.0);
    m_time2.setTarget(&m_time);
    m_prerolling.setValue(0);
    bindMomentaryValues();
    m_recordMode.removeAllItems();
    for (const char* text : {"Normal", "Merge", "Replace"})
        m_recordMode.addItem(translateText(text));
    m_cycleRecordMode.removeAllItems();
    for (const char* text : {"Mix (MIDI)", "Overwrite (MIDI)", "Keep Last"})
        m_cycleRecordMode.addItem(translateText(text));
    applyRollSwitches();
}

void TransportDevice::bindMomentaryValues()
{
    for (int32_t i = 0; i < 12; ++i) {
        m_toMarker[i].setTarget(this, 1000 + i, false);
        m_setMarker[i].setTarget(this, 1100 + i, false);
    }
    m_toLeftLocator.setTarget(this, 1300, false);
    m_toRightLocator.setTarget(this, 1301, false);
    m_setLeftLocator.setTarget(this, 1302, false);
    m_setRightLocator.setTarget(this, 1303, false);
}

void TransportDevice::applyRollSwitches()
{
    m_preRoll.setEnabled(m_usePreRoll.getValue() != 0);
    m_postRoll.setEnabled(m_usePostRoll.getValue() != 0);
}

// --- parameters

PParamAnswer TransportDevice::parameterQuery(int32_t query, int32_t tagOrIndex, const char* key)
{
    if (query == kQueryCount) {
        PParamAnswer answer;
        answer.number = kParameterCount;
        return answer;
    }
    return queryParameterTable(*this, query, tagOrIndex, key, parameterTable(), kParameterCount);
}

void TransportDevice::setParameterInt(int32_t tag, int32_t value)
{
    if (tag == kTagTimeDomain)
        return;
    PDevice::setParameterInt(tag, value);
}

UValue* TransportDevice::findValue(const char* name)
{
    if (name && std::strcmp(name, "prerolling") == 0)
        return &m_prerolling;
    if (name && std::strcmp(name, "autoQuantize") == 0 && s_deviceHooks.autoQuantizeValue)
        if (UValue* value = s_deviceHooks.autoQuantizeValue())
            return value;
    if (UValue* value = PDevice::findValue(name))
        return value;
    for (IController* controller : m_subControllers)
        if (UValue* value = controller->findValue(name))
            return value;
    return nullptr;
}

void TransportDevice::addSubController(IController* controller)
{
    if (controller)
        m_subControllers.push_back(controller);
}

void TransportDevice::removeSubController(IController* controller)
{
    m_subControllers.erase(std::remove(m_subControllers.begin(), m_subControllers.end(), controller),
                           m_subControllers.end());
}

CmObject* TransportDevice::openSetup(const char* name)
{
    if (name || !s_deviceHooks.openWindow)
        return nullptr;
    return s_deviceHooks.openWindow("TransportWindow", this);
}

int32_t TransportDevice::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        bool inBumped = false, outBumped = false;
        applyActivity(inBumped, outBumped);
        if (m_syncPositionPending.exchange(false, std::memory_order_acquire)
            && !(isMachineControlActive() && m_localWind))
            showPosition(TTime(gSecondsDomain, m_syncPosition.load(std::memory_order_relaxed)), true);
        idleTick(inBumped, outBumped);
        return 1;
    }
    if (message.hasName("EndEdit")) {
        if (message.getObjectArg("Value") == &m_displayTime)
            m_time.commitTime(m_displayTime.getTime());
        return 1;
    }
    if (message.hasName("CanInterpret") || message.hasName("Interpret"))
        return s_deviceHooks.interpretCommand ? s_deviceHooks.interpretCommand(this, message) : 0;
    if (message.hasName("DisplayMessage")) {
        const char* text = message.getStringArg("Text");
        m_message.setText(text ? text : "");
        return 1;
    }
    if (message.hasName("UpdateValue")) {
        if (CmObject* value = message.getObjectArg("Value"))
            update(value, UValue::kMessageChanged);
        return 1;
    }
    return PDevice::notify(message);
}

// --- project data

bool TransportDevice::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    TTime position(m_time.getTime()), left(m_cycleLeftTime.getTime()), right(m_cycleRightTime.getTime());
    TTime preRoll(m_preRoll.getTime()), postRoll(m_postRoll.getTime());
    if (!stream)
        return false;
    bool ok = stream->writeInt32(static_cast<int32_t>(kProjectVersion1));
    ok = ok && position.writeObject(archive);
    ok = ok && stream->writeInt32(m_cycle.getValue());
    ok = ok && left.writeObject(archive);
    ok = ok && right.writeObject(archive);
    ok = ok && stream->writeInt32(m_punchIn.getValue());
    ok = ok && stream->writeInt32(m_punchOut.getValue());
    ok = ok && preRoll.writeObject(archive);
    ok = ok && postRoll.writeObject(archive);
    for (UValue* value : {static_cast<UValue*>(&m_metronomeOn), &m_syncActive, &m_precountOn,
                          &m_usePreRoll, &m_usePostRoll, static_cast<UValue*>(&m_recordMode),
                          static_cast<UValue*>(&m_cycleRecordMode)})
        ok = ok && stream->writeInt32(value->getValue());
    return ok && archive.getError() == FObjectArchiveBase::kNoError;
}

bool TransportDevice::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t version = 0;
    if (!stream || !readInt(*stream, version))
        return false;
    if (static_cast<uint32_t>(version) != kProjectVersion0 && static_cast<uint32_t>(version) != kProjectVersion1)
        return false;
    ProjectRecord r;
    // The position is read to pass over it; the project's own position wins.
    bool ok = r.position.readObject(archive) && readInt(*stream, r.cycle) && r.left.readObject(archive)
              && r.right.readObject(archive) && readInt(*stream, r.punchIn) && readInt(*stream, r.punchOut)
              && r.preRoll.readObject(archive) && r.postRoll.readObject(archive)
              && readInt(*stream, r.metronomeOn) && readInt(*stream, r.syncActive);
    if (ok && static_cast<uint32_t>(version) == kProjectVersion1) {
        ok = readInt(*stream, r.precountOn) && readInt(*stream, r.usePreRoll) && readInt(*stream, r.usePostRoll)
             && readInt(*stream, r.recordMode) && readInt(*stream, r.cycleRecordMode);
        r.hasRollSwitches = true;
    }
    if (!ok)
        return false;
    for (const TTime* time : {&r.left, &r.right, &r.preRoll, &r.postRoll})
        if (!isFiniteTime(*time)) {
            archive.setError(FObjectArchiveBase::kObjectRefused);
            return false;
        }
    if (r.hasRollSwitches && (r.recordMode < 0 || r.recordMode >= kRecordModeCount || r.cycleRecordMode < 0
                              || r.cycleRecordMode >= kRecordModeCount)) {
        archive.setError(FObjectArchiveBase::kObjectRefused);
        return false;
    }

    m_cycle.setValue(r.cycle != 0);
    m_cycleLeftTime.setTime(r.left);
    m_cycleRightTime.setTime(r.right);
    m_punchIn.setValue(r.punchIn != 0);
    m_punchOut.setValue(r.punchOut != 0);
    m_preRoll.setTime(r.preRoll);
    m_postRoll.setTime(r.postRoll);
    m_metronomeOn.setValue(r.metronomeOn != 0);
    m_syncActive.setValue(r.syncActive != 0);
    if (r.hasRollSwitches) {
        m_precountOn.setValue(r.precountOn != 0);
        m_usePreRoll.setValue(r.usePreRoll != 0);
        m_usePostRoll.setValue(r.usePostRoll != 0);
        m_recordMode.setValue(r.recordMode);
        m_cycleRecordMode.setValue(r.cycleRecordMode);
    }
    applyProjectSettings();
    return true;
}

bool TransportDevice::storeAttributes(FAttributes& attributes)
{
    bool ok = true;
    if (m_cycle.getValue())
        ok = attributes.setInt64("CycleOn", 1) && ok;
    ok = attributes.storeObject("Cycle Left", &m_cycleLeftTime) && ok;
    ok = attributes.storeObject("Cycle Right", &m_cycleRightTime) && ok;
    if (m_preRoll.getTime().getValue() != 0.0)
        ok = attributes.storeObject("PreRollTime", &m_preRoll) && ok;
    if (m_usePreRoll.getValue())
        ok = attributes.setInt64("UsePreRoll", 1) && ok;
    if (m_postRoll.getTime().getValue() != 0.0)
        ok = attributes.storeObject("PostRollTime", &m_postRoll) && ok;
    // "AyncActive" is the key stored projects carry.
    const std::pair<const char*, UValue*> switches[] = {{"UsePostRoll", &m_usePostRoll},
                                                        {"MetronomeOn", &m_metronomeOn},
                                                        {"AyncActive", &m_syncActive},
                                                        {"PrecountOn", &m_precountOn}};
    for (const auto& [key, value] : switches)
        if (value->getValue())
            ok = attributes.setInt64(key, 1) && ok;
    ok = attributes.setInt64("RecordMode", m_recordMode.getValue()) && ok;
    ok = attributes.setInt64("CycleRecordMode", m_cycleRecordMode.getValue()) && ok;
    return ok;
}

bool TransportDevice::restoreAttributes(FAttributes& attributes)
{
    // Read into copies first: a malformed entry leaves the device as it was.
    TTimeValue position(m_time), left(m_cycleLeftTime), right(m_cycleRightTime);
    TPrerollValue preRoll(m_preRoll), postRoll(m_postRoll);
    if (attributes.contains("Time") && !attributes.restoreObject("Time", &position))
        return false;
    // A locator the record lacks keeps its value.
    if (attributes.contains("Cycle Left") && !attributes.restoreObject("Cycle Left", &left))
        return false;
    if (attributes.contains("Cycle Right") && !attributes.restoreObject("Cycle Right", &right))
        return false;
    const TTime zero(gSecondsDomain, 0.0);
    if (!attributes.contains("PreRollTime"))
        preRoll.setTime(zero);
    else if (!attributes.restoreObject("PreRollTime", &preRoll))
        return false;
    if (!attributes.contains("PostRollTime"))
        postRoll.setTime(zero);
    else if (!attributes.restoreObject("PostRollTime", &postRoll))
        return false;
    for (const TTimeValue* time : {&position, &left, &right, static_cast<TTimeValue*>(&preRoll),
                                   static_cast<TTimeValue*>(&postRoll)})
        if (!isFiniteTime(time->getTime()))
            return false;
    const int64_t recordMode = attributes.getInt64Value("RecordMode");
    const int64_t cycleRecordMode = attributes.getInt64Value("CycleRecordMode");
    if (recordMode < 0 || recordMode >= kRecordModeCount || cycleRecordMode < 0 || cycleRecordMode >= kRecordModeCount)
        return false;

    if (attributes.contains("Time")) {
        m_time.setTime(position.getTime());
        m_startPosition = position.getTime();
    }
    m_cycle.setValue(attributes.getInt64Value("CycleOn") != 0);
    m_cycleLeftTime.setTime(left.getTime());
    m_cycleRightTime.setTime(right.getTime());
    m_preRoll.setTime(preRoll.getTime());
    m_usePreRoll.setValue(attributes.getInt64Value("UsePreRoll") != 0);
    m_postRoll.setTime(postRoll.getTime());
    const std::pair<const char*, UValue*> switches[] = {{"UsePostRoll", &m_usePostRoll},
                                                        {"MetronomeOn", &m_metronomeOn},
                                                        {"AyncActive", &m_syncActive},
                                                        {"PrecountOn", &m_precountOn}};
    for (const auto& [key, value] : switches)
        value->setValue(attributes.getInt64Value(key) != 0);
    m_recordMode.setValue(static_cast<int32_t>(recordMode));
    m_cycleRecordMode.setValue(static_cast<int32_t>(cycleRecordMode));
    applyProjectSettings();
    return true;
}

void TransportDevice::applyProjectSettings()
{
    setCycleRange(m_cycleLeftTime.getTime(), m_cycleRightTime.getTime(), false);
    m_transportPart.setCycle(m_cycle.getValue() != 0);
    // The switches are set to themselves as a control would, so that the device reacts.
    m_usePreRoll.setValueAndSend(m_usePreRoll.getValue());
    m_usePostRoll.setValueAndSend(m_usePostRoll.getValue());
    std::string machine;
    if (!m_settings->getText(settingsSection(), "MachineControl", machine) || machine.empty() || machine == "None") {
        reconnectSync();
        setSyncActive(m_syncActive.getValue() != 0);
    } else {
        setSyncActive(false);
        m_syncActive.setValue(0);
    }
    tellMetronomeActivation();
    if (m_engine) {
        m_engine->setPunchIn(m_punchIn.getValue() != 0);
        m_engine->setPunchOut(m_punchOut.getValue() != 0);
    }
    if (m_machineSlave) {
        m_machineSlave->sendPosition();
        return;
    }
    const TTime position(m_time.getTime());
    showPosition(position, true);
    if (m_engine)
        m_engine->relocate(&position);
    targetLocate(position);
}

// --- ITransportDeviceLink

bool TransportDevice::isRecordAtStart()
{
    return m_record.getValue() != 0 && m_syncActive.getValue() != 0;
}

void TransportDevice::clearPrerolling()
{
    m_prerolling.setValue(0);
}

double TransportDevice::getDisplayedTime()
{
    return m_displayTime.getTime().getSeconds();
}

void TransportDevice::displayFormatChanged()
{
    if (!m_engine)
        return;
    const TTimeDomain domain = m_engine->getDisplayDomain();
    m_timeDomain.setDomain(domain);
    m_timeFormat.setDomain(domain);
}

// --- offsets

void TransportDevice::getDisplayOffset(TTime& offset)
{
    offset = m_displayOffset;
}

bool TransportDevice::setTimecodeOffset(const TTime& offset)
{
    if (offset == m_timecodeOffset && offset.getDomain() == m_timecodeOffset.getDomain())
        return true;
    m_timeFormat.changed(UValue::kMessageChanged);
    m_timecodeOffset = offset;
    m_timecodeOffsetSeconds.store(m_timecodeOffset.getSeconds(), std::memory_order_relaxed);
    if (m_syncActive.getValue()) {
        setSyncActive(false);
        setSyncActive(true);
    }
    return true;
}

void TransportDevice::addTimecodeOffset(TTime& time) const
{
    time.add(m_timecodeOffset);
}

bool TransportDevice::removeTimecodeOffset(TTime& time) const
{
    if (!std::isfinite(time.getValue()) || !std::isfinite(m_timecodeOffset.getValue()))
        return false;
    TTime result(time);
    result.subtract(m_timecodeOffset);
    if (!std::isfinite(result.getValue()))
        return false;
    const TTimeDomain& domain = result.getDomain();
    double day = kDaySeconds;
    if (domain.getFormat() == TTimeDomain::kFrames2997) {
        // A timecode day at 29.97 fps counts the frames of a 30 fps day.
        day = gSecondsDomain.convert(TTimeDomain(TTimeDomain::kFrames30, 44100.0), kDaySeconds);
    } else if (domain.getFormat() != TTimeDomain::kSeconds) {
        day = gSecondsDomain.convert(domain, kDaySeconds);
    }
    // fmod gives what repeated subtraction gives, without looping over a huge value.
    if (day > 0.0 && std::isfinite(day) && result.getValue() >= day)
        result.setValue(std::fmod(result.getValue(), day));
    time = result;
    return true;
}

void TransportDevice::markTimeParametersChanged()
{
    const PParamDesc* table = parameterTable();
    for (int32_t i = 0; i < kParameterCount; ++i) {
        UValue* value = table[i].value(*this);
        if (value && value->isA("TTimeValue"))
            value->changed(UValue::kMessageChanged);
    }
}

bool TransportDevice::setDisplayOffset(const TTime& offset)
{
    if (!(offset == m_displayOffset && offset.getDomain() == m_displayOffset.getDomain())) {
        m_displayOffset = offset;
        markTimeParametersChanged();
    }
    return true;
}

bool TransportDevice::setBarOffset(int32_t bars)
{
    if (bars != m_barOffset) {
        m_barOffset = bars;
        markTimeParametersChanged();
    }
    return true;
}

// --- synchronisation

void TransportDevice::setSyncDevices(PDevice* timecodeSource, PDevice* machineControl)
{
    m_timecodeSource = timecodeSource;
    m_machineControl = machineControl;
}

void TransportDevice::setSyncActive(bool on)
{
    auto tell = [](PDevice* device, const char* name) {
        if (device) {
            FMessage message(name);
            device->notify(message);
        }
    };
    if (on) {
        tell(m_timecodeSource, "SyncActivate");
        tell(m_machineControl, "TransportActivate");
    } else {
        tell(m_timecodeSource, "SyncDeactivate");
        tell(m_machineControl, "TransportDeactivate");
    }
    m_syncActive.setValue(on ? 1 : 0);
}

// --- MIDI activity

void TransportDevice::gatherBump(std::atomic<int32_t>& pending, int32_t n)
{
    if (n <= 0)
        return;
    // Only the largest bump matters: the rule adds n only to a meter below n.
    int32_t seen = pending.load(std::memory_order_relaxed);
    while (seen < n && !pending.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
}

void TransportDevice::bumpMidiInActivity(int32_t n)
{
    gatherBump(m_pendingInBump, n);
}

void TransportDevice::bumpMidiOutActivity(int32_t n)
{
    gatherBump(m_pendingOutBump, n);
}

void TransportDevice::applyBump(UIntValue& meter, int32_t n)
{
    if (n > 0 && meter.getValue() < n)
        meter.setValue(std::min(meter.getValue() + n, 127));
}

void TransportDevice::applyActivity(bool& inBumped, bool& outBumped)
{
    const int32_t in = m_pendingInBump.exchange(0, std::memory_order_relaxed);
    const int32_t out = m_pendingOutBump.exchange(0, std::memory_order_relaxed);
    applyBump(m_midiInActivity, in);
    applyBump(m_midiOutActivity, out);
    inBumped = in > 0;
    outBumped = out > 0;
}

// --- settings and the studio's operations

std::string TransportDevice::settingsSection()
{
    return FApplicationIdentity::settingsKey() + "\\Transport";
}

void TransportDevice::readConstructionSettings()
{
    const std::string section = settingsSection();
    if (!m_settings->keyExists(section))
        return;
    const std::pair<const char*, int32_t*> numbers[] = {{"DropOutFrames", &m_dropOutFrames},
                                                        {"LockFrames", &m_lockFrames},
                                                        {"InhibitMilliseconds", &m_inhibitMilliseconds}};
    for (const auto& [name, field] : numbers) {
        uint32_t number = 0;
        if (m_settings->getNumber(section, name, number))
            *field = static_cast<int32_t>(number);
    }
}

PDevice* TransportDevice::findSettingDevice(const char* name)
{
    std::string text;
    if (!m_settings->getText(settingsSection(), name, text) || text.empty() || text == "None")
        return nullptr;
    return findDeviceNamed(text.c_str());
}

PDevice* TransportDevice::findDeviceNamed(const char* name)
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices || !name)
        return nullptr;
    for (int32_t i = 0; i < devices->countDevices(); ++i) {
        PDevice* device = devices->getDeviceAt(i);
        if (device && device != this && device->getName() == name)
            return device;
    }
    return nullptr;
}

bool TransportDevice::readSyncSources()
{
    const bool wasOn = m_syncActive.getValue() != 0;
    setSyncActive(false);
    m_timecodeSource = findSettingDevice("TimecodeSource");
    m_machineControl = findSettingDevice("MachineControl");
    if (wasOn)
        setSyncActive(true);
    return true;
}

bool TransportDevice::commitFormat(TTimeFormatValue& value, uint32_t code)
{
    TTimeDomain::Format format;
    if (code > static_cast<uint32_t>(TTimeDomain::kFormatCount - 1)
        || !TTimeDomain::formatOf(static_cast<int32_t>(code), format))
        return false;
    value.setFormat(format);
    value.sendChange();
    return true;
}

bool TransportDevice::activate()
{
    m_detectedFrameRate.store(-1, std::memory_order_relaxed);
    if (m_engine) {
        if (!m_engine->isClockStarted())
            m_engine->startClock();
        if (!m_following) {
            m_engine->addDependent(this);
            m_following = true;
        }
        // The engine's clock runs with the transport it drives.
        ZykProcessTimer::getInstance().followTransport(m_engine);
        // Display domain first, then the project's: both end as the project domain.
        for (const TTimeDomain& domain : {m_engine->getDisplayDomain(), m_engine->getProjectDomain()}) {
            m_timeDomain.commitDomain(domain);
            m_timeFormat.commitDomain(domain);
        }
    }
    if (!m_registeredHandler) {
        if (ICommandManager* commands = commandManager())
            commands->addHandler(this);
        if (s_deviceHooks.addIdleReceiver)
            s_deviceHooks.addIdleReceiver(this);
        m_registeredHandler = true;
    }
    m_target = m_engine;
    m_syncActive.setValue(0);
    reconnectSync();

    const std::string section = settingsSection();
    const std::pair<const char*, UValue*> switches[] = {
        {"MetronomeOn", &m_metronomeOn}, {"PrecountOn", &m_precountOn},     {"EditMode", &m_editMode},
        {"UsePreRoll", &m_usePreRoll},   {"UsePostRoll", &m_usePostRoll},   {"RecordMode", &m_recordMode},
        {"CycleRecordMode", &m_cycleRecordMode}, {"RecordFromLeftLoc", &m_recordFromLeftLocator}};
    for (const auto& [name, value] : switches) {
        uint32_t number = 0;
        if (!m_settings->getNumber(section, name, number))
            number = 0; // a missing key counts as 0
        value->setValue(value->clamp(static_cast<int32_t>(number)));
    }
    applyRollSwitches();
    uint32_t code = 0;
    if (m_settings->getNumber(section, "TimeType", code))
        (void)commitFormat(m_timeFormat, code); // a code that is no format keeps the engine's
    if (m_settings->getNumber(section, "TimeType2", code))
        (void)commitFormat(m_timeFormat2, code);
    if (!m_metronome)
        m_metronome = findDeviceNamed("Metronome");
    tellMetronomeActivation();
    return true;
}

bool TransportDevice::deactivate()
{
    setSyncActive(false);
    m_timecodeSource = nullptr;
    m_target = m_engine;
    m_scrubProvider->detach();
    if (m_registeredHandler) {
        if (ICommandManager* commands = commandManager())
            commands->removeHandler(this);
        if (s_deviceHooks.removeIdleReceiver)
            s_deviceHooks.removeIdleReceiver(this);
        m_registeredHandler = false;
    }
    if (m_engine) {
        if (m_following) {
            m_engine->removeDependent(this);
            m_following = false;
        }
        zykStopFollowing(m_engine);
        m_engine->stopClock();
    }
    return true;
}

bool TransportDevice::reconnectSync()
{
    const bool wasPlaying = m_playing;
    m_frameRateQuestionSuppressed = false;
    readSyncSources();
    if (wasPlaying)
        m_transportPart.start();
    return true;
}

void TransportDevice::setMachineFlag(int32_t bit, bool on)
{
    m_machineFlags = on ? (m_machineFlags | bit) : (m_machineFlags & ~bit);
}

void TransportDevice::storeMachineFlags()
{
    const std::string section = settingsSection();
    const std::pair<const char*, int32_t> flags[] = {{"machfollowsmouse", kMachineFollowsMouse},
                                                     {"machfollowsjog", kMachineFollowsJog},
                                                     {"machsendshuttle", kMachineSendShuttle},
                                                     {"machsendstill", kMachineSendStill},
                                                     {"machallowcycle", kMachineAllowCycle}};
    for (const auto& [name, bit] : flags)
        (void)m_settings->setNumber(section, name, (m_machineFlags & bit) ? 1u : 0u);
}

void TransportDevice::applyDriverSettings()
{
    const std::string section = settingsSection();
    const std::pair<const char*, int32_t> values[] = {
        {"SyncActive", m_syncActive.getValue()},
        {"MetronomeOn", m_metronomeOn.getValue()},
        {"PrecountOn", m_precountOn.getValue()},
        {"EditMode", m_editMode.getValue()},
        {"UsePreRoll", m_usePreRoll.getValue()},
        {"UsePostRoll", m_usePostRoll.getValue()},
        {"RecordMode", m_recordMode.getValue()},
        {"CycleRecordMode", m_cycleRecordMode.getValue()},
        {"RecordFromLeftLoc", m_recordFromLeftLocator.getValue()},
        {"TimeType", static_cast<int32_t>(m_timeFormat.getFormat())},
        {"TimeType2", static_cast<int32_t>(m_timeFormat2.getFormat())},
    };
    for (const auto& [name, value] : values)
        (void)m_settings->setNumber(section, name, static_cast<uint32_t>(value));
}

// --- preferences

bool TransportDevice::returnsToStartOnStop()
{
    return s_returnToStart;
}

bool TransportDevice::deactivatesPunchInOnStop()
{
    return s_deactivatePunchIn;
}

bool TransportDevice::stopsAfterAutomaticPunchOut()
{
    return s_stopAfterPunchOut;
}

bool TransportDevice::stopsPlaybackWhileWinding()
{
    return s_stopWhileWinding;
}

void TransportDevice::offerPreferences()
{
    struct Flag {
        const char* label;
        bool (*read)();
        void (*write)(bool);
    };
    const Flag flags[] = {
        {"Return to Start Position on Stop", &readFlag<&s_returnToStart>, &writeFlag<&s_returnToStart>},
        {"Deactivate Punch In on Stop", &readFlag<&s_deactivatePunchIn>, &writeFlag<&s_deactivatePunchIn>},
        {"Stop after Automatic Punchout", &readFlag<&s_stopAfterPunchOut>, &writeFlag<&s_stopAfterPunchOut>},
        {"Stop playback while winding", &readFlag<&s_stopWhileWinding>, &writeFlag<&s_stopWhileWinding>},
    };
    for (const Flag& flag : flags) {
        FPreferenceOffer offer;
        offer.label = flag.label;
        offer.page = "Transport";
        offer.owner = "Transport";
        offer.key = flag.label; // the key is the English label
        offer.read = flag.read;
        offer.write = flag.write;
        FPreferenceRegistry::offer(offer);
    }
    FPreferenceOffer subframes;
    subframes.label = kShowSubframesPreferenceName;
    subframes.page = kShowSubframesPreferencePage;
    subframes.owner = kShowSubframesSettingsOwner;
    subframes.key = kShowSubframesSettingsKey;
    subframes.read = &getShowTimecodeSubframes;
    subframes.write = &setShowTimecodeSubframes;
    FPreferenceRegistry::offer(subframes);
}

// --- the component face

Orvantide::tresult TransportDevice::queryInterface(const Orvantide::TUID iid, void** obj)
{
    Orvantide::ITransportDevice2* face = &m_transportPart;
    if (Orvantide::offerInterface(iid, obj, static_cast<PDeviceNode*>(this),
                                  {{Orvantide::ITransportDevice2::iid, face},
                                   {Orvantide::ITransportDevice::iid, face}}))
        return Orvantide::kResultOk;
    return PDevice::queryInterface(iid, obj);
}

bool TransportDevice::TransportPart::start()
{
    TransportDevice& d = *m_owner;
    if (!d.m_target)
        return true;
    if (d.m_machineSlave) {
        d.m_target->transportStarted();
        return true;
    }
    d.m_start.setValueAndSend(1);
    return d.m_playing;
}

bool TransportDevice::TransportPart::stop()
{
    TransportDevice& d = *m_owner;
    d.m_machineStep = 0;
    if (!d.m_target)
        return true;
    if (d.m_machineSlave) {
        d.m_target->transportStopped();
    } else if (d.winding()) {
        d.m_displayTime.setTime(TTime(gSecondsDomain, d.m_scrubProvider->getShuttlePosition()));
    }
    d.m_start.setValue(0);
    d.m_stop.setValueAndSend(1);
    d.m_displayHold = 0.0;
    return d.m_machineSlave ? true : !d.m_playing;
}

void TransportDevice::TransportPart::commitSeconds(TTimeValue& value, double seconds)
{
    if (!std::isfinite(seconds))
        return;
    value.commitTime(TTime(gSecondsDomain, seconds));
}

void TransportDevice::TransportPart::setPosition(double seconds)
{
    if (std::isfinite(seconds))
        m_owner->locate(TTime(gSecondsDomain, seconds), kLocateOrdinary);
}

void TransportDevice::TransportPart::setDisplayPosition(double seconds)
{
    m_owner->showPosition(TTime(gSecondsDomain, seconds), false);
}

void TransportDevice::showSyncPosition(const TTime& position)
{
    const double seconds = position.getSeconds();
    if (!std::isfinite(seconds))
        return;
    // The reader's thread must not touch values; the newest position replaces one not yet shown.
    m_syncPosition.store(seconds, std::memory_order_relaxed);
    m_syncPositionPending.store(true, std::memory_order_release);
}

void TransportDevice::displayMessage(const char* text)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    auto* message = new FMessage("DisplayMessage");
    message->setStringArg("Text", text ? text : "");
    messenger->post(static_cast<PDeviceNode*>(this), message);
}

bool TransportDevice::setDetectedFrameRate(int32_t code)
{
    return m_detectedFrameRate.exchange(code, std::memory_order_relaxed) == code;
}

void TransportDevice::TransportPart::setCycleRange(double left, double right)
{
    if (!std::isfinite(left) || !std::isfinite(right))
        return;
    m_owner->setCycleRange(TTime(gSecondsDomain, left), TTime(gSecondsDomain, right), false);
}

void TransportDevice::TransportPart::setCycle(bool on)
{
    if (on && m_owner->m_oneButtonRecordArmed)
        return;
    m_owner->m_cycle.setValueAndSend(on ? 1 : 0);
}

bool TransportDevice::TransportPart::isCycle()
{
    if (m_owner->isMachineControlActive() && (m_owner->m_machineFlags & kMachineAllowCycle))
        return false;
    return m_owner->m_cycle.getValue() != 0;
}

Orvantide::IValue2* TransportDevice::TransportPart::findValue(const char* name)
{
    UValue* value = m_owner->findValue(name);
    return value ? value->getInterface() : nullptr;
}

void TransportDevice::addDisplay(Orvantide::ITransportDisplay* display)
{
    if (display)
        m_displays.push_back(display);
}

void TransportDevice::removeDisplay(Orvantide::ITransportDisplay* display)
{
    m_displays.erase(std::remove(m_displays.begin(), m_displays.end(), display), m_displays.end());
}

void TransportDevice::addQozClient(Orvantide::IQozTransportClient* client)
{
    if (client)
        m_qozSlaves.push_back(new TQozSlave(m_engine, client));
}

void TransportDevice::removeQozClient(Orvantide::IQozTransportClient* client)
{
    auto gone = std::stable_partition(m_qozSlaves.begin(), m_qozSlaves.end(),
                                      [client](TQozSlave* slave) { return slave->getClient() != client; });
    for (auto it = gone; it != m_qozSlaves.end(); ++it)
        (*it)->release();
    m_qozSlaves.erase(gone, m_qozSlaves.end());
}

namespace transportdevice_midi {
// MIDI tracks ask the record mode ("Replace" silences what a take is about to record over).
const bool s_recordModeSourceInstalled = [] {
    MMidiTrack::setRecordModeSource([]() -> int32_t {
        TransportDevice* device = TransportDevice::instance();
        return device ? device->getRecordMode() : 0;
    });
    return true;
}();
} // namespace transportdevice_midi
