// The zlib engine against zlib's own one-call compress2 and uncompress on the same 64 MB.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "foundation/stream/fmemorystream.h"
#include "foundation/util/pzlibengine.h"

#include "warmheap.h"

namespace compression {

namespace {

constexpr size_t kSize = size_t(64) << 20;
constexpr float kLevel = 0.5f; // zlib level 4
constexpr int kZlibLevel = 4;

// Project-like data: runs of words with numbers, compressing about 4:1.
const std::vector<uint8_t>& original()
{
    static const std::vector<uint8_t> data = [] {
        static const char* const words[] = {"<event time=\"", "\" length=\"", "\"/>\n", "<track name=\"",
                                            "Audio ",         "MIDI ",        "\">\n",  "</track>\n"};
        std::vector<uint8_t> bytes;
        bytes.reserve(kSize);
        uint32_t state = 17;
        while (bytes.size() < kSize) {
            state = state * 1664525u + 1013904223u;
            for (const char* c = words[(state >> 28) % 8]; *c && bytes.size() < kSize; ++c)
                bytes.push_back(static_cast<uint8_t>(*c));
            for (uint32_t digits = (state >> 8) % 6; digits > 0 && bytes.size() < kSize; --digits)
                bytes.push_back(static_cast<uint8_t>('0' + (state >> (digits * 3)) % 10));
        }
        return bytes;
    }();
    return data;
}

const std::vector<uint8_t>& compressed()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> out(compressBound(kSize));
        uLongf size = out.size();
        if (compress2(out.data(), &size, original().data(), kSize, kZlibLevel) != Z_OK)
            size = 0;
        out.resize(size);
        return out;
    }();
    return data;
}

void BM_Compress64MB_ours(benchmark::State& state)
{
    const auto& data = original();
    PZlibEngine engine;
    FMemoryStream target;
    if (!target.setSize(static_cast<int64_t>(compressBound(kSize))))
        state.SkipWithError("no memory");
    for (auto _ : state) {
        target.rewind();
        auto compressor = engine.createCompressor();
        bool ok = compressor->open(target, kLevel);
        for (size_t at = 0; ok && at < kSize; at += 1 << 20)
            ok = compressor->write(data.data() + at, 1 << 20);
        if (!compressor->finish() || !ok)
            state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(target.getData());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}

void BM_Compress64MB_compress2(benchmark::State& state)
{
    const auto& data = original();
    std::vector<uint8_t> out(compressBound(kSize));
    for (auto _ : state) {
        uLongf size = out.size();
        if (compress2(out.data(), &size, data.data(), kSize, kZlibLevel) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}

void BM_Decompress64MB_ours(benchmark::State& state)
{
    const auto& packed = compressed();
    FMemoryStream source;
    if (source.write(packed.data(), int64_t(packed.size())) != int64_t(packed.size()))
        state.SkipWithError("no memory");
    std::vector<uint8_t> out(kSize);
    PZlibEngine engine;
    for (auto _ : state) {
        source.rewind();
        auto decompressor = engine.createDecompressor();
        if (!decompressor->open(source) || decompressor->read(out.data(), int32_t(kSize)) != int32_t(kSize) ||
            !decompressor->close())
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}

void BM_Decompress64MB_uncompress(benchmark::State& state)
{
    const auto& packed = compressed();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, packed.data(), packed.size()) != Z_OK || size != kSize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}

} // namespace

BENCHMARK(BM_Compress64MB_ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Compress64MB_compress2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decompress64MB_ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decompress64MB_uncompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace compression
