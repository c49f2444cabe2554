#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "foundation/message/fmessenger.h"
#include "transport/devices/iqoztransportclient.h"
#include "transport/devices/tqozslave.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"

namespace transportdevice_test {

namespace {

// Holds one reference and releases it at the end of the test.
template <class T> struct Held {
    explicit Held(T* object) : p(object) {}
    ~Held() { p->release(); }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T* p;
};

// A synchronisation device that records the messages it is told.
class RecordingSyncDevice : public PDevice {
public:
    RecordingSyncDevice() : PDevice("Sync", nullptr) {}
    int32_t notify(FMessage& message) override
    {
        m_heard.push_back(message.getName().getText());
        return 1;
    }
    std::vector<std::string> m_heard;
};

std::vector<uint8_t> writeRecord(TransportDevice& device)
{
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        EXPECT_TRUE(device.writeObject(archive));
    }
    const uint8_t* data = stream.getData();
    return std::vector<uint8_t>(data, data + stream.getSize());
}

bool readRecord(TransportDevice& device, const std::vector<uint8_t>& bytes)
{
    FMemoryStream stream;
    EXPECT_TRUE(stream.setSize(static_cast<int64_t>(bytes.size())));
    if (!bytes.empty())
        std::memcpy(stream.getData(), bytes.data(), bytes.size());
    FObjectArchive archive(&stream, false);
    return device.readObject(archive);
}

UValue& param(TransportDevice& device, const char* key)
{
    UValue* value = device.parameterQuery(PDeviceNode::kQueryValueByKey, 0, key).value;
    EXPECT_NE(value, nullptr) << key;
    return *value;
}

TTimeValue& timeParam(TransportDevice& device, const char* key)
{
    return static_cast<TTimeValue&>(param(device, key));
}

// Switches with distinct settings, so that a record that reads back shows each one.
void setDistinctState(TransportDevice& device)
{
    param(device, "cycle").setValue(1);
    timeParam(device, "cycleLeftTime").setTime(TTime(gSecondsDomain, 2.0));
    timeParam(device, "cycleRightTime").setTime(TTime(gSecondsDomain, 6.5));
    param(device, "punchOut").setValue(1);
    timeParam(device, "preRoll").setTime(TTime(gSecondsDomain, 1.5));
    param(device, "metronomeOn").setValue(1);
    param(device, "precountOn").setValue(1);
    param(device, "usePostRoll").setValue(1);
    param(device, "recordMode").setValue(2);
    param(device, "cycleRecordMode").setValue(1);
}

struct Snapshot {
    int32_t cycle, punchOut, metronome, precount, usePostRoll, recordMode, cycleRecordMode;
    double left, right, preRoll;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(TransportDevice& device)
{
    return {param(device, "cycle").getValue(),        param(device, "punchOut").getValue(),
            param(device, "metronomeOn").getValue(),  param(device, "precountOn").getValue(),
            param(device, "usePostRoll").getValue(),  device.getRecordMode(),
            device.getCycleRecordMode(),              device.getLeftLocatorTime().getSeconds(),
            device.getRightLocatorTime().getSeconds(), device.getPreRollTime().getSeconds()};
}

// A Qoz client that records what it is told.
class RecordingQozClient : public Orvantide::IQozTransportClient {
public:
    explicit RecordingQozClient(double period) : m_period(period) {}
    void started() override { m_events.push_back("started"); }
    void stopped() override { m_events.push_back("stopped"); }
    void positioned(double seconds) override { m_events.push_back("positioned " + std::to_string(seconds)); }
    void tick(double project, double transport, double reference) override
    {
        m_ticks.push_back({project, transport, reference});
    }
    void jumped() override { m_events.push_back("jumped"); }
    double tickPeriod() override { return m_period; }

