// A time buffer's read of one block of 256 stereo frames, as the audio thread does it per block,
// against a memcpy of the same bytes in the same run. Reads walk the held range, so some cross the
// ring end. Target: within 2x of memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "studio/engine/iaudioloader.h"
#include "studio/engine/zyktimebuffer.h"

namespace timebuffer {

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kRing = 48000;

class RampLoader : public IAudioLoader {
public:
    int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i)
                buffers[c][i] = float((position + i) % 1000) * 1e-3f;
        return frames;
    }
    bool reloadIfStale(int64_t, int64_t) override { return false; }
};

void BM_TimeBufferRead256Stereo(benchmark::State& state)
{
    RampLoader loader;
    ZYKTimeBuffer buffer(&loader);
    buffer.setSize(2, kRing);
    buffer.fill(0, 30000);
    buffer.fill(30000, kRing + 20000);   // the ring wraps: held [20000, 68000)
    std::vector<float> left(kBlock), right(kBlock);
    float* out[] = {left.data(), right.data()};
    int64_t position = 20000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer.read(position, position + kBlock, out));
        benchmark::ClobberMemory();
        position += kBlock;
        if (position + kBlock > kRing + 20000)
            position = 20000;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock * 2 * int64_t(sizeof(float)));
}
BENCHMARK(BM_TimeBufferRead256Stereo);

void BM_TimeBufferMemcpyAnchor(benchmark::State& state)
{
    std::vector<float> ring(size_t(kRing + 4) * 2, 0.25f);
    std::vector<float> left(kBlock), right(kBlock);
    int64_t offset = 0;
    for (auto _ : state) {
        std::memcpy(left.data(), ring.data() + offset, kBlock * sizeof(float));
        std::memcpy(right.data(), ring.data() + kRing + 4 + offset, kBlock * sizeof(float));
        benchmark::ClobberMemory();
        offset += kBlock;
        if (offset + kBlock > kRing)
            offset = 0;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock * 2 * int64_t(sizeof(float)));
}
BENCHMARK(BM_TimeBufferMemcpyAnchor);

} // namespace

} // namespace timebuffer
