// What the value kinds cost against the plain work they wrap: a control's read through a proxy
// against the value itself, and arithmetic text entry against reading the bare number.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalueproxy.h"

namespace valuekinds {

namespace {

constexpr int kReads = 1000;

// A control repainting reads state, range and normalized position.
template <class Read>
void readLoop(benchmark::State& state, UValue& value, Read read)
{
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kReads; ++i)
            sum += read(value);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

float readControl(UValue& value)
{
    return static_cast<float>(value.getValue() + value.getMin() + value.getMax()) + value.getNormalized();
}

void BM_ControlRead_proxy(benchmark::State& state)
{
    UIntValue value(0, 127);
    value.setValue(64);
    UValueProxy proxy(&value);
    readLoop(state, proxy, readControl);
}

void BM_ControlRead_direct(benchmark::State& state)
{
    UIntValue value(0, 127);
    value.setValue(64);
    readLoop(state, value, readControl);
}

const char* const kEntries[] = {"12", "5+", "2,5*", "4/", "-3", "1.75"};

void BM_TextEntry_floatValue(benchmark::State& state)
{
    UFloatValue value(-1000.0f, 1000.0f);
    value.setNotify(false); // measures the entry, not the dependency manager
    for (auto _ : state) {
        for (const char* entry : kEntries)
            value.setString(entry);
        benchmark::DoNotOptimize(value.getFloat());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kEntries)));
}

void BM_TextEntry_strtof(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0.0f;
        for (const char* entry : kEntries)
            sum += std::strtof(entry, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kEntries)));
}

} // namespace

BENCHMARK(BM_ControlRead_proxy);
BENCHMARK(BM_ControlRead_direct);
BENCHMARK(BM_TextEntry_floatValue);
BENCHMARK(BM_TextEntry_strtof);

}  // namespace valuekinds
