// The outline of a 1024 x 768 bitmap with a transparent colour (an ellipse of opaque pixels on the
// key colour, collected as runs per row), beside one read pass over the same pixels. Target: the
// outline in at most 20 ms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "files/image/udibitmap.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/object/funknown.h"
#include "ui/window/uwindowshape.h"

namespace windowshape {

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

Orvantide::IPtr<UDIBitmap> ellipseOnKey()
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    if (!bitmap->setSizeAndCreateBlock({kWidth, kHeight}, 32, nullptr))
        return bitmap;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    for (int32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = bitmap->getMemoryRow(kHeight - 1 - y);
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            const bool opaque = dx * dx + dy * dy <= 1.0;
            uint8_t* p = row + 4 * x;
            p[0] = opaque ? uint8_t(x) : 0xFF;
            p[1] = opaque ? uint8_t(y) : 0x00;
            p[2] = opaque ? 0x40 : 0xFF;
            p[3] = 0xFF;
        }
    }
    return bitmap;
}

void BM_WindowShape_bitmapRegion(benchmark::State& state)
{
    auto bitmap = ellipseOnKey();
    const UColor key = UColor::fromRgb8(0xFF, 0x00, 0xFF);
    size_t rects = 0;
    for (auto _ : state) {
        URegion region(*bitmap, key);
        rects = region.getRegion()->rects().size();
        benchmark::DoNotOptimize(rects);
    }
    state.counters["rects"] = static_cast<double>(rects);
}

void BM_WindowShape_bitmapRegion_readPass(benchmark::State& state)
{
    auto bitmap = ellipseOnKey();
    for (auto _ : state) {
        uint32_t opaque = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint8_t* row = bitmap->getMemoryRow(kHeight - 1 - y);
            for (int32_t x = 0; x < kWidth; ++x)
                opaque += (row[4 * x] != 0xFF || row[4 * x + 1] != 0x00 || row[4 * x + 2] != 0xFF) ? 1u : 0u;
        }
        benchmark::DoNotOptimize(opaque);
    }
}

} // namespace

BENCHMARK(BM_WindowShape_bitmapRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowShape_bitmapRegion_readPass)->Unit(benchmark::kMillisecond);

} // namespace windowshape
