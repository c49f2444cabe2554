#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/value/icontroller.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "project/mmarkertrack.h"
#include "studio/devices/pdevicelist.h"
#include "project/gcommandmanager.h"
#include "studio/studio/iaction.h"
#include "studio/studio/icommandmanager.h"
#include "studio/studio/istudiohost.h"
#include "transport/devices/ishuttleclockprovider.h"
#include "transport/devices/itransportcontrolmaster.h"
#include "transport/devices/tests/testdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/itransport.h"
#include "transport/time/tgtransport.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttimedomain.h"

namespace transportdevicereactions_test {

namespace {

using State = TGTransport::EngineState;

// A studio device that records the messages it is told (the metronome, a timecode source).
class RecordingDevice : public PDevice {
public:
    explicit RecordingDevice(const char* name) : PDevice(name, nullptr) {}
    int32_t notify(FMessage& message) override
    {
        std::string heard = message.getName().getText();
        if (message.hasName("Record with Preroll"))
            heard += " " + std::to_string(message.getInt64Arg("State"));
        m_heard.push_back(heard);
        return 1;
    }
    std::vector<std::string> m_heard;
};

using DeviceList = TestDeviceList;

// The keyboard as the studio host reports it.
class Keys : public IStudioHost {
public:
    Keys() { m_previous = setStudioHost(this); }
    ~Keys() { setStudioHost(m_previous); }
    int32_t getKeyModifiers() override { return m_modifiers; }
    int32_t m_modifiers = 0;
    IStudioHost* m_previous = nullptr;
};

// An external machine under machine control: it records the commands it gets and, when it
// forwards, passes start, stop and locate on to the engine, which follows the machine as
// synchronisation would.
class FakeMachine : public ITransport, public ITransportControlMaster {
public:
    FakeMachine(TGTransport* engine, bool forwards) : m_engine(engine), m_forwards(forwards) {}
    bool transportStarted() override { return record("start"), !m_forwards || m_engine->transportStarted(); }
    bool transportStopped() override { return record("stop"), !m_forwards || m_engine->transportStopped(); }
    bool positionSet(const TTime& position) override
    {
        record("locate " + std::to_string(position.getSeconds()));
        return !m_forwards || m_engine->positionSet(position);
    }
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }
    bool shuttle(double) override { return false; }
    bool wind(double speed) override
    {
        record("wind " + std::to_string(speed));
        return m_acceptsWind;
    }
    bool sendPosition() override { return record("send position"), true; }
    void record(const std::string& text) { m_heard.push_back(text); }

    TGTransport* m_engine;
    bool m_forwards;
    bool m_acceptsWind = true;
    std::vector<std::string> m_heard;
};

// A marker track with position markers (ids from 1) and no cycle markers; counts its references.
class FakeMarkers : public Orvantide::IMarkerTrack {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void**) override
    {
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_references); }
    uint32_t release() override { return static_cast<uint32_t>(--m_references); }
    int32_t getMarkerCount() override { return static_cast<int32_t>(m_markers.size()); }
    void setMarker(double seconds, int32_t id) override { m_set.push_back({id, seconds}); }
    bool getMarkerPosition(int32_t id, double& seconds) override
    {
        if (id < 1 || id > getMarkerCount())
            return false;
        seconds = m_markers[static_cast<size_t>(id - 1)];
        return true;
    }
    bool getNeighbourMarker(int32_t direction, double& seconds) override
    {
        const double from = seconds;
        bool found = false;
        for (double marker : m_markers)
            if (direction == kNext ? marker > from && (!found || marker < seconds)
                                   : marker < from && (!found || marker > seconds)) {
                seconds = marker;
                found = true;
            }
        return found;
    }
    int32_t getCycleMarkerCount() override { return static_cast<int32_t>(m_ranges.size()); }
    void insertCycleMarker(double start, double end) override { m_ranges.push_back({start, end}); }
    bool getCycleMarkerRange(int32_t id, double& start, double& end) override
    {
        if (id < 1 || id > getCycleMarkerCount())
            return false;
        start = m_ranges[static_cast<size_t>(id - 1)].first;
        end = m_ranges[static_cast<size_t>(id - 1)].second;
        return true;
    }
    void openMarkerWindow() override { ++m_windowsOpened; }

    int32_t m_references = 1;
    int32_t m_windowsOpened = 0;
    std::vector<double> m_markers;
    std::vector<std::pair<double, double>> m_ranges;
    std::vector<std::pair<int32_t, double>> m_set;
};

// A tempo map of one tempo whose fixed-tempo mode can be switched, as a project's tempo track.
class SwitchableTempo : public TSingleTempoTrack {
public:
    SwitchableTempo() : TSingleTempoTrack(120.0f) {}
    void setFixedMode(bool fixed) override { m_fixed = fixed; }
    bool isFixedMode() override { return m_fixed; }
    void setFixedTempo(float tempo) override
    {
        m_fixedTempo = tempo;
        TSingleTempoTrack::setFixedTempo(tempo);
    }
    bool m_fixed = false;
    float m_fixedTempo = 0.0f;
};

