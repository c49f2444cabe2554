#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/message/fmessenger.h"
#include "foundation/object/cmarray.h"
#include "midi/pmididevice.h"
#include "midi/ports/pmidioutput.h"
#include "platform/clock.h"
#include "studio/ports/pportregistry.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/devices/tmclgenerator.h"
#include "transport/devices/tsyncdialogswitches.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace mclgenerator_test {

namespace {

using Bytes = std::vector<uint8_t>;
using midicapture::Captured;
using midicapture::MidiCapturePort;
template <class T>
using Ref = Orvantide::IPtr<T>;

constexpr int64_t kTickNs = 10'000'000;

void setSwitch(std::atomic<bool>& which, bool on)
{
    which.store(on);
}
constexpr double kClockSeconds = 60.0 / 120.0 / 24.0; // at the default 120 bpm

// The engine on a manual clock and a generator that sends to a capturing port stored as its one
// send port. The switches and the stored port list are program-wide: each test leaves them off.
class MclOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = Ref<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->startClock(false);
        synth = Ref<PDevice>::adopt(new PDevice("Clock Receiver", "Clock Receiver"));
        capture = new MidiCapturePort("In", synth.get());
        ASSERT_TRUE(synth->addInput(capture, true));
        CmArray ports;
        (void)ports.add(capture);
        PPortRegistry::instance()->storePortList(ports, "Transport", "MCLSendPorts");
        generator = Ref<TMCLGenerator>::adopt(new TMCLGenerator(engine.get()));
    }
    void TearDown() override
    {
        generator = {};
        setSwitch(TSyncDialogSwitches::midiClockStartAlways, false);
        setSwitch(TSyncDialogSwitches::mclFollowsSong, false);
        setSwitch(TSyncDialogSwitches::mclInStop, false);
        PPortRegistry::instance()->storePortList(CmArray(), "Transport", "MCLSendPorts");
        synth = {};
        engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }

    void step(int32_t ticks = 1)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            clock.advance(kTickNs);
            engine->stepClock();
            capture->setNow(engine->getClockTime());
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
    std::vector<Captured> ofStatus(uint8_t status) const
    {
        std::vector<Captured> result;
        for (const auto& c : capture->events())
            if (!c.bytes.empty() && c.bytes[0] == status)
                result.push_back(c);
        return result;
    }
    std::vector<uint8_t> statuses() const
    {
        std::vector<uint8_t> result;
        for (const auto& c : capture->events())
            result.push_back(c.bytes.empty() ? 0 : c.bytes[0]);
        return result;
    }

    platform::ManualClock clock{1'000'000'000'000};
    Ref<TGTransport> engine;
    Ref<PDevice> synth;
    MidiCapturePort* capture = nullptr; // the receiver device holds it
    Ref<TMCLGenerator> generator;
};

TEST_F(MclOutput, PositioningSendsTheSongPositionInSixteenths)
{
    ASSERT_TRUE(generator->activate());
    ASSERT_TRUE(generator->isActiveGenerator());
    // 960 ticks a second at 120 bpm.
    struct Case { double ticks; Bytes bytes; };
    const Case cases[] = {
        {0.0, {0xF2, 0x00, 0x00}},
        {130.0, {0xF2, 0x02, 0x00}},        // rounded up to tick 240
        {240.0, {0xF2, 0x02, 0x00}},
        {120.0 * 200, {0xF2, 0x48, 0x01}},  // 200 = 1 * 128 + 72
        {120.0 * 16384, {0xF2, 0x00, 0x00}}, // only the low 14 bits
        {120.0 * 16385, {0xF2, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        (void)capture->take();
        ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, c.ticks / 960.0)));
        const auto events = capture->events();
        ASSERT_EQ(events.size(), 1u) << c.ticks;
        EXPECT_EQ(events[0].bytes, c.bytes) << c.ticks;
    }
    // With "Use MIDI Clock Start Always": no song position.
    setSwitch(TSyncDialogSwitches::midiClockStartAlways, true);
    (void)capture->take();
    ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, 1.0)));
    EXPECT_TRUE(capture->events().empty());
}

TEST_F(MclOutput, StartIsStartAtZeroAndContinueElsewhere)
{
    struct Case { double position; bool always; uint8_t first; };
    const Case cases[] = {{0.0, false, 0xFA}, {1.0, false, 0xFB}, {1.0, true, 0xFA}};
    for (const auto& c : cases) {
        setSwitch(TSyncDialogSwitches::midiClockStartAlways, c.always);
        ASSERT_TRUE(generator->activate());
        locate(c.position);
        (void)capture->take();
        start();
        const auto events = capture->events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].bytes, Bytes{c.first}) << c.position;
        ASSERT_TRUE(engine->transportStopped());
        step(2);
        ASSERT_TRUE(generator->deactivate());
    }
}

TEST_F(MclOutput, ClocksLieOnTheGridAndStopFollowsTheLastOne)
{
    ASSERT_TRUE(generator->activate());
    locate(0.0);
    (void)capture->take();
    start();
    step(200); // two seconds
    ASSERT_TRUE(engine->transportStopped());
    step(2);

    const auto events = capture->events();
    ASSERT_GE(events.size(), 3u);
    ASSERT_EQ(events[0].bytes, Bytes{0xFA});
    const double origin = events[0].stamp;
    const auto clocks = ofStatus(0xF8);
    // Two seconds are 96 clocks; they are scheduled ahead, so more are queued.
    ASSERT_GE(clocks.size(), 96u);
    double last = 0.0;
    for (size_t i = 0; i < clocks.size(); ++i) {
        // The first clock of a wake-up keeps its stamp, the later ones are 1 ms early.
        const double exact = origin + static_cast<double>(i) * kClockSeconds;
        const double error = clocks[i].stamp - exact;
        EXPECT_TRUE(std::abs(error) < 1e-6 || std::abs(error + 0.001) < 1e-6) << i << " off by " << error;
        EXPECT_EQ(clocks[i].sender, generator.get());
        last = std::max(last, clocks[i].stamp);
    }
    const auto stops = ofStatus(0xFC);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].stamp, last);
}

