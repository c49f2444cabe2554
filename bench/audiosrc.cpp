#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include "project/audio/alsamplerateconverter.h"

namespace audiosrc {

// Ten seconds of stereo float at 44.1 kHz to 48 kHz in blocks of 4096 frames, against libsamplerate
// on the same input in the same run. Targets: sinc at least 100x real time and within 2x of
// SRC_SINC_MEDIUM_QUALITY; linear at least 1000x real time (anchor SRC_LINEAR). The "realtime"
// counter is seconds of audio per second of work.
namespace {

constexpr double kFrom = 44100.0;
constexpr double kTo = 48000.0;
constexpr int32_t kSeconds = 10;
constexpr int32_t kFrames = int32_t(kFrom) * kSeconds;
constexpr int32_t kBlock = 4096;
constexpr int32_t kOutCapacity = 8192;

const std::vector<float>& input()
{
    static const std::vector<float> s_input = [] {
        std::vector<float> v(size_t(kFrames) * 2);
        for (int32_t i = 0; i < kFrames; ++i) {
            v[size_t(i) * 2] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * i / kFrom));
            v[size_t(i) * 2 + 1] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / kFrom));
        }
        return v;
    }();
    return s_input;
}

void ours(benchmark::State& state, int32_t quality)
{
    const auto& in = input();
    std::vector<float> out(size_t(kOutCapacity) * 2);
    ALSampleRateConverter converter(2, kFrom, kTo, quality);
    int64_t produced = 0;
    for (auto _ : state) {
        converter.reset();
        for (int32_t at = 0; at < kFrames; at += kBlock) {
            const int32_t n = std::min(kBlock, kFrames - at);
            const bool last = at + n >= kFrames;
            int32_t got =
                converter.processFloat(in.data() + size_t(at) * 2, out.data(), n, 2, last, kOutCapacity);
            produced += got;
            while (got > 0 && converter.hasPending()) {
                got = converter.processFloat(nullptr, out.data(), 0, 2, last, kOutCapacity);
                produced += got;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = double(produced) / double(state.iterations());
}

void libsamplerate(benchmark::State& state, int converterType)
{
    const auto& in = input();
    std::vector<float> out(size_t(kOutCapacity) * 2);
    int error = 0;
    SRC_STATE* src = src_new(converterType, 2, &error);
    if (src == nullptr) {
        state.SkipWithError(src_strerror(error));
        return;
    }
    int64_t produced = 0;
    for (auto _ : state) {
        src_reset(src);
        for (int32_t at = 0; at < kFrames; at += kBlock) {
            const int32_t n = std::min(kBlock, kFrames - at);
            SRC_DATA data{};
            data.data_in = in.data() + size_t(at) * 2;
            data.input_frames = n;
            data.data_out = out.data();
            data.output_frames = kOutCapacity;
            data.end_of_input = at + n >= kFrames ? 1 : 0;
            data.src_ratio = kTo / kFrom;
            // libsamplerate may leave input unused when its output fills: feed the rest again.
            while (data.input_frames > 0 || data.end_of_input) {
                if (src_process(src, &data) != 0)
                    break;
                produced += data.output_frames_gen;
                data.data_in += data.input_frames_used * 2;
                data.input_frames -= data.input_frames_used;
                if (data.input_frames == 0 && (!data.end_of_input || data.output_frames_gen == 0))
                    break;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    src_delete(src);
    state.counters["realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = double(produced) / double(state.iterations());
}

void BM_AudioSrc_SincOurs(benchmark::State& state)
{
    ours(state, 3);
}
void BM_AudioSrc_SincLibsamplerateMedium(benchmark::State& state)
{
    libsamplerate(state, SRC_SINC_MEDIUM_QUALITY);
}
void BM_AudioSrc_LinearOurs(benchmark::State& state)
{
    ours(state, 0);
}
void BM_AudioSrc_LinearLibsamplerate(benchmark::State& state)
{
    libsamplerate(state, SRC_LINEAR);
}

} // namespace

BENCHMARK(BM_AudioSrc_SincOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioSrc_SincLibsamplerateMedium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioSrc_LinearOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioSrc_LinearLibsamplerate)->Unit(benchmark::kMillisecond);

}  // namespace audiosrc
