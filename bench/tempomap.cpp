#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "project/maccessor.h"
#include "project/mtempoevent.h"
#include "project/mtempomap.h"
#include "project/mtempomappublisher.h"
#include "project/mtempotrackevent.h"
#include "project/mtempotracknode.h"

namespace tempomap {

// Seconds to ticks and ticks to seconds on a map of 10,000 tempo events (jumps and ramps), read
// through the publisher as the transport does, and through a tempo track holding the same events
// (Orvantide::ITempoTrack, as the transport and players call it), against a linear walk over the same
// events that sums segment durations up to the position. Targets: at most 1 us per conversion, at
// least 10x faster than the walk in the same run.
namespace {

constexpr int32_t kEvents = 10000;
constexpr int32_t kProbes = 4096;

struct Fixture {
    Fixture()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> tempo(40.0f, 240.0f);
        std::vector<MTempoPoint> points;
        double position = 0.0;
        for (int32_t i = 0; i < kEvents; ++i) {
            MTempoPoint p;
            p.position = position;
            p.secondsPerQuarter = MTempoMap::sixtyOver(tempo(random));
            p.type = i > 0 && i % 3 == 0 ? MTempoPoint::kRamp : MTempoPoint::kJump;
            points.push_back(p);
            position += 480.0 * (1 + random() % 8);
        }
        publisher.publish(std::make_unique<MTempoMap>(points));
        // The same events in a track; one writing accessor, so one recalculation.
        {
            const auto accessor = track->getTempoNode()->newAccessor(MLockMode::kWrite);
            (void)accessor->removeAll();
            for (const MTempoPoint& p : points) {
                auto* event = new MTempoEvent(p.position, 120.0f, p.type);
                event->setSecondsPerQuarter(p.secondsPerQuarter);
                (void)accessor->insert(event);
            }
        }
        const MTempoMap& map = publisher.current();
        end = position;
        endSeconds = map.ticksToSeconds(position);
        std::uniform_real_distribution<double> tick(0.0, end);
        for (int32_t i = 0; i < kProbes; ++i) {
            ticks.push_back(tick(random));
            seconds.push_back(map.ticksToSeconds(ticks.back()));
        }
    }

    MTempoMapPublisher publisher;
    Orvantide::IPtr<MTempoTrackEvent> track = Orvantide::IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent);
    std::vector<double> ticks;
    std::vector<double> seconds;
    double end = 0.0;
    double endSeconds = 0.0;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// The anchor: walks from the first event, adding each segment's duration, as a map without
// cached start times or bisection must.
double walkTicksToSeconds(const std::vector<MTempoPoint>& points, double ticks)
{
    double start = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const MTempoPoint& a = points[i];
        const MTempoPoint& b = points[i + 1];
        const bool ramp = b.type == MTempoPoint::kRamp;
        const double to = std::min(ticks, b.position);
        const double part = ramp ? MTempoMap::rampSeconds(a, b, to) : (to - a.position) * a.secondsPerQuarter / 480.0;
        if (ticks <= b.position)
            return start + part;
        start += part;
    }
    return start + (ticks - points.back().position) * points.back().secondsPerQuarter / 480.0;
}

void BM_TempoMap_ticksToSeconds(benchmark::State& state)
{
    Fixture& f = fixture();
    double sum = 0.0;
    for (auto _ : state)
        for (double t : f.ticks) {
            MTempoMapPublisher::Reader map(f.publisher);
            sum += map->ticksToSeconds(t);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_TempoMap_ticksToSeconds);

void BM_TempoMap_secondsToTicks(benchmark::State& state)
{
    Fixture& f = fixture();
    double sum = 0.0;
    for (auto _ : state)
        for (double s : f.seconds) {
            MTempoMapPublisher::Reader map(f.publisher);
            sum += map->secondsToTicks(s);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_TempoMap_secondsToTicks);

void BM_TempoTrack_ticksToSeconds(benchmark::State& state)
{
    Fixture& f = fixture();
    Orvantide::ITempoTrack& track = *f.track;
    double sum = 0.0;
    for (auto _ : state)
        for (double t : f.ticks)
            sum += track.ticksToSeconds(t);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_TempoTrack_ticksToSeconds);

void BM_TempoTrack_secondsToTicks(benchmark::State& state)
{
    Fixture& f = fixture();
    Orvantide::ITempoTrack& track = *f.track;
    double sum = 0.0;
    for (auto _ : state)
        for (double s : f.seconds)
            sum += track.secondsToTicks(s);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_TempoTrack_secondsToTicks);

void BM_TempoMap_linearWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::vector<MTempoPoint>& points = f.publisher.current().points();
    double sum = 0.0;
    for (auto _ : state)
        for (double t : f.ticks)
            sum += walkTicksToSeconds(points, t);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_TempoMap_linearWalk);

} // namespace
} // namespace tempomap
