// The tempo map: conversions against known maps and against Simpson integration of
// 60 / tempo over quarter notes, rounding, equal positions, and the snapshot hand-over to readers.
// The signature map: bar arithmetic against known positions and a walk over the segments, and the
// same hand-over.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "project/msignaturemap.h"
#include "project/msignaturemappublisher.h"
#include "project/mtempomap.h"
#include "project/mtempomappublisher.h"

namespace tempomap_test {
namespace {

MTempoPoint point(double position, float bpm, int32_t type = MTempoPoint::kJump)
{
    MTempoPoint p;
    p.position = position;
    p.secondsPerQuarter = MTempoMap::sixtyOver(bpm);
    p.type = type;
    return p;
}

// Seconds from the point at index i to ticks (inside its segment) by Simpson's rule, the tempo
// linear in quarter notes towards a ramp point.
double simpsonSegment(const std::vector<MTempoPoint>& points, size_t i, double ticks)
{
    auto bpmOf = [](const MTempoPoint& p) { return static_cast<double>(MTempoMap::sixtyOver(p.secondsPerQuarter)); };
    const MTempoPoint& a = points[i];
    const bool ramp = i + 1 < points.size() && points[i + 1].type == MTempoPoint::kRamp;
    auto tempoAt = [&](double q) {
        if (!ramp) // a constant tempo is its stored seconds per quarter
            return 60.0 / static_cast<double>(a.secondsPerQuarter);
        const MTempoPoint& b = points[i + 1];
        return bpmOf(a) + (bpmOf(b) - bpmOf(a)) * (q - a.position) / (b.position - a.position);
    };
    const int n = 20000;
    const double h = (ticks - a.position) / n;
    double sum = 60.0 / tempoAt(a.position) + 60.0 / tempoAt(ticks);
    for (int k = 1; k < n; ++k)
        sum += (k % 2 ? 4.0 : 2.0) * 60.0 / tempoAt(a.position + k * h);
    return sum * h / 3.0 / 480.0;
}

// Seconds at each point, integrated independently of the map.
std::vector<double> simpsonStarts(const std::vector<MTempoPoint>& points)
{
    std::vector<double> starts{0.0};
    for (size_t i = 0; i + 1 < points.size(); ++i)
        starts.push_back(starts.back() + simpsonSegment(points, i, points[i + 1].position));
    return starts;
}

// Bar and ticks by walking the segments one by one from the first, as a reference for the bisection.
int64_t walkedBar(const std::vector<MSignaturePoint>& points, int64_t ticks)
{
    int64_t bars = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t length = MSignatureMap::barLength(points[i].numerator, points[i].denominator);
        const bool last = i + 1 == points.size();
        if (last || ticks < points[i + 1].position)
            return bars + (ticks - points[i].position) / length;
        bars += (points[i + 1].position - points[i].position) / length;
    }
    return 0;
}

} // namespace

TEST(TempoMapConversions, MatchTheTableOfKnownMaps)
{
    const MTempoMap single({point(0, 120)});
    EXPECT_DOUBLE_EQ(single.ticksToSeconds(480), 0.5);
    EXPECT_DOUBLE_EQ(single.secondsToTicks(0.5), 480);
    EXPECT_DOUBLE_EQ(single.secondsToTicks(1.0), 960);

    const MTempoMap rehearsal({point(0, 120), point(1920, 60)}, 60.0f, true);
    EXPECT_DOUBLE_EQ(rehearsal.ticksToSeconds(480), 1.0);
    EXPECT_DOUBLE_EQ(rehearsal.secondsToTicks(1.0), 480);
    EXPECT_FLOAT_EQ(rehearsal.getTempo(3000), 60.0f);

    const MTempoMap jump({point(0, 120), point(1920, 60)});
    EXPECT_DOUBLE_EQ(jump.ticksToSeconds(1920), 2.0);
    EXPECT_DOUBLE_EQ(jump.ticksToSeconds(2400), 3.0);
    EXPECT_DOUBLE_EQ(jump.secondsToTicks(3.0), 2400);

    const MTempoMap ramp({point(0, 120), point(1920, 60, MTempoPoint::kRamp)});
    EXPECT_NEAR(ramp.ticksToSeconds(1920), 4.0 * std::log(2.0), 1e-12);
    EXPECT_NEAR(ramp.secondsToTicks(4.0 * std::log(2.0)), 1920, 0.001);
    EXPECT_FLOAT_EQ(ramp.getTempo(960), 90.0f);

    const MTempoMap empty;
    EXPECT_DOUBLE_EQ(empty.ticksToSeconds(960), 1.0) << "120 BPM without events";
    EXPECT_DOUBLE_EQ(empty.secondsToTicks(1.0), 960);
}

