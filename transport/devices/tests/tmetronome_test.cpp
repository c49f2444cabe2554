#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "midi/ports/pmidioutput.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "studio/engine/zykaudioclick.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/devices/tmetronome.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tgtransport.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace tmetronome_test {

namespace {

using midicapture::Captured;
using midicapture::MidiCapturePort;
template <class T>
using Ref = Orvantide::IPtr<T>;

constexpr int64_t kTickNs = 10'000'000;
constexpr double kRate = 48000.0;

struct Click {
    double stamp;
    int32_t status, note, velocity;
};

// The engine on a manual clock, a metronome whose output a capturing port receives and a click
// generator of its own; the settings live in a temporary file.
class Metronome : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = Ref<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->setSampleRate(kRate);
        engine->startClock(false);
        setSignature(4, 4);
        setTempo(120.0f);
        synth = Ref<PDevice>::adopt(new PDevice("Click Receiver", "Click Receiver"));
        capture = new MidiCapturePort("In", synth.get());
        ASSERT_TRUE(synth->addInput(capture, true));
        metronome = Ref<TMetronome>::adopt(new TMetronome(engine.get(), &click));
        metronome->setSettings(&settings);
        section = metronome->settingsSection();
    }
    void TearDown() override
    {
        metronome = {};
        synth = {};
        engine = {};
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }

    void setSignature(int32_t n, int32_t d)
    {
        engine->setSignatureTrack(Ref<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(n, d)).get());
    }
    void setTempo(float bpm) { engine->setTempoTrack(Ref<TSingleTempoTrack>::adopt(new TSingleTempoTrack(bpm)).get()); }
    void store(const char* key, uint32_t value) { ASSERT_TRUE(settings.setNumber(section, key, value)); }
    int32_t tell(const char* name)
    {
        FMessage message(name);
        return metronome->notify(message);
    }
    void enable()
    {
        ASSERT_TRUE(metronome->activate());
        EXPECT_EQ(tell("Activate"), 1);
        ASSERT_TRUE(metronome->isEnabled());
        ASSERT_TRUE(metronome->getOutput()->connect(capture));
    }
    void step(int32_t ticks = 1)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            clock.advance(kTickNs);
            engine->stepClock();
        }
    }
    void locate(double seconds)
    {
        ASSERT_TRUE(engine->positionSet(TTime(gSecondsDomain, seconds)));
        step();
    }
    void start()
    {
        ASSERT_TRUE(engine->transportStarted());
        for (int32_t i = 0; i < 100 && engine->getEngineState() != TGTransport::EngineState::kRunning; ++i)
            step();
        ASSERT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning);
    }
    std::vector<Click> notes()
    {
        (void)metronome->getOutput()->dispatchDue(1e300);
        std::vector<Click> result;
        for (const Captured& c : capture->events())
            if (c.bytes.size() == 3 && (c.bytes[0] & 0xF0) == 0x90)
                result.push_back({c.stamp, c.bytes[0], c.bytes[1], c.bytes[2]});
        return result;
    }
    // The play ring's clicks as project ticks.
    std::vector<double> playTicks() const
    {
        std::vector<double> result;
        for (int32_t i = 0; i < click.getWriteIndex(false); ++i) {
            const double running = double(click.getEntry(false, i).position) / kRate;
            const double project = TEternalToProjectTransformer::instance().eternalToProject(running, gSecondsDomain);
            result.push_back(engine->secondsToTicks(project));
        }
        return result;
    }

    platform::ManualClock clock{1'000'000'000'000};
    TempFolder folder;
    platform::Settings settings{folder.file("settings.conf")};
    std::string section;
    ZykAudioClick click;
    Ref<TGTransport> engine;
    Ref<PDevice> synth;
    MidiCapturePort* capture = nullptr; // the receiver device holds it
    Ref<TMetronome> metronome;
};

TEST_F(Metronome, ClicksEveryBeatWithTheBarAccentedOnChannelTen)
{
    enable();
    locate(0.0);
    start();
    step(260);
    const auto clicks = notes();
    ASSERT_GE(clicks.size(), 5u);
    for (size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clicks[i].status, 0x99);
        EXPECT_EQ(clicks[i].note, 60);
        EXPECT_EQ(clicks[i].velocity, i % 4 == 0 ? 100 : 80);
        if (i > 0) {
            EXPECT_NEAR(clicks[i].stamp - clicks[i - 1].stamp, 0.5, 1e-6);
        }
    }
    // The same clicks in the audio ring, on the beats and accented alike.
    const auto ticks = playTicks();
    ASSERT_EQ(ticks.size(), clicks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i], 480.0 * double(i), 0.05) << i;
        EXPECT_EQ(click.getEntry(false, int32_t(i)).accent, i % 4 == 0) << i;
    }
    EXPECT_EQ(metronome->getState(), TMetronome::kClicking);
    ASSERT_TRUE(engine->transportStopped());
    step(2);
    EXPECT_EQ(metronome->getState(), TMetronome::kIdle);
}

