#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/message/fmessenger.h"
#include "midi/ports/pmidioutput.h"
#include "platform/clock.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/devices/tmtcgenerator.h"
#include "transport/devices/transportdevice.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "foundation/message/fdependencies.h"
#include "transport/devices/tsyncdialogswitches.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace mtcgenerator_test {

namespace {

using Bytes = std::vector<uint8_t>;
using midicapture::MidiCapturePort;
template <class T>
using Ref = Orvantide::IPtr<T>;

TMtcCode codeAt(int32_t format, int32_t h, int32_t m, int32_t s, int32_t f)
{
    TMtcCode code;
    code.rate = TMtcCode::rateOf(format, 0);
    code.hours = h;
    code.minutes = m;
    code.seconds = s;
    code.frames = f;
    return code;
}

TEST(MtcCode, TwentyFiveFramesOnTheWire)
{
    TMtcCode code = codeAt(3, 0, 0, 10, 0);
    const auto full = code.fullFrame();
    EXPECT_EQ(Bytes(full.begin(), full.end()), (Bytes{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x0A, 0x00, 0xF7}));
    Bytes pieces;
    for (int32_t i = 0; i < 16; ++i) {
        pieces.push_back(code.quarterFrameData());
        code.advance();
    }
    EXPECT_EQ(pieces, (Bytes{0x00, 0x10, 0x2A, 0x30, 0x40, 0x50, 0x60, 0x72, //
                             0x02, 0x10, 0x2A, 0x30, 0x40, 0x50, 0x60, 0x72}));
}

TEST(MtcCode, DropFrameAndDayRollovers)
{
    struct Case { int32_t format, h, m, s, f; int32_t outH, outM, outS, outF; };
    const Case cases[] = {
        {6, 0, 0, 59, 28, 0, 1, 0, 2},   // frames 0 and 1 are not labelled
        {6, 0, 9, 59, 28, 0, 10, 0, 0},  // but every tenth minute keeps them
        {5, 0, 0, 59, 28, 0, 1, 0, 0},
        {3, 23, 59, 59, 24, 0, 0, 0, 1}, // 25 fps: 24 + 2 wraps to 1 after midnight
    };
    for (const auto& c : cases) {
        TMtcCode code = codeAt(c.format, c.h, c.m, c.s, c.f);
        for (int32_t i = 0; i < 8; ++i)
            code.advance();
        EXPECT_EQ(code.hours, c.outH) << c.format;
        EXPECT_EQ(code.minutes, c.outM) << c.format;
        EXPECT_EQ(code.seconds, c.outS) << c.format;
        EXPECT_EQ(code.frames, c.outF) << c.format;
    }
    // Labels of drop-frame counts: frame 1800 of 29.97 drop is 00:01:00:02.
    TMtcCode code;
    code.rate = TMtcCode::rateOf(6, 0);
    code.setFrameCount(1800);
    EXPECT_EQ((std::array<int32_t, 4>{code.hours, code.minutes, code.seconds, code.frames}),
              (std::array<int32_t, 4>{0, 1, 0, 2}));
    code.setFrameCount(17982);
    EXPECT_EQ((std::array<int32_t, 4>{code.hours, code.minutes, code.seconds, code.frames}),
              (std::array<int32_t, 4>{0, 10, 0, 0}));
}

TEST(MtcCode, RatesCarryBitsThatMatchTheirCount)
{
    struct Case { int32_t format, user; bool supported; int32_t fps; uint8_t full, piece; };
    const Case cases[] = {
        {2, 0, true, 24, 0x00, 0x0}, {3, 0, true, 25, 0x20, 0x2}, {4, 0, true, 30, 0x60, 0x6},
        {5, 0, true, 30, 0x60, 0x6}, {6, 0, true, 30, 0x40, 0x4}, {7, 0, true, 30, 0x40, 0x4},
        {13, 0, true, 25, 0x20, 0x2},  // counts 25: the 25 fps bits
        {14, 0, true, 30, 0x60, 0x6},  // 59.94: half the count as 29.97
        {15, 0, true, 30, 0x60, 0x6},  // 60: half the count as 30
        {11, 60, true, 30, 0x60, 0x6}, {11, 25, true, 25, 0x20, 0x2},
        {11, 48, false, 0, 0, 0},      // MTC cannot carry it
        {10, 0, false, 0, 0, 0},       // samples are no frame rate
    };
    for (const auto& c : cases) {
        const TMtcCode::Rate rate = TMtcCode::rateOf(c.format, c.user);
        EXPECT_EQ(rate.supported, c.supported) << c.format << "/" << c.user;
        if (!c.supported)
            continue;
        EXPECT_EQ(rate.framesPerSecond, c.fps) << c.format;
        EXPECT_EQ(rate.fullFrameBits, c.full) << c.format;
        EXPECT_EQ(rate.pieceBits, c.piece) << c.format;
    }
}

int64_t s_nowMs = 0;
int64_t manualTicks()
{
    return s_nowMs;
}

class MtcOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = Ref<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->startClock(false);
        generator = Ref<TMTCGenerator>::adopt(new TMTCGenerator(engine.get()));
        generator->setTickSource(&manualTicks);
        capture = Ref<MidiCapturePort>::adopt(new MidiCapturePort);
        ASSERT_TRUE(generator->getOutput()->connect(capture.get()));
        s_nowMs = 1000;
    }
    void TearDown() override
    {
        (void)capture->disconnectAll();
        generator = {};
        engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }

    platform::ManualClock clock{1'000'000'000'000};
    Ref<TGTransport> engine;
    Ref<TMTCGenerator> generator;
    Ref<MidiCapturePort> capture;
};