    struct Tick {
        double project, transport, reference;
    };
    double m_period;
    std::vector<std::string> m_events;
    std::vector<Tick> m_ticks;
};

// The engine on a manual clock, ticked by hand.
class QozEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
    }
    void TearDown() override
    {
        m_engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    void step(int32_t ticks = 1)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            m_clock.advance(10'000'000);
            m_engine->stepClock();
        }
    }
    // Locates and starts, then ticks until the engine runs (tasks follow the running time).
    void run()
    {
        m_engine->positionSet(TTime(gSecondsDomain, 2.0));
        m_engine->transportStarted();
        for (int32_t i = 0; i < 200 && m_engine->getEngineState() != TGTransport::EngineState::kRunning; ++i)
            step();
        ASSERT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kRunning);
    }
    platform::ManualClock m_clock;
    Orvantide::IPtr<TGTransport> m_engine;
};

} // namespace

// --- parameters

TEST(TransportDeviceParameters, TableHasTheRowsInOrder)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    struct Row {
        int32_t tag;
        const char* key;
    };
    const Row rows[] = {
        {4015, "start"}, {4016, "stop"}, {4017, "forward"}, {4018, "rewind"}, {4113, "fastForward"},
        {4112, "fastRewind"}, {1, "returnToZero"}, {2, "gotoEnd"}, {3, "gotoNextMarker"},
        {4, "gotoPrevMarker"}, {4019, "record"}, {4116, "onButtonRecord"}, {4096, "nudgeUp"},
        {4097, "nudgeDown"}, {5, "stepBar"}, {6, "stepBackBar"}, {4020, "punchIn"}, {4021, "punchOut"},
        {4022, "cycle"}, {4023, "time"}, {4102, "time2"}, {4024, "displayTime"}, {4028, "punchInTime"},
        {4029, "punchOutTime"}, {4030, "cycleLeftTime"}, {4031, "cycleRightTime"}, {4032, "preRoll"},
        {4033, "postRoll"}, {4025, "timeFormat"}, {4103, "timeFormat2"}, {4104, "timeDomain"},
        {4105, "timeDomain2"}, {4106, "swapTimeFormats"}, {4026, "tempo"}, {4027, "signature"},
        {4034, "syncActive"}, {4098, "message"}, {4099, "metronomeOn"}, {4100, "precountOn"},
        {4101, "masterOn"}, {4036, "editMode"}, {4037, "usePreRoll"}, {4038, "usePostRoll"},
        {4107, "recordMode"}, {4108, "cycleRecordMode"}, {4109, "recordFromLeftLocator"},
        {4110, "midiInActivity"}, {4111, "midiOutActivity"}, {1304, "markerButtonL"},
        {1305, "markerButtonR"}, {1200, "markerButton1"}, {1201, "markerButton2"},
        {1202, "markerButton3"}, {1203, "markerButton4"}, {1204, "markerButton5"},
        {1205, "markerButton6"}, {1206, "markerButton7"}, {1207, "markerButton8"},
        {1208, "markerButton9"}, {1209, "markerButton10"}, {1210, "markerButton11"},
        {1211, "markerButton12"}, {1212, "markerButton13"}, {1213, "markerButton14"},
        {1214, "markerButton15"}, {0, "markerWindow"},
    };
    static_assert(std::size(rows) == 66);
    EXPECT_EQ(device->parameterQuery(PDeviceNode::kQueryCount, 0, nullptr).number, 66);
    std::vector<UValue*> seen;
    for (int32_t i = 0; i < 66; ++i) {
        EXPECT_EQ(device->parameterQuery(PDeviceNode::kQueryTag, i, nullptr).number, rows[i].tag) << i;
        EXPECT_STREQ(device->parameterQuery(PDeviceNode::kQueryKey, rows[i].tag, nullptr).text, rows[i].key);
        UValue* value = device->parameterQuery(PDeviceNode::kQueryValue, rows[i].tag, nullptr).value;
        ASSERT_NE(value, nullptr) << rows[i].key;
        EXPECT_EQ(value->getTarget(), device.p) << rows[i].key;
        EXPECT_EQ(value->getTag(), rows[i].tag) << rows[i].key;
        for (UValue* other : seen)
            EXPECT_NE(other, value) << rows[i].key << " shares a value";
        seen.push_back(value);
    }
    EXPECT_EQ(device->parameterQuery(PDeviceNode::kQueryTag, 66, nullptr).number, -1);
}

