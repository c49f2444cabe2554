// Reading and resolving a generated 1 MB description (2,000 resources, 200 templates) into a
// description tree, beside Expat parsing the same bytes with handlers that only count. Target: at
// most 50 ms, and within 4x of Expat in the same run (compare the two lines of one run).
#include <benchmark/benchmark.h>

#include <expat.h>

#include <string>

#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"

namespace skindescription_bench {

std::string makeDescription()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n<resources>\n";
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0: text += "\t<bitmap name=\"bm" + n + "\" path=\"pictures/bm" + n + ".png\" data=\"x\"/>\n"; break;
        case 1: text += "\t<filmstrip name=\"fs" + n + "\" path=\"strips/fs" + n + ".png\" framecount=\"16\" interval=\"40\"/>\n"; break;
        case 2: text += "\t<cursor name=\"cu" + n + "\" path=\"cursors/cu" + n + ".cur\"/>\n"; break;
        default: text += "\t<section name=\"se" + n + "\" path=\"pictures/sheet.png\" rect=\"0,0,16,16\"/>\n"; break;
        }
    }
    text += "</resources>\n<definitions>\n\t<define name=\"gap\" value=\"4\"/>\n</definitions>\n<templates>\n";
    for (int t = 0; t < 200; ++t) {
        text += "\t<template name=\"Template" + std::to_string(t) + "\" size=\"0,0,400,300\" title=\"Panel\">\n";
        for (int v = 0; v < 22; ++v) {
            const std::string n = std::to_string(v);
            text += "\t\t<rowcol name=\"row" + n + "\" size=\"0," + std::to_string(v * 20) + ",400,20\" attach=\"left|right\">\n";
            text += "\t\t\t<button name=\"b" + n + "\" size=\"0,0,60,20\" title=\"Press " + n + "\" tip=\"Presses it\"/>\n";
            text += "\t\t\t<text name=\"t" + n + "\" size=\"64,0,120,20\" title=\"Value\"/>\n";
            text += "\t\t</rowcol>\n";
        }
        text += "\t</template>\n";
    }
    text += "</templates>\n</skin>\n";
    return text;
}

const std::string& description()
{
    static const std::string text = makeDescription();
    return text;
}

void BM_SkinDescription_expat(benchmark::State& state)
{
    const std::string& text = description();
    int64_t elements = 0;
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<int64_t*>(data); },
            [](void*, const XML_Char*) {});
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR)
            state.SkipWithError("expat refused the description");
        XML_ParserFree(parser);
    }
    benchmark::DoNotOptimize(elements);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_SkinDescription_tree(benchmark::State& state)
{
    const std::string& text = description();
    for (auto _ : state) {
        const auto root = Orvantide::IPtr<FSkinNode>::adopt(new FSkinNode);
        if (!readDescriptionTree(text.data(), text.size(), *root))
            state.SkipWithError("the description was refused");
        root->resolve();
        benchmark::DoNotOptimize(root->getTemplates()->countChildren());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_SkinDescription_expat)->Name("BM_SkinDescription/expat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinDescription_tree)->Name("BM_SkinDescription/tree")->Unit(benchmark::kMillisecond);

} // namespace skindescription_bench