TEST_F(Metronome, TheFirstClickAfterALocateFallsOnTheNextGridPoint)
{
    struct Case {
        double ticks;
        uint32_t useCountBase, countBaseD;
        double firstClick;
    };
    const Case cases[] = {
        {700.0, 0, 4, 960.0},   // mid-beat: the next beat
        {700.0, 1, 8, 720.0},   // count base an eighth: the next eighth
        {960.0, 0, 4, 960.0},   // on a beat: that beat
        {1930.0, 1, 16, 2040.0}, // sixteenths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        store("UseCountBase", c.useCountBase);
        store("CountBaseD", c.countBaseD);
        enable();
        locate(engine->ticksToSeconds(c.ticks));
        start();
        step(120);
        const auto ticks = playTicks();
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_NEAR(ticks[0], c.firstClick, 0.05);
        const double step = c.useCountBase ? 1920.0 / c.countBaseD : 480.0;
        EXPECT_NEAR(ticks[1] - ticks[0], step, 0.05);
        ASSERT_TRUE(engine->transportStopped());
        this->step(2);
        EXPECT_EQ(tell("Deactivate"), 1);
        click.transportStopped();
        (void)capture->take();
    }
}

TEST_F(Metronome, CountInClicksThenStartsRecordingAtTheRecordPosition)
{
    // 3/4 at 90: a beat lasts 2/3 s, a bar 2 s; the record position is the bar line at 4 s.
    setSignature(3, 4);
    setTempo(90.0f);
    enable();
    locate(4.0);
    EXPECT_EQ(tell("CountIn"), 1);
    EXPECT_EQ(metronome->getState(), TMetronome::kCountingIn);
    double startSeconds = 0.0, startClock = 0.0, record = 0.0;
    EXPECT_TRUE(metronome->getCountIn(startSeconds, startClock, record));
    EXPECT_NEAR(record, 4.0, 1e-9);
    EXPECT_NEAR(startSeconds, 0.0, 1e-9);
    step(500);
    EXPECT_TRUE(engine->isRecording());
    const auto clicks = notes();
    ASSERT_GE(clicks.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clicks[i].velocity, i % 3 == 0 ? 100 : 80);
        if (i > 0) {
            EXPECT_NEAR(clicks[i].stamp - clicks[i - 1].stamp, 2.0 / 3.0, 1e-6);
        }
    }
    EXPECT_NEAR(clicks[0].stamp, startClock, 1e-9);
    // The transport plays on from the record position: its first click is the accented bar line.
    EXPECT_NEAR(clicks[6].stamp, startClock + 4.0, 1e-6);
    EXPECT_EQ(clicks[6].velocity, 100);
    EXPECT_EQ(click.getWriteIndex(true), 6);
    EXPECT_TRUE(click.getEntry(true, 3).accent);
    EXPECT_FALSE(click.getEntry(true, 4).accent);
    ASSERT_TRUE(engine->transportStopped());
    step(2);
}

TEST_F(Metronome, AFixedCountInSignatureClicksItsOwnBeats)
{
    // 6/8 fixed for the count-in, one bar, at 90 quarter notes a minute: eighths 1/3 s apart.
    store("UseSignatureOption", 2);
    store("SignatureN", 6);
    store("SignatureD", 8);
    store("PrecountBars", 1);
    enable();
    locate(4.0);
    EXPECT_EQ(tell("CountIn"), 1);
    double startSeconds = 0.0, startClock = 0.0, record = 0.0;
    EXPECT_TRUE(metronome->getCountIn(startSeconds, startClock, record));
    EXPECT_NEAR(record - startSeconds, 6 * 0.25, 1e-9) << "120 per minute: an eighth lasts 0.25 s";
    step(300);
    const auto clicks = notes();
    ASSERT_GE(clicks.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(clicks[i].velocity, i == 0 ? 100 : 80) << i;
        if (i > 0) {
            EXPECT_NEAR(clicks[i].stamp - clicks[i - 1].stamp, 0.25, 1e-6) << i;
        }
    }
    ASSERT_TRUE(engine->transportStopped());
    step(2);
}

TEST_F(Metronome, OnlyRecordClicksSoundFromThePunchInPoint)
{
    store("InPlay", 0);
    store("InRecord", 1);
    engine->setPunchInPosition(TTime(gSecondsDomain, 1.25));
    engine->setPunchIn(true);
    enable();
    locate(0.0);
    start();
    step(260);
    const auto ticks = playTicks();
    ASSERT_FALSE(ticks.empty());
    // 1.25 s is tick 1200: the first click at or after it is the beat at 1440.
    EXPECT_NEAR(ticks.front(), 1440.0, 0.05);
    ASSERT_TRUE(engine->transportStopped());
    step(2);
    engine->setPunchIn(false);
}