// Sets a "Transport" preference through its offer and restores it when the scope ends.
class Preference {
public:
    Preference(const char* label, bool on)
    {
        FPreferenceRegistry::clearWaiting();
        TransportDevice::offerPreferences();
        for (const FPreferenceOffer& offer : FPreferenceRegistry::waiting())
            if (offer.label == label)
                m_offer = offer;
        FPreferenceRegistry::clearWaiting();
        EXPECT_TRUE(m_offer.write) << label;
        if (m_offer.write) {
            m_was = m_offer.read();
            m_offer.write(on);
        }
    }
    ~Preference()
    {
        if (m_offer.write)
            m_offer.write(m_was);
    }

private:
    FPreferenceOffer m_offer;
    bool m_was = false;
};

// The device over the real engine on a manual clock, activated in a studio of recording devices.
// Each tick advances the clock by 10 ms, lets the engine run its tick, delivers the deferred
// changes (the engine's state notices) and sends the device "Idle".
class ReactionsOnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_metronome = new RecordingDevice("Metronome");
        m_timecode = new RecordingDevice("MTC");
        ASSERT_TRUE(m_studio.addDevice(m_metronome, 0));
        ASSERT_TRUE(m_studio.addDevice(m_timecode, 0));
        ASSERT_TRUE(m_settings.setText(TransportDevice::settingsSection(), "TimecodeSource", "MTC"));
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
        m_device = new TransportDevice(m_engine.get(), &m_settings);
        // The user-interface thread waits while the timer thread runs the queue: one engine tick.
        m_device->setCommandWait([this] {
            m_clock.advance(10'000'000);
            m_engine->stepClock();
        });
        ASSERT_TRUE(m_device->activate());
        m_device->setDisplayFormat(static_cast<int32_t>(TTimeDomain::kSeconds));
        settle();
    }
    void TearDown() override
    {
        // A test's machine has gone with the test.
        m_device->setMachineSlave(nullptr);
        m_device->setTransportTarget(nullptr);
        m_device->deactivate();
        m_device->release();
        m_engine = {};
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }

    void tick(int32_t count = 1)
    {
        FMessage idle("Idle");
        for (int32_t i = 0; i < count; ++i) {
            m_clock.advance(10'000'000);
            m_engine->stepClock();
            FDependencies::instance()->deliverDeferredChanges();
            m_device->notify(idle);
        }
    }
    // Ticks until the queue is done and the engine runs, or stands (stopped or located), at most
    // 10 s of clock.
    bool reached(bool running) const
    {
        const State state = m_engine->getEngineState();
        return !m_engine->hasPendingCommands() &&
               (running ? state == State::kRunning : state == State::kStopped || state == State::kLocated);
    }
    void settle(bool running = false)
    {
        for (int32_t i = 0; i < 1000 && !reached(running); ++i)
            tick();
        tick();
        ASSERT_TRUE(reached(running)) << static_cast<int>(m_engine->getEngineState());
    }
    void runUntil(double seconds)
    {
        for (int32_t i = 0; i < 3000 && m_engine->getPositionSeconds() < seconds; ++i)
            tick();
        ASSERT_GE(m_engine->getPositionSeconds(), seconds);
    }
    UValue& param(const char* key)
    {
        UValue* value = m_device->parameterQuery(PDeviceNode::kQueryValueByKey, 0, key).value;
        EXPECT_NE(value, nullptr) << key;
        return *value;
    }
    TTimeValue& timeParam(const char* key) { return static_cast<TTimeValue&>(param(key)); }
    // As a control sets it: the device reacts.
    void press(const char* key, int32_t value = 1) { param(key).getInterface()->setValue(value); }
    void commitSeconds(const char* key, double seconds)
    {
        timeParam(key).commitTime(TTime(gSecondsDomain, seconds));
    }
    double secondsOf(const char* key) { return timeParam(key).getTime().getSeconds(); }
    // Locates the stopped transport and lets the engine get there.
    void locateTo(double seconds)
    {
        m_device->locate(TTime(gSecondsDomain, seconds), TransportDevice::kLocateOrdinary);
        settle();
    }
    void startAndRun()
    {
        press("start");
        settle(true);
    }
    std::vector<std::string>& heard() { return m_metronome->m_heard; }

    TempFolder m_folder;
    platform::Settings m_settings{m_folder.file("settings.conf")};
    DeviceList m_studio;
    RecordingDevice* m_metronome = nullptr;
    RecordingDevice* m_timecode = nullptr;
    platform::ManualClock m_clock;
    Orvantide::IPtr<TGTransport> m_engine;
    TransportDevice* m_device = nullptr;
};

// One suite per behaviour, each over the same studio.
class ReactionsStartStop : public ReactionsOnEngine {};
class ReactionsWind : public ReactionsOnEngine {};
class ReactionsRecord : public ReactionsOnEngine {};
class ReactionsNudge : public ReactionsOnEngine {};
class ReactionsDisplay : public ReactionsOnEngine {};
class ReactionsValues : public ReactionsOnEngine {};
class ReactionsLocators : public ReactionsOnEngine {};
class ReactionsMachine : public ReactionsOnEngine {};
class ReactionsSetup : public ReactionsOnEngine {};

} // namespace

// --- start and stop

TEST_F(ReactionsStartStop, StartRunsFromThePositionAndTheButtonsFollowTheEngine)
{
    locateTo(3.0);
    EXPECT_EQ(param("stop").getValue(), 1);
    startAndRun();
    EXPECT_TRUE(m_device->isPlaying());
    EXPECT_EQ(param("start").getValue(), 1);
    EXPECT_EQ(param("stop").getValue(), 0);
    EXPECT_EQ(m_device->getStartPosition().getSeconds(), 3.0);
    tick(50);
    EXPECT_GT(secondsOf("displayTime"), 3.0) << "the display follows the running engine";
    EXPECT_NEAR(secondsOf("displayTime"), m_engine->getPositionSeconds(), 0.011);
}

