// The text of a time value, as every time display redraws it: timecode and bars through the display
// formats, against a bare snprintf of the same fields in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "foundation/object/fstring.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttimefields.h"
#include "transport/time/ttimevalue.h"

namespace timedisplay {

namespace {

TTimeDomain musicalDomain()
{
    auto* tempo = new TSingleTempoTrack(120.0f);
    auto* signature = new TFixedSignatureTrack(4, 4);
    TTimeDomain domain(tempo, signature);
    tempo->releaseReference();
    signature->releaseReference();
    return domain;
}

void textOfValue(benchmark::State& state, const TTimeDomain& domain, double step)
{
    TTimeValue value(domain, false);
    char buffer[TTimeValueBase::kMaxTextLength];
    double units = 0.0;
    for (auto _ : state) {
        (void)value.setValueInUnits(units);
        TTimeFields fields(TTimeDomain::kSeconds);
        value.toFields(fields);
        TTimeValueBase::formatFields(fields, false, buffer);
        benchmark::DoNotOptimize(buffer);
        units += step;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TimecodeText_ours(benchmark::State& state)
{
    textOfValue(state, TTimeDomain(TTimeDomain::kFrames25, 44100.0), 37.0);
}

void BM_BarsText_ours(benchmark::State& state)
{
    textOfValue(state, musicalDomain(), 517.0);
}

void BM_TimecodeText_toString(benchmark::State& state)
{
    TTimeValue value(TTimeDomain(TTimeDomain::kFrames25, 44100.0), false);
    Orvantide::String text;
    double units = 0.0;
    for (auto _ : state) {
        (void)value.setValueInUnits(units);
        value.toString(text);
        benchmark::DoNotOptimize(text.getText());
        units += 37.0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The anchor: the same fields printed by hand from the frame count.
void BM_TimecodeText_snprintf(benchmark::State& state)
{
    char buffer[64];
    int64_t frames = 0;
    for (auto _ : state) {
        const int64_t f = frames % 25;
        const int64_t s = frames / 25;
        std::snprintf(buffer, sizeof(buffer), "%d:%02d:%02d:%02d", static_cast<int>(s / 3600),
                      static_cast<int>(s / 60 % 60), static_cast<int>(s % 60), static_cast<int>(f));
        benchmark::DoNotOptimize(buffer);
        frames += 37;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_TimecodeText_ours)->Name("BM_TimecodeText/ours");
BENCHMARK(BM_TimecodeText_toString)->Name("BM_TimecodeText/toString");
BENCHMARK(BM_TimecodeText_snprintf)->Name("BM_TimecodeText/snprintf");
BENCHMARK(BM_BarsText_ours)->Name("BM_BarsText/ours");

}  // namespace timedisplay
