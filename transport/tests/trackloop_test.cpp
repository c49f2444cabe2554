#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "transport/time/tgtransport.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttracklooptransformer.h"
#include "transport/time/ttime.h"

namespace trackloop_test {

// A track as the loop handler sees it: a flag word, refresh calls and automation lanes.
struct FakeTrack : CmObject {
    uint32_t flags = 0;
    int32_t refreshes = 0;
    std::vector<TrackLoopHandler*> lanes;
};

FakeTrack* asTrack(const CmObject* track)
{
    return static_cast<FakeTrack*>(const_cast<CmObject*>(track));
}

const TrackLoopHandler::TrackHooks s_hooks = {
    [](const CmObject* track) -> uint32_t { return asTrack(track)->flags; },
    [](CmObject* track, uint32_t flags) { asTrack(track)->flags = flags; },
    [](CmObject* track) { ++asTrack(track)->refreshes; },
    [](CmObject* track, void (*visit)(TrackLoopHandler&, void*), void* data) {
        for (TrackLoopHandler* lane : asTrack(track)->lanes)
            visit(*lane, data);
    },
};

class TrackLoop : public ::testing::Test {
protected:
    void SetUp() override { TrackLoopHandler::setTrackHooks(s_hooks); }

    FakeTrack m_track;
    TrackLoopHandler m_loop{&m_track};
};

TEST_F(TrackLoop, SetLoopSwitchesAndKeepsBoundsGivenAsMinusOne)
{
    m_loop.setLoop(false, 2.0, 6.0);
    EXPECT_FALSE(m_loop.isLoopOn());
    EXPECT_EQ(m_loop.getLoopStart(), 2.0);
    EXPECT_GT(m_track.refreshes, 0);

    m_loop.setLoop(true, -1.0, -1.0);
    EXPECT_TRUE(m_loop.isLoopOn());
    EXPECT_TRUE(m_loop.isValid());
    TTime start;
    TTime end;
    EXPECT_EQ(m_loop.getLoopStart(&start), 2.0);
    EXPECT_EQ(m_loop.getLoopEnd(&end), 6.0);
    EXPECT_EQ(start.getSeconds(), 2.0);
    EXPECT_EQ(end.getSeconds(), 6.0);

    // Nothing changed: no refresh.
    const int32_t before = m_track.refreshes;
    m_loop.setLoop(true, 2.0, 6.0);
    EXPECT_EQ(m_track.refreshes, before);

    m_loop.setLoop(true, 6.0, 6.0);
    EXPECT_TRUE(m_loop.isLoopOn());
    EXPECT_FALSE(m_loop.isValid()) << "an empty range is no loop";
}

TEST_F(TrackLoop, AutomationLanesFollowTheTracksLoop)
{
    FakeTrack laneTrack;
    TrackLoopHandler lane(&laneTrack);
    m_track.lanes.push_back(&lane);
    m_loop.setLoop(true, 1.0, 3.0);
    EXPECT_TRUE(lane.isLoopOn());
    EXPECT_EQ(lane.getLoopStart(), 1.0);
    EXPECT_EQ(lane.getLoopEnd(), 3.0);
    m_loop.setLoop(false, -1.0, -1.0);
    EXPECT_FALSE(lane.isLoopOn());
    EXPECT_EQ(lane.getLoopEnd(), 3.0);
}

TEST_F(TrackLoop, LastUserLeavingSwitchesOffAndTheNextBringsItBack)
{
    m_loop.setLoop(true, 0.0, 4.0);
    m_loop.beginUse();
    m_loop.beginUse();
    m_loop.endUse();
    EXPECT_TRUE(m_loop.isLoopOn());
    m_loop.endUse();
    EXPECT_FALSE(m_loop.isLoopOn());
    EXPECT_NE(m_track.flags & TrackLoopHandler::kLoopWasOn, 0u);

    m_loop.beginUse();
    EXPECT_TRUE(m_loop.isLoopOn());
    EXPECT_EQ(m_track.flags & TrackLoopHandler::kLoopWasOn, 0u);
    EXPECT_EQ(m_loop.getUseCount(), 1);

    // A loop that was off when its last user left stays off.
    m_loop.setLoop(false, -1.0, -1.0);
    m_loop.endUse();
    m_loop.beginUse();
    EXPECT_FALSE(m_loop.isLoopOn());

    m_loop.endUse();
    m_loop.endUse();
    EXPECT_EQ(m_loop.getUseCount(), 0) << "more ends than begins stay at 0";
    m_loop.beginUse();
    EXPECT_EQ(m_loop.getUseCount(), 1);
}

TEST_F(TrackLoop, CloneKeepsValuesTrackAndOwnTimes)
{
    m_loop.setLoop(true, 1.5, 2.5);
    m_loop.prepare(7.0);
    Orvantide::IPtr<TrackLoopHandler> copy = Orvantide::IPtr<TrackLoopHandler>::adopt(
        static_cast<TrackLoopHandler*>(m_loop.clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getTrack(), &m_track);
    EXPECT_EQ(copy->getLoopStart(), 1.5);
    EXPECT_EQ(copy->getReferencePosition(), 7.0);
    copy->setLoopStart(0.5);
    EXPECT_EQ(m_loop.getLoopStart(), 1.5);
}

TEST_F(TrackLoop, PrepareWrapsThePositionAndAnEmptyLoopLeavesIt)
{
    m_loop.setLoop(true, 2.0, 6.0);
    m_loop.prepare(9.0);
    // wrap: start + fmod(9, 4) = 3
    EXPECT_EQ(m_loop.wrap(9.0), 3.0);
    EXPECT_EQ(m_loop.getOffset(), 6.0);
    EXPECT_EQ(m_loop.getPhase(), 1.0);
    EXPECT_EQ(m_loop.getReferencePosition(), 9.0);

    m_loop.setLoop(true, 5.0, 5.0);
    m_loop.prepare(9.0);
    EXPECT_EQ(m_loop.wrap(9.0), 9.0);
    EXPECT_EQ(m_loop.getOffset(), 0.0);
    EXPECT_TRUE(std::isfinite(m_loop.getPhase()));

    m_loop.setLoop(true, 6.0, 2.0);
    EXPECT_EQ(m_loop.wrap(9.0), 9.0) << "start after end";
}

// Folding by repeated whole lengths, the plain way, for small step counts.
double steppedFold(double o, double s, double e)
{
    const double l = e - s;
    while (o > e)
        o -= l;
    while (o < s)
        o += l;
    return o;
}

// An independent oracle: o folded into the range by a computed count of whole lengths.
double oracle(TGTransport& transport, const TrackLoopHandler& loop, double reference, double seconds)
{
    const double s = transport.secondsToTicks(loop.getLoopStart());
    const double e = transport.secondsToTicks(loop.getLoopEnd());
    const double l = e - s;
    const double w = transport.secondsToTicks(loop.wrap(reference));
    const double o = transport.secondsToTicks(seconds) - transport.secondsToTicks(reference) + w;
    double folded = o;
    if (o > e) {
        const double k = std::ceil((o - e) / l);
        folded = o - k * l;
        if (folded <= s)
            folded += l;
        if (folded > e)
            folded -= l;
    } else if (o < s) {
        const double k = std::ceil((s - o) / l);
        folded = o + k * l;
        if (folded >= e)
            folded -= l;
        if (folded < s)
            folded += l;
    }
    return transport.ticksToSeconds(folded);
}

class TrackLoopMapping : public TrackLoop {
protected:
    void SetUp() override
    {
        TrackLoop::SetUp();
        m_transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_tempo = Orvantide::IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(97.0f));
        m_transport->setTempoTrack(m_tempo.get());
    }
    void TearDown() override { m_transport = {}; }

    Orvantide::IPtr<TGTransport> m_transport;
    Orvantide::IPtr<TSingleTempoTrack> m_tempo;
};

TEST_F(TrackLoopMapping, MapTimeAgreesWithAnFmodOracle)
{
    std::mt19937_64 random(26);
    std::uniform_real_distribution<double> position(-50.0, 5000.0);
    std::uniform_real_distribution<double> bound(0.0, 40.0);
    for (int32_t i = 0; i < 2000; ++i) {
        const double a = bound(random);
        const double b = a + 0.01 + bound(random);
        m_loop.setLoop(true, a, b);
        const double reference = position(random);
        m_loop.prepare(reference);
        const double t = position(random);
        const double mapped = m_loop.mapTime(TTime(gSecondsDomain, t));
        const double expected = oracle(*m_transport, m_loop, reference, t);
        ASSERT_NEAR(mapped, expected, 1e-6) << "loop " << a << ".." << b << " ref " << reference << " t " << t;
        ASSERT_GE(mapped, a - 1e-9);
        ASSERT_LE(mapped, b + 1e-9);
    }
}

TEST_F(TrackLoopMapping, MapTimeMatchesSteppedFoldingAtTheBounds)
{
    m_loop.setLoop(true, 2.0, 6.0);
    m_loop.prepare(2.0);
    const double s = m_transport->secondsToTicks(2.0);
    const double e = m_transport->secondsToTicks(6.0);
    const double r = m_transport->secondsToTicks(2.0);
    const double w = m_transport->secondsToTicks(m_loop.wrap(2.0)); // 2 + fmod(2, 4) = 4
    const double cases[] = {2.0, 6.0, 8.0, 10.0, 14.0, -2.0, -4.0, 1.0, 7.0, 5.999, 6.001, -6.0};
    for (double t : cases) {
        const double o = m_transport->secondsToTicks(t) - r + w;
        const double stepped = m_transport->ticksToSeconds(steppedFold(o, s, e));
        EXPECT_NEAR(m_loop.mapTime(TTime(gSecondsDomain, t)), stepped, 1e-9) << t;
    }
    // A whole number of lengths above the end lands on the end, below the start on the start.
    EXPECT_NEAR(m_loop.mapTime(TTime(gSecondsDomain, 8.0)), 6.0, 1e-9);
    EXPECT_NEAR(m_loop.mapTime(TTime(gSecondsDomain, -4.0)), 2.0, 1e-9);
}

TEST_F(TrackLoopMapping, MapTimeAnswersInTheTimesDomainAndFarAwayQuickly)
{
    m_loop.setLoop(true, 1.0, 1.001);
    m_loop.prepare(0.0);
    // A millisecond loop 10^9 lengths away: one fold, not a billion steps.
    const double far = m_loop.mapTime(TTime(gSecondsDomain, 1.0e6));
    EXPECT_GE(far, 1.0 - 1e-9);
    EXPECT_LE(far, 1.001 + 1e-9);

    m_loop.setLoop(true, 2.0, 6.0);
    m_loop.prepare(2.0);
    // 7 s relative to the prepared 2 s (wrapped to 4 s) is 9 s, folded to 5 s.
    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    EXPECT_NEAR(m_loop.mapTime(TTime(samples, 7.0 * 48000.0)), 5.0 * 48000.0, 1e-3);
}

TEST_F(TrackLoopMapping, AnEmptyLoopLeavesTimesUnchanged)
{
    m_loop.setLoop(true, 4.0, 4.0);
    m_loop.prepare(9.0);
    EXPECT_EQ(m_loop.mapTime(TTime(gSecondsDomain, 123.5)), 123.5);
    m_loop.setLoop(true, 8.0, 4.0);
    EXPECT_EQ(m_loop.mapTime(TTime(gSecondsDomain, 1.25)), 1.25);
}

TEST_F(TrackLoopMapping, OfflineTransportTurnsTheLoopOff)
{
    m_loop.setLoop(true, 1.0, 2.0);
    EXPECT_TRUE(m_loop.isLoopOn());
    m_transport->setTransportMode(ITransport::Mode::kOffline);
    EXPECT_FALSE(m_loop.isLoopOn());
    EXPECT_FALSE(m_loop.isValid());
    m_transport->setTransportMode(ITransport::Mode::kNormal);
}

TEST_F(TrackLoop, TheLoopTransformerReadsTheHandler)
{
    TTrackLoopTransformer transformer(&m_loop, gSecondsDomain);
    TProjectSliceArray slices;
    EXPECT_FALSE(transformer.computeSlices(5.0, 5.5, slices)) << "loop off";
    m_loop.setLoop(true, 10.0, 12.0);
    ASSERT_TRUE(transformer.computeSlices(5.0, 5.5, slices));
    ASSERT_EQ(slices.count(), 1);
    EXPECT_EQ(slices.at(0).projectStart, 11.0);
    EXPECT_EQ(slices.at(0).projectEnd, 11.5);
    EXPECT_EQ(transformer.getChangeCount(), 1);
}

} // namespace trackloop_test
