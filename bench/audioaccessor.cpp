#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sinestream.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiomemorystream.h"

namespace audioaccessor {

// A straight-through accessor read (the stream's own format: no conversion) of one million stereo
// float frames in blocks of 4096, against memcpy of the same bytes in the same blocks. Target: at
// least half the speed of memcpy.
namespace {

constexpr int32_t kFrames = 1 << 20;
constexpr int32_t kBlock = 4096;

AudioMemoryStream& stream()
{
    static AudioMemoryStream* s_stream = makeSineStream(kFrames);
    return *s_stream;
}

void BM_AudioAccessor_StraightRead(benchmark::State& state)
{
    AudioBufferPool::createGlobal();
    AudioAccessor accessor(&stream(), 1, false);
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        accessor.setPosition(0);
        for (int32_t at = 0; at < kFrames; at += kBlock)
            benchmark::DoNotOptimize(accessor.read(kBlock, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrames * 8);
}

void BM_AudioAccessor_MemcpyAnchor(benchmark::State& state)
{
    const uint8_t* source = stream().frames();
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        for (int32_t at = 0; at < kFrames; at += kBlock)
            std::memcpy(out.data(), source + size_t(at) * 8, size_t(kBlock) * 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrames * 8);
}

} // namespace

BENCHMARK(BM_AudioAccessor_StraightRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioAccessor_MemcpyAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace audioaccessor
