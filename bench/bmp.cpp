// Decoding a 4096 x 4096 24-bit BMP from memory, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/image/ubitmapfilehandler.h"
#include "files/image/udibitmap.h"
#include "foundation/stream/fmemorystream.h"

#include "warmheap.h"

namespace bmp {

namespace {

constexpr int32_t kSide = 4096;

const std::vector<uint8_t>& bmpFile()
{
    static const std::vector<uint8_t> s_bytes = [] {
        UDIBitmap bitmap(UPoint{kSide, kSide}, 24, nullptr);
        uint8_t* pixels = bitmap.getPixels();
        for (int64_t i = 0; i < bitmap.getPixelBytes(); ++i)
            pixels[i] = uint8_t(i * 31);
        FMemoryStream stream;
        UBitmapFileHandler handler;
        if (!handler.writeBitmap(bitmap, stream, 0))
            return std::vector<uint8_t>();
        return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
    }();
    return s_bytes;
}

void BM_BmpDecode_ours(benchmark::State& state)
{
    std::vector<uint8_t> bytes = bmpFile();
    UBitmapFileHandler handler;
    for (auto _ : state) {
        FMemoryStream stream;
        stream.constructOnMemory(bytes.data(), int32_t(bytes.size()));
        UDIBitmap bitmap;
        if (!handler.readBitmap(bitmap, stream, 24, 0, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bitmap.getPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_BmpDecode_memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = bmpFile();
    for (auto _ : state) {
        // A fresh block each time, as the decoder takes one; the heap keeps both warm.
        std::vector<uint8_t> target(bytes.size());
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(BM_BmpDecode_ours)->Name("BM_BmpDecode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecode_memcpy)->Name("BM_BmpDecode/memcpy")->Unit(benchmark::kMillisecond);

}  // namespace bmp
