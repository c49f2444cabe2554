#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace uimdi {

// Moving one document window among ten on a 1920 × 1080 frame: the layer moves it, composes what
// changed into the frame's back buffer and presents that part (headless: a copy), against its
// anchor, a memcpy of the whole frame buffer. Budget: 4 ms per move.
namespace {

void BM_MoveDocumentWindow_ours(benchmark::State& state)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock, {{0, 0, 1920, 1080}});
    UController controller(display, UController::kMdi);
    UController::Setup setup;
    setup.displayName = "Bench";
    if (!controller.initWindowSystem(setup)) {
        state.SkipWithError("no frame");
        return;
    }
    std::vector<std::unique_ptr<UDocWindow>> windows;
    for (int32_t i = 0; i < 10; ++i) {
        windows.push_back(std::make_unique<UDocWindow>(platform::Rect{40 + 60 * i, 60 + 40 * i, 640, 480},
                                                       UWindow::kStyleSizeStored | UWindow::kStyleSizeGrip, "Doc"));
        (void)windows.back()->open();
        windows.back()->setUpdateSuspended(false);
        windows.back()->paint();
    }
    UDocWindow& moved = *windows[4];
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        moved.moveTo({200 + 8 * step, 150 + 4 * step});
        benchmark::DoNotOptimize(display.screenImage(controller.getFrameWindow()));
    }
}
BENCHMARK(BM_MoveDocumentWindow_ours)->Unit(benchmark::kMillisecond);

void BM_MoveDocumentWindow_anchor(benchmark::State& state)
{
    const size_t bytes = size_t{1920} * 1080 * 4;
    std::vector<uint8_t> from(bytes, 0x5a);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MoveDocumentWindow_anchor)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace uimdi
