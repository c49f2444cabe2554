// Hover tracking of the window system over a 500-view tree (20 rows of 24 cells) against as many
// plain point-in-rectangle tests, in the same run. Target: 10,000 moves in at most 20 ms.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace uihover {

namespace {

constexpr int32_t kRows = 20;
constexpr int32_t kColumns = 24;
constexpr int32_t kCell = 40;
constexpr int32_t kMoves = 10000;

class Cell : public UView {
public:
    explicit Cell(const platform::Rect& frame) : UView(frame) {}
    bool updateCursor(platform::Point) override { return true; }
    bool onMouseMove(platform::Point point) override
    {
        benchmark::DoNotOptimize(point);
        return false;
    }
};

// A path that crosses cells often, so that the hover view changes on most moves.
platform::Point moveAt(int32_t i)
{
    return {(i * 37) % (kColumns * kCell), (i * 23) % (kRows * kCell)};
}

void BM_Hover_tracking(benchmark::State& state)
{
    platform::ManualClock clock;
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    platform::WindowOptions options;
    options.rect = {0, 0, kColumns * kCell, kRows * kCell};
    const platform::WindowId native = display.createWindow(options);
    UWindow window(options.rect, 0u, "Hover");
    window.setNativeWindow(native);
    controller.desktop().add(&window, UDesktop::kDocument);
    (void)window.open();
    for (int32_t row = 0; row < kRows; ++row) {
        auto* line = new UView({0, row * kCell, kColumns * kCell, kCell});
        for (int32_t column = 0; column < kColumns; ++column) {
            auto* cell = new Cell({column * kCell, 0, kCell, kCell});
            line->addSubview(cell);
            cell->releaseReference();
        }
        window.addSubview(line);
        line->releaseReference();
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < kMoves; ++i)
            (void)controller.trackMouse(moveAt(i));
        benchmark::DoNotOptimize(controller.hoverView());
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    controller.desktop().remove(&window);
}
BENCHMARK(BM_Hover_tracking)->Name("BM_Hover/tracking")->Unit(benchmark::kMillisecond);

void BM_Hover_rectangles(benchmark::State& state)
{
    std::vector<platform::Rect> rects;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns + 1; ++column)
            rects.push_back({column * kCell, row * kCell, kCell, kCell});
    rects.resize(size_t(kRows) * kColumns + kRows);   // 500, as many as the tree's views
    for (auto _ : state) {
        int64_t hits = 0;
        for (int32_t i = 0; i < kMoves; ++i)
            hits += rects[size_t(i) % rects.size()].contains(moveAt(i)) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_Hover_rectangles)->Name("BM_Hover/rectangles")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace uihover
