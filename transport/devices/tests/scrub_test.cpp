#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessenger.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/value/ualphavalue.h"
#include "platform/clock.h"
#include "transport/devices/defaultshuttleclockprovider.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/tscrubclockprovider.h"
#include "transport/devices/twindspeedpreference.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

namespace scrub_test {

namespace {

constexpr int64_t kTick = 10'000'000;
constexpr double kRate = 48000.0;

TTime inSeconds(double s)
{
    return TTime(gSecondsDomain, s);
}

// The engine without its thread, on a manual clock.
class ManualEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
        step();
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
            m_clock.advance(kTick);
            m_engine->stepClock();
        }
    }
    void locateEngine(double seconds)
    {
        m_engine->positionSet(inSeconds(seconds));
        step();
        ASSERT_DOUBLE_EQ(m_engine->getPositionSeconds(), seconds);
    }

    platform::ManualClock m_clock{1'000'000'000'000};
    Orvantide::IPtr<TGTransport> m_engine;
};

using ShuttleClock = ManualEngine;
using ScrubJog = ManualEngine;

// A scrubbing provider standing at a sample position.
void standAt(TScrubClockProvider& scrub, double samples)
{
    scrub.setShuttlePosition(inSeconds(samples / kRate)); // idle: the position is taken as it is
    scrub.setScrubbing(true);
}

} // namespace

TEST_F(ShuttleClock, FollowsTheEngineUntilShuttling)
{
    DefaultShuttleClockProvider shuttle(m_engine.get());
    locateEngine(3.0);
    EXPECT_DOUBLE_EQ(shuttle.getShuttlePosition(), 3.0);

    // Four seconds per second of transport clock.
    shuttle.startShuttle(10.0, m_engine->getClockTime(), 0, 4.0);
    step(50);
    EXPECT_NEAR(shuttle.getShuttlePosition(), 12.0, 1e-9);
    step(50);
    EXPECT_NEAR(shuttle.getShuttlePosition(), 14.0, 1e-9);

    shuttle.stopShuttle();
    EXPECT_DOUBLE_EQ(shuttle.getShuttlePosition(), 3.0) << "stopped: the engine's position again";
}

TEST_F(ShuttleClock, RewindingPastZeroStopsAtZero)
{
    DefaultShuttleClockProvider shuttle(m_engine.get());
    shuttle.startShuttle(1.0, m_engine->getClockTime(), 0, -4.0);
    step(50);
    EXPECT_DOUBLE_EQ(shuttle.getShuttlePosition(), 0.0);
    step(10);
    EXPECT_DOUBLE_EQ(shuttle.getShuttlePosition(), 0.0);
}

TEST_F(ShuttleClock, ASpeedOfZeroKeepsTheSpeed)
{
    DefaultShuttleClockProvider shuttle(m_engine.get());
    shuttle.setSpeed(2.0);
    shuttle.startShuttle(5.0, m_engine->getClockTime(), 0, 0.0);
    EXPECT_DOUBLE_EQ(shuttle.getSpeed(), 2.0);
    step(50);
    EXPECT_NEAR(shuttle.getShuttlePosition(), 6.0, 1e-9);

    // Active with speed 0: the position stands.
    shuttle.setSpeed(0.0);
    step(50);
    EXPECT_NEAR(shuttle.getShuttlePosition(), 6.0, 1e-9);
    shuttle.setShuttlePosition(inSeconds(8.0));
    EXPECT_DOUBLE_EQ(shuttle.getShuttlePosition(), 8.0);
}

TEST_F(ShuttleClock, AnIdleScrubProviderFollowsTheEngine)
{
    TScrubClockProvider scrub(m_engine.get());
    scrub.setShuttlePosition(inSeconds(0.5));
    locateEngine(2.0);
    EXPECT_DOUBLE_EQ(scrub.getShuttlePosition(), 2.0);
    for (int32_t n : {0, 1, 64, 4096})
        EXPECT_DOUBLE_EQ(scrub.positionAfter(n), 0.5 * kRate) << n;
}

