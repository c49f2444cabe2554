// The device's bitmap blend over a full-HD back buffer against three memcpy passes of the same
// pixels (what copying out, converting and copying back would cost at memory speed).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/object/funknown.h"
#include "platform/draw.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace blendbitmap_bench {

namespace {

constexpr int32_t kBlendW = 1920;
constexpr int32_t kBlendH = 1080;
constexpr size_t kBlendBytes = size_t(kBlendW) * kBlendH * 4;

platform::Surface blendBackBuffer()
{
    platform::Surface s(kBlendW, kBlendH);
    uint32_t v = 7;
    for (int32_t y = 0; y < kBlendH; ++y)
        for (int32_t x = 0; x < kBlendW; ++x) {
            v = v * 1664525u + 1013904223u;
            s.row(y)[x] = 0xff000000u | (v >> 8);
        }
    return s;
}

// A premultiplied picture with alpha running over the whole range.
Orvantide::IPtr<UDIBitmap> blendPicture(int32_t depth)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(kBlendW, kBlendH), depth, nullptr));
    const int32_t bytes = depth / 8;
    for (int32_t row = 0; row < kBlendH; ++row) {
        uint8_t* p = bitmap->getMemoryRow(row);
        for (int32_t x = 0; x < kBlendW; ++x, p += bytes) {
            const uint8_t a = uint8_t(x + row);
            p[0] = a / 2;
            p[1] = a / 3;
            p[2] = a / 2;
            if (bytes == 4)
                p[3] = a;
        }
    }
    return bitmap;
}

} // namespace

void BM_BlendBitmap1080p(benchmark::State& state)
{
    platform::Surface target = blendBackBuffer();
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(target)));
    auto picture = blendPicture(int32_t(state.range(0)));
    const uint8_t alpha = uint8_t(state.range(1));
    const platform::Rect whole{0, 0, kBlendW, kBlendH};
    for (auto _ : state) {
        benchmark::DoNotOptimize(UPhysicalDrawDevice::blendBitmap(*device, whole, *picture, whole, alpha));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlendBytes));
}

// The anchor: three passes of memcpy over the buffer.
void BM_BlendBitmap1080p_memcpy3(benchmark::State& state)
{
    std::vector<uint32_t> a(kBlendBytes / 4, 1), b(kBlendBytes / 4, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kBlendBytes);
        std::memcpy(a.data(), b.data(), kBlendBytes);
        std::memcpy(b.data(), a.data(), kBlendBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlendBytes));
}

BENCHMARK(BM_BlendBitmap1080p)->Args({32, 128})->Args({32, 255})->Args({24, 128})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendBitmap1080p_memcpy3)->Unit(benchmark::kMillisecond);

} // namespace blendbitmap_bench
