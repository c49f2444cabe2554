#include <sndfile.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "files/path/fnpath.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofileaccessstream.h"
#include "project/audiofiles/audioimage.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/kernels/intfloatconverter.h"
#include "bench/scratchfolder.h"

namespace audiofiles {

// WAVE reading and writing against libsndfile in the same run, block-cached reading against pread
// of the same bytes, and peak computation against reading the same file to float. Files are made
// once in a scratch folder and read from the page cache (each benchmark reads its file once before
// timing). Targets: reads and writes at least 0.8x libsndfile; block streams at least 0.5x pread;
// peaks at least 200x real time and within 2x of reading the file to float.
namespace {

constexpr int64_t kFileBytes = 256ll << 20;
constexpr int32_t kBlock = 4096;

struct Scratch : BenchScratchFolder {
    Scratch() : BenchScratchFolder("afile-bench")
    {
        WaveFileHandler::registerHandler();
        AudioBufferPool::createGlobal();
    }
};

Scratch& scratch()
{
    static Scratch s_scratch;
    return s_scratch;
}

Orvantide::IPtr<FNPath> pathOf(const std::string& text)
{
    return Orvantide::IPtr<FNPath>::adopt(new FNPath(text.c_str(), FPath::kFile));
}

// Writes `frames` frames of a tone through our writer (format: bits 16, 24 or 32 float).
std::string makeFile(const std::string& name, int32_t bits, int32_t channels, int64_t frames)
{
    const std::string path = scratch().folder + "/" + name;
    if (std::filesystem::exists(path))
        return path;
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), true));
    file->setSampleRate(48000);
    file->setSampleSize(bits);
    file->setChannelCount(channels);
    AudioAccessStream* stream = file->createAccess(15);
    std::vector<float> tone(size_t(kBlock) * channels);
    std::vector<uint8_t> raw(tone.size() * 4);
    const auto kind = bits == 16   ? IntFloatConverter::Kind::Int16
                      : bits == 24 ? IntFloatConverter::Kind::Int24
                                   : IntFloatConverter::Kind::Float32;
    for (int64_t at = 0; at < frames; at += kBlock) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(kBlock, frames - at));
        for (int32_t i = 0; i < n * channels; ++i)
            tone[size_t(i)] = float(0.5 * std::sin(0.001 * double(at * channels + i)));
        IntFloatConverter::instance().fromFloat(tone.data(), raw.data(), n * channels, kind, false, 1.0f);
        (void)stream->write(n, raw.data());
    }
    (void)stream->close();
    stream->releaseAccess();
    return path;
}

struct ReadCase {
    const char* name;
    int32_t bits;
    int32_t channels;
};

const ReadCase kReads[] = {{"r16x2.wav", 16, 2}, {"r24x8.wav", 24, 8}, {"rf32x2.wav", 32, 2}};

std::string readFile(int index)
{
    const ReadCase& c = kReads[index];
    return makeFile(c.name, c.bits, c.channels, kFileBytes / (c.bits / 8 * c.channels));
}

void BM_AudioFiles_ReadToFloat(benchmark::State& state)
{
    const ReadCase& c = kReads[state.range(0)];
    const std::string path = readFile(int(state.range(0)));
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
    AudioAccessor accessor(file.get(), 5, false);
    (void)accessor.setSampleFormat(2);
    (void)accessor.setSampleSize(32);
    std::vector<float> out(size_t(kBlock) * c.channels);
    for (auto _ : state) {
        accessor.setPosition(0);
        int64_t frames = 0;
        for (int32_t n; (n = accessor.read(kBlock, out.data())) > 0;)
            frames += n;
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
    state.SetLabel(c.name);
}

void BM_AudioFiles_ReadToFloatSndfile(benchmark::State& state)
{
    const ReadCase& c = kReads[state.range(0)];
    const std::string path = readFile(int(state.range(0)));
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> out(size_t(kBlock) * c.channels);
    for (auto _ : state) {
        sf_seek(sf, 0, SEEK_SET);
        int64_t frames = 0;
        for (sf_count_t n; (n = sf_readf_float(sf, out.data(), kBlock)) > 0;)
            frames += n;
        benchmark::DoNotOptimize(frames);
    }
    sf_close(sf);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
    state.SetLabel(c.name);
}

// Float to 24-bit stereo, 256 MB of output, over one file rewritten from the start each time.
constexpr int64_t kWriteFrames = kFileBytes / 6;

const std::vector<float>& writeSource()
{
    static const std::vector<float> s_source = [] {
        std::vector<float> v(size_t(kBlock) * 2);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float(0.5 * std::sin(0.01 * double(i)));
        return v;
    }();
    return s_source;
}

void BM_AudioFiles_WriteFloatTo24(benchmark::State& state)
{
    const std::string path = scratch().folder + "/w24.wav";
    for (auto _ : state) {
        auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), true));
        file->setSampleRate(48000);
        file->setSampleSize(24);
        file->setChannelCount(2);
        AudioAccessor accessor(file->createAccess(15), false, true);
        (void)accessor.setSampleFormat(2);
        (void)accessor.setSampleSize(32);
        for (int64_t at = 0; at < kWriteFrames; at += kBlock)
            (void)accessor.write(kBlock, writeSource().data(), false);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWriteFrames * 6);
}