TEST_F(MclOutput, ACycleReturnIsFollowedOnlyWhenTheClockFollowsTheSong)
{
    for (const bool follows : {false, true}) {
        setSwitch(TSyncDialogSwitches::mclFollowsSong, follows);
        ASSERT_TRUE(generator->activate());
        ASSERT_TRUE(engine->cycleRangeChanged(TTime(gSecondsDomain, 0.5), TTime(gSecondsDomain, 1.0)));
        engine->setCycle(true);
        locate(0.5);
        (void)capture->take();
        start();
        step(150); // three laps
        const auto events = capture->events();
        std::vector<size_t> stops;
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].bytes == Bytes{0xFC})
                stops.push_back(i);
        if (!follows) {
            EXPECT_TRUE(stops.empty());
        } else {
            ASSERT_GE(stops.size(), 2u);
            for (const size_t at : stops) {
                ASSERT_GE(at, 1u);
                ASSERT_LT(at + 2, events.size());
                const double lastClock = events[at - 1].stamp;
                EXPECT_EQ(events[at - 1].bytes, Bytes{0xF8});
                EXPECT_NEAR(events[at].stamp, lastClock + 0.001, 1e-9);
                // The cycle start, 0.5 s, is sixteenth 4.
                EXPECT_EQ(events[at + 1].bytes, (Bytes{0xF2, 0x04, 0x00}));
                EXPECT_NEAR(events[at + 1].stamp, lastClock + 0.002, 1e-9);
                EXPECT_EQ(events[at + 2].bytes, Bytes{0xFB});
                EXPECT_NEAR(events[at + 2].stamp, lastClock + 0.003, 1e-9);
            }
        }
        // Either way the clocks keep their spacing of 20 ticks through the returns.
        const auto clocks = ofStatus(0xF8);
        ASSERT_GE(clocks.size(), 48u);
        for (size_t i = 1; i < clocks.size(); ++i) {
            const double gap = clocks[i].stamp - clocks[i - 1].stamp;
            EXPECT_TRUE(std::abs(gap - kClockSeconds) < 1e-6 || std::abs(gap - kClockSeconds + 0.001) < 1e-6 ||
                        std::abs(gap - kClockSeconds - 0.001) < 1e-6)
                << i << " gap " << gap;
        }
        ASSERT_TRUE(engine->transportStopped());
        step(2);
        engine->setCycle(false);
        ASSERT_TRUE(generator->deactivate());
    }
}

TEST_F(MclOutput, IdleClocksRunWhileStoppedAndAreDroppedAtStart)
{
    setSwitch(TSyncDialogSwitches::mclInStop, true);
    ASSERT_TRUE(generator->activate());
    ASSERT_TRUE(generator->hasIdleClocks());
    step(50); // half a second
    auto clocks = ofStatus(0xF8);
    ASSERT_GE(clocks.size(), 24u);
    for (size_t i = 1; i < clocks.size(); ++i)
        EXPECT_NEAR(clocks[i].stamp - clocks[i - 1].stamp, kClockSeconds, 1e-9);
    // Queued 0.4 s ahead at most.
    EXPECT_LE(clocks.back().stamp, engine->getClockTime() + 0.4 + 1e-9);

    const int32_t before = capture->dropRequests();
    start();
    EXPECT_FALSE(generator->hasIdleClocks());
    EXPECT_GT(capture->dropRequests(), before);
}

TEST(MclTimingCorrection, InputsOfOffsetDevicesGetEarlierStamps)
{
    auto manager = Ref<Midi::Device::Device>::adopt(new Midi::Device::Device("Interface"));
    auto* managerOut = new PMidiOutput(manager.get(), "Out");
    ASSERT_TRUE(manager->addOutput(managerOut, false));
    auto capture = Ref<MidiCapturePort>::adopt(new MidiCapturePort);
    capture->setFlag(PPort::kMulti, true); // the interface's port and the generator's output
    ASSERT_TRUE(capture->connect(managerOut));
    auto output = Ref<PMidiTimingCorrectionOutput>::adopt(new PMidiTimingCorrectionOutput(nullptr, "Out"));
    ASSERT_TRUE(output->connect(capture.get()));

    struct Case { double offset; double time; double stamp; };
    const Case cases[] = {
        {0.0, 2.0, 2.0},
        {0.005, 2.0, 1.995},
        {0.005, -1.0, -1.0}, // "at once" stays at once
    };
    for (const auto& c : cases) {
        manager->setTimingOffset(c.offset);
        output->rebuildCorrections();
        ASSERT_EQ(output->getCorrections().count(), 1);
        (void)capture->take();
        auto event = Ref<PMidiEvent>::adopt(new PMidiEvent(0xF8, 0, 0));
        event->setTime(c.time);
        output->sendEvent(event.get());
        const auto events = capture->events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_DOUBLE_EQ(events[0].stamp, c.stamp);
        EXPECT_EQ(event->getTime(), c.time); // the sender's event is not moved
    }
    (void)output->disconnectAll();
    (void)capture->disconnectAll();
}

} // namespace

}  // namespace mclgenerator_test