TEST_F(MtcOutput, OneFullFrameForTwoLocatesWithinTwoSeconds)
{
    engine->setFrameRateFormat(TTimeDomain::kFrames25);
    const Bytes tenSeconds = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x0A, 0x00, 0xF7};
    struct Step { int64_t advanceMs; double seconds; size_t total; };
    const Step steps[] = {
        {0, 10.0, 1},
        {500, 10.0, 1},   // the same place within 2 s
        {0, 11.0, 2},     // another place goes out at once
        {0, 10.0, 3},
        {2100, 10.0, 4},  // after 2 s the same place again
    };
    for (const auto& s : steps) {
        s_nowMs += s.advanceMs;
        ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, s.seconds)));
        EXPECT_EQ(capture->events().size(), s.total) << s.seconds;
    }
    const auto events = capture->events();
    EXPECT_EQ(events[0].bytes, tenSeconds);
    EXPECT_EQ(events[0].stamp, -1.0); // at once
}

TEST_F(MtcOutput, ARateMtcCannotCarrySendsNothing)
{
    const int32_t saved = gUserFrameRate;
    gUserFrameRate = 48;
    engine->setFrameRateFormat(TTimeDomain::kUserFrames);
    ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, 3.0)));
    generator->wakeup(0, 0.0);
    gUserFrameRate = saved;
    EXPECT_TRUE(capture->events().empty());
}

TEST_F(MtcOutput, QuarterFramesGoUpToALeadAheadOnTheClock)
{
    engine->setFrameRateFormat(TTimeDomain::kFrames25);
    ASSERT_TRUE(engine->transportStarted());
    for (int32_t i = 0; i < 100 && engine->getEngineState() != TGTransport::EngineState::kRunning; ++i) {
        clock.advance(10'000'000);
        engine->stepClock();
    }
    ASSERT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning);
    ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, engine->getPositionSeconds())));
    (void)capture->take();
    ASSERT_TRUE(generator->transportStarted());
    // They wait in the output's queue until they fall due.
    auto* output = castTo<PMidiOutput>(generator->getOutput());
    ASSERT_TRUE(output);
    EXPECT_TRUE(capture->events().empty());
    EXPECT_GT(output->dispatchDue(1e12), 0);
    const auto events = capture->events();
    ASSERT_FALSE(events.empty());
    const double now = engine->getClockTime();
    EXPECT_GE(events.back().stamp, now + 0.29 - 1e-9);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].bytes[0], 0xF1);
        EXPECT_EQ(events[i].bytes[1] >> 4, static_cast<int32_t>(i % 8)); // pieces in order
        EXPECT_LE(events[i].stamp, now + 0.3 + 1e-9);
        if (i > 0) {
            EXPECT_NEAR(events[i].stamp - events[i - 1].stamp, 0.01, 1e-9); // a quarter of 40 ms
        }
    }
}


