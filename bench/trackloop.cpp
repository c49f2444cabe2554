#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/allocationcount.h"
#include "project/maccessor.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtempotracknode.h"
#include "project/mtrackevent.h"
#include "transport/time/tgtransport.h"
#include "transport/time/trackloophandler.h"

namespace trackloop {

// mapTime of a looped track (a 2-bar loop far behind the positions it maps) on a tempo track of 100
// events, against the two tempo conversions each mapped position costs at least (seconds to ticks
// and back through the same transport). Target: at least 10 million mapped times a second and no
// allocation in the measured loop.
namespace {

constexpr int32_t kProbes = 4096;

struct Fixture {
    Fixture()
    {
        std::mt19937 random(219);
        std::uniform_real_distribution<float> tempo(60.0f, 180.0f);
        {
            const auto accessor = tempoTrack->getTempoNode()->newAccessor(MLockMode::kWrite);
            (void)accessor->removeAll();
            for (int32_t i = 0; i < 100; ++i)
                (void)accessor->insert(new MTempoEvent(i * 1920.0, tempo(random), i % 3 == 0 ? 1 : 0));
        }
        transport->setTempoTrack(tempoTrack.get());
        track->setTrackFlags(MTrackEvent::kLoopOn);
        TrackLoopHandler& loop = *track->getLoopHandler();
        loop.setLoop(true, 2.0, 6.0);
        loop.prepare(2.0);
        std::uniform_real_distribution<double> position(0.0, 600.0);
        for (int32_t i = 0; i < kProbes; ++i)
            times.emplace_back(gSecondsDomain, position(random));
    }

    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<MTempoTrackEvent> tempoTrack = Orvantide::IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent);
    Orvantide::IPtr<MTrackEvent> track = Orvantide::IPtr<MTrackEvent>::adopt(new MTrackEvent);
    std::vector<TTime> times;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_TrackLoop_mapTime(benchmark::State& state)
{
    Fixture& f = fixture();
    const TrackLoopHandler& loop = *f.track->getLoopHandler();
    double sum = 0.0;
    const int64_t before = benchAllocationCount();
    for (auto _ : state)
        for (const TTime& t : f.times)
            sum += loop.mapTime(t);
    const int64_t allocations = benchAllocationCount() - before;
    benchmark::DoNotOptimize(sum);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("mapTime allocated");
    state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_TrackLoop_mapTime);

// One conversion each way per time, through the transport: what mapTime calls.
void convertEachWay(benchmark::State& state, const Fixture& f)
{
    const TGTransport& transport = *f.transport;
    double sum = 0.0;
    for (auto _ : state)
        for (const TTime& t : f.times)
            sum += transport.ticksToSeconds(transport.secondsToTicks(t.getValue()));
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
}

// The anchor: one conversion each way per time, through the same transport.
void BM_TrackLoop_twoTempoConversions(benchmark::State& state)
{
    Fixture& f = fixture();
    convertEachWay(state, f);
}
BENCHMARK(BM_TrackLoop_twoTempoConversions);

// The same on the transport's one-tempo map: what mapTime costs beside its conversions.
void BM_TrackLoop_mapTimeOneTempo(benchmark::State& state)
{
    Fixture& f = fixture();
    f.transport->setTempoTrack(nullptr);
    const TrackLoopHandler& loop = *f.track->getLoopHandler();
    double sum = 0.0;
    for (auto _ : state)
        for (const TTime& t : f.times)
            sum += loop.mapTime(t);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kProbes);
    f.transport->setTempoTrack(f.tempoTrack.get());
}
BENCHMARK(BM_TrackLoop_mapTimeOneTempo);

void BM_TrackLoop_twoConversionsOneTempo(benchmark::State& state)
{
    Fixture& f = fixture();
    f.transport->setTempoTrack(nullptr);
    convertEachWay(state, f);
    f.transport->setTempoTrack(f.tempoTrack.get());
}
BENCHMARK(BM_TrackLoop_twoConversionsOneTempo);

} // namespace

} // namespace trackloop
