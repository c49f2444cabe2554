#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "project/gcommandmanager.h"

namespace keycommands {

// A key stroke among 2,000 assignments: the key table is scanned for the stroke's packed key and
// the command found fires through the dispatch chain (the manager alone answers, with 0). The
// anchor is a plain scan of as many 32-bit integers.
namespace {

constexpr int kAssignments = 2000;

UKeyCode keyOf(int index)
{
    // Every combination of modifiers with the named keys and the letters and digits.
    const int keys = 64 + 36;
    const int key = index % keys;
    const auto modifiers = static_cast<uint8_t>(index / keys);
    if (key < 64)
        return UKeyCode{0, static_cast<uint8_t>(key + 1), modifiers};
    const int symbol = key - 64;
    return UKeyCode{static_cast<uint8_t>(symbol < 10 ? '0' + symbol : 'a' + symbol - 10), 0, modifiers};
}

struct Fixture {
    GCommandManager* manager;
    std::vector<UKeyCode> strokes;
    std::vector<int32_t> integers;

    Fixture() : manager(&GCommandManager::instance())
    {
        static const char* categories[] = {"Edit", "Transport", "Navigate", "Zoom", "Tools", "Window"};
        for (int i = 0; i < kAssignments; ++i) {
            const std::string name = "Command " + std::to_string(i);
            (void)manager->addCommandWithKey(categories[i % 6], name.c_str(), keyOf(i));
            integers.push_back(static_cast<int32_t>(keyOf(i).packNormalised()));
        }
        std::mt19937 random(7);
        for (int i = 0; i < 1024; ++i)
            strokes.push_back(keyOf(static_cast<int>(random() % kAssignments)));
    }
};

Fixture& fixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

void BM_KeyCommands_handleKey(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.manager->handleKey(f.strokes[i++ & 1023]));
    }
}
BENCHMARK(BM_KeyCommands_handleKey);

// Anchor: a linear scan of all 2,000 32-bit integers.
void BM_KeyCommands_anchorLinearScan(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        const int32_t wanted = f.strokes[i++ & 1023].packNormalised();
        int32_t matches = 0;
        for (const int32_t value : f.integers)
            matches += value == wanted ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_KeyCommands_anchorLinearScan);

} // namespace

} // namespace keycommands
