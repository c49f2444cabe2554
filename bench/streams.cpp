// Typed writes into a memory stream, against memcpy of the same values into a vector.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/stream/fmemorystream.h"

namespace streams {

namespace {

constexpr int32_t kValues = 1 << 18; // 1 MB of int32 per pass

std::vector<int32_t> makeValues()
{
    std::vector<int32_t> values(kValues);
    for (int32_t i = 0; i < kValues; ++i)
        values[static_cast<size_t>(i)] = i * 2654435761u;
    return values;
}

void typedWrites(benchmark::State& state, int16_t swap)
{
    const auto values = makeValues();
    FMemoryStream stream;
    stream.setSwap(swap);
    for (auto _ : state) {
        stream.rewind();
        bool ok = true;
        for (int32_t v : values)
            ok &= stream.writeInt32(v);
        if (!ok)
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(stream.getData());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void BM_TypedWrite_ours(benchmark::State& state)
{
    typedWrites(state, 0);
}
void BM_TypedWrite_oursSwapped(benchmark::State& state)
{
    typedWrites(state, 1);
}

void BM_TypedWrite_memcpyVector(benchmark::State& state)
{
    const auto values = makeValues();
    std::vector<uint8_t> target(static_cast<size_t>(kValues) * 4);
    for (auto _ : state) {
        uint8_t* out = target.data();
        for (int32_t v : values) {
            std::memcpy(out, &v, 4);
            out += 4;
            benchmark::ClobberMemory(); // one store per value, as the stream does
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void arrayWrites(benchmark::State& state, int16_t swap)
{
    const auto values = makeValues();
    FMemoryStream stream;
    stream.setSwap(swap);
    for (auto _ : state) {
        stream.rewind();
        if (!stream.writeInt32Array(values.data(), kValues))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(stream.getData());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}

void BM_TypedArrayWrite_ours(benchmark::State& state)
{
    arrayWrites(state, 0);
}
void BM_TypedArrayWrite_oursSwapped(benchmark::State& state)
{
    arrayWrites(state, 1);
}

void BM_TypedArrayWrite_memcpyVector(benchmark::State& state)
{
    const auto values = makeValues();
    std::vector<uint8_t> target(static_cast<size_t>(kValues) * 4);
    for (auto _ : state) {
        std::memcpy(target.data(), values.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kValues * 4);
}

} // namespace

BENCHMARK(BM_TypedWrite_ours)->Name("BM_TypedWrite/ours");
BENCHMARK(BM_TypedWrite_oursSwapped)->Name("BM_TypedWrite/ours_swapped");
BENCHMARK(BM_TypedWrite_memcpyVector)->Name("BM_TypedWrite/memcpy_vector");
BENCHMARK(BM_TypedArrayWrite_ours)->Name("BM_TypedArrayWrite/ours");
BENCHMARK(BM_TypedArrayWrite_oursSwapped)->Name("BM_TypedArrayWrite/ours_swapped");
BENCHMARK(BM_TypedArrayWrite_memcpyVector)->Name("BM_TypedArrayWrite/memcpy_vector");

}  // namespace streams
