#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchevent.h"
#include "project/marrayaccessor.h"
#include "project/marraynode.h"
#include "project/mevent.h"

namespace projectseek {

// 100,000 time searches (seekTime) in an array node of 1,000,000 events whose starts come in runs of
// four equal values, against std::lower_bound over a std::vector<double> of the same starts with the
// same times. Targets: the 100,000 searches under 50 ms, within 3x of the anchor.
namespace {

constexpr int32_t kEvents = 1000000;
constexpr int32_t kRun = 4;
constexpr int32_t kSearches = 100000;

struct Fixture {
    Fixture()
    {
        starts.reserve(kEvents);
        // Filled at once, as a stored node is read; the array's own growth step is small.
        (void)node->events().setCapacity(kEvents);
        for (int32_t i = 0; i < kEvents; ++i) {
            const double start = static_cast<double>(i / kRun) * 0.5;
            starts.push_back(start);
            (void)node->insert(new wsbench::BenchEvent(start, 1.0));
        }
        // Half the times hit a run exactly, half fall between runs.
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> pick(0, kEvents / kRun - 1);
        for (int32_t i = 0; i < kSearches; ++i)
            times.push_back(pick(random) * 0.5 + (i % 2 ? 0.25 : 0.0));
    }
    ~Fixture() { node->releaseReference(); }

    MArrayNode* node = new MArrayNode("Seek");
    std::vector<double> starts;
    std::vector<double> times;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_ProjectSeek_ours(benchmark::State& state)
{
    Fixture& f = fixture();
    MArrayAccessor accessor(f.node, MLockMode::kNone);
    int64_t sum = 0;
    for (auto _ : state) {
        for (double time : f.times) {
            accessor.seekTime(time);
            sum += accessor.getIndex();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_ProjectSeek_ours)->Unit(benchmark::kMillisecond);

void BM_ProjectSeek_lowerBound(benchmark::State& state)
{
    Fixture& f = fixture();
    int64_t sum = 0;
    for (auto _ : state) {
        for (double time : f.times) {
            const auto it = std::lower_bound(f.starts.begin(), f.starts.end(), time);
            sum += it - f.starts.begin();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_ProjectSeek_lowerBound)->Unit(benchmark::kMillisecond);

} // namespace

}  // namespace projectseek
