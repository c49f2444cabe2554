// The view tree against the same work done without it, in the same run:
// - a full redraw of a 1280 x 800 window holding 1,000 leaf views five levels deep (each fills,
//   frames and labels itself) beside the same drawing done straight through the draw port; target
//   at most 8 ms, and the tree adds at most half again;
// - findViewAt through the five levels beside a linear scan of the 1,000 leaf rectangles; target
//   at most 20 us.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uview.h"

namespace uiviewtree {

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;
constexpr int32_t kCell = 32;

void drawLeaf(UDrawPort& port, const platform::Rect& r)
{
    port.setFillColorIndex(5);
    port.fillRect(r);
    port.setPenColorIndex(0);
    port.frameRect(r);
    port.drawString("Leaf", {r.x + 3, r.y + 20});
}

class Leaf : public UView {
public:
    explicit Leaf(const URect& frame) : UView(frame, "Leaf") {}
    void draw(UDrawPort& port, const platform::Rect&) override { drawLeaf(port, bounds()); }
};

// Splits a rectangle into n parts across (columns) or down (rows).
std::vector<URect> split(const URect& r, int32_t n, bool across)
{
    std::vector<URect> parts;
    for (int32_t i = 0; i < n; ++i) {
        if (across) {
            const int32_t w = r.getWidth() / n;
            parts.emplace_back(i * w, 0, (i + 1) * w, r.getHeight());
        } else {
            const int32_t h = r.getHeight() / n;
            parts.emplace_back(0, i * h, r.getWidth(), (i + 1) * h);
        }
    }
    return parts;
}

// Root, then 2 halves, 5 rows, 5 columns, 4 columns, and 5 leaves of 32 x 32 in each: 1,000 leaves
// five levels below the root, tiling the window.
struct Tree {
    UView root{URect(0, 0, kWidth, kHeight), "root"};
    std::vector<platform::Rect> leaves; // in window coordinates
    Tree() { build(root, URect(0, 0, kWidth, kHeight), 0, 0, 0); }
    void build(UView& parent, const URect& area, int32_t level, int32_t x, int32_t y)
    {
        static const int32_t counts[] = {2, 5, 5, 4, 5};
        static const bool across[] = {true, false, true, true, false};
        for (const URect& part : split(area, counts[level], across[level])) {
            URect frame = part;
            UView* view = level == 4 ? new Leaf(frame) : new UView(frame, "group");
            (void)parent.addView(view);
            if (level == 4)
                leaves.push_back({x + part.left, y + part.top, part.getWidth(), part.getHeight()});
            else
                build(*view, URect(part.getWidth(), part.getHeight()), level + 1, x + part.left, y + part.top);
        }
    }
};

void BM_ViewTree_redraw(benchmark::State& state)
{
    Tree tree;
    platform::Surface surface(kWidth, kHeight);
    for (auto _ : state) {
        UDrawPort port(surface);
        tree.root.drawTree(port, {0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(surface.data());
    }
    state.counters["leaves"] = double(tree.leaves.size());
}
BENCHMARK(BM_ViewTree_redraw)->Unit(benchmark::kMillisecond);

void BM_ViewTree_redraw_anchor_painter(benchmark::State& state)
{
    Tree tree;
    platform::Surface surface(kWidth, kHeight);
    for (auto _ : state) {
        UDrawPort port(surface);
        for (const platform::Rect& r : tree.leaves)
            drawLeaf(port, r);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_ViewTree_redraw_anchor_painter)->Unit(benchmark::kMillisecond);

Orvantide::Point probeAt(int32_t i)
{
    return {(i * 37 + 5) % kWidth, (i * 23 + 3) % kHeight};
}

void BM_ViewTree_findViewAt(benchmark::State& state)
{
    Tree tree;
    int32_t i = 0;
    for (auto _ : state) {
        UView* hit = tree.root.findViewAt(probeAt(i++), true);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_ViewTree_findViewAt)->Unit(benchmark::kMicrosecond);

void BM_ViewTree_findViewAt_anchor_linear_scan(benchmark::State& state)
{
    Tree tree;
    int32_t i = 0;
    for (auto _ : state) {
        const Orvantide::Point p = probeAt(i++);
        const platform::Rect* hit = nullptr;
        for (const platform::Rect& r : tree.leaves)
            if (r.contains({p.x, p.y}))
                hit = &r;
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_ViewTree_findViewAt_anchor_linear_scan)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace uiviewtree
