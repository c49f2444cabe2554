// Composite views, each beside its anchor in the same run:
// - a flowing layout of 2,000 items 20 x 10 whose container alternates between two widths (so every
//   pass moves items) beside setting the same 2,000 frames directly; target at most 2 ms and within
//   3x of the anchor;
// - reading a generated skin of about 2 MB into a description beside the program's XML parser with
//   empty handlers on the same bytes (target at most 100 ms and within 2x), with Expat's bare parse
//   of the same bytes reported beside.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <expat.h>

#include "foundation/object/funknown.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/xml/fxmlparser.h"
#include "ui/description/uidescriptionxmlparser.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/uview.h"

namespace composite_bench {

namespace {

constexpr int32_t kItems = 2000;
constexpr int32_t kWidths[2] = {800, 700};

URowColumn* makeFlow()
{
    auto* flow = new URowColumn(URect(0, 0, kWidths[0], 4000), 0x10);
    flow->getLayouter().setSuspended(true);
    for (int32_t i = 0; i < kItems; ++i)
        (void)flow->addView(new UView(URect(0, 0, 20, 10), nullptr));
    flow->getLayouter().setMarginsAndSpacing(2, 2, 1, 1);
    flow->getLayouter().setSuspended(false);
    return flow;
}

void BM_FlowLayout2000(benchmark::State& state)
{
    URowColumn* flow = makeFlow();
    int32_t pass = 0;
    for (auto _ : state) {
        // Without its own layout the resize only stores the frame; the layout is what is timed.
        flow->getLayouter().setSuspended(true);
        (void)flow->setFrame(URect(0, 0, kWidths[pass & 1], 4000), false);
        flow->getLayouter().setSuspended(false);
        flow->layout();
        ++pass;
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    flow->releaseReference();
}
BENCHMARK(BM_FlowLayout2000)->Unit(benchmark::kMicrosecond);

void BM_FlowLayout2000_anchor(benchmark::State& state)
{
    URowColumn* flow = makeFlow();
    flow->getLayouter().setSuspended(true);
    // The frames the layout gives at each width, set straight.
    std::vector<URect> frames[2];
    for (int32_t w = 0; w < 2; ++w) {
        (void)flow->setFrame(URect(0, 0, kWidths[w], 4000), false);
        flow->getLayouter().setSuspended(false);
        flow->layout();
        flow->getLayouter().setSuspended(true);
        for (UView* view : flow->subviews())
            frames[w].push_back(view->getFrame());
    }
    const std::vector<UView*> views = flow->subviews();
    int32_t pass = 0;
    for (auto _ : state) {
        (void)flow->setFrame(URect(0, 0, kWidths[pass & 1], 4000), false);
        const std::vector<URect>& set = frames[pass & 1];
        for (size_t i = 0; i < views.size(); ++i)
            (void)views[i]->setFrame(set[i], true);
        ++pass;
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    flow->releaseReference();
}
BENCHMARK(BM_FlowLayout2000_anchor)->Unit(benchmark::kMicrosecond);

// A skin of about 2 MB: a header, resources, a scheme, scripts, definitions and templates of nested
// views; built once.
const std::string& generatedSkin()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\"?>\n<skin>\n<header><info name=\"Skin-Name\" data=\"Bench\"/></header>\n";
        s += "<resources>\n";
        for (int32_t i = 0; i < 2000; ++i)
            s += "<bitmap name=\"bm" + std::to_string(i) + "\" file=\"pictures/bm" + std::to_string(i) + ".png\"/>\n";
        s += "</resources>\n<scheme>\n";
        for (int32_t i = 0; i < 500; ++i)
            s += "<color name=\"c" + std::to_string(i) + "\" data=\"#" + std::to_string(100000 + i) + "\"/>\n";
        s += "</scheme>\n<scripts><script name=\"s\">a = b &amp;&amp; c</script></scripts>\n<templates>\n";
        for (int32_t t = 0; s.size() < (2u << 20); ++t) {
            s += "<template name=\"t" + std::to_string(t) + "\">\n <row name=\"r\" size=\"0,0,400,30\">\n";
            for (int32_t c = 0; c < 8; ++c)
                s += "  <col name=\"c\"><button name=\"b" + std::to_string(c) +
                     "\" title=\"Button\" tip=\"Presses the button\" size=\"0,0,60,20\"/><text name=\"t\" "
                     "size=\"0,0,60,20\"/></col>\n";
            s += " </row>\n</template>\n";
        }
        s += "</templates>\n</skin>\n";
        return s;
    }();
    return text;
}

Orvantide::IPtr<FMemoryStream> streamOn(const std::string& text)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    stream->constructOnMemory(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()));
    return stream;
}

void BM_ReadGeneratedSkin(benchmark::State& state)
{
    const std::string& text = generatedSkin();
    for (auto _ : state) {
        auto stream = streamOn(text);
        UIDescriptionXmlParser parser(stream.get());
        if (!parser.read(nullptr)) {
            state.SkipWithError(parser.errorMessage().c_str());
            return;
        }
        auto description = parser.takeDescription();
        benchmark::DoNotOptimize(description.get());
        state.PauseTiming();
        description = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadGeneratedSkin)->Unit(benchmark::kMillisecond);

void BM_ReadGeneratedSkin_anchor(benchmark::State& state)
{
    const std::string& text = generatedSkin();
    for (auto _ : state) {
        auto stream = streamOn(text);
        FXmlParser parser(stream.get());
        if (!parser.parse(nullptr)) {
            state.SkipWithError(parser.getErrorText());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadGeneratedSkin_anchor)->Unit(benchmark::kMillisecond);

void BM_ReadGeneratedSkin_expat(benchmark::State& state)
{
    const std::string& text = generatedSkin();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        const XML_Status status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
        XML_ParserFree(parser);
        if (status != XML_STATUS_OK) {
            state.SkipWithError("expat refused the skin");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadGeneratedSkin_expat)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace composite_bench