TEST(ScrubMoves, FirstBlockTakesHalfTheWantedSpeed)
{
    TScrubClockProvider scrub(nullptr, nullptr);
    standAt(scrub, 0.0);
    EXPECT_TRUE(scrub.isHolding());
    scrub.process(512);
    EXPECT_DOUBLE_EQ(scrub.getSpeed(), 0.0) << "holding until a target comes";

    scrub.setShuttlePosition(inSeconds(1.0));
    EXPECT_DOUBLE_EQ(scrub.getTarget(), 48000.0);
    EXPECT_DOUBLE_EQ(scrub.getPosition(), 0.0) << "a near target is approached, not jumped to";
    scrub.process(512);
    // v = 93.75, g = 0.25, u clamped to 1, W = 256: (256 + 0.5) / 512.
    EXPECT_DOUBLE_EQ(scrub.getSpeed(), 256.5 / 512.0);
    EXPECT_NEAR(scrub.getSpeed(), 0.500977, 5e-7);
    EXPECT_EQ(scrub.getPhase(), 1);
    EXPECT_DOUBLE_EQ(scrub.positionAfter(0), 0.0);
    EXPECT_DOUBLE_EQ(scrub.positionAfter(512), 256.5);
    scrub.process(512);
    EXPECT_DOUBLE_EQ(scrub.getPosition(), 256.5);
    EXPECT_EQ(scrub.getPhase(), 2);
}

TEST(ScrubMoves, ATargetWithinOneSampleEndsTheMove)
{
    TScrubClockProvider scrub(nullptr, nullptr);
    standAt(scrub, 1000.0);
    const double target = 1000.7;
    scrub.setShuttlePosition(TTime(TTimeDomain::Format::kSamples, kRate, target));
    scrub.process(64);
    EXPECT_DOUBLE_EQ(scrub.getPosition(), scrub.getTarget());
    EXPECT_NEAR(scrub.getPosition(), target, 1e-6);
    EXPECT_DOUBLE_EQ(scrub.getSpeed(), 0.0);
    EXPECT_FALSE(scrub.isMoving());
}

TEST(ScrubMoves, FarTargetsJumpAndNearOnesAreApproached)
{
    struct Case {
        double target; // seconds from 0
        bool jumps;
    };
    const Case cases[] = {{4.5, true}, {0.0, false}, {3.5, false}, {1.0, false}};
    for (const Case& c : cases) {
        TScrubClockProvider scrub(nullptr, nullptr);
        standAt(scrub, 0.0);
        scrub.setShuttlePosition(inSeconds(c.target));
        EXPECT_EQ(scrub.getPosition() == c.target * kRate && c.target != 0.0, c.jumps) << c.target;
        // Either way the position arrives at the target within a bounded number of blocks, never
        // passing it, and the move ends.
        double last = scrub.getPosition();
        int32_t blocks = 0;
        for (; blocks < 20000 && scrub.getPosition() != scrub.getTarget(); ++blocks) {
            scrub.process(512);
            ASSERT_LE(scrub.getPosition(), scrub.getTarget()) << c.target;
            ASSERT_GE(scrub.getPosition(), last) << c.target;
            last = scrub.getPosition();
        }
        EXPECT_EQ(scrub.getPosition(), scrub.getTarget()) << c.target;
        if (!c.jumps && c.target > 0.1) {
            EXPECT_GT(blocks, 3) << c.target << ": approached over several blocks";
        }
        scrub.process(512);
        scrub.process(512);
        EXPECT_DOUBLE_EQ(scrub.getSpeed(), 0.0) << c.target;
        EXPECT_EQ(scrub.getPhase(), 0) << c.target << ": the move is over";
    }
}

TEST(ScrubMoves, SlowSpeedsStopUnlessThePreviewOrTheSavingModeKeepsThem)
{
    // From 0 toward a target 40 samples ahead in blocks of 64: v = 0.625, u = 0.0195; the new speed
    // (0 + 0.5) / 64 = 0.0078 is below 0.05.
    struct Case {
        bool preview;
        bool saving;
        bool stops;
    };
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        TScrubClockProvider scrub(nullptr, nullptr, c.preview);
        scrub.setCpuSavingScrub(c.saving);
        standAt(scrub, 0.0);
        scrub.setShuttlePosition(TTime(TTimeDomain::Format::kSamples, kRate, 40.0));
        scrub.process(64);
        EXPECT_EQ(scrub.getSpeed() == 0.0, c.stops) << c.preview << c.saving;
        EXPECT_EQ(scrub.getPhase() == 3, c.stops) << c.preview << c.saving;
        if (!c.stops) {
            EXPECT_DOUBLE_EQ(scrub.getSpeed(), 0.5 / 64.0);
        }
    }
}

