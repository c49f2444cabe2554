// Controls in a 1280 x 800 window, in the same run:
// - a full redraw of the window filled with 1,000 bitmap switches (32 x 32, four frames each, every
//   other one on, every fifth a flat tool button with a title) beside the same bitmap frames and
//   button faces drawn straight through the draw port; target at most 8 ms;
// - one value change: the value tells its switch, the switch invalidates only itself and that area is
//   repainted through the tree; target at most 50 us, beside the full redraw.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchviewhost.h"
#include "files/image/udibitmap.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "ui/control/uswitch.h"
#include "ui/control/utransparentbutton.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uview.h"

namespace controls_bench {

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;
constexpr int32_t kCell = 32;

Orvantide::IPtr<UDIBitmap> makeStrip()
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    (void)bitmap->setSizeAndCreateBlock({kCell, kCell * 4}, 32, nullptr);
    for (int32_t y = 0; y < kCell * 4; ++y) {
        uint8_t* row = bitmap->getMemoryRow(y);
        for (int32_t x = 0; x < kCell; ++x) {
            row[x * 4 + 0] = static_cast<uint8_t>(40 * (y / kCell) + x);
            row[x * 4 + 1] = static_cast<uint8_t>(y);
            row[x * 4 + 2] = 90;
            row[x * 4 + 3] = 255;
        }
    }
    return bitmap;
}

struct Window {
    UView root{URect(0, 0, kWidth, kHeight), "window"};
    BenchViewHost host{root};
    Orvantide::IPtr<UDIBitmap> strip = makeStrip();
    std::vector<std::unique_ptr<UIntValue>> values;
    std::vector<platform::Rect> cells;

    Window()
    {
        for (int32_t y = 0; y + kCell <= kHeight; y += kCell)
            for (int32_t x = 0; x + kCell <= kWidth; x += kCell) {
                const auto index = static_cast<int32_t>(cells.size());
                values.push_back(std::make_unique<UIntValue>(0, 1));
                UIntValue& value = *values.back();
                value.setFlagBit12(true); // changes reach the switches at once
                value.setValue(index % 2);
                const URect frame(x, y, x + kCell, y + kCell);
                UView* view = index % 5 == 4
                                  ? static_cast<UView*>(new UTransparentButton(frame, &value, nullptr, USwitchBase::kToggle, "T"))
                                  : new USwitch(frame, &value, strip.get(), USwitchBase::kToggle);
                (void)root.addView(view);
                cells.push_back({x, y, kCell, kCell});
            }
    }
};

void BM_Controls_fullRedraw(benchmark::State& state)
{
    Window window;
    platform::Surface surface(kWidth, kHeight);
    for (auto _ : state) {
        UDrawPort port(surface);
        window.root.drawTree(port, {0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(surface.data());
    }
    state.counters["controls"] = double(window.cells.size());
}
BENCHMARK(BM_Controls_fullRedraw)->Unit(benchmark::kMillisecond);

void BM_Controls_fullRedraw_anchor_painter(benchmark::State& state)
{
    Window window;
    platform::Surface surface(kWidth, kHeight);
    UScheme& scheme = window.root.getScheme();
    for (auto _ : state) {
        UDrawPort port(surface);
        for (size_t i = 0; i < window.cells.size(); ++i) {
            const platform::Rect& r = window.cells[i];
            if (i % 5 == 4) {
                port.setFill(scheme.getBrush(0));
                port.fillRect(r);
                scheme.drawBevel(port, {r.x, r.y, r.width - 1, r.height - 1}, (i % 2) != 0);
                port.drawStringInRect("T", {r.x + 3, r.y, r.width - 6, r.height}, 0, 0);
            } else {
                port.drawBitmap(window.strip.get(), {0, kCell * 2 * int32_t(i % 2), kCell, kCell}, r, 4);
            }
        }
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_Controls_fullRedraw_anchor_painter)->Unit(benchmark::kMillisecond);

void BM_Controls_oneValueChange(benchmark::State& state)
{
    Window window;
    platform::Surface surface(kWidth, kHeight);
    {
        UDrawPort port(surface);
        window.root.drawTree(port, {0, 0, kWidth, kHeight});
    }
    UIntValue& value = *window.values[517];
    int64_t repainted = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        window.host.invalid = {};
        value.setValue(1 - value.getValue());
        UDrawPort port(surface);
        window.root.drawTree(port, window.host.invalid);
        repainted += int64_t(window.host.invalid.width) * window.host.invalid.height;
        ++rounds;
        benchmark::DoNotOptimize(surface.data());
    }
    // Pixels repainted per change: one control's 32 x 32 when only that control is drawn again.
    state.counters["pixels"] = rounds ? double(repainted) / double(rounds) : 0.0;
}
BENCHMARK(BM_Controls_oneValueChange)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace controls_bench
