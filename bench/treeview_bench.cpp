// A tree view of 100,000 entries, fully expanded, with 5 columns in a 1280 x 800 window: painting
// the last screenful beside painting the first in the same run; target at most 8 ms and within 3
// times the first screenful.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/draw.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/trees/gtreeview.h"

namespace treeview_bench {

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;
constexpr int32_t kColumns = 5;

// Named entries; the extra columns show the entry's ID.
class ColumnInformer : public GTreeInformer {
public:
    explicit ColumnInformer(GTree* tree) : GTreeInformer(tree) {}
    bool setupColumns(CmObject*, UColumnList* columns, bool) override
    {
        for (int32_t c = 0; c < kColumns; ++c)
            (void)columns->addColumn(kWidth / kColumns - 2, "Column");
        return true;
    }
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32_t column, int32_t) override
    {
        m_text = std::to_string(entry->getId()) + " / " + std::to_string(column);
        port.drawStringInRect(m_text, {cell.left + 3, cell.top, cell.getWidth() - 3, cell.getHeight()},
                              UDrawDevice::kAlignLeft, 0);
        return true;
    }

private:
    std::string m_text;
};

struct Tree {
    Tree()
    {
        tree = Orvantide::IPtr<GTree>::adopt(new GTree("root"));
        for (int32_t f = 0; f < 100; ++f) {
            GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), ("Folder " + std::to_string(f)).c_str(), -1);
            for (int32_t i = 0; i < 999; ++i)
                (void)tree->addNamedEntry(folder, ("Entry " + std::to_string(i)).c_str(), -1);
        }
        informer = Orvantide::IPtr<ColumnInformer>::adopt(new ColumnInformer(tree.get()));
        viewer = Orvantide::IPtr<GTreeViewer>::adopt(
            new GTreeViewer(URect(0, 0, kWidth, kHeight), informer.get(), GTreeViewerBase::kAllExpanded));
        rows = viewer->countRows();
    }
    void paint(int32_t top)
    {
        const platform::Rect shown{0, top, kWidth, kHeight};
        UDrawPort window(surface);
        UDrawPort port(window.device(), {0, -top}, shown);
        viewer->draw(port, shown);
    }

    Orvantide::IPtr<GTree> tree;
    Orvantide::IPtr<ColumnInformer> informer;
    Orvantide::IPtr<GTreeViewer> viewer;
    int32_t rows = 0;
    platform::Surface surface{kWidth, kHeight};
};

void BM_TreePaintScreenful(benchmark::State& state)
{
    Tree t;
    const bool last = state.range(0) != 0;
    const int32_t top = last ? t.viewer->rowToY(t.rows) - kHeight : 0;
    t.paint(top); // the line caches are filled by the first paint, as on screen
    for (auto _ : state) {
        t.paint(top);
        benchmark::DoNotOptimize(t.surface.data());
    }
    state.counters["rows"] = t.rows;
}
// 0: the first screenful (the anchor), 1: the last.
BENCHMARK(BM_TreePaintScreenful)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace treeview_bench
