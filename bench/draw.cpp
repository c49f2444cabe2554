// The painter's fills, copies and blends against memset and memcpy of the same pixels, and short
// strings through our glyph cache against cairo drawing them directly.
#include <benchmark/benchmark.h>

#include <cairo/cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/text.h"

namespace draw {

namespace {

using namespace platform;

// 8 MB of pixels: 2048 x 1024.
constexpr int32_t kWide = 2048;
constexpr int32_t kHigh = 1024;
constexpr size_t kBytes8 = size_t(kWide) * kHigh * 4;

Surface filledSurface(int32_t w, int32_t h, uint32_t seed)
{
    Surface s(w, h);
    uint32_t v = seed;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            s.row(y)[x] = v;
        }
    return s;
}

// A premultiplied picture, alpha running over the whole range.
Surface premultipliedSurface(int32_t w, int32_t h)
{
    Surface s(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = uint32_t(x + y) & 0xff;
            const uint32_t c = a / 2;
            s.row(y)[x] = (a << 24) | (c << 16) | (a / 3) << 8 | c;
        }
    return s;
}

void BM_Draw8MB_memset(benchmark::State& state)
{
    Surface target(kWide, kHigh);
    for (auto _ : state) {
        std::memset(target.data(), 0x5a, kBytes8);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes8));
}

void BM_Draw8MB_fill(benchmark::State& state)
{
    Surface target(kWide, kHigh);
    Painter painter(target);
    for (auto _ : state) {
        painter.fillRect(target.bounds(), 0xff5a5a5au);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes8));
}

void BM_Draw8MB_memcpy(benchmark::State& state)
{
    const Surface source = filledSurface(kWide, kHigh, 1);
    Surface target(kWide, kHigh);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes8);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes8));
}

void copyWith(benchmark::State& state, RasterOp op)
{
    const Surface source = filledSurface(kWide, kHigh, 1);
    Surface target = filledSurface(kWide, kHigh, 2);
    Painter painter(target);
    for (auto _ : state) {
        painter.copy({0, 0}, source, source.bounds(), op);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes8));
}

void BM_Draw8MB_srccopy(benchmark::State& state) { copyWith(state, RasterOp::SrcCopy); }
void BM_Draw8MB_xnor(benchmark::State& state) { copyWith(state, RasterOp::SrcXnor); }

constexpr int32_t kScreenW = 1920;
constexpr int32_t kScreenH = 1080;

void BM_Draw1080p_memcpy(benchmark::State& state)
{
    const Surface source = premultipliedSurface(kScreenW, kScreenH);
    Surface target(kScreenW, kScreenH);
    const size_t bytes = size_t(kScreenW) * kScreenH * 4;
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Draw1080p_blend(benchmark::State& state)
{
    const Surface source = premultipliedSurface(kScreenW, kScreenH);
    const Surface start = filledSurface(kScreenW, kScreenH, 3);
    Surface target = start;
    Painter painter(target);
    const uint8_t alpha = uint8_t(state.range(0));
    for (auto _ : state) {
        painter.blend(target.bounds(), source, source.bounds(), alpha);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScreenW) * kScreenH * 4);
}

// 1,000 short strings, as a window of labels draws them.
std::vector<std::string> labels()
{
    std::vector<std::string> out;
    const char* words[] = {"Audio 01", "Volume", "Pan", "Mute", "Solo", "Insert 3", "Send 2", "-12.5 dB", "Bus", "Out"};
    for (int i = 0; i < 1000; ++i)
        out.push_back(words[i % 10]);
    return out;
}

void BM_Text1000_ours(benchmark::State& state)
{
    Font font;
    if (!font.open("DejaVu Sans", 12)) {
        state.SkipWithError("no font");
        return;
    }
    Surface target(kScreenW, kScreenH);
    const std::vector<std::string> texts = labels();
    for (auto _ : state) {
        for (size_t i = 0; i < texts.size(); ++i)
            font.draw(target, int32_t(i % 20) * 90, 14 + int32_t(i / 20) * 20, texts[i], rgb(0, 0, 0));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

void BM_Text1000_cairo(benchmark::State& state)
{
    Surface target(kScreenW, kScreenH);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_ARGB32, kScreenW, kScreenH, kScreenW * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const std::vector<std::string> texts = labels();
    for (auto _ : state) {
        for (size_t i = 0; i < texts.size(); ++i) {
            cairo_move_to(cr, double(i % 20) * 90, 14 + double(i / 20) * 20);
            cairo_show_text(cr, texts[i].c_str());
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

BENCHMARK(BM_Draw8MB_memset);
BENCHMARK(BM_Draw8MB_fill);
BENCHMARK(BM_Draw8MB_memcpy);
BENCHMARK(BM_Draw8MB_srccopy);
BENCHMARK(BM_Draw8MB_xnor);
BENCHMARK(BM_Draw1080p_memcpy);
BENCHMARK(BM_Draw1080p_blend)->Arg(255)->Arg(128);
BENCHMARK(BM_Text1000_ours);
BENCHMARK(BM_Text1000_cairo);

} // namespace draw
