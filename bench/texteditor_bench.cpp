// The multi-line text editor over 1 MB of text in 20,000 lines, in a 1280 x 800 view, in the same run:
// - setText; target at most 30 ms;
// - one keystroke in the middle plus the repaint of the whole view, beside the repaint alone;
//   target at most 4 ms (a quarter of a 60 Hz frame);
// - re-wrapping every line after a width change (wrapping editor); target at most 16.7 ms;
// - a search that finds nothing, beside memmem over the same bytes; target at most 5 ms and within
//   5 times memmem.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/benchviewhost.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/text/utexteditorview.h"
#include "ui/view/uview.h"

namespace texteditor_bench {

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;
constexpr int32_t kLines = 20000;
constexpr size_t kBytes = 1u << 20;

// Words of varied length, every line about 52 bytes.
std::string makeText()
{
    static const char* const words[] = {"tempo", "marker", "a", "velocity", "of", "channel", "quantise", "bar", "in"};
    std::string text;
    text.reserve(kBytes + 64);
    size_t word = 0;
    for (int32_t line = 0; line < kLines; ++line) {
        const size_t target = kBytes * size_t(line + 1) / kLines - 1;
        while (text.size() < target) {
            text += words[word++ % 9];
            text += ' ';
        }
        text.resize(target);
        text += '\n';
    }
    return text;
}

struct Editor {
    UView root{URect(0, 0, kWidth, kHeight), "window"};
    BenchViewHost host{root};
    UTextEditorView* view;
    std::string text = makeText();

    explicit Editor(int32_t options)
    {
        view = new UTextEditorViewPlain(URect(0, 0, kWidth, kHeight), options);
        (void)root.addView(view);
        view->setText(text.c_str());
    }
};

void BM_TextEditor_setText(benchmark::State& state)
{
    Editor editor(0);
    for (auto _ : state) {
        editor.view->setText(editor.text.c_str());
        benchmark::DoNotOptimize(editor.view->rowCount());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(editor.text.size()));
}
BENCHMARK(BM_TextEditor_setText)->Unit(benchmark::kMillisecond);

void BM_TextEditor_keystrokeAndRepaint(benchmark::State& state)
{
    Editor editor(UTextEditorView::kWrapLines);
    platform::Surface surface(kWidth, kHeight);
    editor.view->setCaret(int32_t(kBytes / 2));
    bool typing = true;
    for (auto _ : state) {
        // Alternately types a character and takes it back, so the text stays the same size.
        if (typing)
            (void)editor.view->typeText("x");
        else
            (void)editor.view->undo();
        typing = !typing;
        UDrawPort port(surface);
        editor.root.drawTree(port, {0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_TextEditor_keystrokeAndRepaint)->Unit(benchmark::kMillisecond);

void BM_TextEditor_keystrokeAndRepaint_anchor_repaintAlone(benchmark::State& state)
{
    Editor editor(UTextEditorView::kWrapLines);
    platform::Surface surface(kWidth, kHeight);
    editor.view->setCaret(int32_t(kBytes / 2));
    for (auto _ : state) {
        UDrawPort port(surface);
        editor.root.drawTree(port, {0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(surface.data());
    }
    // Pixels of text drawn: not the background of the top-left corner.
    int64_t ink = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            ink += surface.pixel(x, y) != surface.pixel(0, 0) ? 1 : 0;
    state.counters["inkPixels"] = double(ink);
}
BENCHMARK(BM_TextEditor_keystrokeAndRepaint_anchor_repaintAlone)->Unit(benchmark::kMillisecond);

void BM_TextEditor_rewrap(benchmark::State& state)
{
    Editor editor(UTextEditorView::kWrapLines);
    bool narrow = true;
    int32_t mostRows = 0;
    for (auto _ : state) {
        (void)editor.view->setFrame(URect(0, 0, narrow ? kWidth / 5 : kWidth, kHeight), false);
        narrow = !narrow;
        mostRows = std::max(mostRows, editor.view->rowCount());
    }
    state.counters["narrowRows"] = double(mostRows);
}
BENCHMARK(BM_TextEditor_rewrap)->Unit(benchmark::kMillisecond);

void BM_TextEditor_failingSearch(benchmark::State& state)
{
    Editor editor(0);
    UTextModel& model = const_cast<UTextModel&>(editor.view->model());
    for (auto _ : state)
        benchmark::DoNotOptimize(model.find("quantisex", 0, -1, UTextModel::kMatchCase));
    state.SetBytesProcessed(state.iterations() * int64_t(editor.text.size()));
}
BENCHMARK(BM_TextEditor_failingSearch)->Unit(benchmark::kMillisecond);

void BM_TextEditor_failingSearchIgnoringCase(benchmark::State& state)
{
    Editor editor(0);
    UTextModel& model = const_cast<UTextModel&>(editor.view->model());
    for (auto _ : state)
        benchmark::DoNotOptimize(model.find("quantisex", 0, -1, 0));
    state.SetBytesProcessed(state.iterations() * int64_t(editor.text.size()));
}
BENCHMARK(BM_TextEditor_failingSearchIgnoringCase)->Unit(benchmark::kMillisecond);

void BM_TextEditor_failingSearch_anchor_memmem(benchmark::State& state)
{
    const std::string text = makeText();
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(text.data(), text.size(), "quantisex", 9));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_TextEditor_failingSearch_anchor_memmem)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace texteditor_bench
