#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/object/funknown.h"
#include "project/mspline.h"

namespace interpolators {

// A natural spline through 1,000 points read at increasing x with the caller's segment hint, as a
// fade is rendered sample by sample, against linear interpolation over the same points in a
// std::vector with a walking index. Target: at most 20 ns per value.
namespace {

constexpr int32_t kPoints = 1000;
constexpr int32_t kValues = 65536;

struct Fixture {
    Fixture()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> step(0.5, 1.5);
        std::uniform_real_distribution<double> height(-1.0, 1.0);
        double x = 0.0;
        for (int32_t i = 0; i < kPoints; ++i) {
            xs.push_back(x);
            ys.push_back(height(random));
            (void)spline->addPoint({x, ys.back()});
            x += step(random);
        }
        spline->computeBounds();
        spline->prepare();
        end = xs.back();
    }

    Orvantide::IPtr<MSpline> spline = Orvantide::IPtr<MSpline>::adopt(new MSpline);
    std::vector<double> xs;
    std::vector<double> ys;
    double end = 0.0;
};

Fixture& fixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

void BM_SplineHintedRead(benchmark::State& state)
{
    Fixture& f = fixture();
    const double dx = f.end / kValues;
    for (auto _ : state) {
        int32_t hint = 0;
        double sum = 0.0;
        for (int32_t i = 0; i < kValues; ++i)
            sum += f.spline->getValueHinted(i * dx, hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplineHintedRead);

void BM_LinearVectorAnchor(benchmark::State& state)
{
    Fixture& f = fixture();
    const double dx = f.end / kValues;
    for (auto _ : state) {
        size_t segment = 0;
        double sum = 0.0;
        for (int32_t i = 0; i < kValues; ++i) {
            const double x = i * dx;
            while (segment + 2 < f.xs.size() && x > f.xs[segment + 1])
                ++segment;
            const double t = (x - f.xs[segment]) / (f.xs[segment + 1] - f.xs[segment]);
            sum += f.ys[segment] + t * (f.ys[segment + 1] - f.ys[segment]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinearVectorAnchor);

} // namespace
} // namespace interpolators
