// Rebuilding a configurable panel of 50 items in three groups (item views, group layout, size
// limits) beside building the same 50 item views alone; target at most 8 ms, half a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/value/fcontroller.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/uview.h"

namespace customview_bench {

namespace {

constexpr int kCustomItems = 50;

class BenchHost : public FController {
public:
    void retain() override {}
    void releaseController() override {}
};

void registerItemTemplates()
{
    UIWizard& wizard = UIWizard::getOrCreate();
    for (int i = 0; i < kCustomItems; ++i) {
        const std::string name = "Item" + std::to_string(i);
        const int32_t width = 20 + (i % 7) * 4;
        wizard.registerTemplate(name.c_str(), [width](IController*) { return new UView(URect(0, 0, width, 24), nullptr); });
    }
}

} // namespace

void BM_CustomViewRebuild50(benchmark::State& state)
{
    registerItemTemplates();
    BenchHost host;
    auto* settings = new UExtCustomViewSettings("", "Bench");
    (void)settings->addGroup(new UCustomSettingsGroup("Top", nullptr, UCustomSettingsGroup::kColumn, 0));
    (void)settings->addGroup(new UCustomSettingsGroup("Left", "Top", 0, 0));
    (void)settings->addGroup(new UCustomSettingsGroup("Right", "Top", 0, 0));
    const char* groups[] = {"Top", "Left", "Right"};
    for (int i = 0; i < kCustomItems; ++i) {
        const std::string name = "Item" + std::to_string(i);
        auto* item = new UExtCustomSettingsItem(name.c_str(), name.c_str(), 0);
        item->setGroupName(groups[i % 3]);
        (void)settings->addItem(item);
    }
    auto* view = new UCustomView(settings, &host, URect(0, 0, 600, 200));
    for (auto _ : state) {
        settings->rebuildView();
        auto* root = castTo<UCustomGroupView>(view->getFirstSubview());
        benchmark::DoNotOptimize(root ? root->computeSizeLimits().maxWidth : 0);
    }
    state.SetItemsProcessed(state.iterations() * kCustomItems);
    view->releaseReference();
    UIWizard::destroy();
}
BENCHMARK(BM_CustomViewRebuild50)->Unit(benchmark::kMicrosecond);

void BM_CustomViewRebuild50_anchor(benchmark::State& state)
{
    registerItemTemplates();
    BenchHost host;
    UIWizard& wizard = UIWizard::getOrCreate();
    std::vector<std::string> names;
    for (int i = 0; i < kCustomItems; ++i)
        names.push_back("Item" + std::to_string(i));
    for (auto _ : state) {
        auto* parent = new UView(URect(0, 0, 600, 200), nullptr);
        for (const std::string& name : names)
            (void)parent->addView(wizard.createViewFromTemplate(name.c_str(), &host));
        parent->releaseReference();
    }
    state.SetItemsProcessed(state.iterations() * kCustomItems);
    UIWizard::destroy();
}
BENCHMARK(BM_CustomViewRebuild50_anchor)->Unit(benchmark::kMicrosecond);

} // namespace customview_bench
