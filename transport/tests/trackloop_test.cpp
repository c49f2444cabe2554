#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "transport/time/itempomapserial.h"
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

// Two tempos, the second from bar 2 on; counts what it converts. It tells a serial (unless told not
// to) that changes with its tempos.
class TwoTempoMap : public CmObject, public Orvantide::ITempoTrack, public Orvantide::ITempoMapSerial {
public:
    static constexpr double kChange = 1920.0;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{Orvantide::ITempoTrack::iid, static_cast<Orvantide::ITempoTrack*>(this)}}))
            return Orvantide::kResultOk;
        if (tellsSerial && Orvantide::offerInterface(iid, obj, this,
                                                     {{Orvantide::ITempoMapSerial::iid,
                                                       static_cast<Orvantide::ITempoMapSerial*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    double changeSeconds() const { return kChange / (first * 8.0); }
    float getTempoAtTicks(double ticks) override { return static_cast<float>(ticks < kChange ? first : second); }
    float getTempoAtSeconds(double seconds) override { return getTempoAtTicks(secondsToTicks(seconds)); }
    double secondsToTicks(double seconds) override
    {
        ++conversions;
        return seconds < changeSeconds() ? seconds * first * 8.0 : kChange + (seconds - changeSeconds()) * second * 8.0;
    }
    double ticksToSeconds(double ticks) override
    {
        ++conversions;
        return ticks < kChange ? ticks / (first * 8.0) : changeSeconds() + (ticks - kChange) / (second * 8.0);
    }
    void setFixedTempo(float) override {}
    float getFixedTempo() override { return static_cast<float>(first); }
    void setFixedMode(bool) override {}
    bool isFixedMode() override { return false; }
    bool isTempoMapModified() override { return false; }
    uint64_t getTempoMapSerial() override { return serial; }

    void setTempos(double a, double b)
    {
        first = a;
        second = b;
        serial = nextSerial();
    }

    double first = 90.0;
    double second = 150.0;
    uint64_t serial = nextSerial();
    bool tellsSerial = true;
    int64_t conversions = 0;
};

class TrackLoopKeptTicks : public TrackLoopMapping {
protected:
    void SetUp() override
    {
        TrackLoopMapping::SetUp();
        m_map = Orvantide::IPtr<TwoTempoMap>::adopt(new TwoTempoMap);
        m_transport->setTempoTrack(m_map.get());
    }

    // Loops across the tempo change, references and times on both sides of it, each checked
    // against the oracle; answers the conversions mapTime made beside it.
    int64_t expectOracleAnswers(uint32_t seed)
    {
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> position(-5.0, 400.0);
        std::uniform_real_distribution<double> bound(0.0, 3.0);
        int64_t made = 0;
        for (int32_t i = 0; i < 200; ++i) {
            const double a = bound(random);
            m_loop.setLoop(true, a, a + 0.05 + bound(random));
            const double reference = position(random);
            m_loop.prepare(reference);
            for (int32_t j = 0; j < 5; ++j) {
                const double t = position(random);
                const int64_t before = m_map->conversions;
                const double mapped = m_loop.mapTime(TTime(gSecondsDomain, t));
                made += m_map->conversions - before;
                EXPECT_NEAR(mapped, oracle(*m_transport, m_loop, reference, t), 1e-9) << i << " " << t;
            }
        }
        return made;
    }

    Orvantide::IPtr<TwoTempoMap> m_map;
};

TEST_F(TrackLoopKeptTicks, KeptConversionsAnswerAsFreshOnes)
{
    EXPECT_EQ(expectOracleAnswers(7), 200 * 5 * 2) << "two conversions a time while nothing changes";
    // Another map that tells none: the faces an object answers stay the same for its life.
    m_map = Orvantide::IPtr<TwoTempoMap>::adopt(new TwoTempoMap);
    m_map->tellsSerial = false;
    m_transport->setTempoTrack(m_map.get());
    EXPECT_EQ(expectOracleAnswers(7), 200 * 5 * 6) << "a map without a serial is asked for everything";
}

TEST_F(TrackLoopKeptTicks, AChangedMapRangeOrTrackIsAskedAnew)
{
    m_loop.setLoop(true, 0.5, 2.5);
    m_loop.prepare(40.0);
    const double t = 33.3;
    const double before = m_loop.mapTime(TTime(gSecondsDomain, t));
    EXPECT_NEAR(before, oracle(*m_transport, m_loop, 40.0, t), 1e-9);

    // New tempos between prepare and mapTime (the user edits the map while it plays).
    m_map->setTempos(120.0, 70.0);
    const double edited = m_loop.mapTime(TTime(gSecondsDomain, t));
    EXPECT_NE(edited, before);
    EXPECT_NEAR(edited, oracle(*m_transport, m_loop, 40.0, t), 1e-9);

    // The range moved without a new prepare.
    m_loop.setLoop(true, 1.0, 2.0);
    EXPECT_NEAR(m_loop.mapTime(TTime(gSecondsDomain, t)), oracle(*m_transport, m_loop, 40.0, t), 1e-9);

    // Another track of the same tempos: its own serial.
    auto other = Orvantide::IPtr<TwoTempoMap>::adopt(new TwoTempoMap);
    other->first = 200.0;
    m_transport->setTempoTrack(other.get());
    EXPECT_NEAR(m_loop.mapTime(TTime(gSecondsDomain, t)), oracle(*m_transport, m_loop, 40.0, t), 1e-9);
    m_transport->setTempoTrack(m_tempo.get());
}

} // namespace trackloop_test
