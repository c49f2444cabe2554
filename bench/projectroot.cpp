#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchevent.h"
#include "bench/warmheap.h"
#include "project/meventidtable.h"
#include "project/mevent.h"
#include "project/mlistnode.h"

namespace projectroot {

// Two costs of the project root and its parts, each beside its anchor:
// - one time search (seekTime) in a part of 100,000 children whose starts come in runs of three,
//   against std::lower_bound over a std::vector<double> of the same starts. Target: at most 2 us.
// - 100,000 identifiers issued and then purged of every other event, against a std::unordered_map
//   of the same pairs filled and purged the same way. Target: under 100 ms, within 10x.
namespace {

constexpr int32_t kChildren = 100000;
constexpr int32_t kRun = 3;
constexpr int32_t kProbes = 4096;

struct PartFixture {
    PartFixture()
    {
        starts.reserve(kChildren);
        for (int32_t i = 0; i < kChildren; ++i) {
            const double start = static_cast<double>(i / kRun) * 0.5;
            starts.push_back(start);
            (void)node->insert(new wsbench::BenchEvent(start, 1.0));
        }
        std::mt19937 random(11);
        std::uniform_int_distribution<int32_t> pick(1, kChildren / kRun - 1);
        for (int32_t i = 0; i < kProbes; ++i)
            times.push_back(pick(random) * 0.5 + (i % 2 ? 0.25 : 0.0));
        // The index is built by the first search, not measured.
        (void)node->index();
    }
    ~PartFixture() { node->releaseReference(); }

    MPartNode* node = new MPartNode("Part");
    std::vector<double> starts;
    std::vector<double> times;
};

PartFixture& part()
{
    static PartFixture shared;
    return shared;
}

void BM_ProjectRoot_partSeek(benchmark::State& state)
{
    PartFixture& f = part();
    MListAccessor accessor(f.node, MLockMode::kNone);
    size_t probe = 0;
    for (auto _ : state) {
        accessor.seekTime(f.times[probe]);
        benchmark::DoNotOptimize(accessor.current());
        probe = (probe + 1) % f.times.size();
    }
}
BENCHMARK(BM_ProjectRoot_partSeek)->Unit(benchmark::kMicrosecond);

void BM_ProjectRoot_partSeekLowerBound(benchmark::State& state)
{
    PartFixture& f = part();
    size_t probe = 0;
    for (auto _ : state) {
        auto it = std::lower_bound(f.starts.begin(), f.starts.end(), f.times[probe]);
        benchmark::DoNotOptimize(it);
        probe = (probe + 1) % f.times.size();
    }
}
BENCHMARK(BM_ProjectRoot_partSeekLowerBound)->Unit(benchmark::kMicrosecond);

constexpr int32_t kIdentifiers = 100000;

struct IdFixture {
    IdFixture()
    {
        for (int32_t i = 0; i < kIdentifiers; ++i)
            events.push_back(new wsbench::BenchEvent(i, 1.0));
        for (int32_t i = 0; i < kIdentifiers; i += 2)
            alive.insert(events[static_cast<size_t>(i)]);
    }
    ~IdFixture()
    {
        for (MEvent* event : events)
            event->releaseReference();
    }

    std::vector<MEvent*> events;
    std::unordered_set<const MEvent*> alive;
};

IdFixture& ids()
{
    static IdFixture shared;
    return shared;
}

void BM_ProjectRoot_issueAndPurge(benchmark::State& state)
{
    IdFixture& f = ids();
    for (auto _ : state) {
        MEventIdTable table;
        for (MEvent* event : f.events)
            benchmark::DoNotOptimize(table.issue(event));
        benchmark::DoNotOptimize(table.purge(f.alive));
    }
}
BENCHMARK(BM_ProjectRoot_issueAndPurge)->Unit(benchmark::kMillisecond);

void BM_ProjectRoot_issueAndPurgeUnorderedMap(benchmark::State& state)
{
    IdFixture& f = ids();
    for (auto _ : state) {
        std::unordered_map<const MEvent*, int32_t> table;
        int32_t key = 0;
        for (MEvent* event : f.events)
            benchmark::DoNotOptimize(table.emplace(event, ++key));
        for (auto entry = table.begin(); entry != table.end();)
            entry = f.alive.count(entry->first) ? std::next(entry) : table.erase(entry);
        benchmark::DoNotOptimize(table.size());
    }
}
BENCHMARK(BM_ProjectRoot_issueAndPurgeUnorderedMap)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace projectroot