TEST(ScrubMoves, StoppingTheScrubTakesTheTarget)
{
    TScrubClockProvider scrub(nullptr, nullptr);
    standAt(scrub, 0.0);
    scrub.setShuttlePosition(inSeconds(2.0));
    scrub.process(512);
    scrub.setScrubbing(false);
    EXPECT_DOUBLE_EQ(scrub.getPosition(), 2.0 * kRate);
    EXPECT_EQ(scrub.getState(), TScrubClockProvider::kStateIdle);
    scrub.process(0); // no block: nothing, and no division by zero
    scrub.process(-5);
    EXPECT_DOUBLE_EQ(scrub.getPosition(), 2.0 * kRate);
}

TEST_F(ScrubJog, TheJogMovesTheTransportInSmoothedSteps)
{
    struct Case {
        int32_t from, to; // jog positions out of 1000
        double time;      // where the transport is sent
    };
    const Case cases[] = {
        {0, 250, 10.05},   // a quarter turn: 10 + 0.25 / 4, limited to one step of 0.05 s
        {950, 50, 10.025}, // across the wrap: +0.1, not -0.9
        {50, 950, 9.975},
        {400, 400, 10.0},  // no turn: no locate
    };
    for (const Case& c : cases) {
        locateEngine(10.0);
        UAlphaValue jog(0, 1000);
        jog.setValue(c.from);
        TScrubClockProvider scrub(m_engine.get(), nullptr);
        scrub.attach(&jog);
        EXPECT_TRUE(scrub.hasJogTask());
        scrub.detach(); // the test polls by hand
        EXPECT_FALSE(scrub.hasJogTask());

        scrub.wakeup(0, 0.0); // not scrubbing: the smoothing starts where the transport stands
        scrub.setScrubbing(true);
        jog.setValue(c.to);
        scrub.wakeup(0, 0.0);
        step();
        // The jog's position is read as a float.
        EXPECT_NEAR(m_engine->getPositionSeconds(), c.time, 1e-7) << c.from << " to " << c.to;
        if (c.time != 10.0) {
            EXPECT_NEAR(scrub.getTarget(), c.time * kRate, 1e-2) << c.from << " to " << c.to;
        }
    }
}

TEST_F(ScrubJog, TheSmoothedEstimateRunsAhead)
{
    locateEngine(10.0);
    UAlphaValue jog(0, 1000);
    TScrubClockProvider scrub(m_engine.get(), nullptr);
    scrub.attach(&jog);
    scrub.detach();
    scrub.wakeup(0, 0.0);
    scrub.setScrubbing(true);
    jog.setValue(250);
    scrub.wakeup(0, 0.0); // t = 10.05, C becomes 10.1
    step();
    // Standing at 10.05 with the wheel at rest: m = 10.075, t = 10.1 + (10.05 - 10.075) / 4.
    scrub.wakeup(0, 0.0);
    step();
    EXPECT_NEAR(m_engine->getPositionSeconds(), 10.09375, 1e-9);
}

namespace {

class WindSpeedPage : public ::testing::Test {
protected:
    void SetUp() override { m_device = new TransportDevice(nullptr); }
    void TearDown() override
    {
        m_device->release();
        FDependencies::instance()->deliverDeferredChanges();
    }
    struct Shown {
        int32_t adjust, fixed, speed, fast;
        bool operator==(const Shown&) const = default;
    };
    static Shown shown(TWindspeedPreference& page)
    {
        return {page.getAdjustToZoom().getValue(), page.getFixed().getValue(), page.getSpeedFactor().getValue(),
                page.getFastWindFactor().getValue()};
    }
    TransportDevice* m_device = nullptr;
};

} // namespace

TEST_F(WindSpeedPage, ShowsTheDeviceSettings)
{
    m_device->setWindMode(0);
    m_device->setWindSpeed(7.4);
    m_device->setFastWindFactor(3.6);
    {
        TWindspeedPreference page(m_device);
        EXPECT_EQ(shown(page), (Shown{0, 1, 7, 4}));
        EXPECT_TRUE(page.getSpeedFactor().isEnabled());
        EXPECT_STREQ(page.getTitle(), "Wind Speed Options");
    }
    m_device->setWindMode(1);
    TWindspeedPreference page(m_device);
    EXPECT_EQ(shown(page), (Shown{1, 0, 4, 4}));
    EXPECT_FALSE(page.getSpeedFactor().isEnabled());

    // Choosing "fixed" enables the speed factor.
    page.getFixed().setValueAndSend(1);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(page.getAdjustToZoom().getValue(), 0);
    EXPECT_TRUE(page.getSpeedFactor().isEnabled());
}

