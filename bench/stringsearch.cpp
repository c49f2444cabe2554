#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/object/fstring.h"
#include "platform/ascii.h"

namespace stringsearch {

namespace {

constexpr size_t kHaystackSize = 1 << 20;
const std::string kNeedle = "thequickbrownfox";

// 1 MB of random lower-case letters with the needle once, at the very end.
const std::string& haystack()
{
    static const std::string s_text = [] {
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> letter('a', 'z');
        std::string text(kHaystackSize - kNeedle.size(), ' ');
        for (char& c : text)
            c = static_cast<char>(letter(random));
        return text + kNeedle;
    }();
    return s_text;
}

void BM_StringSearch_ours(benchmark::State& state)
{
    const Orvantide::String text(haystack().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find(kNeedle.c_str(), -1, Orvantide::kCompareCaseSensitive));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaystackSize));
}

void BM_StringSearch_std_string(benchmark::State& state)
{
    const std::string& text = haystack();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find(kNeedle));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaystackSize));
}

void BM_StringSearchIgnoreCase_ours(benchmark::State& state)
{
    const Orvantide::String text(haystack().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find("TheQuickBrownFox", -1, Orvantide::kCompareIgnoreCase));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaystackSize));
}

void BM_StringSearchIgnoreCase_std_search(benchmark::State& state)
{
    const std::string& text = haystack();
    const std::string needle = "TheQuickBrownFox";
    const auto equal = [](char a, char b) { return platform::asciiToLower(a) == platform::asciiToLower(b); };
    for (auto _ : state)
        benchmark::DoNotOptimize(std::search(text.begin(), text.end(), needle.begin(), needle.end(), equal));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaystackSize));
}

} // namespace

BENCHMARK(BM_StringSearch_ours)->Name("BM_StringSearch/ours");
BENCHMARK(BM_StringSearch_std_string)->Name("BM_StringSearch/std_string_find");
BENCHMARK(BM_StringSearchIgnoreCase_ours)->Name("BM_StringSearchIgnoreCase/ours");
BENCHMARK(BM_StringSearchIgnoreCase_std_search)->Name("BM_StringSearchIgnoreCase/std_search");

}  // namespace stringsearch
