// Colour views, each beside its anchor in the same run:
// - the 200 x 200 hue and saturation disc computed without its picture (target at most 8 ms, half a
//   60 Hz frame), and the disc drawn from its cached picture beside a plain copy of the same pixels
//   (target within 2x);
// - a 64 x 64 sprite moved by one pixel through its spare buffer (target at most 50 us) beside
//   copying 64 x 64 pixels (target within 10x).
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "files/image/ubitmap.h"
#include "platform/draw.h"
#include "ui/composite/ucolorcircle.h"
#include "ui/composite/usprite.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace colour_bench {

namespace {

void BM_ColourDiscComputed200(benchmark::State& state)
{
    platform::Surface surface(200, 200);
    for (auto _ : state) {
        UColorCircle::renderDisc(platform::PixelView(surface));
        benchmark::DoNotOptimize(surface.row(100));
    }
}
BENCHMARK(BM_ColourDiscComputed200)->Unit(benchmark::kMillisecond);

void BM_ColourDiscDrawnFromPicture200(benchmark::State& state)
{
    platform::Surface surface(200, 200);
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface)));
    UDrawPort port(device.get(), platform::Point{0, 0}, platform::Rect{0, 0, 200, 200});
    auto circle = Orvantide::IPtr<UColorCircle>::adopt(new UColorCircle(URect(0, 0, 200, 200), nullptr));
    circle->draw(port, platform::Rect{0, 0, 200, 200});
    for (auto _ : state) {
        circle->draw(port, platform::Rect{0, 0, 200, 200});
        benchmark::DoNotOptimize(surface.row(100));
    }
}
BENCHMARK(BM_ColourDiscDrawnFromPicture200)->Unit(benchmark::kMicrosecond);

void BM_ColourDiscAnchorPlainCopy200(benchmark::State& state)
{
    platform::Surface from(200, 200);
    platform::Surface to(200, 200);
    for (auto _ : state) {
        for (int32_t y = 0; y < 200; ++y)
            std::memcpy(to.row(y), from.row(y), 200 * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.row(100));
    }
}
BENCHMARK(BM_ColourDiscAnchorPlainCopy200)->Unit(benchmark::kMicrosecond);

void drawSpriteFill(UDrawPort* port, USprite* sprite)
{
    const URect& f = sprite->getFrame();
    port->fillRect(platform::Rect{f.left, f.top, f.getWidth(), f.getHeight()}, 0xff336699u);
}

void BM_SpriteMoveFast64ByOnePixel(benchmark::State& state)
{
    platform::Surface surface(400, 200);
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface)));
    UDrawPort port(device.get(), platform::Point{0, 0}, platform::Rect{0, 0, 400, 200});
    USprite sprite(nullptr, URect(10, 10, 74, 74), USprite::kFastMove, &drawSpriteFill, UPoint(10, 10));
    sprite.setPosition(UPoint(10, 10));
    sprite.show(&port, nullptr);
    int32_t x = 10;
    int32_t step = 1;
    for (auto _ : state) {
        if (x >= 300 || x <= 10)
            step = -step;
        x += step;
        sprite.moveTo(&port, UPoint(x, 10));
    }
}
BENCHMARK(BM_SpriteMoveFast64ByOnePixel)->Unit(benchmark::kMicrosecond);

void BM_SpriteAnchorCopy64(benchmark::State& state)
{
    platform::Surface from(64, 64);
    platform::Surface to(64, 64);
    for (auto _ : state) {
        for (int32_t y = 0; y < 64; ++y)
            std::memcpy(to.row(y), from.row(y), 64 * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.row(32));
    }
}
BENCHMARK(BM_SpriteAnchorCopy64)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace colour_bench