TEST(TransportDeviceParameters, IntegerSetterIgnoresTheTimeDomain)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    const int32_t before = param(*device, "timeDomain").getValue();
    device->setParameterInt(TransportDevice::kTagTimeDomain, before + 3);
    EXPECT_EQ(param(*device, "timeDomain").getValue(), before);
    device->setParameterInt(4099, 1); // any other tag is set
    EXPECT_EQ(param(*device, "metronomeOn").getValue(), 1);
}

TEST(TransportDeviceParameters, ReactingSetReactsEvenWhenTheNumberStays)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    UValue& use = param(*device, "usePreRoll");
    UValue& amount = param(*device, "preRoll");
    EXPECT_FALSE(amount.isEnabled());
    use.setValue(1); // plain: no reaction
    EXPECT_FALSE(amount.isEnabled());
    use.getInterface()->setValue(1); // as a control sets it, the number unchanged
    EXPECT_TRUE(amount.isEnabled());
}

// --- project data

TEST(TransportDeviceProject, RecordReadsBack)
{
    Held<TransportDevice> source(new TransportDevice(nullptr));
    setDistinctState(*source);
    const auto bytes = writeRecord(*source);
    Held<TransportDevice> target(new TransportDevice(nullptr));
    ASSERT_TRUE(readRecord(*target, bytes));
    EXPECT_EQ(snapshot(*target), snapshot(*source));
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24, 0x54320001u)
        << "version word first, in the archive's byte order";
}

TEST(TransportDeviceProject, OldVersionLeavesTheLaterSwitches)
{
    Held<TransportDevice> source(new TransportDevice(nullptr));
    setDistinctState(*source);
    auto bytes = writeRecord(*source);
    // The older record: version 0x54320000, ending after the sync switch (five switches fewer).
    bytes[0] = 0x00;
    bytes.resize(bytes.size() - 5 * 4);
    Held<TransportDevice> target(new TransportDevice(nullptr));
    ASSERT_TRUE(readRecord(*target, bytes));
    EXPECT_EQ(target->getLeftLocatorTime().getSeconds(), 2.0);
    EXPECT_EQ(param(*target, "metronomeOn").getValue(), 1);
    EXPECT_EQ(param(*target, "precountOn").getValue(), 0);
    EXPECT_EQ(param(*target, "usePostRoll").getValue(), 0);
    EXPECT_EQ(target->getRecordMode(), 0);
    EXPECT_EQ(target->getCycleRecordMode(), 0);
}

TEST(TransportDeviceProject, BadRecordsChangeNothing)
{
    Held<TransportDevice> source(new TransportDevice(nullptr));
    setDistinctState(*source);
    const auto good = writeRecord(*source);
    Held<TransportDevice> target(new TransportDevice(nullptr));
    const Snapshot before = snapshot(*target);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(readRecord(*target, part)) << "cut at " << cut;
        ASSERT_EQ(snapshot(*target), before) << "cut at " << cut;
    }
    auto badVersion = good;
    badVersion[0] = 0x02;
    EXPECT_FALSE(readRecord(*target, badVersion));
    auto badMode = good;
    badMode[badMode.size() - 8] = 3; // record mode 3
    EXPECT_FALSE(readRecord(*target, badMode));
    EXPECT_EQ(snapshot(*target), before);
}

TEST(TransportDeviceProject, RefusesNonFiniteLocators)
{
    Held<TransportDevice> source(new TransportDevice(nullptr));
    timeParam(*source, "cycleLeftTime").setTime(TTime(gSecondsDomain, 3.0));
    auto bytes = writeRecord(*source);
    // Find the left locator's 3.0 and make it infinite.
    const double three = 3.0, inf = std::numeric_limits<double>::infinity();
    bool replaced = false;
    for (size_t i = 0; i + 8 <= bytes.size() && !replaced; ++i)
        if (std::memcmp(&bytes[i], &three, 8) == 0) {
            std::memcpy(&bytes[i], &inf, 8);
            replaced = true;
        }
    ASSERT_TRUE(replaced);
    Held<TransportDevice> target(new TransportDevice(nullptr));
    EXPECT_FALSE(readRecord(*target, bytes));
    EXPECT_EQ(target->getLeftLocatorTime().getSeconds(), 0.0);
}

