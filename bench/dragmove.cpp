// One pointer move of a drag over a window of 1,000 views: leaving the last target, the depth-first
// target search, the new target's dragEnter and dragOver, and moving its feedback (a frame inverted
// in a 1280 x 800 buffer), beside a move that stays within one target (no search).
// Target: at most 200 us per move.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/draw.h"
#include "ui/view/uview.h"
#include "ui/window/udragpack.h"

namespace dragmove {

namespace {

constexpr int32_t kColumns = 40;
constexpr int32_t kRows = 25;
constexpr int32_t kCell = 32;

// Inverts a frame in a window-sized buffer, the way the overlay feedback costs.
class DragBenchFrame : public IDragFeedback {
public:
    explicit DragBenchFrame(platform::Surface& surface) : m_surface(surface) {}
    void show(UDragPack& pack, UView*) override { invert(pack.getMousePoint()); m_at = pack.getMousePoint(); }
    void hide(UDragPack&, UView*) override { invert(m_at); }
    void move(UDragPack& pack, UView* target, const Orvantide::Point& point) override
    {
        hide(pack, target);
        m_at = point;
        invert(point);
    }

private:
    void invert(const Orvantide::Point& at)
    {
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y : {0, 19})
                flip(at.x + x, at.y + y), flip(at.x + y, at.y + x);
    }
    void flip(int32_t x, int32_t y)
    {
        if (x >= 0 && y >= 0 && x < m_surface.width() && y < m_surface.height())
            m_surface.data()[y * m_surface.stride() + x] ^= 0x00ffffffu;
    }
    platform::Surface& m_surface;
    Orvantide::Point m_at;
};

class DragBenchCell : public UView {
public:
    DragBenchCell(const platform::Rect& frame, platform::Surface& surface) : UView(frame), m_surface(surface) {}
    bool dragEnter(const Orvantide::Point&, UDragPack* pack) override
    {
        pack->setFeedback(std::make_unique<DragBenchFrame>(m_surface));
        return true;
    }
    bool dragOver(const Orvantide::Point& point, UDragPack*) override { return point.x >= 0; }

private:
    platform::Surface& m_surface;
};

class DragBenchHost : public UDragHost {
public:
    explicit DragBenchHost(UView* window) : m_window(window) { UDragHost::install(this); }
    ~DragBenchHost() override { UDragHost::install(nullptr); }
    Orvantide::Point mousePosition() const override { return at; }
    uint32_t mouseButtons() const override { return 1; }
    uint32_t modifiers() const override { return 0; }
    bool escapePressed() override { return false; }
    bool trackingStep() override { return false; }
    UView* windowAt(const Orvantide::Point&) override { return m_window; }
    Orvantide::Point windowOrigin(UView*) override { return {}; }
    Orvantide::Point at;

private:
    UView* m_window;
};

struct DragBenchScene {
    DragBenchScene() : surface(kColumns * kCell, kRows * kCell)
    {
        window = Orvantide::IPtr<UView>::adopt(new UView(platform::Rect{0, 0, kColumns * kCell, kRows * kCell}));
        // Rows of cells in row views, the deepest view last: 1,000 cells and 25 rows.
        for (int32_t row = 0; row < kRows; ++row) {
            auto* line = new UView(platform::Rect{0, row * kCell, kColumns * kCell, kCell});
            for (int32_t column = 0; column < kColumns; ++column)
                line->addView(new DragBenchCell({column * kCell, 0, kCell, kCell}, surface));
            window->addView(line);
        }
    }
    platform::Surface surface;
    Orvantide::IPtr<UView> window;
};

void BM_DragMoveAcross1000Views(benchmark::State& state)
{
    DragBenchScene scene;
    DragBenchHost host(scene.window.get());
    auto pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(nullptr, nullptr, 0));
    pack->enterWindow(scene.window.get());
    int32_t cell = 0;
    for (auto _ : state) {
        // Every move lands in another cell, spread over the window, so each one searches anew.
        cell = (cell + 397) % (kColumns * kRows);
        host.at = {(cell % kColumns) * kCell + 10, (cell / kColumns) * kCell + 10};
        pack->trackDrag(host.at);
        benchmark::DoNotOptimize(pack->getTargetView());
    }
    pack->endTracking();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_DragMoveWithinOneView(benchmark::State& state)
{
    DragBenchScene scene;
    DragBenchHost host(scene.window.get());
    auto pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(nullptr, nullptr, 0));
    pack->enterWindow(scene.window.get());
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 20;
        host.at = {kCell * 20 + 5 + step, kCell * 12 + 5 + step};
        pack->trackDrag(host.at);
        benchmark::DoNotOptimize(pack->getTargetView());
    }
    pack->endTracking();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_DragMoveAcross1000Views)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveWithinOneView)->Unit(benchmark::kMicrosecond);

} // namespace dragmove