TEST_F(ReactionsStartStop, StopTwiceReturnsToWhereTheStartBegan)
{
    locateTo(2.0);
    startAndRun();
    runUntil(3.0);
    press("stop");
    settle();
    const double stoppedAt = m_engine->getPositionSeconds();
    EXPECT_GT(stoppedAt, 2.9) << "the first stop stays where playback stopped";
    EXPECT_NEAR(secondsOf("time"), stoppedAt, 0.011);
    EXPECT_FALSE(m_device->isPlaying());
    EXPECT_EQ(param("start").getValue(), 0);
    press("stop");
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 2.0);
    EXPECT_EQ(secondsOf("time"), 2.0);
    EXPECT_EQ(secondsOf("displayTime"), 2.0);
}

TEST_F(ReactionsStartStop, StopReturnsToTheStartPositionOnlyWithThePreference)
{
    for (bool returns : {false, true}) {
        Preference preference("Return to Start Position on Stop", returns);
        locateTo(1.0);
        startAndRun();
        runUntil(2.0);
        press("stop");
        settle();
        if (returns)
            EXPECT_EQ(m_engine->getPositionSeconds(), 1.0);
        else
            EXPECT_GT(m_engine->getPositionSeconds(), 1.9);
        EXPECT_NEAR(secondsOf("displayTime"), m_engine->getPositionSeconds(), 1e-9) << returns;
    }
}

TEST_F(ReactionsStartStop, APositionChangeWhileRunningRestartsFromThere)
{
    locateTo(0.0);
    startAndRun();
    commitSeconds("time", 8.0); // a typed position
    settle(true);
    EXPECT_GE(m_engine->getPositionSeconds(), 8.0);
    EXPECT_LT(m_engine->getPositionSeconds(), 8.5);
    EXPECT_EQ(m_device->getStartPosition().getSeconds(), 8.0);
}

// --- winding

TEST_F(ReactionsWind, RewindStopsAtZeroAndReleasesItsButton)
{
    locateTo(1.0);
    press("rewind");
    EXPECT_TRUE(m_device->isWindingBackward());
    tick(30); // 4 s per second of clock: 0.3 s of clock passes 1 s of position
    EXPECT_EQ(secondsOf("displayTime"), 0.0);
    EXPECT_EQ(param("rewind").getValue(), 0);
    EXPECT_FALSE(m_device->isWindingBackward());
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 0.0) << "the release locates where the display stands";
}

TEST_F(ReactionsWind, WindMovesTheDisplayAndTheReleaseLocatesThere)
{
    struct Case {
        const char* button;
        int32_t modifiers;
        double secondsPerSecond;
    };
    Keys keys;
    const Case cases[] = {
        {"forward", 0, 4.0}, {"forward", TransportDevice::kModifierShift, 16.0}, {"fastForward", 0, 16.0}};
    for (const Case& c : cases) {
        locateTo(10.0);
        keys.m_modifiers = c.modifiers;
        press(c.button);
        keys.m_modifiers = 0;
        tick(50);
        const double shown = secondsOf("displayTime");
        EXPECT_NEAR(shown, 10.0 + 0.5 * c.secondsPerSecond, 0.1) << c.button << " " << c.modifiers;
        press(c.button, 0);
        EXPECT_FALSE(m_device->isWindingForward());
        settle();
        EXPECT_NEAR(m_engine->getPositionSeconds(), shown, 1e-9) << c.button;
    }
}

TEST_F(ReactionsWind, AnInstalledProviderGetsTheShuttleValueAndTheWinds)
{
    class Provider : public IShuttleClockProvider {
    public:
        void detach() override { m_calls.push_back("detach"); }
        void setSpeed(double) override {}
        void startShuttle(double position, double, int, double speed) override
        {
            m_calls.push_back("start " + std::to_string(position) + " " + std::to_string(speed));
        }
        void stopShuttle() override { m_calls.push_back("stop"); }
        void setShuttlePosition(const TTime&) override {}
        double getShuttlePosition() override { return 2.5; }
        void setScrubbing(bool) override {}
        void attach(UAlphaValue* shuttle) override { m_shuttle = shuttle; }
        std::vector<std::string> m_calls;
        UAlphaValue* m_shuttle = nullptr;
    } provider;
    locateTo(2.0);
    m_device->setScrubClockProvider(&provider);
    EXPECT_EQ(provider.m_shuttle, &m_device->getShuttleValue());
    EXPECT_EQ(m_device->getShuttleValue().getValue(), 500) << "at rest";
    press("rewind");
    tick();
    EXPECT_EQ(secondsOf("displayTime"), 2.5) << "the display follows the provider";
    press("rewind", 0);
    m_device->deactivate();
    EXPECT_EQ(provider.m_calls,
              (std::vector<std::string>{"start " + std::to_string(2.0) + " " + std::to_string(-4.0), "stop",
                                        "detach"}));
    m_device->setScrubClockProvider(nullptr);
    EXPECT_NE(m_device->getScrubClockProvider(), &provider);
    ASSERT_TRUE(m_device->activate());
}