TEST(TransportDeviceProject, AttributesKeepTheStoredKeys)
{
    Held<TransportDevice> source(new TransportDevice(nullptr));
    setDistinctState(*source);
    param(*source, "syncActive").setValue(1);
    param(*source, "punchOut").setValue(0); // the attribute form carries no punch switches
    FAttributes attributes;
    ASSERT_TRUE(source->storeAttributes(attributes));
    EXPECT_EQ(attributes.getInt64Value("AyncActive"), 1); // the key stored projects carry
    EXPECT_EQ(attributes.getInt64Value("CycleOn"), 1);
    EXPECT_FALSE(attributes.contains("UsePreRoll")); // off: absent
    EXPECT_FALSE(attributes.contains("PostRollTime")); // zero: absent
    EXPECT_TRUE(attributes.contains("RecordMode"));

    Held<TransportDevice> target(new TransportDevice(nullptr));
    timeParam(*target, "postRoll").setTime(TTime(gSecondsDomain, 4.0));
    ASSERT_TRUE(target->restoreAttributes(attributes));
    EXPECT_EQ(snapshot(*target), snapshot(*source));
    EXPECT_EQ(param(*target, "syncActive").getValue(), 1);
    EXPECT_EQ(target->getPostRollTime().getSeconds(), 0.0) << "a missing amount is 0";

    attributes.setInt64("RecordMode", 7);
    Held<TransportDevice> third(new TransportDevice(nullptr));
    const Snapshot before = snapshot(*third);
    EXPECT_FALSE(third->restoreAttributes(attributes));
    EXPECT_EQ(snapshot(*third), before);
}

// --- offsets

TEST(TransportDeviceOffsets, TimecodeWrapsBelowADay)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    using F = TTimeDomain::Format;
    for (F format : {F::kSeconds, F::kFrames24, F::kFrames25, F::kFrames2997, F::kFrames30}) {
        const TTimeDomain domain(format, 44100.0);
        // 25:00:00:00 counted in the format's own frames (29.97 counts 30 fps frames).
        const double perSecond = format == F::kFrames2997 ? 30.0 : format == F::kSeconds ? 1.0
                                                                                          : TTimeDomain::framesPerSecond(format);
        TTime time(domain, 25.0 * 3600.0 * perSecond);
        ASSERT_TRUE(device->removeTimecodeOffset(time));
        EXPECT_DOUBLE_EQ(time.getValue(), 3600.0 * perSecond) << static_cast<int>(format);
    }
    TTime huge(gSecondsDomain, 1e300);
    ASSERT_TRUE(device->removeTimecodeOffset(huge)); // ends, below a day
    EXPECT_LT(huge.getValue(), 86400.0);
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        TTime time(gSecondsDomain, bad);
        EXPECT_FALSE(device->removeTimecodeOffset(time));
    }
    ASSERT_TRUE(device->setTimecodeOffset(TTime(gSecondsDomain, 3600.0)));
    TTime time(gSecondsDomain, 7200.0);
    ASSERT_TRUE(device->removeTimecodeOffset(time));
    EXPECT_EQ(time.getValue(), 3600.0);
}

TEST(TransportDeviceOffsets, UnchangedTimecodeOffsetLeavesSyncAlone)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    Held<RecordingSyncDevice> source(new RecordingSyncDevice);
    device->setSyncDevices(source.p, nullptr);
    device->setSyncActive(true);
    ASSERT_EQ(source->m_heard, (std::vector<std::string>{"SyncActivate"}));
    ASSERT_TRUE(device->setTimecodeOffset(TTime(gSecondsDomain, 0.0)));
    EXPECT_EQ(source->m_heard.size(), 1u);
    ASSERT_TRUE(device->setTimecodeOffset(TTime(gSecondsDomain, 10.0)));
    EXPECT_EQ(source->m_heard, (std::vector<std::string>{"SyncActivate", "SyncDeactivate", "SyncActivate"}));
    EXPECT_EQ(param(*device, "syncActive").getValue(), 1);
}

