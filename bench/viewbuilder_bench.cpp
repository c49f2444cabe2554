// Building a template of 200 view nodes (labels, buttons and text fields in rows) from a skin
// document, beside making the same 200 views directly in code. Target: at most 2 ms per build
// (compare the two lines of one run).
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/object/cmobject.h"
#include "foundation/value/icontroller.h"
#include "ui/composite/ubaseview.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinfactory.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/view/ulabel.h"
#include "ui/view/urowcolumn.h"

namespace viewbuilder_bench {

using Orvantide::IPtr;

constexpr int kRows = 50; // a row node and three views per row: 200 nodes

class NoValues : public CmObject, public IController {
public:
    UValue* findValue(const char*) override { return nullptr; }
};

std::string makeTemplate()
{
    std::string text = "<skin><templates><template name=\"Bench\" size=\"0,0,400,1000\" title=\"Bench\">";
    for (int r = 0; r < kRows; ++r) {
        const std::string y = std::to_string(r * 20);
        text += "<rowcol size=\"0," + y + ",400,20\">";
        text += "<label size=\"0,0,60,20\" title=\"Label\" tip=\"A label\"/>";
        text += "<button size=\"64,0,60,20\" title=\"Press\"/>";
        text += "<text size=\"128,0,120,20\" title=\"Value\"/>";
        text += "</rowcol>";
    }
    text += "</template></templates></skin>";
    return text;
}

void BM_ViewBuilder_template200(benchmark::State& state)
{
    const std::string text = makeTemplate();
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    {
        SkinNodeFactories factories;
        if (!readDescriptionTree(text.data(), text.size(), *document->getRoot())) {
            state.SkipWithError("the template did not read");
            return;
        }
    }
    UIViewBuilder::setDocument(document.get());
    auto controller = IPtr<NoValues>::adopt(new NoValues);
    for (auto _ : state) {
        auto view = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate("Bench", controller.get(), nullptr));
        benchmark::DoNotOptimize(view.get());
    }
    UIViewBuilder::setDocument(nullptr);
}
BENCHMARK(BM_ViewBuilder_template200)->Unit(benchmark::kMicrosecond);

void BM_ViewBuilder_sameViewsInCode(benchmark::State& state)
{
    for (auto _ : state) {
        auto base = IPtr<UBaseView>::adopt(new UBaseView(URect(400, 1000), 0, "Bench"));
        for (int r = 0; r < kRows; ++r) {
            auto* row = new URowColumn(URect(0, r * 20, 400, r * 20 + 20), 0);
            auto* label = new ULabel(URect(0, 0, 60, 20), "Label");
            label->setTooltip("A label");
            row->addView(label);
            row->addView(new UTextButton(URect(64, 0, 124, 20), 0, nullptr, "Press"));
            row->addView(new UTextDisplay(URect(128, 0, 248, 20), 0, nullptr, "Value"));
            base->addView(row);
        }
        benchmark::DoNotOptimize(base.get());
    }
}
BENCHMARK(BM_ViewBuilder_sameViewsInCode)->Unit(benchmark::kMicrosecond);

} // namespace viewbuilder_bench