TEST_F(ReactionsWind, StopTwiceAfterAWindReleasesTheWindButtons)
{
    locateTo(5.0);
    press("forward");
    tick(10);
    press("stop");
    EXPECT_EQ(param("forward").getValue(), 0);
    EXPECT_FALSE(m_device->isWindingForward());
    settle();
    EXPECT_GT(m_engine->getPositionSeconds(), 5.0) << "released where the display stood, not sent back";
}

// --- recording

TEST_F(ReactionsRecord, RecordWithPreRollInSecondsStartsEarlierAndRecordsFromThePosition)
{
    locateTo(6.0);
    press("usePreRoll");
    commitSeconds("preRoll", 2.0);
    press("record");
    EXPECT_EQ(m_engine->getLocatedTarget(), 4.0) << "located at the position minus the pre-roll";
    EXPECT_EQ(heard().back(), "Record with Preroll 1");
    EXPECT_TRUE(m_device->isRecordingState());
    settle(true);
    runUntil(5.5);
    EXPECT_FALSE(m_engine->isRecording()) << "not during the pre-roll";
    runUntil(6.1);
    EXPECT_TRUE(m_engine->isRecording());
    press("stop");
    settle();
    EXPECT_FALSE(m_engine->isRecording());
    EXPECT_EQ(param("record").getValue(), 0);
}

TEST_F(ReactionsRecord, RecordWithPreRollInBarsCountsBackWholeBarsOfTheTempoMap)
{
    auto tempo = Orvantide::IPtr<SwitchableTempo>::adopt(new SwitchableTempo);
    tempo->m_fixed = true;
    tempo->setFixedTempo(60.0f); // a 4/4 bar lasts 4 s
    m_engine->setTempoTrack(tempo.get());
    locateTo(10.0);
    m_device->setDisplayFormat(static_cast<int32_t>(TTimeDomain::kMusical));
    press("usePreRoll");
    timeParam("preRoll").commitTime(TTime(m_engine->getProjectDomain(), 1920.0)); // one bar
    EXPECT_TRUE(timeParam("preRoll").getDomain().isMusical()) << "shown in bars and beats";
    press("record");
    EXPECT_NEAR(m_engine->getLocatedTarget(), 6.0, 1e-9);
    settle(true);
    runUntil(10.1);
    EXPECT_TRUE(m_engine->isRecording());
}

TEST_F(ReactionsRecord, RecordFromTheLeftLocatorLocatesThereFirst)
{
    m_device->setCycleRange(TTime(gSecondsDomain, 3.0), TTime(gSecondsDomain, 8.0), false);
    press("recordFromLeftLocator");
    locateTo(6.0);
    press("record");
    EXPECT_EQ(m_device->getStartPosition().getSeconds(), 3.0);
    EXPECT_EQ(m_engine->getPositionSeconds(), 3.0) << "located before the start";
    settle(true);
    EXPECT_TRUE(m_engine->isRecording());
    EXPECT_LT(m_engine->getPositionSeconds(), 3.5);
}

TEST_F(ReactionsStartStop, PunchInIsSwitchedOffAtStopOnlyWithThePreference)
{
    for (bool deactivates : {true, false}) {
        Preference preference("Deactivate Punch In on Stop", deactivates);
        press("punchIn");
        ASSERT_TRUE(m_engine->isPunchIn());
        locateTo(0.0);
        startAndRun();
        press("stop");
        settle();
        EXPECT_EQ(param("punchIn").getValue(), deactivates ? 0 : 1) << deactivates;
        EXPECT_EQ(m_engine->isPunchIn(), !deactivates) << deactivates;
    }
}

TEST_F(ReactionsRecord, AutomaticPunchOutSetsTheStopTimeUnlessCycling)
{
    Preference preference("Stop after Automatic Punchout", true);
    m_device->setCycleRange(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 4.0), false);
    commitSeconds("postRoll", 0.5);
    press("punchOut");
    struct Case {
        bool postRoll, cycle;
        double stopTime;
    };
    for (const Case c : {Case{false, false, 4.0}, Case{true, false, 4.5}, Case{false, true, -1.0}}) {
        locateTo(0.0);
        press("usePostRoll", c.postRoll);
        press("cycle", c.cycle);
        press("record");
        EXPECT_EQ(m_engine->getStopTime(), c.stopTime) << c.postRoll << c.cycle;
        press("stop");
        settle();
    }
    // Playing with no cycle runs to the stop time and stops there.
    press("cycle", 0);
    press("usePostRoll", 0);
    locateTo(0.0);
    press("record");
    settle(true);
    settle(false);
    EXPECT_NEAR(m_engine->getPositionSeconds(), 4.0, 0.011);
}

TEST_F(ReactionsRecord, OneButtonRecordNeedsALeftLocatorAboveZero)
{
    m_device->setCycleRange(TTime(gSecondsDomain, 0.0), TTime(gSecondsDomain, 4.0), false);
    press("onButtonRecord");
    EXPECT_EQ(param("record").getValue(), 0);
    EXPECT_EQ(param("punchOut").getValue(), 0);
    EXPECT_FALSE(m_device->isOneButtonRecordArmed());

    m_device->setCycleRange(TTime(gSecondsDomain, 2.0), TTime(gSecondsDomain, 4.0), false);
    press("cycle");
    press("onButtonRecord");
    EXPECT_EQ(param("cycle").getValue(), 0);
    EXPECT_EQ(param("punchOut").getValue(), 1);
    EXPECT_EQ(secondsOf("punchOutTime"), 4.0);
    EXPECT_EQ(param("record").getValue(), 1);
    EXPECT_TRUE(m_device->isOneButtonRecordArmed());
    press("cycle");
    EXPECT_EQ(param("cycle").getValue(), 0) << "no cycle while armed";
    press("stop");
    EXPECT_EQ(param("punchOut").getValue(), 0) << "stop disarms";
    EXPECT_FALSE(m_device->isOneButtonRecordArmed());
}