TEST(TempoMapConversions, AgreeWithSimpsonIntegrationAndRoundTrip)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> tempo(20.0f, 300.0f);
    std::uniform_real_distribution<double> gap(10.0, 4000.0);
    for (int map = 0; map < 10; ++map) {
        std::vector<MTempoPoint> points{point(0, tempo(random))};
        for (int i = 0; i < 12; ++i)
            points.push_back(point(points.back().position + gap(random), tempo(random),
                                   static_cast<int32_t>(random() % 2)));
        const MTempoMap tempoMap(points);
        const std::vector<double> starts = simpsonStarts(points);
        const double end = points.back().position + 5000.0;
        for (int probe = 0; probe < 30; ++probe) {
            const double ticks = std::uniform_real_distribution<double>(0.0, end)(random);
            const double seconds = tempoMap.ticksToSeconds(ticks);
            size_t segment = 0;
            while (segment + 1 < points.size() && points[segment + 1].position <= ticks)
                ++segment;
            const double expected = starts[segment] + simpsonSegment(points, segment, ticks);
            EXPECT_NEAR(seconds, expected, 1e-9 * expected) << "map " << map << " at " << ticks;
            EXPECT_NEAR(tempoMap.secondsToTicks(seconds), ticks, 0.001) << "map " << map << " at " << ticks;
        }
    }
}

TEST(TempoMapConversions, RoundInsideTheMapOnlyAndExtrapolateBeforeIt)
{
    const MTempoMap map({point(0, 90), point(1000, 133, MTempoPoint::kRamp)});
    for (double seconds : {0.1234567, 0.7777777, 3.3333333}) {
        const double ticks = map.secondsToTicks(seconds);
        EXPECT_DOUBLE_EQ(ticks * 1000.0, std::round(ticks * 1000.0)) << seconds;
    }
    const double spq = MTempoMap::sixtyOver(90);
    EXPECT_DOUBLE_EQ(map.secondsToTicks(-0.1234567), -0.1234567 / spq * 480.0) << "not rounded before 0";
    EXPECT_DOUBLE_EQ(map.ticksToSeconds(-480.0), -spq);
    const MTempoMap rehearsal({point(0, 90)}, 77.0f, true);
    EXPECT_DOUBLE_EQ(rehearsal.secondsToTicks(0.1234567), 0.1234567 / (60.0 / 77.0) * 480.0);
}

TEST(TempoMapConversions, TwoPointsAtOnePositionFormAJump)
{
    // The later point's tempo holds from there, whatever its type says.
    const MTempoMap map({point(0, 120), point(960, 60), point(960, 240, MTempoPoint::kRamp)});
    EXPECT_DOUBLE_EQ(map.ticksToSeconds(960), 1.0);
    EXPECT_DOUBLE_EQ(map.ticksToSeconds(1440), 1.25);
    EXPECT_DOUBLE_EQ(map.secondsToTicks(1.25), 1440);
    EXPECT_FLOAT_EQ(map.getTempo(1000), 240.0f);
    EXPECT_TRUE(std::isfinite(map.points().back().startTime));
}

TEST(TempoMapConversions, TempoLimits)
{
    struct Case {
        float bpm;
        float expected;
    };
    const Case cases[] = {{0.5f, 1.0f}, {-3.0f, 1.0f}, {NAN, 1.0f}, {1.0f, 1.0f}, {133.5f, 133.5f}};
    for (const Case& c : cases)
        EXPECT_EQ(MTempoMap::clampTempo(c.bpm), c.expected) << c.bpm;
    for (float spq : {0.0f, -0.5f, NAN, INFINITY})
        EXPECT_FALSE(MTempoMap::isUsableSecondsPerQuarter(spq)) << spq;
    EXPECT_TRUE(MTempoMap::isUsableSecondsPerQuarter(0.25f));
    EXPECT_EQ(MTempoMap::clampSecondsPerQuarter(600.0f), 60.0f) << "at least 1 BPM";
}

