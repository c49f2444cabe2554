// The channel EQ with four bands on 256 stereo frames, against a plain cascade of four biquads
// written here over the same coefficients, in the same run. Target: within 2x of the cascade.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "studio/engine/zykopeq.h"
#include "studio/ports/aspeakerarrangement.h"

namespace engine_effects_bench {

namespace {

constexpr int32_t kFrames = 256;

struct EqSetup {
    ZykOpEQ eq{"EQ"};
    std::vector<float> in[2];
    std::vector<float> out[2];
    EqSetup()
    {
        eq.setSampleRate(48000.0);
        eq.setBlockSize(kFrames, kFrames);
        eq.configureArrangements(ASpeakerArrangement(ASpeakerArrangement::kStereo),
                                 ASpeakerArrangement(ASpeakerArrangement::kStereo));
        eq.setBufferSetCount(1);
        (void)eq.setBand(0, ZykEQBand::kLowShelf, true, 4.0f, 120.0f, 0.7f);
        (void)eq.setBand(1, ZykEQBand::kPeak, true, -3.0f, 700.0f, 1.2f);
        (void)eq.setBand(2, ZykEQBand::kPeak, true, 2.0f, 2500.0f, 0.9f);
        (void)eq.setBand(3, ZykEQBand::kHighShelf, true, -5.0f, 9000.0f, 0.7f);
        eq.updateBand(-1);
        for (int32_t c = 0; c < 2; ++c) {
            in[c].resize(kFrames);
            out[c].assign(kFrames, 0.0f);
            for (int32_t i = 0; i < kFrames; ++i)
                in[c][size_t(i)] = 0.5f * std::sin(0.01f * float(i) * float(c + 1));
            eq.setInputEntry(0, c, in[c].data(), true);
            eq.setOutputEntry(0, c, out[c].data(), true);
        }
    }
};

void BM_EQ4Bands256Stereo(benchmark::State& state)
{
    EqSetup s;
    for (auto _ : state) {
        s.eq.process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * 2);
}
BENCHMARK(BM_EQ4Bands256Stereo);

// The anchor: the textbook direct-form-I cascade, one section after the other, per channel.
void BM_PlainBiquadCascadeAnchor(benchmark::State& state)
{
    EqSetup s;
    struct Memory {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    Memory memory[2][4];
    for (auto _ : state) {
        for (int32_t c = 0; c < 2; ++c) {
            const float* src = s.in[c].data();
            float* dst = s.out[c].data();
            for (int32_t b = 0; b < 4; ++b) {
                const ZykBiquadCoefficients& k = s.eq.getBand(b).coefficients();
                Memory& m = memory[c][b];
                for (int32_t i = 0; i < kFrames; ++i) {
                    const float x = src[i];
                    const float y = k.b0 * x + k.b1 * m.x1 + k.b2 * m.x2 - k.a1 * m.y1 - k.a2 * m.y2;
                    m.x2 = m.x1;
                    m.x1 = x;
                    m.y2 = m.y1;
                    m.y1 = y;
                    dst[i] = y;
                }
                src = dst;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * 2);
}
BENCHMARK(BM_PlainBiquadCascadeAnchor);

} // namespace

} // namespace engine_effects_bench