void BM_AudioFiles_WriteFloatTo24Sndfile(benchmark::State& state)
{
    const std::string path = scratch().folder + "/w24sf.wav";
    for (auto _ : state) {
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
        for (int64_t at = 0; at < kWriteFrames; at += kBlock)
            sf_writef_float(sf, writeSource().data(), kBlock);
        sf_close(sf);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWriteFrames * 6);
}

// 64 files of 4 MB, 16-bit stereo; every round reads 1024 frames from each in turn.
constexpr int32_t kStreams = 64;
constexpr int64_t kStreamFrames = (4 << 20) / 4;

std::vector<std::string>& streamFiles()
{
    static std::vector<std::string> s_files = [] {
        std::vector<std::string> files;
        for (int i = 0; i < kStreams; ++i)
            files.push_back(makeFile("s" + std::to_string(i) + ".wav", 16, 2, kStreamFrames));
        return files;
    }();
    return s_files;
}

void BM_AudioFiles_BlockStreams(benchmark::State& state)
{
    std::vector<Orvantide::IPtr<AudioFile>> files;
    std::vector<AudioAccessStream*> streams;
    for (const auto& path : streamFiles()) {
        files.push_back(Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false)));
        streams.push_back(files.back()->openAccess(5 | 0x20));
    }
    AudioBlockBuffers::reserveBlockBuffers(kStreams);
    std::vector<uint8_t> out(1024 * 4);
    for (auto _ : state) {
        for (auto* s : streams)
            s->seek(0);
        for (int64_t at = 0; at < kStreamFrames; at += 1024)
            for (auto* s : streams)
                benchmark::DoNotOptimize(s->read(1024, out.data()));
    }
    for (auto* s : streams)
        s->releaseAccess();
    state.SetBytesProcessed(int64_t(state.iterations()) * kStreams * kStreamFrames * 4);
}

void BM_AudioFiles_BlockStreamsPread(benchmark::State& state)
{
    std::vector<int> fds;
    std::vector<int64_t> offsets;
    for (const auto& path : streamFiles()) {
        fds.push_back(::open(path.c_str(), O_RDONLY));
        auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
        (void)file->isAvailable();
        offsets.push_back(file->getHandler()->getDataOffset());
    }
    std::vector<uint8_t> out(1024 * 4);
    for (auto _ : state) {
        for (int64_t at = 0; at < kStreamFrames; at += 1024)
            for (size_t i = 0; i < fds.size(); ++i)
                benchmark::DoNotOptimize(::pread(fds[i], out.data(), out.size(), offsets[i] + at * 4));
    }
    for (int fd : fds)
        ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kStreams * kStreamFrames * 4);
}

// One hour of 48 kHz stereo 24-bit audio.
constexpr int64_t kHourFrames = 48000ll * 3600;

std::string hourFile()
{
    return makeFile("hour.wav", 24, 2, kHourFrames);
}

void BM_AudioFiles_PeaksOfAnHour(benchmark::State& state)
{
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(hourFile()).get(), false));
    (void)file->isAvailable();
    for (auto _ : state) {
        AudioImage image(file.get(), nullptr, false);
        benchmark::DoNotOptimize(image.computePeaks(false, 0, 0, nullptr, nullptr));
    }
    state.counters["realtime_x"] =
        benchmark::Counter(3600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AudioFiles_HourToFloatAnchor(benchmark::State& state)
{
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(hourFile()).get(), false));
    AudioAccessor accessor(file.get(), 5, false);
    (void)accessor.setSampleFormat(2);
    (void)accessor.setSampleSize(32);
    std::vector<float> out(size_t(16384) * 2);
    for (auto _ : state) {
        accessor.setPosition(0);
        for (int32_t n; (n = accessor.read(16384, out.data())) > 0;)
            benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(3600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_AudioFiles_ReadToFloat)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_ReadToFloatSndfile)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_WriteFloatTo24)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_WriteFloatTo24Sndfile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_BlockStreams)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_BlockStreamsPread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_PeaksOfAnHour)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFiles_HourToFloatAnchor)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace audiofiles