TEST(TempoMapSnapshots, ReadersSeeWholeMapsWhileTheWriterPublishes)
{
    MTempoMapPublisher publisher;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> torn{0};
    auto read = [&] {
        int64_t reads = 0;
        while (!stop.load() || reads < 1000) {
            MTempoMapPublisher::Reader map(publisher);
            // Every published map is one constant tempo: a quarter note lasts its seconds per quarter.
            const double quarter = map->points().empty() ? 0.5 : map->points()[0].secondsPerQuarter;
            if (map->ticksToSeconds(480.0) != quarter)
                torn.fetch_add(1);
            ++reads;
        }
        return reads;
    };
    auto a = std::async(std::launch::async, read);
    auto b = std::async(std::launch::async, read);
    for (int i = 0; i < 2000; ++i)
        publisher.publish(std::make_unique<MTempoMap>(std::vector<MTempoPoint>{point(0, 60.0f + (i % 7) * 10.0f)}));
    stop.store(true);
    for (auto* reader : {&a, &b}) {
        ASSERT_EQ(reader->wait_for(std::chrono::seconds(20)), std::future_status::ready) << "a reader hangs";
        EXPECT_GE(reader->get(), 1000);
    }
    EXPECT_EQ(torn.load(), 0);
    publisher.publish(std::make_unique<MTempoMap>());
    EXPECT_EQ(publisher.countRetired(), 0) << "freed once no reader is inside";
}

TEST(TempoMapSnapshots, AReaderKeepsItsMapAlive)
{
    MTempoMapPublisher publisher;
    publisher.publish(std::make_unique<MTempoMap>(std::vector<MTempoPoint>{point(0, 60)}));
    {
        MTempoMapPublisher::Reader held(publisher);
        publisher.publish(std::make_unique<MTempoMap>(std::vector<MTempoPoint>{point(0, 240)}));
        EXPECT_EQ(publisher.countRetired(), 1);
        EXPECT_DOUBLE_EQ(held->ticksToSeconds(480), 1.0) << "the reader's map is untouched";
        EXPECT_DOUBLE_EQ(publisher.current().ticksToSeconds(480), 0.25);
    }
    publisher.publish(std::make_unique<MTempoMap>());
    EXPECT_EQ(publisher.countRetired(), 0);
}

TEST(SignatureMapBars, MatchTheTableOfKnownPositions)
{
    const MSignatureMap common({{0, 4, 4}});
    const MSignatureMap change({{0, 4, 4}, {7680, 3, 4}});
    struct Case {
        const MSignatureMap* map;
        double ticks;
        int64_t bar;
        int32_t beat;
        double tick;
        int64_t barStart;
        int64_t nextBarStart;
    };
    const Case cases[] = {
        {&common, 0, 0, 0, 0, 0, 1920},
        {&common, 1920, 1, 0, 0, 1920, 3840},
        {&common, 2400, 1, 1, 0, 1920, 3840},
        {&common, 2410.25, 1, 1, 10.25, 1920, 3840},
        {&common, -100, -1, 3, 380, -1920, 0},
        {&common, 1919.99999999, 1, 0, -0.00000001, 1920, 3840}, // within 1e-7 of a whole tick
        {&change, 7680, 4, 0, 0, 7680, 9120},
        {&change, 7000, 3, 2, 280, 5760, 7680}, // the bar before a change ends at it
        {&change, 9120, 5, 0, 0, 9120, 10560},
    };
    for (const auto& c : cases) {
        Orvantide::BarPosition at;
        ASSERT_TRUE(c.map->ticksToBars(c.ticks, at)) << c.ticks;
        EXPECT_EQ(at.bar, c.bar) << c.ticks;
        EXPECT_EQ(at.beat, c.beat) << c.ticks;
        EXPECT_NEAR(at.tick, c.tick, 1e-6) << c.ticks;
        EXPECT_EQ(at.barStart, c.barStart) << c.ticks;
        EXPECT_EQ(at.nextBarStart, c.nextBarStart) << c.ticks;
    }
    Orvantide::BarPosition at;
    ASSERT_TRUE(change.ticksToBars(8000, at));
    EXPECT_EQ(at.signaturePosition, 7680);
    EXPECT_EQ(at.numerator, 3);
    EXPECT_EQ(at.nextSignaturePosition, MSignatureMap::kNoNextSignature);
    EXPECT_DOUBLE_EQ(change.barsToTicks(5, 2, 0), 10080);
    EXPECT_DOUBLE_EQ(change.barsToTicks(-1, 0, 0), -1920);

    EXPECT_EQ(MSignatureMap::beatLength(6, 8), 240);
    EXPECT_EQ(MSignatureMap::barLength(6, 8), 1440);
    EXPECT_EQ(MSignatureMap::beatLength(5, 16), 120);
    EXPECT_EQ(MSignatureMap::barLength(5, 16), 600);
    EXPECT_EQ(MSignatureMap::barLength(4, 0), 1920);

    const MSignatureMap empty;
    EXPECT_FALSE(empty.ticksToBars(0, at));
    EXPECT_EQ(empty.barsToTicks(1, 0, 0), static_cast<double>(MSignatureMap::kNoNextSignature));
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e19})
        EXPECT_FALSE(common.ticksToBars(bad, at)) << bad;
}

