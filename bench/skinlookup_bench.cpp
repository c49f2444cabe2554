// Finding a template by name in a document of 2,000 templates kept in name order (the indexed
// lookup), beside walking the same section in order (the linear lookup). Target: at most 200 ns a
// lookup, and well below the linear walk in the same run (compare the two lines of one run).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/draw/uidescription.h"
#include "ui/skin/ftagnode.h"

namespace skinlookup_bench {

constexpr int kTemplates = 2000;

// Names in no particular order, so that the sorted insert does real work.
std::string templateName(int i)
{
    return "Template" + std::to_string((i * 7919) % kTemplates);
}

Orvantide::IPtr<UIDescription> makeDocument()
{
    UIDescription::setOptions(UIDescription::getOptions() | UIDescription::kOptionSorted);
    auto document = Orvantide::IPtr<UIDescription>::adopt(new UIDescription);
    FTagNode* templates = document->getSection(UIElement::kTemplates);
    for (int i = 0; i < kTemplates; ++i) {
        auto node = FTagNode::createNode(UIElement::kTemplate);
        node->setNodeName(templateName(i));
        templates->addChildSorted(node.get());
    }
    return document;
}

UIDescription& document()
{
    static const Orvantide::IPtr<UIDescription> made = makeDocument();
    return *made;
}

const std::vector<std::string>& probes()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 256; ++i)
            list.push_back(templateName(i * 13 + 5));
        return list;
    }();
    return names;
}

void BM_SkinLookup_findTemplate(benchmark::State& state)
{
    UIDescription& d = document();
    const auto& names = probes();
    size_t next = 0;
    for (auto _ : state) {
        FTagNode* found = d.findTemplateNode(names[next++ & 255]);
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("a template was not found");
    }
}
BENCHMARK(BM_SkinLookup_findTemplate);

void BM_SkinLookup_linear(benchmark::State& state)
{
    UIDescription& d = document();
    const FTagNode* templates = d.getSection(UIElement::kTemplates);
    const auto& names = probes();
    size_t next = 0;
    for (auto _ : state) {
        FTagNode* found = templates->findChild(names[next++ & 255], UIElement::kTemplate);
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("a template was not found");
    }
}
BENCHMARK(BM_SkinLookup_linear);

} // namespace skinlookup_bench
