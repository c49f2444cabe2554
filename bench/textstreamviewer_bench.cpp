// The text stream viewer, each beside its anchor in the same run:
// - indexing the lines of 200 MB (about 2.5 million lines) at 200 MB/s or more and within 3x of
//   counting the same bytes' line feeds with memchr;
// - painting 1280 x 800 at line 2,000,000 of that text: at most 5 ms.
#include <cstdint>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/object/funknown.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/text/utextstreamviewer.h"

namespace textstreamviewer_bench {

namespace {

constexpr int64_t kTextBytes = 200LL << 20;

// Log-like lines of 60 to 100 bytes, the same every run.
FMemoryStream& bigText()
{
    static FMemoryStream* stream = [] {
        auto* made = new FMemoryStream();
        std::string text;
        text.reserve(size_t(kTextBytes) + 128);
        uint32_t seed = 54;
        int64_t line = 0;
        while (int64_t(text.size()) < kTextBytes) {
            seed = seed * 1664525u + 1013904223u;
            text += "2026-12-18 02:00:00 [worker ";
            text += std::to_string(line % 17);
            text += "] event ";
            text += std::to_string(line++);
            text.append(size_t(20 + seed % 40), 'x');
            text += (seed & 0x300) == 0 ? "\r\n" : "\n";
        }
        (void)made->write(text.data(), int64_t(text.size()));
        made->rewind();
        return made;
    }();
    return *stream;
}

void BM_StreamViewerIndex200MB(benchmark::State& state)
{
    FMemoryStream& text = bigText();
    int64_t lines = 0;
    for (auto _ : state) {
        lines = int64_t(UTextStreamViewer::indexLines(text).size());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}
BENCHMARK(BM_StreamViewerIndex200MB)->Unit(benchmark::kMillisecond);

void BM_StreamViewerIndex200MB_anchor(benchmark::State& state)
{
    FMemoryStream& text = bigText();
    const auto* bytes = reinterpret_cast<const char*>(text.getData());
    for (auto _ : state) {
        int64_t feeds = 0;
        for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(bytes + kTextBytes - p))));
             ++p)
            ++feeds;
        benchmark::DoNotOptimize(feeds);
    }
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}
BENCHMARK(BM_StreamViewerIndex200MB_anchor)->Unit(benchmark::kMillisecond);

void BM_StreamViewerPaintAtLine2M(benchmark::State& state)
{
    auto* viewer = new UTextStreamViewer(URect(0, 0, 1280, 800), &bigText());
    viewer->updateSize();
    platform::Surface surface(1280, 800);
    const int32_t top = 2000000 * viewer->lineHeight();
    for (auto _ : state) {
        UDrawPort port(surface);
        port.setOrigin({0, -top});
        viewer->draw(port, {0, top, 1280, 800});
        benchmark::DoNotOptimize(surface.pixel(10, 10));
    }
    viewer->releaseReference();
}
BENCHMARK(BM_StreamViewerPaintAtLine2M)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace textstreamviewer_bench