// --- MIDI activity

TEST(TransportDeviceActivity, BumpsApplyAtTheIdleTick)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    UValue& meter = param(*device, "midiInActivity");
    FMessage idle("Idle");
    struct Case {
        int32_t level, bump, expected;
    };
    const Case cases[] = {{100, 64, 100}, {10, 64, 74}, {100, 120, 127}};
    for (const auto& c : cases) {
        meter.setValue(c.level);
        device->bumpMidiInActivity(c.bump);
        EXPECT_EQ(meter.getValue(), c.level) << "not before the idle tick";
        device->notify(idle);
        EXPECT_EQ(meter.getValue(), c.expected) << c.level << " + " << c.bump;
    }
}

// --- positions from other threads

TEST(TransportDeviceActivity, SyncPositionsAndBumpsFromAnotherThreadWaitForTheIdleTick)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    FMessage idle("Idle");
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int32_t i = 1; i <= 2000; ++i) {
            device->showSyncPosition(TTime(gSecondsDomain, i * 0.01));
            device->bumpMidiInActivity(5);
        }
        done = true;
    });
    // Meters fall at every tick without a bump, so whether the last tick still shows one depends on
    // timing: some tick must have shown the bumps.
    UValue& meter = param(*device, "midiInActivity");
    int64_t peak = 0;
    while (!done) {
        device->notify(idle); // the user-interface thread's tick runs meanwhile
        peak = std::max<int64_t>(peak, meter.getValue());
    }
    reader.join();
    device->notify(idle);
    peak = std::max<int64_t>(peak, meter.getValue());
    EXPECT_DOUBLE_EQ(device->getDisplayTime().getSeconds(), 20.0) << "the latest position wins";
    EXPECT_GT(peak, 0);
    device->showSyncPosition(TTime(gSecondsDomain, std::numeric_limits<double>::infinity()));
    device->notify(idle);
    EXPECT_DOUBLE_EQ(device->getDisplayTime().getSeconds(), 20.0) << "not finite: refused";
}

TEST(TransportDeviceActivity, DisplayedMessagesArriveThroughTheQueue)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    Held<TransportDevice> device(new TransportDevice(nullptr));
    auto& text = static_cast<UStringValue&>(param(*device, "message"));
    device->displayMessage("Locked");
    EXPECT_TRUE(text.getText().isEmpty()) << "not before delivery";
    messenger->dispatchPosted();
    EXPECT_TRUE(text.getText() == "Locked");
    device->displayMessage(nullptr);
    messenger->dispatchPosted();
    EXPECT_TRUE(text.getText().isEmpty());
}

// --- engine and time values

TEST(TransportDeviceLinks, InstalledWhileTheDeviceLives)
{
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    {
        Held<TransportDevice> device(new TransportDevice(engine.get()));
        EXPECT_EQ(TransportDevice::instance(), device.p);
        EXPECT_EQ(ITimeDisplaySettings::installed(), static_cast<ITimeDisplaySettings*>(device.p));
        EXPECT_EQ(device->getTimeFormatParameter(), &param(*device, "timeFormat"));
        timeParam(*device, "displayTime").setTime(TTime(gSecondsDomain, 12.5));
        EXPECT_EQ(device->getDisplayedTime(), 12.5);
    }
    EXPECT_EQ(TransportDevice::instance(), nullptr);
    EXPECT_EQ(ITimeDisplaySettings::installed(), nullptr);
}

// --- activation and settings