TEST_F(ReactionsRecord, PrecountMovesTheStartToTheBarAndCountsIn)
{
    press("precountOn");
    struct Case {
        double from, start;
    };
    // 120 quarter notes per minute, 4/4: a bar lasts 2 s.
    // Just before a bar line the bar one tick later is taken.
    for (const Case c : {Case{5.0, 4.0}, Case{6.0, 6.0}, Case{5.9995, 6.0}}) {
        locateTo(c.from);
        heard().clear();
        press("record");
        EXPECT_TRUE(m_device->isCountingIn()) << c.from;
        EXPECT_EQ(heard().back(), "CountIn");
        EXPECT_EQ(m_device->getStartPosition().getSeconds(), c.start);
        EXPECT_EQ(m_engine->getPositionSeconds(), c.start) << "located, the engine's queue waited for";
        EXPECT_FALSE(m_engine->isRecording());
        press("stop");
        EXPECT_EQ(heard().back(), "CountInStop");
        EXPECT_FALSE(m_device->isCountingIn());
        EXPECT_EQ(param("stop").getValue(), 1);
        settle();
    }
}

TEST_F(ReactionsRecord, ThePreRollAndThePrecountExcludeEachOther)
{
    press("precountOn");
    press("usePreRoll");
    EXPECT_EQ(param("precountOn").getValue(), 0);
    press("precountOn");
    EXPECT_EQ(param("usePreRoll").getValue(), 0);
    EXPECT_EQ(heard().back(), "Activate");
    press("precountOn", 0);
    EXPECT_EQ(heard().back(), "Deactivate");
}

// --- nudging

TEST_F(ReactionsNudge, NudgeStepsOneUnitOfTheDisplayFormat)
{
    struct Case {
        TTimeDomain::Format format;
        double from, up, down;
    };
    const double sample = 1.0 / 44100.0;
    const Case cases[] = {
        {TTimeDomain::kMusical, 3.0, 4.0, 2.0}, // bars of 2 s
        {TTimeDomain::kMusical, 4.0, 6.0, 2.0}, // on a bar line: the next and previous bars
        {TTimeDomain::kSeconds, 3.25, 4.25, 2.25},
        {TTimeDomain::kFrames25, 10.03, 10.08, 10.0}, // 250.75 frames: snapped to frame 251 first
        {TTimeDomain::kSamples, 1.0, 1.0 + sample, 1.0 - sample},
    };
    for (const Case& c : cases) {
        m_device->setDisplayFormat(static_cast<int32_t>(c.format));
        for (int32_t direction : {1, -1}) {
            locateTo(c.from);
            press(direction > 0 ? "nudgeUp" : "nudgeDown");
            const double expected = direction > 0 ? c.up : c.down;
            EXPECT_NEAR(secondsOf("time"), expected, 1e-9) << static_cast<int>(c.format) << " " << direction;
            EXPECT_NEAR(secondsOf("displayTime"), expected, 1e-9);
            settle();
            EXPECT_NEAR(m_engine->getPositionSeconds(), expected, 1e-9) << "the engine locates";
        }
    }
}

// --- the display hold

TEST_F(ReactionsDisplay, AShownPositionHoldsTwoSecondsThenLocates)
{
    locateTo(1.0);
    m_device->getTransportInterface()->setDisplayPosition(5.0);
    EXPECT_EQ(secondsOf("displayTime"), 5.0);
    tick(150);
    EXPECT_EQ(m_engine->getPositionSeconds(), 1.0) << "held, not located";
    EXPECT_EQ(secondsOf("displayTime"), 5.0);
    tick(60);
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 5.0) << "the hold expired: located";
    EXPECT_EQ(secondsOf("time"), 5.0);
    EXPECT_EQ(m_device->getDisplayHold(), 0.0);
}

TEST_F(ReactionsDisplay, StartDuringTheHoldStartsFromTheShownPosition)
{
    locateTo(1.0);
    m_device->getTransportInterface()->setDisplayPosition(7.0);
    tick(10);
    press("start");
    EXPECT_EQ(m_device->getStartPosition().getSeconds(), 7.0);
    EXPECT_EQ(m_device->getDisplayHold(), 0.0);
}

// --- offline, tempo, signature, formats

TEST_F(ReactionsValues, OfflineTheParametersOnlyRefreshTheButtons)
{
    m_engine->setTransportMode(ITransport::Mode::kOffline);
    press("start");
    press("cycle");
    commitSeconds("time", 9.0);
    EXPECT_FALSE(m_engine->hasPendingCommands());
    EXPECT_EQ(m_engine->getRequestedState(), State::kStopped);
    EXPECT_FALSE(m_engine->isCycleOn());
    EXPECT_EQ(param("start").getValue(), 0) << "refreshed from the state";
    EXPECT_EQ(param("stop").getValue(), 1);
    m_engine->setTransportMode(ITransport::Mode::kNormal);
}

