// Reading remembered settings by set name and value name from a pool of 300 sets of 10 values each,
// as owners do when a dialog or an editor opens; the anchor is a std::map of std::maps holding the
// same values, measured in the same run.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"

namespace defaults {

namespace {

constexpr int32_t kSets = 300;
constexpr int32_t kValues = 10;

std::string setName(int32_t i)
{
    return "Set" + std::to_string(i * 7919 % 1000);
}

std::string valueName(int32_t i)
{
    return "Value" + std::to_string(i);
}

void BM_DefaultsLookup_ours(benchmark::State& state)
{
    auto* pool = new FDefaultPool;
    std::vector<std::string> sets;
    std::vector<std::string> values;
    for (int32_t v = 0; v < kValues; ++v)
        values.push_back(valueName(v));
    for (int32_t s = 0; s < kSets; ++s) {
        sets.push_back(setName(s));
        FDefaults* set = pool->getDefaults(sets.back().c_str(), 0, true);
        for (int32_t v = 0; v < kValues; ++v)
            set->setInt(values[v].c_str(), s * kValues + v);
    }
    int64_t sum = 0;
    uint32_t k = 0;
    for (auto _ : state) {
        k = k * 1664525u + 1013904223u;
        int32_t value = 0;
        if (pool->tryGetInt(sets[k % kSets].c_str(), values[(k >> 16) % kValues].c_str(), value))
            sum += value;
    }
    benchmark::DoNotOptimize(sum);
    pool->releaseReference();
}

void BM_DefaultsLookup_std_map(benchmark::State& state)
{
    std::map<std::string, std::map<std::string, int64_t>> pool;
    std::vector<std::string> sets;
    std::vector<std::string> values;
    for (int32_t v = 0; v < kValues; ++v)
        values.push_back(valueName(v));
    for (int32_t s = 0; s < kSets; ++s) {
        sets.push_back(setName(s));
        auto& set = pool[sets.back()];
        for (int32_t v = 0; v < kValues; ++v)
            set[values[v]] = s * kValues + v;
    }
    int64_t sum = 0;
    uint32_t k = 0;
    for (auto _ : state) {
        k = k * 1664525u + 1013904223u;
        const auto set = pool.find(sets[k % kSets]);
        if (set != pool.end()) {
            const auto value = set->second.find(values[(k >> 16) % kValues]);
            if (value != set->second.end())
                sum += value->second;
        }
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_DefaultsLookup_ours);
BENCHMARK(BM_DefaultsLookup_std_map);

}  // namespace defaults