TEST(TransportDeviceSettings, ActivationReadsAndStoringWritesTheSection)
{
    TempFolder folder;
    platform::Settings settings(folder.file("settings.conf"));
    const std::string section = TransportDevice::settingsSection();
    ASSERT_TRUE(settings.setNumber(section, "MetronomeOn", 1));
    ASSERT_TRUE(settings.setNumber(section, "RecordMode", 2));
    ASSERT_TRUE(settings.setNumber(section, "TimeType", 3));   // 25 fps
    ASSERT_TRUE(settings.setNumber(section, "TimeType2", 99)); // no format: kept
    ASSERT_TRUE(settings.setNumber(section, "LockFrames", 7));

    platform::ManualClock clock;
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->setTimeSource(&clock);
    engine->startClock(false);
    Held<TransportDevice> device(new TransportDevice(engine.get(), &settings));
    param(*device, "editMode").setValue(1); // a missing key counts as 0
    ASSERT_TRUE(device->activate());
    EXPECT_EQ(param(*device, "metronomeOn").getValue(), 1);
    EXPECT_EQ(param(*device, "editMode").getValue(), 0);
    EXPECT_EQ(device->getRecordMode(), 2);
    EXPECT_EQ(static_cast<TTimeFormatValue&>(param(*device, "timeFormat")).getFormat(), TTimeDomain::kFrames25);
    EXPECT_EQ(engine->getDisplayDomain().getFormat(), TTimeDomain::kFrames25) << "the engine follows";
    EXPECT_EQ(static_cast<TTimeFormatValue&>(param(*device, "timeFormat2")).getFormat(), TTimeDomain::kSeconds);

    param(*device, "precountOn").setValue(1);
    device->applyDriverSettings();
    uint32_t number = 0;
    EXPECT_TRUE(settings.getNumber(section, "PrecountOn", number));
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(settings.getNumber(section, "TimeType", number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(settings.getNumber(section, "SyncActive", number));
    EXPECT_EQ(number, 0u);
    EXPECT_TRUE(device->deactivate());
    EXPECT_FALSE(engine->isClockStarted());
}

TEST(TransportDeviceSettings, PreferencesWaitForTheManager)
{
    ASSERT_EQ(FPreferenceRegistry::installedManager(), nullptr);
    FPreferenceRegistry::clearWaiting();
    TransportDevice::offerPreferences();
    const auto offers = FPreferenceRegistry::waiting();
    FPreferenceRegistry::clearWaiting();
    const char* const labels[] = {"Return to Start Position on Stop", "Deactivate Punch In on Stop",
                                  "Stop after Automatic Punchout", "Stop playback while winding",
                                  "Show Timecode Subframes"};
    ASSERT_EQ(offers.size(), std::size(labels));
    for (size_t i = 0; i < offers.size(); ++i) {
        EXPECT_EQ(offers[i].label, labels[i]);
        EXPECT_EQ(offers[i].page, "Transport");
        EXPECT_EQ(offers[i].key, labels[i]);
    }
    EXPECT_FALSE(offers[0].read()); // off by default
    EXPECT_TRUE(offers[1].read());  // on by default
    offers[0].write(true);
    EXPECT_TRUE(TransportDevice::returnsToStartOnStop());
    offers[0].write(false);
}

// --- the component face

TEST(TransportDeviceFace, BothIdentifiersAnswerTheFace)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    for (const auto& iid : {Orvantide::ITransportDevice2::iid, Orvantide::ITransportDevice::iid}) {
        void* face = nullptr;
        ASSERT_EQ(device->queryInterface(iid, &face), Orvantide::kResultOk);
        EXPECT_EQ(face, device->getTransportInterface());
        device->getTransportInterface()->release();
    }
    void* connector = nullptr;
    ASSERT_EQ(device->queryInterface(Orvantide::IConnector::iid, &connector), Orvantide::kResultOk) << "others as a device";
    static_cast<Orvantide::IConnector*>(connector)->release();
}

TEST(TransportDeviceFace, ComponentsFindTheFaceByItsIdentifier)
{
    runStartupFunctions();
    EXPECT_EQ(createHostClassObject(Orvantide::ITransportDevice2::iid), nullptr) << "no device yet";
    Held<TransportDevice> device(new TransportDevice(nullptr));
    Orvantide::FUnknown* face = createHostClassObject(Orvantide::ITransportDevice2::iid);
    EXPECT_EQ(face, device->getTransportInterface());
    if (face)
        face->release();
}

TEST(TransportDeviceFace, SettersReachTheParameters)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    Orvantide::ITransportDevice2* face = device->getTransportInterface();
    face->setPreRollOn(true);
    EXPECT_TRUE(param(*device, "preRoll").isEnabled()) << "a reacting set";
    face->setPreRoll(2.5);
    EXPECT_EQ(face->getPreRoll(), 2.5);
    face->setPreRoll(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(face->getPreRoll(), 2.5);
    face->setCycleRange(1.0, 3.0);
    EXPECT_EQ(face->getCycleStart(), 1.0);
    EXPECT_EQ(face->getCycleEnd(), 3.0);
    EXPECT_EQ(face->findValue("prerolling"), device->getPrerollingValue().getInterface());
    EXPECT_EQ(face->findValue("cycle"), param(*device, "cycle").getInterface());
    EXPECT_EQ(face->findValue("nothing"), nullptr);
}

TEST(TransportDeviceFace, CycleOnIsRefusedWhileOneButtonRecordIsArmed)
{
    Held<TransportDevice> device(new TransportDevice(nullptr));
    Orvantide::ITransportDevice2* face = device->getTransportInterface();
    device->setOneButtonRecordArmed(true);
    face->setCycle(true);
    EXPECT_FALSE(face->isCycle());
    param(*device, "cycle").setValue(1);
    face->setCycle(false); // switching off always applies
    EXPECT_FALSE(face->isCycle());
    device->setOneButtonRecordArmed(false);
    face->setCycle(true);
    EXPECT_TRUE(face->isCycle());
}

// --- Qoz clients

TEST_F(QozEngine, SlavesTickWithTheThreeTimes)
{
    Held<TransportDevice> device(new TransportDevice(m_engine.get()));
    RecordingQozClient ticking(0.05), quiet(0.0);
    device->getTransportInterface()->addQozClient(&ticking);
    device->getTransportInterface()->addQozClient(&quiet);
    run();
    step(30);
    EXPECT_GE(ticking.m_ticks.size(), 4u);
    for (const auto& tick : ticking.m_ticks) {
        EXPECT_EQ(tick.project, m_engine->eternalToProject(tick.transport));
        EXPECT_EQ(tick.reference, m_engine->toReference(tick.transport));
    }
    EXPECT_TRUE(quiet.m_ticks.empty()) << "period 0: no ticks";
    EXPECT_FALSE(quiet.m_events.empty()) << "but the notices";
}

TEST_F(QozEngine, RemovingAClientRemovesEachOfItsSlaves)
{
    Held<TransportDevice> device(new TransportDevice(m_engine.get()));
    RecordingQozClient twice(0.05), other(0.05);
    auto* face = device->getTransportInterface();
    face->addQozClient(&twice);
    face->addQozClient(&other);
    face->addQozClient(&twice);
    const int32_t tasks = m_engine->countTasks();
    face->removeQozClient(&twice);
    EXPECT_EQ(device->countQozSlaves(), 1);
    EXPECT_EQ(m_engine->countTasks(), tasks - 2);
    run();
    step(10);
    EXPECT_TRUE(twice.m_ticks.empty());
    EXPECT_FALSE(other.m_ticks.empty());
}

TEST_F(QozEngine, ACopyOwnsNoTask)
{
    RecordingQozClient client(0.05);
    const int32_t before = m_engine->countTasks();
    {
        Held<TQozSlave> slave(new TQozSlave(m_engine.get(), &client));
        EXPECT_TRUE(slave->hasTask());
        Held<TQozSlave> copy(static_cast<TQozSlave*>(slave->clone()));
        EXPECT_FALSE(copy->hasTask());
        EXPECT_EQ(copy->getClient(), &client);
    }
    EXPECT_EQ(m_engine->countTasks(), before) << "the task went once, with its owner";
}

} // namespace transportdevice_test
