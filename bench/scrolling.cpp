// Scrolling one line in a 1280 x 800 clip view holding 1,000 rows of text (six cells each, as a
// list shows them), against a full redraw of the same window, in the same run. Target: one line in at most 2 ms, at least five times faster
// than the full redraw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace scrolling {

constexpr int32_t kRows = 1000;
constexpr int32_t kRowHeight = 20;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;

// Rows of a list as wide as the clip: six cells of text each, drawn only for the rows the update
// touches.
class ScrollingTextRows : public UView {
public:
    static constexpr int32_t kCells = 6;
    static constexpr int32_t kCellWidth = kWidth / kCells;

    ScrollingTextRows() : UView(URect(0, 0, kWidth, kRows * kRowHeight), nullptr)
    {
        for (int32_t row = 0; row < kRows; ++row) {
            m_texts.push_back("Audio " + std::to_string(row + 1));
            m_texts.push_back("Event " + std::to_string(row * 7));
            m_texts.push_back(std::to_string(row / 4 + 1) + ".1.1.0");
            m_texts.push_back(std::to_string(row / 4 + 2) + ".1.1.0");
            m_texts.push_back("Volume " + std::to_string(row % 12) + ".00 dB");
            m_texts.push_back(row % 3 ? "Stereo" : "Mono");
        }
    }
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        port.setFont(getScheme().getFont(4));
        port.setPen(udraw::makePen(platform::rgb(0, 0, 0)));
        const int32_t first = std::max(0, update.y / kRowHeight);
        const int32_t last = std::min(kRows, (update.y + update.height + kRowHeight - 1) / kRowHeight);
        for (int32_t row = first; row < last; ++row) {
            port.fillRect({update.x, row * kRowHeight, update.width, kRowHeight},
                          row % 2 ? platform::rgb(250, 250, 250) : platform::rgb(232, 236, 240));
            for (int32_t cell = 0; cell < kCells; ++cell)
                port.drawString(m_texts[size_t(row) * kCells + size_t(cell)], {cell * kCellWidth + 4, row * kRowHeight + 15});
        }
    }

private:
    std::vector<std::string> m_texts;
};

struct ScrollingScene {
    ScrollingScene() : display(clock, {{0, 0, 1920, 1080}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "ScrollingBench";
        (void)controller.initWindowSystem(setup);
        window = std::make_unique<UDocWindow>(platform::Rect{0, 0, kWidth, kHeight}, 0u, "Rows");
        view = new UScrollView(URect(0, 0, kWidth, kHeight), 0, new ScrollingTextRows);
        view->setScrollSteps(-1, kRowHeight);
        auto* container = new UView(URect(0, 0, kWidth, kHeight), nullptr);
        (void)container->addView(view);
        (void)window->addView(container);
        (void)window->open();
        window->setUpdateSuspended(false);
        window->paint();
    }
    ~ScrollingScene() { window.reset(); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    UScrollView* view = nullptr;
};

void BM_Scrolling_oneLine(benchmark::State& state)
{
    ScrollingScene scene;
    int32_t line = 0;
    for (auto _ : state) {
        // Down a line at a time to the middle of the list, then up again.
        line = (line + 1) % 400;
        scene.view->setVerticalPosition(line < 200 ? line : 400 - line);
    }
    benchmark::DoNotOptimize(scene.view->copyScrollCount());
}
BENCHMARK(BM_Scrolling_oneLine)->Name("BM_Scrolling/one_line")->Unit(benchmark::kMillisecond);

void BM_Scrolling_fullRedraw(benchmark::State& state)
{
    ScrollingScene scene;
    for (auto _ : state)
        scene.window->paint();
}
BENCHMARK(BM_Scrolling_fullRedraw)->Name("BM_Scrolling/full_redraw")->Unit(benchmark::kMillisecond);

} // namespace scrolling
