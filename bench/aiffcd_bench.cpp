#include <sndfile.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "files/path/fnpath.h"
#include "platform/cdaudio/cdaudio.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "project/audiofiles/aifffilehandler.h"
#include "project/audiofiles/audiofile.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/kernels/intfloatconverter.h"
#include "bench/scratchfolder.h"

namespace aiffcd_bench {

// A 256 MB 24-bit stereo AIFF file read to float against libsndfile's sf_readf_float (target at
// least 0.8x), and a burst rip of a BIN/CUE image against copying the same bytes with pread
// (target at least 0.5x). Files come from the page cache: each is read once before timing.
namespace {

constexpr int64_t kFileBytes = 256ll << 20;
constexpr int64_t kImageSectors = (128ll << 20) / platform::cd::kSectorBytes;
constexpr int32_t kBlock = 4096;

struct AiffScratch : BenchScratchFolder {
    AiffScratch() : BenchScratchFolder("aiffcd-bench")
    {
        AIFFFileHandler::registerHandler();
        AudioBufferPool::createGlobal();
    }
};

AiffScratch& aiffScratch()
{
    static AiffScratch s_scratch;
    return s_scratch;
}

std::string aiffFile()
{
    const std::string path = aiffScratch().folder + "/r24x2.aif";
    if (std::filesystem::exists(path))
        return path;
    auto file = Orvantide::IPtr<AudioFile>::adopt(
        new AudioFile(Orvantide::IPtr<FNPath>::adopt(new FNPath(path.c_str(), FPath::kFile)).get(), true));
    file->setSampleRate(48000);
    file->setSampleSize(24);
    file->setChannelCount(2);
    AudioAccessStream* stream = file->createAccess(15);
    std::vector<float> tone(size_t(kBlock) * 2);
    std::vector<uint8_t> raw(tone.size() * 3);
    const int64_t frames = kFileBytes / 6;
    for (int64_t at = 0; at < frames; at += kBlock) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(kBlock, frames - at));
        for (int32_t i = 0; i < n * 2; ++i)
            tone[size_t(i)] = float(0.5 * std::sin(0.001 * double(at * 2 + i)));
        IntFloatConverter::instance().fromFloat(tone.data(), raw.data(), n * 2, IntFloatConverter::Kind::Int24, false,
                                                1.0f);
        for (size_t i = 0; i + 3 <= size_t(n) * 6; i += 3)
            std::swap(raw[i], raw[i + 2]); // big-endian samples
        (void)stream->write(n, raw.data());
    }
    (void)stream->close();
    stream->releaseAccess();
    return path;
}

void BM_Aiff_ReadToFloat(benchmark::State& state)
{
    auto file = Orvantide::IPtr<AudioFile>::adopt(
        new AudioFile(Orvantide::IPtr<FNPath>::adopt(new FNPath(aiffFile().c_str(), FPath::kFile)).get(), false));
    AudioAccessor accessor(file.get(), 5, false);
    (void)accessor.setSampleFormat(2);
    (void)accessor.setSampleSize(32);
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        accessor.setPosition(0);
        int64_t frames = 0;
        for (int32_t n; (n = accessor.read(kBlock, out.data())) > 0;)
            frames += n;
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

void BM_Aiff_ReadToFloatSndfile(benchmark::State& state)
{
    SF_INFO info{};
    SNDFILE* sf = sf_open(aiffFile().c_str(), SFM_READ, &info);
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        sf_seek(sf, 0, SEEK_SET);
        int64_t frames = 0;
        for (sf_count_t n; (n = sf_readf_float(sf, out.data(), kBlock)) > 0;)
            frames += n;
        benchmark::DoNotOptimize(frames);
    }
    sf_close(sf);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

std::string cdImage()
{
    const std::string bin = aiffScratch().folder + "/disc.bin";
    const std::string cue = aiffScratch().folder + "/disc.cue";
    if (std::filesystem::exists(cue))
        return cue;
    std::ofstream out(bin, std::ios::binary);
    std::vector<char> sector(platform::cd::kSectorBytes);
    for (int64_t s = 0; s < kImageSectors; ++s) {
        for (size_t k = 0; k < sector.size(); ++k)
            sector[k] = char((s * 7 + int64_t(k)) & 0xFF);
        out.write(sector.data(), std::streamsize(sector.size()));
    }
    std::ofstream(cue) << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    return cue;
}

void BM_CdImage_BurstRip(benchmark::State& state)
{
    platform::cd::Drive drive;
    if (!drive.open(cdImage())) {
        state.SkipWithError("image not readable");
        return;
    }
    std::vector<uint8_t> copy(1 << 20);
    for (auto _ : state) {
        size_t bytes = 0;
        (void)drive.extract(0, int32_t(kImageSectors - 1), platform::cd::ExtractMode::Burst,
                            [&](const uint8_t* data, size_t n, int32_t) {
                                std::memcpy(copy.data(), data, std::min(n, copy.size()));
                                bytes += n;
                                return true;
                            });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSectors * platform::cd::kSectorBytes);
}

void BM_CdImage_CopyAnchor(benchmark::State& state)
{
    (void)cdImage();
    const int fd = ::open((aiffScratch().folder + "/disc.bin").c_str(), O_RDONLY);
    constexpr size_t kChunk = 26 * platform::cd::kSectorBytes;
    std::vector<uint8_t> block(kChunk), copy(1 << 20);
    for (auto _ : state) {
        size_t bytes = 0;
        for (ssize_t n; (n = ::pread(fd, block.data(), kChunk, off_t(bytes))) > 0;) {
            std::memcpy(copy.data(), block.data(), size_t(n));
            bytes += size_t(n);
        }
        benchmark::DoNotOptimize(bytes);
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSectors * platform::cd::kSectorBytes);
}

} // namespace

BENCHMARK(BM_Aiff_ReadToFloat)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Aiff_ReadToFloatSndfile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CdImage_BurstRip)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CdImage_CopyAnchor)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace aiffcd_bench
