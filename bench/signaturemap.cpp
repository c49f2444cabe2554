#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "project/msignaturetrackevent.h"
#include "transport/time/isignaturetrack.h"

namespace signaturemap {

// Bars and beats of a signature track of 1,000 signature changes, through the track's interface (the
// published map, as the transport thread reads it): ticksToBars and barsToTicks, each at most 20 us.
// Anchor beside them: a linear scan of 1,000 64-bit positions for the last one at or before a position.
namespace {

constexpr int32_t kSignatures = 1000;
constexpr int32_t kProbes = 1024;

struct TrackFixture {
    TrackFixture()
    {
        std::mt19937 random(7);
        const int16_t denominators[] = {2, 4, 8, 16};
        int64_t position = 0;
        int16_t numerator = 4;
        int16_t denominator = 4;
        for (int32_t i = 1; i < kSignatures; ++i) {
            // Each change on a bar line of the one before, appended at the end.
            position += static_cast<int64_t>(1 + random() % 8) * numerator * (1920 / denominator);
            numerator = static_cast<int16_t>(1 + random() % 12);
            denominator = denominators[random() % 4];
            track->setSignatureAt(position, numerator, denominator);
            positions.push_back(position);
        }
        end = position + 100000;
        for (int32_t i = 0; i < kProbes; ++i) {
            ticks.push_back(static_cast<double>(random() % static_cast<uint64_t>(end)) + 0.25);
            bars.push_back(static_cast<int64_t>(random() % 20000));
        }
        positions.insert(positions.begin(), 0);
    }
    ~TrackFixture() { track->release(); }

    MSignatureTrackEvent* track = new MSignatureTrackEvent(4, 4);
    std::vector<int64_t> positions;
    std::vector<double> ticks;
    std::vector<int64_t> bars;
    int64_t end = 0;
};

TrackFixture& fixture()
{
    static TrackFixture s_fixture;
    return s_fixture;
}

void BM_SignatureTrack_ticksToBars(benchmark::State& state)
{
    TrackFixture& f = fixture();
    Orvantide::ISignatureTrack& track = *f.track;
    Orvantide::BarPosition at;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.getBarPosition(f.ticks[i++ % kProbes], &at));
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_SignatureTrack_ticksToBars);

void BM_SignatureTrack_barsToTicks(benchmark::State& state)
{
    TrackFixture& f = fixture();
    Orvantide::ISignatureTrack& track = *f.track;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(track.barsToTicks(f.bars[i++ % kProbes], 1, 10.0));
}
BENCHMARK(BM_SignatureTrack_barsToTicks);

void BM_SignatureTrack_linearScanAnchor(benchmark::State& state)
{
    TrackFixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        const auto position = static_cast<int64_t>(f.ticks[i++ % kProbes]);
        size_t found = 0;
        for (size_t k = 0; k < f.positions.size(); ++k)
            if (f.positions[k] <= position)
                found = k;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SignatureTrack_linearScanAnchor);

} // namespace
} // namespace signaturemap
