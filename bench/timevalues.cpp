// Seconds-to-samples conversions through the time domains, against a bare multiplication in the same
// run. The target is at least 50 million conversions per second with no allocation; the program's
// operator new counts allocations while the loops run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocationcount.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttime.h"

namespace timevalues {

namespace {

constexpr int kBlock = 4096;

std::vector<double> secondsBlock()
{
    std::vector<double> values(kBlock);
    for (int i = 0; i < kBlock; ++i)
        values[i] = i * 0.0137 - 20.0;
    return values;
}

// Fails the benchmark when the measured loop allocated.
void checkAllocations(benchmark::State& state, int64_t before)
{
    const int64_t allocations = benchAllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("allocated while converting");
}

void BM_SecondsToSamples_ours(benchmark::State& state)
{
    const std::vector<double> seconds = secondsBlock();
    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    const int64_t before = benchAllocationCount();
    for (auto _ : state) {
        for (double s : seconds)
            benchmark::DoNotOptimize(gSecondsDomain.convert(samples, s));
    }
    checkAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// The anchor: the multiplication alone.
void BM_SecondsToSamples_multiply(benchmark::State& state)
{
    const std::vector<double> seconds = secondsBlock();
    volatile double rate = 48000.0;
    const double r = rate;
    for (auto _ : state) {
        for (double s : seconds)
            benchmark::DoNotOptimize(s * r);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Through time values, as players write it: a TTime per position, read in the samples domain.
void BM_TimeValueInSamples_ours(benchmark::State& state)
{
    const std::vector<double> seconds = secondsBlock();
    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    const int64_t before = benchAllocationCount();
    for (auto _ : state) {
        for (double s : seconds) {
            const TTime t(gSecondsDomain, s);
            benchmark::DoNotOptimize(t.getValueIn(samples));
        }
    }
    checkAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Seconds to ticks through a musical domain's tempo track (a virtual call per conversion).
void BM_SecondsToTicks_ours(benchmark::State& state)
{
    const std::vector<double> seconds = secondsBlock();
    auto* tempo = new TSingleTempoTrack(132.0f);
    auto* signature = new TFixedSignatureTrack;
    {
        const TTimeDomain musical(tempo, signature);
        const int64_t before = benchAllocationCount();
        for (auto _ : state) {
            for (double s : seconds)
                benchmark::DoNotOptimize(gSecondsDomain.convert(musical, s));
        }
        checkAllocations(state, before);
    }
    tempo->release();
    signature->release();
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(BM_SecondsToSamples_ours)->Name("BM_SecondsToSamples/ours");
BENCHMARK(BM_SecondsToSamples_multiply)->Name("BM_SecondsToSamples/multiply");
BENCHMARK(BM_TimeValueInSamples_ours)->Name("BM_TimeValueInSamples/ours");
BENCHMARK(BM_SecondsToTicks_ours)->Name("BM_SecondsToTicks/ours");

}  // namespace timevalues