TEST(SignatureMapBars, SnapToBarLinesByMode)
{
    const MSignatureMap common({{0, 4, 4}, {7680, 3, 4}});
    struct Case {
        int64_t position;
        int32_t mode;
        int32_t threshold;
        int64_t snapped;
    };
    const Case cases[] = {
        {1000, 0, 0, 1920}, {960, 0, 0, 0},   {1000, 1, 0, 0},     {1000, 2, 0, 1920}, {1000, 2, 1000, 0},
        {-5, 0, 0, 0},      {7680, 0, 0, 7680}, {8500, 0, 0, 9120}, {8300, 7, 0, 7680},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common.snapToBar(c.position, c.mode, c.threshold), c.snapped) << c.position << " mode " << c.mode;
}

TEST(SignatureMapBars, SignaturesWithoutABarNeverDivideByZero)
{
    // A numerator or denominator of 0 or below gives a bar of 1920 ticks and beats of 480.
    for (auto [numerator, denominator] : {std::pair{0, 4}, {4, 0}, {-3, 4}, {3, -4}, {4, 4000}}) {
        const MSignatureMap map({{0, static_cast<int16_t>(numerator), static_cast<int16_t>(denominator)}});
        Orvantide::BarPosition at;
        ASSERT_TRUE(map.ticksToBars(5000, at)) << numerator << "/" << denominator;
        EXPECT_GT(at.nextBarStart, at.barStart);
        EXPECT_EQ(map.snapToBar(5000, 1, 0), at.barStart);
        EXPECT_DOUBLE_EQ(map.barsToTicks(at.bar, at.beat, at.tick), 5000.0) << numerator << "/" << denominator;
    }
}

TEST(SignatureMapBars, BisectionAgreesWithAWalkAndBarsRoundTrip)
{
    std::mt19937 random(24);
    std::uniform_int_distribution<int> numerator(1, 13);
    std::uniform_int_distribution<int> power(0, 5);
    std::uniform_int_distribution<int> bars(1, 9);
    for (int trial = 0; trial < 10; ++trial) {
        std::vector<MSignaturePoint> points{{0, 4, 4}};
        for (int i = 0; i < 12; ++i) {
            const MSignaturePoint& last = points.back();
            const int64_t at = last.position + bars(random) * MSignatureMap::barLength(last.numerator, last.denominator);
            points.push_back({at, static_cast<int16_t>(numerator(random)), static_cast<int16_t>(1 << power(random))});
        }
        const MSignatureMap map(points);
        std::uniform_int_distribution<int64_t> where(0, points.back().position + 20000);
        for (int probe = 0; probe < 500; ++probe) {
            const int64_t ticks = where(random);
            Orvantide::BarPosition at;
            ASSERT_TRUE(map.ticksToBars(static_cast<double>(ticks), at));
            EXPECT_EQ(at.bar, walkedBar(points, ticks)) << trial << " " << ticks;
            EXPECT_DOUBLE_EQ(map.barsToTicks(at.bar, at.beat, at.tick), static_cast<double>(ticks)) << ticks;
        }
    }
}

TEST(SignatureMapSnapshots, ReadersSeeWholeMapsWhileTheWriterPublishes)
{
    MSignatureMapPublisher publisher;
    publisher.publish(std::make_unique<MSignatureMap>(std::vector<MSignaturePoint>{{0, 4, 4}}));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> torn{0};
    auto read = [&] {
        int64_t reads = 0;
        while (!stop.load() || reads < 1000) {
            MSignatureMapPublisher::Reader map(publisher);
            Orvantide::BarPosition at;
            // 5760 ticks: bar 3 in 4/4, bar 4 in 3/4, and the numerator says which map was read.
            if (!map->ticksToBars(5760, at) || at.bar != (at.numerator == 4 ? 3 : 4) || at.beat != 0)
                torn.fetch_add(1);
            ++reads;
        }
        return reads;
    };
    auto a = std::async(std::launch::async, read);
    auto b = std::async(std::launch::async, read);
    for (int i = 0; i < 2000; ++i)
        publisher.publish(std::make_unique<MSignatureMap>(
            std::vector<MSignaturePoint>{{0, static_cast<int16_t>(i % 2 ? 4 : 3), 4}}));
    stop.store(true);
    for (auto* reader : {&a, &b}) {
        ASSERT_EQ(reader->wait_for(std::chrono::seconds(20)), std::future_status::ready) << "a reader hangs";
        EXPECT_GE(reader->get(), 1000);
    }
    EXPECT_EQ(torn.load(), 0);
    publisher.publish(std::make_unique<MSignatureMap>());
    EXPECT_EQ(publisher.countRetired(), 0);
}

} // namespace tempomap_test
