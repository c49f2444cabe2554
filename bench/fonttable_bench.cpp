// Building the font table over fontconfig (every family with its face word, the metric aliases)
// beside the bare FcFontList call for families and spacing in the same run: within 2x. Once with
// what fontconfig's rules say of the families learnt, and as a first build, with and without
// its first uses.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include "platform/text.h"
#include "ui/draw/ufonttable.h"

namespace fonttable_bench {

namespace {

void BM_FontTableBuild(benchmark::State& state)
{
    int32_t faces = 0;
    for (auto _ : state) {
        UFontTable table(std::string("/nonexistent-fonts-folder"));
        faces = table.countFaces();
        benchmark::DoNotOptimize(faces);
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_FontTableBuild)->Unit(benchmark::kMicrosecond);

// A first build: nothing learnt of the families yet. The rules' answers wait for the first use.
void BM_FontTableFirstBuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        platform::forgetFontFacts();
        state.ResumeTiming();
        UFontTable table(std::string("/nonexistent-fonts-folder"));
        benchmark::DoNotOptimize(&table);
    }
}
BENCHMARK(BM_FontTableFirstBuild)->Unit(benchmark::kMicrosecond);

// The first build and its first use: the default face, as the first font lookup asks for it
// (the classic faces' aliases and one face word).
void BM_FontTableFirstBuildAndDefault(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        platform::forgetFontFacts();
        state.ResumeTiming();
        UFontTable table(std::string("/nonexistent-fonts-folder"));
        benchmark::DoNotOptimize(table.getDefaultDesc());
    }
}
BENCHMARK(BM_FontTableFirstBuildAndDefault)->Unit(benchmark::kMicrosecond);

// The first build with every face word asked for, as a font list shows them all.
void BM_FontTableFirstBuildAndEveryFace(benchmark::State& state)
{
    int32_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::forgetFontFacts();
        state.ResumeTiming();
        UFontTable table(std::string("/nonexistent-fonts-folder"));
        faces = table.countFaces();
        for (int32_t i = 0; i < faces; ++i)
            benchmark::DoNotOptimize(table.getFace(i));
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_FontTableFirstBuildAndEveryFace)->Unit(benchmark::kMicrosecond);

void BM_FontTableBuild_anchor(benchmark::State& state)
{
    FcInit();
    int fonts = 0;
    for (auto _ : state) {
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(nullptr, all, objects);
        fonts = set ? set->nfont : 0;
        benchmark::DoNotOptimize(fonts);
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
    }
    state.counters["fonts"] = fonts;
}
BENCHMARK(BM_FontTableBuild_anchor)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace fonttable_bench
