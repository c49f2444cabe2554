// Writing the XML form of a settings-like attribute tree (texts, numbers, nested members, lists and
// a binary block), against fwrite of the same bytes measured in the same run.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/stream/fmemorystream.h"

#include "warmheap.h"

namespace attributesxml {

namespace {

FAttributes* makeTree()
{
    auto* tree = new FAttributes;
    for (int32_t group = 0; group < 200; ++group) {
        auto member = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        for (int32_t i = 0; i < 40; ++i) {
            const std::string name = "Parameter " + std::to_string(i);
            member->setInt64((name + " Value").c_str(), int64_t{group} * 7919 + i);
            member->setDouble((name + " Gain").c_str(), 0.001 * i - group);
            member->setText((name + " Label").c_str(), "Channel \"Left\" & Right");
            member->addListInt("Order", i);
            member->addListFloat("Levels", i * 0.25);
        }
        tree->setObject(("Group " + std::to_string(group)).c_str(), std::move(member));
    }
    std::string block(256 * 1024, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31);
    tree->setBinary("Window Layout", block.data(), static_cast<int32_t>(block.size()));
    return tree;
}

std::string writeOnce(const FAttributes& tree)
{
    auto* stream = new FMemoryStream;
    std::string text;
    {
        FAttributesXmlArchive archive(stream, true);
        if (archive.writeAttributes("Settings", tree))
            text.assign(reinterpret_cast<const char*>(stream->getData()),
                        static_cast<size_t>(stream->getSize()));
    }
    stream->releaseReference();
    return text;
}

void BM_AttributesXmlWrite_ours(benchmark::State& state)
{
    FAttributes* tree = makeTree();
    const auto bytes = static_cast<int64_t>(writeOnce(*tree).size());
    auto* stream = new FMemoryStream;
    for (auto _ : state) {
        stream->rewind();
        FAttributesXmlArchive archive(stream, true);
        if (!archive.writeAttributes("Settings", *tree))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(stream->getData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    stream->releaseReference();
    tree->releaseReference();
}

void BM_AttributesXmlWrite_fwrite(benchmark::State& state)
{
    FAttributes* tree = makeTree();
    const std::string text = writeOnce(*tree);
    tree->releaseReference();
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) {
        state.SkipWithError("no /dev/null");
        return;
    }
    // Line by line, as the document is produced.
    for (auto _ : state) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            std::fwrite(text.data() + start, 1, end - start, sink);
            start = end;
        }
        std::fflush(sink);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    std::fclose(sink);
}

} // namespace

BENCHMARK(BM_AttributesXmlWrite_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributesXmlWrite_fwrite)->Unit(benchmark::kMillisecond);

}  // namespace attributesxml