TEST_F(ReactionsValues, TheTempoValueSnapsBackWhileTheTempoTrackIsInUse)
{
    auto tempo = Orvantide::IPtr<SwitchableTempo>::adopt(new SwitchableTempo);
    m_engine->setTempoTrack(tempo.get());
    param("tempo").setValueFloat(90.0f, true);
    EXPECT_FLOAT_EQ(param("tempo").getValueFloat(), 120.0f);
    press("masterOn", 0); // fixed tempo
    EXPECT_TRUE(tempo->m_fixed);
    param("tempo").setValueFloat(90.0f, true);
    EXPECT_FLOAT_EQ(tempo->m_fixedTempo, 90.0f);
    EXPECT_FLOAT_EQ(param("tempo").getValueFloat(), 90.0f);
}

TEST_F(ReactionsValues, SwappingTheFormatsMovesTheEngineDisplay)
{
    static_cast<TTimeFormatValue&>(param("timeFormat2"))
        .commitDomain(TTimeDomain(TTimeDomain::kFrames25, 44100.0));
    press("swapTimeFormats");
    EXPECT_EQ(m_engine->getDisplayDomain().getFormat(), TTimeDomain::kFrames25);
    EXPECT_EQ(static_cast<TTimeFormatValue&>(param("timeFormat2")).getFormat(), TTimeDomain::kSeconds);
    EXPECT_EQ(static_cast<TTimeDomainValue&>(param("timeDomain")).getFormat(), TTimeDomain::kFrames25);
}

// --- locators and markers

TEST_F(ReactionsLocators, LocatorButtonsLocateOrSetWithAModifier)
{
    Keys keys;
    m_device->setCycleRange(TTime(gSecondsDomain, 2.0), TTime(gSecondsDomain, 6.0), false);
    EXPECT_EQ(m_engine->getRightLocatorSeconds(), 6.0);
    press("markerButtonR");
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 6.0);
    m_device->getTransportInterface()->setDisplayPosition(3.5);
    keys.m_modifiers = TransportDevice::kModifierShift;
    press("markerButtonL");
    keys.m_modifiers = 0;
    EXPECT_EQ(secondsOf("cycleLeftTime"), 3.5);
    EXPECT_EQ(m_engine->getLeftLocatorSeconds(), 3.5);
    EXPECT_EQ(secondsOf("punchInTime"), 3.5) << "the punch-in follows the left locator";
}

TEST_F(ReactionsLocators, MarkersLocateAndAreSetAtTheDisplay)
{
    FakeMarkers markers;
    m_device->setMarkerTrack(&markers);
    m_device->setMarkerTrack(&markers);
    EXPECT_EQ(markers.m_references, 2) << "a second set with the same track keeps one reference";
    markers.m_ranges = {{2.0, 4.0}, {5.0, 9.0}};
    press("markerButton2"); // no position markers: the cycle markers serve
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 5.0);
    m_device->recallCycleMarker(1);
    EXPECT_EQ(m_engine->getLeftLocatorSeconds(), 2.0);
    EXPECT_EQ(secondsOf("punchOutTime"), 4.0);
    markers.m_markers = {3.0, 7.5};
    press("markerButton2");
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 7.5);
    press("gotoPrevMarker");
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 3.0);
    press("gotoPrevMarker");
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 0.0) << "none before: the start";
    Keys keys;
    keys.m_modifiers = TransportDevice::kModifierCtrl;
    press("markerButton4");
    keys.m_modifiers = 0;
    ASSERT_EQ(markers.m_set.size(), 1u);
    EXPECT_EQ(markers.m_set[0], (std::pair<int32_t, double>{4, 0.0}));
    press("markerWindow");
    EXPECT_EQ(markers.m_windowsOpened, 1);
    m_device->setMarkerTrack(nullptr);
    EXPECT_EQ(markers.m_references, 1);
}

// --- machine control

TEST_F(ReactionsMachine, LocatesReachTheMachineByReason)
{
    FakeMachine machine(m_engine.get(), false);
    m_device->setTransportTarget(&machine);
    m_device->setMachineSlave(&machine);
    struct Case {
        int32_t reason;
        bool machine, engine;
        double time; // the time value after the locate
    };
    const Case cases[] = {
        {0, true, true, 0.0}, {4, true, true, 0.0}, {9, true, false, 0.0}, {7, false, false, 3.0}};
    for (const Case& c : cases) {
        locateTo(0.0);
        machine.m_heard.clear();
        const double before = m_engine->getLocatedTarget();
        m_device->locate(TTime(gSecondsDomain, 3.0), c.reason);
        EXPECT_EQ(!machine.m_heard.empty(), c.machine) << c.reason;
        EXPECT_EQ(m_engine->getLocatedTarget() == 3.0 && before != 3.0, c.engine) << c.reason;
        EXPECT_EQ(secondsOf("time"), c.time) << c.reason;
    }
}

TEST_F(ReactionsMachine, TheMachineCyclesStepByStepOnTheIdleTick)
{
    FakeMachine machine(m_engine.get(), true);
    m_device->setMachineAllowCycle(true);
    m_device->setTransportTarget(&machine);
    m_device->setMachineSlave(&machine);
    m_device->setCycleRange(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 2.0), false);
    press("cycle");
    EXPECT_FALSE(m_engine->isCycleOn()) << "the machine cycles, not the engine";
    EXPECT_FALSE(m_device->getTransportInterface()->isCycle());
    locateTo(1.0);
    machine.m_heard.clear();
    EXPECT_TRUE(m_device->getTransportInterface()->start());
    for (int32_t i = 0; i < 600 && machine.m_heard.size() < 4; ++i)
        tick();
    ASSERT_GE(machine.m_heard.size(), 4u);
    EXPECT_EQ(machine.m_heard[0], "start");
    EXPECT_EQ(machine.m_heard[1], "stop");
    EXPECT_EQ(machine.m_heard[2], "locate " + std::to_string(1.0));
    EXPECT_EQ(machine.m_heard[3], "start");
    EXPECT_EQ(m_device->getMachineStep(), 0);
}