TEST_F(WindSpeedPage, StoredFormRestoresWithinTheRange)
{
    struct Case {
        int64_t mode;
        double fixSpeed;
        double fastWind;
        Shown expected;
    };
    const Case cases[] = {
        {0, 60, 3, {0, 1, 50, 3}},   // clamped by the value's range
        {1, 60, 3, {1, 0, 4, 3}},    // adjust to zoom shows 4
        {0, 1, 0, {0, 1, 2, 2}},
        {0, 7.4, 12.6, {0, 1, 7, 13}}, // floats, as written before the page was opened
    };
    for (const Case& c : cases) {
        TWindspeedPreference page(m_device);
        FAttributes stored;
        ASSERT_TRUE(stored.setInt64("Mode", c.mode));
        ASSERT_TRUE(stored.setDouble("FixSpeed", c.fixSpeed));
        ASSERT_TRUE(stored.setDouble("FastWindFactor", c.fastWind));
        EXPECT_TRUE(page.restoreAttributes(stored));
        EXPECT_EQ(shown(page), c.expected) << c.mode << " " << c.fixSpeed << " " << c.fastWind;
    }
}

TEST_F(WindSpeedPage, BadStoredFormsChangeNothing)
{
    enum Key { kNone, kMode, kFix, kFast };
    struct Case {
        Key missing;
        Key text; // stored as this text instead of a number
        const char* value;
    };
    const Case cases[] = {
        {kMode, kNone, ""}, {kFix, kNone, ""},  {kFast, kNone, ""},  {kNone, kMode, "zoom"},
        {kNone, kFix, "12abc"}, {kNone, kFast, ""}, {kNone, kFix, "nan"}, {kNone, kFast, "inf"},
    };
    for (const Case& c : cases) {
        TWindspeedPreference page(m_device);
        const Shown before = shown(page);
        FAttributes stored;
        const char* keys[] = {nullptr, "Mode", "FixSpeed", "FastWindFactor"};
        for (Key k : {kMode, kFix, kFast}) {
            if (k == c.missing)
                continue;
            if (k == c.text)
                ASSERT_TRUE(stored.setText(keys[k], c.value));
            else
                ASSERT_TRUE(stored.setInt64(keys[k], k == kMode ? 0 : 9));
        }
        EXPECT_FALSE(page.restoreAttributes(stored)) << c.missing << " " << c.text << " " << c.value;
        EXPECT_EQ(shown(page), before) << c.missing << " " << c.text << " " << c.value;
    }
    // A non-finite float is no speed either.
    TWindspeedPreference page(m_device);
    FAttributes stored;
    ASSERT_TRUE(stored.setInt64("Mode", 0));
    ASSERT_TRUE(stored.setDouble("FixSpeed", std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(stored.setDouble("FastWindFactor", 3));
    EXPECT_FALSE(page.restoreAttributes(stored));
}

TEST_F(WindSpeedPage, SavedInTheSettingsAndAppliedWhenLoaded)
{
    FDefaultPool pool;
    m_device->setWindMode(0);
    m_device->setWindSpeed(7.0);
    m_device->setFastWindFactor(5.0);
    {
        // The page never opened: the device's values, speeds as floats.
        TWindspeedPreference page(m_device);
        FAttributes stored;
        ASSERT_TRUE(page.storeAttributes(stored));
        EXPECT_EQ(stored.getInt64Value("Mode"), 0);
        EXPECT_DOUBLE_EQ(stored.getDoubleValue("FixSpeed"), 7.0);
        EXPECT_DOUBLE_EQ(stored.getDoubleValue("FastWindFactor"), 5.0);
        page.viewOpened();
        page.getSpeedFactor().setValue(60);
        page.getFastWindFactor().setValue(9);
        ASSERT_TRUE(page.save(&pool));
    }
    m_device->setWindSpeed(4.0);
    m_device->setFastWindFactor(4.0);
    TWindspeedPreference page(m_device);
    ASSERT_TRUE(page.load(&pool));
    EXPECT_EQ(m_device->getWindMode(), 0);
    EXPECT_DOUBLE_EQ(m_device->getWindSpeed(), 50.0);
    EXPECT_DOUBLE_EQ(m_device->getFastWindFactor(), 9.0);

    page.resetToDefaults();
    page.apply();
    EXPECT_EQ(m_device->getWindMode(), 1);
    EXPECT_DOUBLE_EQ(m_device->getFastWindFactor(), 4.0);

    FDefaultPool empty;
    EXPECT_FALSE(page.load(&empty));
}

} // namespace scrub_test
