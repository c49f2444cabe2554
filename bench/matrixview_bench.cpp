// Tables in a 1280 x 800 window, in the same run:
// - a full redraw of 100,000 rows of 8 text cells scrolled to the bottom, beside the same redraw of
//   1,000 rows; target at most 8 ms and within 1.2 times the 1,000-row redraw;
// - selectAll and deselectAll on 100,000 rows with the repaint of the rows in sight, beside setting
//   100,000 bits of a CmBitSet; target at most 16.7 ms.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/object/cmbitset.h"
#include "platform/draw.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixclient.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"

namespace matrixview_bench {

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;
constexpr int32_t kColumns = 8;

// Each cell shows its row and column as text.
class TextDef : public UMatrixDef {
public:
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override
    {
        ++cells;
        m_text = "Row " + std::to_string(row) + " / " + std::to_string(column);
        port.drawStringInRect(m_text, {cell.left + 3, cell.top, cell.getWidth() - 3, cell.getHeight()},
                              UDrawDevice::kAlignLeft, 0);
        return true;
    }
    int64_t cells = 0;

private:
    std::string m_text;
};

struct Table {
    explicit Table(int32_t rows)
    {
        def = new TextDef;
        auto columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(3));
        for (int32_t c = 0; c < kColumns; ++c)
            (void)columns->addColumn(kWidth / kColumns - 2, "Column");
        view = Orvantide::IPtr<UMatrixView>::adopt(
            new UMatrixView(URect(0, 0, kWidth, kHeight), UScrollView::kVerticalBar | UMatrixView::kMouseSelects |
                                                               UMatrixView::kHorizontalGrid | UMatrixView::kVerticalGrid,
                            def, columns.get(), -1, UMatrixView::kStripedRows));
        view->setRowMetric(18);
        view->setRowCount(rows);
        view->setVerticalPosition(INT32_MAX);
    }
    // The rows in sight, drawn as the window would.
    void redraw()
    {
        UMatrixClient& client = *view->getClient();
        const int32_t top = -client.getFrame().top;
        const platform::Rect shown{0, top, client.getWidth(), view->getVisibleHeight()};
        UDrawPort window(surface);
        UDrawPort port(window.device(), {0, -top}, shown);
        client.draw(port, shown);
    }

    TextDef* def = nullptr; // the view's
    Orvantide::IPtr<UMatrixView> view;
    platform::Surface surface{kWidth, kHeight};
};

void BM_MatrixRedrawAtTheBottom(benchmark::State& state)
{
    Table table(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        table.redraw();
        benchmark::DoNotOptimize(table.surface.data());
    }
    state.counters["cells"] = double(table.def->cells) / double(state.iterations());
}
BENCHMARK(BM_MatrixRedrawAtTheBottom)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MatrixSelectAllDeselectAll(benchmark::State& state)
{
    Table table(100000);
    for (auto _ : state) {
        table.view->selectAll();
        table.redraw();
        table.view->deselectAll();
        table.redraw();
    }
}
BENCHMARK(BM_MatrixSelectAllDeselectAll)->Unit(benchmark::kMillisecond);

// The anchor: the bits alone.
void BM_MatrixAnchorBitSet100k(benchmark::State& state)
{
    for (auto _ : state) {
        CmBitSet bits;
        for (int32_t bit = 0; bit < 100000; ++bit)
            (void)bits.set(bit);
        benchmark::DoNotOptimize(bits.test(99999));
    }
}
BENCHMARK(BM_MatrixAnchorBitSet100k)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace matrixview_bench