TEST_F(Metronome, ACycleReturnClicksFromTheGridAfterTheCycleStart)
{
    ASSERT_TRUE(engine->cycleRangeChanged(TTime(gSecondsDomain, 0.25), TTime(gSecondsDomain, 1.75)));
    engine->setCycle(true);
    enable();
    locate(0.25);
    start();
    step(400);
    const auto ticks = playTicks();
    ASSERT_GE(ticks.size(), 7u);
    // 0.25 s is tick 240: each lap clicks on the beats 480, 960 and 1440.
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], 480.0 * double(i % 3 + 1), 0.05) << i;
    ASSERT_TRUE(engine->transportStopped());
    step(2);
    engine->setCycle(false);
}

TEST_F(Metronome, TheLevelScalesTheGainsAndLaterTheVelocities)
{
    store("BeepVolume", 32767);
    store("HighSoundVolume", 32767);
    enable();
    EXPECT_EQ(click.getNormalBeepGainStored(), 32767);
    EXPECT_EQ(metronome->getHighVelocity(), 100) << "as stored until the level changes";
    metronome->getLevel().setValueAndSend(0);
    EXPECT_EQ(click.getNormalBeepGainStored(), 0);
    EXPECT_EQ(click.getAccentBeepGainStored(), 0);
    EXPECT_EQ(click.getAccentSoundGain(), 0.0f);
    EXPECT_EQ(metronome->getHighVelocity(), 0);
    EXPECT_EQ(metronome->getLowVelocity(), 0);
}

TEST_F(Metronome, StoredSettingsOutOfRangeAreClampedWhenRead)
{
    struct Case {
        const char* key;
        uint32_t stored;
        int32_t TMetronome::Settings::*field;
        int32_t used;
    };
    const Case cases[] = {
        {"Channel", 300, &TMetronome::Settings::channel, 15},
        {"HighNote", 200, &TMetronome::Settings::highNote, 127},
        {"LowVelocity", 0xFFFFFFFFu, &TMetronome::Settings::lowVelocity, 0},
        {"HighVelocity", 1000, &TMetronome::Settings::highVelocity, 127},
        {"PrecountBars", 0, &TMetronome::Settings::precountBars, 1},
        {"PrecountBars", 99, &TMetronome::Settings::precountBars, 16},
        {"CountBaseD", 0, &TMetronome::Settings::countBaseD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        store(c.key, c.stored);
        enable();
        EXPECT_EQ(metronome->getSettings().*c.field, c.used);
        EXPECT_EQ(tell("Deactivate"), 1);
    }
    // A count base of 0 in the denominator means a whole note; the clicks still move on.
    store("UseCountBase", 1);
    store("CountBaseN", 1);
    enable();
    locate(0.0);
    start();
    step(300);
    const auto ticks = playTicks();
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_NEAR(ticks[1] - ticks[0], 1920.0, 0.05);
    ASSERT_TRUE(engine->transportStopped());
    step(2);
}

TEST_F(Metronome, MessagesAnswerAndSetTheirFlags)
{
    enable();
    EXPECT_EQ(tell("IsPrecountActive"), 1);
    store("Precount", 0);
    EXPECT_EQ(tell("IsPrecountActive"), 1) << "settings are read when enabled";
    EXPECT_EQ(tell("Deactivate"), 1);
    enable();
    EXPECT_EQ(tell("IsPrecountActive"), -1);
    EXPECT_EQ(tell("WillRecord"), 1);
    EXPECT_TRUE(metronome->getFlags() & TMetronome::kInRecording);
    FMessage preroll("Record with Preroll");
    preroll.setInt64Arg("State", 1);
    EXPECT_EQ(metronome->notify(preroll), 1);
    EXPECT_TRUE(metronome->getFlags() & TMetronome::kRecordWithPreroll);
    EXPECT_EQ(tell("Something Else"), 0);
    EXPECT_EQ(tell("CountIn"), 1);
    EXPECT_EQ(tell("CountInStop"), 1);
    EXPECT_EQ(metronome->getState(), TMetronome::kIdle);
}

TEST(MetronomePitch, BeepPitchesFollowTheTwoLinesMeetingAtTheMiddle)
{
    struct Case {
        double x, normal, accent;
    };
    const Case cases[] = {{0.0, 250.0, 500.0}, {0.25, 375.0, 750.0}, {0.5, 500.0, 1000.0}, {1.0, 1000.0, 2000.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TMetronome::normalBeepPitch(c.x), c.normal) << c.x;
        EXPECT_DOUBLE_EQ(TMetronome::accentBeepPitch(c.x), c.accent) << c.x;
    }
}

} // namespace

} // namespace tmetronome_test
