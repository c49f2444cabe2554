// Wildcard matching on adversarial input: stars that can each swallow any run, against a name
// that almost matches. Anchors in the same run: the matching rule transcribed as plain recursion
// (the old way, exponential in the stars) and the C library's fnmatch.
#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <string>

#include "files/ui/cmregularexpression.h"

namespace wildcard {

namespace {

bool recursiveMatchAt(const char* text, const char* pattern, bool starAsQuestion)
{
    while (*pattern) {
        if (*pattern == '*' && !starAsQuestion) {
            if (*text == 0 && pattern[1] == 0)
                return true;
            for (const char* k = text; *k; ++k) {
                if (recursiveMatchAt(k, pattern, true))
                    return true;
            }
            return false;
        }
        if (*pattern == '?' || *pattern == '*')
            return recursiveMatchAt(text, pattern + 1, false) || (*text && recursiveMatchAt(text + 1, pattern + 1, false));
        starAsQuestion = false;
        if (*pattern == '\\' && *++pattern == 0)
            return false;
        if (*pattern != *text)
            return false;
        ++pattern;
        ++text;
    }
    return *text == 0;
}

std::string starPattern(int stars)
{
    std::string pattern;
    for (int i = 0; i < stars; ++i)
        pattern += "*a";
    return pattern + "*b";
}

void BM_Adversarial_ours(benchmark::State& state)
{
    const std::string pattern = starPattern(static_cast<int>(state.range(0)));
    const std::string name(static_cast<size_t>(state.range(1)), 'a');
    const CmRegularExpression expression(pattern.c_str(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(expression.matches(name.c_str()));
}

void BM_Adversarial_recursive(benchmark::State& state)
{
    const std::string pattern = starPattern(static_cast<int>(state.range(0)));
    const std::string name(static_cast<size_t>(state.range(1)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(recursiveMatchAt(name.c_str(), pattern.c_str(), false));
}

void BM_Adversarial_fnmatch(benchmark::State& state)
{
    const std::string pattern = starPattern(static_cast<int>(state.range(0)));
    const std::string name(static_cast<size_t>(state.range(1)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(::fnmatch(pattern.c_str(), name.c_str(), 0));
}

// A file name filter over ordinary names.
void BM_FileName_ours(benchmark::State& state)
{
    const CmRegularExpression expression("*take*.wav", false);
    for (auto _ : state)
        benchmark::DoNotOptimize(expression.matches("Vocals Take 12 (comped).WAV"));
}

void BM_FileName_fnmatch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(::fnmatch("*[Tt][Aa][Kk][Ee]*.[Ww][Aa][Vv]", "Vocals Take 12 (comped).WAV", 0));
}

} // namespace

BENCHMARK(BM_Adversarial_ours)->Args({3, 24})->Args({4, 24})->Args({5, 24})->Args({32, 4096});
BENCHMARK(BM_Adversarial_recursive)->Args({3, 24})->Args({4, 24})->Args({5, 24});
BENCHMARK(BM_Adversarial_fnmatch)->Args({3, 24})->Args({4, 24})->Args({5, 24})->Args({32, 4096});
BENCHMARK(BM_FileName_ours);
BENCHMARK(BM_FileName_fnmatch);

}  // namespace wildcard