TEST_F(ReactionsMachine, ARefusedMachineWindWindsLocally)
{
    FakeMachine machine(m_engine.get(), true);
    m_device->setTransportTarget(&machine);
    m_device->setMachineSlave(&machine);
    locateTo(2.0);
    machine.m_heard.clear();
    press("forward");
    EXPECT_EQ(machine.m_heard.front(), "wind " + std::to_string(4.0));
    EXPECT_FALSE(m_device->isWindingForward()) << "accepted: the machine winds, not the device";
    press("forward", 0);
    EXPECT_EQ(machine.m_heard.back(), "wind " + std::to_string(0.0));

    machine.m_acceptsWind = false;
    machine.m_heard.clear();
    press("forward");
    EXPECT_TRUE(m_device->isWindingForward());
    tick(5);
    EXPECT_GT(secondsOf("displayTime"), 2.0);
    EXPECT_EQ(machine.m_heard.back().rfind("locate ", 0), 0u) << "the machine follows the local wind";
    press("forward", 0);
    EXPECT_FALSE(m_device->isWindingForward());
}

// --- the component face and sub-controllers

TEST_F(ReactionsStartStop, TheFaceStartsAndStopsAsTheButtonsDo)
{
    Orvantide::ITransportDevice2* face = m_device->getTransportInterface();
    locateTo(1.5);
    face->start();
    settle(true);
    EXPECT_TRUE(face->isPlaying());
    face->stop();
    settle();
    EXPECT_FALSE(face->isPlaying());
    face->setPosition(4.0);
    settle();
    EXPECT_EQ(m_engine->getPositionSeconds(), 4.0);
    EXPECT_EQ(face->getPosition(), 4.0);
}

TEST_F(ReactionsSetup, FindValueAsksTheSubControllersLast)
{
    struct Sub : IController {
        UValue* findValue(const char* name) override
        {
            return std::string(name) == "extra" || std::string(name) == "cycle" ? &m_value : nullptr;
        }
        UValue m_value;
    } sub;
    m_device->addSubController(&sub);
    EXPECT_EQ(m_device->findValue("extra"), &sub.m_value);
    EXPECT_EQ(m_device->findValue("cycle"), &param("cycle")) << "the device's own values first";
    m_device->removeSubController(&sub);
    EXPECT_EQ(m_device->findValue("extra"), nullptr);

    static UValue s_autoQuantize;
    EXPECT_EQ(m_device->findValue("autoQuantize"), nullptr) << "no MIDI setup yet";
    TransportDevice::Hooks hooks;
    hooks.autoQuantizeValue = [] { return &s_autoQuantize; };
    TransportDevice::setHooks(&hooks);
    EXPECT_EQ(m_device->findValue("autoQuantize"), &s_autoQuantize);
    TransportDevice::setHooks(nullptr);
}

TEST_F(ReactionsSetup, TheMetronomeAndTheTimecodeSourceAreFoundByName)
{
    EXPECT_EQ(m_device->getMetronome(), m_metronome);
    EXPECT_EQ(heard().back(), "Deactivate");
    press("metronomeOn");
    EXPECT_EQ(heard().back(), "Activate");
    m_timecode->m_heard.clear();
    press("syncActive");
    EXPECT_EQ(m_timecode->m_heard, (std::vector<std::string>{"SyncActivate"}));
}

TEST_F(ReactionsValues, AFoundFrameRateIsOfferedOnceAndCanBeIgnored)
{
    class Answers : public IAlertHandler {
    public:
        void runWarningAlert(const char*) override {}
        void showMessageBox(const char*, const char*, Icon) override {}
        int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
        {
            m_asked.push_back(message);
            return m_answer;
        }
        int32_t m_answer = 0;
        std::vector<std::string> m_asked;
    } answers;
    setAlertHandler(&answers);
    m_device->setDetectedFrameRate(static_cast<int32_t>(TTimeDomain::kFrames30));
    tick();
    ASSERT_EQ(answers.m_asked.size(), 1u);
    EXPECT_NE(answers.m_asked[0].find("A new framerate has been detected."), std::string::npos);
    EXPECT_EQ(m_engine->getFrameRateFormat(), TTimeDomain::kFrames30) << "OK switches";
    answers.m_answer = 1;
    m_device->setDetectedFrameRate(static_cast<int32_t>(TTimeDomain::kFrames24));
    tick();
    m_device->setDetectedFrameRate(static_cast<int32_t>(TTimeDomain::kFrames25));
    tick();
    EXPECT_EQ(answers.m_asked.size(), 2u) << "ignored: not asked again";
    EXPECT_EQ(m_engine->getFrameRateFormat(), TTimeDomain::kFrames30);
    setAlertHandler(nullptr);
}