// A cycle from 0.5 s to 1 s at 25 fps. Following the song, each return sends a full frame of the
// cycle start (frame 12) stamped at the return, after the quarter frames of the old lap still
// queued, and the quarter frames after it start the new code at piece 0; otherwise nothing but
// quarter frames goes out while running.
TEST_F(MtcOutput, FollowingTheSongACycleReturnSendsAFullFrameAtTheReturn)
{
    const Bytes cycleStart = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x00, 0x0C, 0xF7};
    engine->setFrameRateFormat(TTimeDomain::kFrames25);
    ASSERT_TRUE(engine->cycleRangeChanged(TTime(gSecondsDomain, 0.5), TTime(gSecondsDomain, 1.0)));
    engine->setCycle(true);
    auto* output = castTo<PMidiOutput>(generator->getOutput());
    ASSERT_TRUE(output);
    for (const bool follows : {false, true}) {
        SCOPED_TRACE(follows);
        TSyncDialogSwitches::mtcFollowsSong.store(follows);
        ASSERT_TRUE(engine->positionSet(TTime(gSecondsDomain, 0.5)));
        clock.advance(10'000'000);
        engine->stepClock();
        ASSERT_TRUE(engine->transportStarted());
        for (int32_t i = 0; i < 100 && engine->getEngineState() != TGTransport::EngineState::kRunning; ++i) {
            clock.advance(10'000'000);
            engine->stepClock();
        }
        ASSERT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning);
        s_nowMs += 5000;
        ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, 0.5)));
        (void)output->dispatchDue(1e12);
        (void)capture->take();
        ASSERT_TRUE(generator->transportStarted());
        for (int32_t i = 0; i < 150; ++i) {
            clock.advance(10'000'000);
            engine->stepClock();
            if (i % 10 == 0)
                generator->wakeup(1, 0.0);
        }
        (void)output->dispatchDue(1e12);
        const auto events = capture->take();
        std::vector<size_t> fullFrames;
        for (size_t i = 0; i < events.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(events[i].stamp, events[i - 1].stamp) << i;
            }
            if (events[i].bytes[0] == 0xF0)
                fullFrames.push_back(i);
        }
        if (!follows) {
            EXPECT_TRUE(fullFrames.empty());
        } else {
            ASSERT_GE(fullFrames.size(), 2u);
            for (size_t n = 0; n < fullFrames.size(); ++n) {
                const size_t at = fullFrames[n];
                EXPECT_EQ(events[at].bytes, cycleStart);
                ASSERT_GT(at, 0u);
                EXPECT_GT(events[at].stamp, events[at - 1].stamp) << "after the old lap's quarter frames";
                if (n > 0) {
                    EXPECT_NEAR(events[at].stamp - events[fullFrames[n - 1]].stamp, 0.5, 1e-6) << "a lap apart";
                }
                if (at + 1 < events.size()) {
                    EXPECT_EQ(events[at + 1].bytes, (Bytes{0xF1, 0x0C})) << "piece 0 of frame 12";
                }
            }
        }
        ASSERT_TRUE(engine->transportStopped());
        clock.advance(10'000'000);
        engine->stepClock();
    }
    TSyncDialogSwitches::mtcFollowsSong.store(false);
    engine->setCycle(false);
}

// While the transport device winds, quarter frames are held back and each position shown goes out
// as a full frame; once the wind ends they flow again.
TEST_F(MtcOutput, WindingHoldsQuarterFramesAndShowsPositionsAsFullFrames)
{
    TempFolder folder;
    platform::Settings settings(folder.file("settings.conf"));
    engine->setFrameRateFormat(TTimeDomain::kFrames25);
    auto* device = new TransportDevice(engine.get(), &settings);
    device->setCommandWait([this] {
        clock.advance(10'000'000);
        engine->stepClock();
    });
    ASSERT_TRUE(device->activate());
    UValue* forward = device->parameterQuery(PDeviceNode::kQueryValueByKey, 0, "forward").value;
    ASSERT_NE(forward, nullptr);
    auto* output = castTo<PMidiOutput>(generator->getOutput());
    ASSERT_TRUE(output);
    ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, 0.0)));
    (void)capture->take();

    forward->getInterface()->setValue(1);
    ASSERT_TRUE(device->isWindingForward());
    generator->wakeup(1, 0.0);
    (void)output->dispatchDue(1e12);
    EXPECT_TRUE(capture->take().empty()) << "no quarter frames while winding";
    generator->setDisplayPosition(2.0);
    generator->setDisplayPosition(3.0);
    (void)output->dispatchDue(1e12);
    const auto shown = capture->take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].bytes, (Bytes{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x02, 0x00, 0xF7}));
    EXPECT_EQ(shown[1].bytes, (Bytes{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x03, 0x00, 0xF7}));

    forward->getInterface()->setValue(0);
    ASSERT_FALSE(device->isWindingForward());
    generator->wakeup(1, 0.0);
    (void)output->dispatchDue(1e12);
    const auto after = capture->take();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().bytes[0], 0xF1);

    device->deactivate();
    device->release();
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
}

} // namespace

}  // namespace mtcgenerator_test
