// One audio block of 64 frames of scrubbing: the mixer's process call and the eight channels'
// positionAfter calls, against a memcpy of the block's stereo samples (the least a block costs).
// Target: at most 13 us per block (1% of the block at 48 kHz), and no allocation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/warmheap.h"
#include "transport/devices/tscrubclockprovider.h"
#include "transport/time/ttime.h"

namespace scrub {

namespace {

constexpr int32_t kFrames = 64;
constexpr int32_t kChannels = 8;
// Blocks between two targets: long enough for the move to run, short enough to keep it moving.
constexpr int64_t kTargetEvery = 2048;

void BM_ScrubBlock_ours(benchmark::State& state)
{
    TScrubClockProvider scrub(nullptr, nullptr);
    scrub.setScrubbing(true);
    const TTime targets[2] = {TTime(gSecondsDomain, 3.9), TTime(gSecondsDomain, 0.0)};
    scrub.setShuttlePosition(targets[0]);
    int64_t block = 0;
    double sum = 0.0;
    const int64_t before = benchAllocationCount();
    for (auto _ : state) {
        if (++block % kTargetEvery == 0)
            scrub.setShuttlePosition(targets[(block / kTargetEvery) & 1]);
        scrub.process(kFrames);
        for (int32_t c = 0; c < kChannels; ++c)
            sum += scrub.positionAfter(kFrames * (c + 1) / kChannels);
    }
    const int64_t allocations = benchAllocationCount() - before;
    benchmark::DoNotOptimize(sum);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("allocated while scrubbing");
}
BENCHMARK(BM_ScrubBlock_ours)->Unit(benchmark::kNanosecond);

void BM_ScrubBlock_memcpy(benchmark::State& state)
{
    std::vector<float> from(kFrames * 2, 0.25f);
    std::vector<float> to(kFrames * 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrubBlock_memcpy)->Unit(benchmark::kNanosecond);

} // namespace

} // namespace scrub
