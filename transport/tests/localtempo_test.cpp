#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/object/funknown.h"
#include "transport/time/tlocaltempotrack.h"
#include "transport/time/ttempotab.h"
#include "transport/time/ttime.h"

namespace localtempo_test {

using Orvantide::IPtr;

namespace {

IPtr<TLocalTempoTrack> makeTrack()
{
    return IPtr<TLocalTempoTrack>::adopt(new TLocalTempoTrack);
}

TTempoTab* point(double ticks, double seconds, float secondsPerBeat, TTempoTab::Type type)
{
    return new TTempoTab(ticks, seconds, secondsPerBeat, type);
}

} // namespace

TEST(LocalTempoTrack, NewTrackIsFixedAt120)
{
    auto track = makeTrack();
    EXPECT_EQ(track->secondsToTicks(1.0), 960.0);
    EXPECT_EQ(track->ticksToSeconds(480.0), 0.5);
    EXPECT_FALSE(track->hasTempoChanges());
    EXPECT_FALSE(track->isFixedMode());

    track->setDefaultTempo(0.0f);
    track->setFixedTempo(0.0f);
    track->setFixedTempo(std::numeric_limits<float>::quiet_NaN());
    track->setFixedTempo(-60.0f);
    EXPECT_EQ(track->getFixedTempo(), 120.0f);
    track->setFixedTempo(60.0f);
    EXPECT_EQ(track->getTempoAtTicks(12345.0), 60.0f);
    EXPECT_EQ(track->secondsToTicks(1.0), 480.0);
}

TEST(LocalTempoTrack, JumpPoints)
{
    auto track = makeTrack();
    ASSERT_TRUE(track->addTempoPoint(point(1920.0, 2.0, 0.25f, TTempoTab::Type::kJump)));
    ASSERT_TRUE(track->addTempoPoint(point(0.0, 0.0, 0.5f, TTempoTab::Type::kJump))); // sorted into place
    EXPECT_TRUE(track->hasTempoChanges());
    ASSERT_EQ(track->countPoints(), 2);
    EXPECT_EQ(track->pointAt(0)->getTicks(), 0.0);

    struct Case {
        double ticks, seconds;
    };
    const Case cases[] = {{0.0, 0.0}, {960.0, 1.0}, {1920.0, 2.0}, {2400.0, 2.25}, {4800.0, 3.5}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(track->ticksToSeconds(c.ticks), c.seconds) << c.ticks;
        EXPECT_DOUBLE_EQ(track->secondsToTicks(c.seconds), c.ticks) << c.seconds;
    }
    // Fixed mode ignores the points.
    track->setFixedMode(true);
    EXPECT_EQ(track->ticksToSeconds(2400.0), 2.5);
}

TEST(LocalTempoTrack, RampRoundTrips)
{
    // 120 to 240 quarter notes per minute over 1920 ticks: slope 30 per beat, intercept 120.
    auto track = makeTrack();
    ASSERT_TRUE(track->addTempoPoint(point(0.0, 0.0, 0.5f, TTempoTab::Type::kJump)));
    ASSERT_TRUE(track->addTempoPoint(point(1920.0, 2.0 * std::log(2.0), 0.25f, TTempoTab::Type::kRamp)));
    const double end = track->ticksToSeconds(1920.0);
    EXPECT_NEAR(end, 2.0 * std::log(2.0), 1e-12);
    EXPECT_NEAR(end, 1.3863, 1e-4);
    EXPECT_EQ(track->secondsToTicks(end), 1920.0); // rounded to thousandths of a tick
    for (double ticks : {1.0, 240.0, 479.5, 1000.0, 1919.0}) {
        const double seconds = track->ticksToSeconds(ticks);
        EXPECT_NEAR(track->secondsToTicks(seconds), ticks, 0.0005) << ticks;
    }
    // The tempo at half way through the ramp: 180, so the first beat is faster than 0.5 s.
    EXPECT_LT(track->ticksToSeconds(480.0), 0.5);
    // A flat ramp is a constant tempo.
    auto flat = makeTrack();
    ASSERT_TRUE(flat->addTempoPoint(point(0.0, 0.0, 0.5f, TTempoTab::Type::kJump)));
    ASSERT_TRUE(flat->addTempoPoint(point(1920.0, 2.0, 0.5f, TTempoTab::Type::kRamp)));
    EXPECT_DOUBLE_EQ(flat->ticksToSeconds(960.0), 1.0);
    EXPECT_DOUBLE_EQ(flat->secondsToTicks(1.0), 960.0);
}

TEST(LocalTempoTrack, BeforeTheFirstPointAndNegativeUseTheFixedTempo)
{
    auto track = makeTrack();
    track->setDefaultTempo(60.0f);
    ASSERT_TRUE(track->addTempoPoint(point(960.0, 10.0, 0.25f, TTempoTab::Type::kJump)));
    EXPECT_EQ(track->ticksToSeconds(480.0), 1.0);
    EXPECT_EQ(track->ticksToSeconds(-480.0), -1.0);
    EXPECT_EQ(track->secondsToTicks(-2.0), -960.0);
    EXPECT_EQ(track->secondsToTicks(5.0), 2400.0);
    EXPECT_EQ(track->secondsToTicks(11.0), 960.0 + 4 * 480.0);
    EXPECT_TRUE(std::isnan(track->ticksToSeconds(std::nan(""))));
}

TEST(LocalTempoTrack, RefusesPointsThatCannotConvert)
{
    auto track = makeTrack();
    EXPECT_FALSE(track->addTempoPoint(nullptr));
    EXPECT_FALSE(track->addTempoPoint(point(0.0, 0.0, 0.0f, TTempoTab::Type::kJump)));
    EXPECT_FALSE(track->addTempoPoint(point(std::nan(""), 0.0, 0.5f, TTempoTab::Type::kJump)));
    EXPECT_FALSE(track->addTempoPoint(point(0.0, INFINITY, 0.5f, TTempoTab::Type::kJump)));
    EXPECT_EQ(track->countPoints(), 0);
}

TEST(LocalTempoTrack, CloneCopiesPointsAndModes)
{
    auto track = makeTrack();
    track->setDefaultTempo(90.0f);
    track->setFixedMode(true);
    ASSERT_TRUE(track->addTempoPoint(point(0.0, 0.0, 0.5f, TTempoTab::Type::kJump)));
    ASSERT_TRUE(track->addTempoPoint(point(1920.0, 2.0, 0.25f, TTempoTab::Type::kJump)));
    auto copy = IPtr<CmObject>::adopt(track->clone());
    auto* clone = castTo<TLocalTempoTrack>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getFixedTempo(), 90.0f);
    EXPECT_TRUE(clone->isFixedMode());
    ASSERT_EQ(clone->countPoints(), 2);
    EXPECT_NE(clone->pointAt(1), track->pointAt(1));
    EXPECT_EQ(clone->pointAt(1)->compare(track->pointAt(1)), 0);
    clone->setFixedMode(false);
    EXPECT_DOUBLE_EQ(clone->ticksToSeconds(2400.0), 2.25);
}

