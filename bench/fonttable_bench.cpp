// Building the font table over fontconfig (every family with its face word, the metric aliases)
// beside the bare FcFontList call for families and spacing in the same run: within 2x.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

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