TEST_F(ReactionsMachine, MachineFlagsAreStoredAsFiveSettings)
{
    m_device->setMachineAllowCycle(true);
    m_device->setMachineFollowsJog(false);
    m_device->storeMachineFlags();
    const std::string section = TransportDevice::settingsSection();
    struct Case {
        const char* key;
        uint32_t value;
    };
    for (const Case c : {Case{"machallowcycle", 1}, Case{"machfollowsjog", 0}, Case{"machfollowsmouse", 1},
                         Case{"machsendstill", 0}, Case{"machsendshuttle", 0}}) {
        uint32_t number = 99;
        EXPECT_TRUE(m_settings.getNumber(section, c.key, number)) << c.key;
        EXPECT_EQ(number, c.value) << c.key;
    }
    m_device->resetMachineFlags();
    EXPECT_EQ(m_device->getMachineFlags(),
              TransportDevice::kMachineFollowsJog | TransportDevice::kMachineFollowsMouse);
}

TEST_F(ReactionsDisplay, MetersFallEachTickUnlessABumpArrived)
{
    UValue& meter = param("midiOutActivity");
    meter.setValue(10);
    tick();
    EXPECT_EQ(meter.getValue(), 7);
    m_device->bumpMidiOutActivity(64);
    tick();
    EXPECT_EQ(meter.getValue(), 71) << "the bump shows for its tick";
    tick(30);
    EXPECT_EQ(meter.getValue(), 0) << "never below 0";
}

TEST_F(ReactionsStartStop, PlaybackStopsAtTheProjectsLength)
{
    m_device->setLength(TTime(gSecondsDomain, 3.0));
    locateTo(2.0);
    startAndRun();
    settle(false);
    EXPECT_NEAR(m_engine->getPositionSeconds(), 3.0, 0.05);
    EXPECT_FALSE(m_device->isPlaying());
}

TEST_F(ReactionsLocators, JumpsResumeAndTheCycleIsReapplied)
{
    EXPECT_FALSE(m_device->reapplyCycle()) << "cycle off";
    m_device->setCycleRange(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 9.0), false);
    press("cycle");
    EXPECT_TRUE(m_device->reapplyCycle());
    EXPECT_TRUE(m_engine->isCycleOn());
    EXPECT_EQ(param("cycle").getValue(), 1);
    locateTo(1.0);
    startAndRun();
    m_device->locateForJump(TTime(gSecondsDomain, 5.0));
    settle(true);
    EXPECT_GE(m_engine->getPositionSeconds(), 5.0);
    EXPECT_LT(m_engine->getPositionSeconds(), 5.5);
}

TEST_F(ReactionsSetup, ActivationJoinsTheCommandAndWindowSystems)
{
    // Hears the commands the command system runs; passes them on.
    class CommandLog : public CmObject {
    public:
        int32_t notify(FMessage& message) override
        {
            IAction* action = nullptr;
            CmObject* object = message.getObjectArg("Action");
            if (message.hasName("Interpret") && object &&
                object->queryInterface(IAction::iid, reinterpret_cast<void**>(&action)) ==
                    Orvantide::kResultOk) {
                m_heard.push_back(std::string(action->getCategory()) + "/" + action->getName());
                action->release();
            }
            return 0;
        }
        std::vector<std::string> m_heard;
    };
    static std::vector<std::string> s_windowCalls;
    TransportDevice::Hooks hooks;
    hooks.addIdleReceiver = [](CmObject*) { s_windowCalls.push_back("idle +"); };
    hooks.removeIdleReceiver = [](CmObject*) { s_windowCalls.push_back("idle -"); };
    hooks.openWindow = [](const char* name, TransportDevice*) -> CmObject* {
        s_windowCalls.push_back(name);
        return nullptr;
    };
    m_device->deactivate();
    TransportDevice::setHooks(&hooks);
    {
        // The program's command manager; one made here goes with the test.
        Orvantide::IPtr<GCommandManager> made;
        if (!GCommandManager::existing())
            made = Orvantide::IPtr<GCommandManager>::adopt(new GCommandManager);
        GCommandManager& commands = *GCommandManager::existing();
        ASSERT_EQ(commandManager(), &commands);
        CommandLog log;
        commands.addHandler(&log);
        const int32_t handlers = commands.countHandlers();
        ASSERT_TRUE(m_device->activate());
        EXPECT_EQ(commands.countHandlers(), handlers + 1);
        EXPECT_EQ(m_device->openSetup(nullptr), nullptr);
        EXPECT_EQ(m_device->openSetup("Other"), nullptr);
        press("returnToZero");
        press("gotoEnd");
        Keys keys;
        keys.m_modifiers = TransportDevice::kModifierCtrl;
        press("syncActive");
        press("masterOn", 0);
        keys.m_modifiers = 0;
        EXPECT_EQ(param("syncActive").getValue(), 0) << "set back: the dialog opens instead";
        m_device->deactivate();
        EXPECT_EQ(commands.countHandlers(), handlers);
        EXPECT_EQ(log.m_heard, (std::vector<std::string>{"Transport/Return to Zero", "Transport/Goto End",
                                                         "Project/Open MasterTrack"}));
        commands.removeHandler(&log);
    }
    EXPECT_EQ(s_windowCalls, (std::vector<std::string>{"idle +", "TransportWindow", "SyncDialog", "idle -"}));
    TransportDevice::setHooks(nullptr);
    s_windowCalls.clear();
    ASSERT_TRUE(m_device->activate());
}

} // namespace transportdevicereactions_test
