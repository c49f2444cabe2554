#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sinestream.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiocurvestream.h"
#include "project/audio/audiomemorystream.h"
#include "project/audiofiles/paudioimage.h"
#include "project/audiofiles/audioimage.h"
#include "project/minterpolator.h"

namespace audioclip {

// Waveform levels. From peak data: 2000 columns of 4 peak entries each (target under 0.5 ms), beside
// a plain pass that takes the maxima over the same entries. From the audio (a view finer than the
// peak file): target at least 100 M frames/s and within 2x of a plain max loop over the same floats.
namespace {

constexpr int32_t kColumns = 2000;
constexpr int32_t kPeakFrames = kColumns * 4 * AudioImage::kDefaultFramesPerPeak;
constexpr int32_t kDirectFrames = 1 << 20;
constexpr double kDirectFramesPerColumn = 128.0;

PAudioImage& peakImage()
{
    static PAudioImage* s_image = [] {
        AudioMemoryStream* stream = makeSineStream(kPeakFrames);
        auto* image = new PAudioImage(stream);
        (void)image->getData()->ensurePeaks(false, nullptr);
        stream->release();
        return image;
    }();
    return *s_image;
}

PAudioImage& directImage()
{
    static PAudioImage* s_image = [] {
        AudioMemoryStream* stream = makeSineStream(kDirectFrames);
        auto* image = new PAudioImage(stream);
        (void)image->getData()->ensurePeaks(false, nullptr);
        stream->release();
        return image;
    }();
    return *s_image;
}

void BM_AudioImage_LevelsFromPeaks(benchmark::State& state)
{
    PAudioImage& image = peakImage();
    std::vector<float> out(size_t(kColumns) * 2 * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.getLevels(out.data(), 0, kColumns, 4.0 * AudioImage::kDefaultFramesPerPeak,
                                                 nullptr, false));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns);
}

void BM_AudioImage_LevelsFromPeaksAnchor(benchmark::State& state)
{
    const std::vector<float>& peaks = peakImage().getData()->getPeaks();
    std::vector<float> out(size_t(kColumns) * 2 * 2);
    for (auto _ : state) {
        for (size_t k = 0; k < size_t(kColumns); ++k)
            for (size_t i = 0; i < 4; ++i)
                for (size_t j = 0; j < 4; ++j) // two channels, two values each
                    out[k * 4 + j] = std::max(out[k * 4 + j], peaks[(k * 4 + i) * 4 + j]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns);
}

void BM_AudioImage_DirectLevels(benchmark::State& state)
{
    AudioBufferPool::createGlobal();
    PAudioImage& image = directImage();
    const auto columns = static_cast<int32_t>(kDirectFrames / kDirectFramesPerColumn);
    std::vector<float> out(size_t(columns) * 2 * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.getLevels(out.data(), 0, columns, kDirectFramesPerColumn, nullptr, false));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDirectFrames);
}

void BM_AudioImage_DirectLevelsAnchor(benchmark::State& state)
{
    std::vector<float> samples(size_t(kDirectFrames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(double(i) * 0.001));
    const auto columns = static_cast<size_t>(kDirectFrames / kDirectFramesPerColumn);
    std::vector<float> out(columns * 2 * 2);
    for (auto _ : state) {
        for (size_t k = 0; k < columns; ++k) {
            float* dst = &out[k * 4];
            std::fill(dst, dst + 4, 0.0f);
            for (size_t f = k * 128; f < (k + 1) * 128; ++f)
                for (size_t c = 0; c < 2; ++c) {
                    dst[c * 2] = std::max(dst[c * 2], samples[f * 2 + c]);
                    dst[c * 2 + 1] = std::max(dst[c * 2 + 1], -samples[f * 2 + c]);
                }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDirectFrames);
}

} // namespace

BENCHMARK(BM_AudioImage_LevelsFromPeaks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioImage_LevelsFromPeaksAnchor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioImage_DirectLevels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioImage_DirectLevelsAnchor)->Unit(benchmark::kMicrosecond);

// Curve-stream gain: at least 300 M samples/s and within 2x of a plain multiply loop over the same
// buffer (stereo blocks of 4096 frames inside a window of 1 M frames).
namespace {

constexpr int32_t kGainFrames = 4096;
constexpr int32_t kGainWindow = 1 << 20;

AudioCurveStream& gainStream()
{
    static AudioCurveStream* s_stream = [] {
        auto* curve = new MLinearInterpolator;
        (void)curve->addPoint(MPoint(0.0, 0.0));
        (void)curve->addPoint(MPoint(0.4, 0.9));
        (void)curve->addPoint(MPoint(1.0, 0.3));
        curve->computeBounds();
        (void)curve->setXRange(0.0, kGainWindow);
        curve->prepare();
        AudioMemoryStream* source = makeSineStream(16);
        auto* stream = new AudioCurveStream(source, 0, curve, kGainWindow);
        source->release();
        curve->release();
        return stream;
    }();
    return *s_stream;
}

void BM_CurveStream_Gain(benchmark::State& state)
{
    AudioCurveStream& stream = gainStream();
    std::vector<float> block(kGainFrames * 2, 0.5f);
    int32_t position = 0;
    for (auto _ : state) {
        (void)stream.process(block.data(), kGainFrames, 2, position);
        position = (position + kGainFrames) % (kGainWindow - kGainFrames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGainFrames * 2);
}

void BM_CurveStream_GainAnchor(benchmark::State& state)
{
    std::vector<float> block(kGainFrames * 2, 0.5f);
    std::vector<float> gains(kGainFrames, 0.999f);
    for (auto _ : state) {
        for (size_t f = 0; f < size_t(kGainFrames); ++f) {
            block[f * 2] *= gains[f];
            block[f * 2 + 1] *= gains[f];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGainFrames * 2);
}

} // namespace

BENCHMARK(BM_CurveStream_Gain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveStream_GainAnchor)->Unit(benchmark::kMicrosecond);

} // namespace audioclip