TEST(LocalTempoTrack, ServesAsTheTempoOfAMusicalDomain)
{
    auto track = makeTrack();
    ASSERT_TRUE(track->addTempoPoint(point(0.0, 0.0, 0.5f, TTempoTab::Type::kJump)));
    ASSERT_TRUE(track->addTempoPoint(point(1920.0, 2.0, 0.25f, TTempoTab::Type::kJump)));
    void* face = nullptr;
    ASSERT_EQ(track->queryInterface(Orvantide::ITempoTrack::iid, &face), Orvantide::kResultOk);
    const auto tempo =
        Orvantide::IPtr<Orvantide::ITempoTrack>::adopt(static_cast<Orvantide::ITempoTrack*>(face));
    const TTimeDomain domain(tempo.get(), nullptr);
    EXPECT_DOUBLE_EQ(TTime(domain, 2400.0).getSeconds(), 2.25);
    EXPECT_DOUBLE_EQ(TTime(gSecondsDomain, 2.25).getValueIn(domain), 2400.0);
}

TEST(TempoTab, OrdersByTicks)
{
    auto a = IPtr<TTempoTab>::adopt(point(100.0, 1.0, 0.5f, TTempoTab::Type::kJump));
    auto b = IPtr<TTempoTab>::adopt(point(200.0, 1.0, 0.5f, TTempoTab::Type::kJump));
    auto same = IPtr<TTempoTab>::adopt(point(100.0, 1.0, 0.5f, TTempoTab::Type::kJump));
    auto ramp = IPtr<TTempoTab>::adopt(point(100.0, 1.0, 0.5f, TTempoTab::Type::kRamp));
    EXPECT_EQ(a->compare(b.get()), -1);
    EXPECT_EQ(b->compare(a.get()), 1);
    EXPECT_EQ(a->compare(same.get()), 0);
    EXPECT_NE(a->compare(ramp.get()), 0);
}

}  // namespace localtempo_test
