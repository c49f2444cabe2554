// Trees, each beside its anchor in the same run:
// - building 10,000 unsorted children of an object with sorting on, beside std::stable_sort of the
//   same titles; target at most 20 ms and within 10 times the anchor;
// - storing a 100,000-entry tree in the binary archive and reading it back, beside a plain walk of
//   the same tree; target at most 200 ms each.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

namespace trees_bench {

namespace {

using Orvantide::IPtr;

class TitleInformer : public GTreeInformer {
public:
    explicit TitleInformer(GTree* tree) : GTreeInformer(tree) {}
    bool getTitle(CmObject* object, Orvantide::String& title) override
    {
        auto* text = castTo<CmString>(object);
        if (!text)
            return false;
        title = *text;
        return true;
    }
    bool collectChildren(CmObject* object, CmContainer& list, int32_t& hints) override
    {
        if (object != parent)
            return false;
        for (auto& child : children)
            (void)list.add(child.get());
        hints = 0;
        return true;
    }
    bool canHaveChildren(CmObject* object, GTreeEntry*) override { return object == parent; }

    CmObject* parent = nullptr;
    std::vector<IPtr<CmString>> children;
};

std::vector<std::string> shuffledTitles(int32_t count)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < count; ++i)
        titles.push_back("Item " + std::to_string((i * 7919) % 100003));
    std::shuffle(titles.begin(), titles.end(), std::mt19937(10000));
    return titles;
}

void BM_TreeBuildSortedChildren(benchmark::State& state)
{
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, GTree::kSortNew));
    auto informer = IPtr<TitleInformer>::adopt(new TitleInformer(tree.get()));
    auto parent = IPtr<CmString>::adopt(new CmString("parent"));
    informer->parent = parent.get();
    for (const std::string& title : shuffledTitles(10000))
        informer->children.push_back(IPtr<CmString>::adopt(new CmString(title.c_str())));
    for (auto _ : state) {
        GTreeEntry* entry = tree->addEntry(tree->getRoot(), parent.get(), nullptr, -1);
        (void)tree->buildChildren(entry);
        benchmark::DoNotOptimize(entry->getFirstSubEntry());
        state.PauseTiming();
        (void)tree->removeEntry(entry);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeBuildSortedChildren)->Unit(benchmark::kMillisecond);

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
    });
}

// The anchor: the same titles sorted alone, case-insensitively as the informer compares.
void BM_TreeAnchorStableSortTitles(benchmark::State& state)
{
    const std::vector<std::string> titles = shuffledTitles(10000);
    for (auto _ : state) {
        std::vector<std::string> copy = titles;
        std::stable_sort(copy.begin(), copy.end(), lessIgnoringCase);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_TreeAnchorStableSortTitles)->Unit(benchmark::kMillisecond);

// 100 folders of 999 named entries under the root: 100,000 entries with the root.
IPtr<GTree> bigTree()
{
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    for (int32_t f = 0; f < 100; ++f) {
        GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), ("Folder " + std::to_string(f)).c_str(), -1);
        for (int32_t i = 0; i < 999; ++i)
            (void)tree->addNamedEntry(folder, ("Entry " + std::to_string(i)).c_str(), -1);
    }
    return tree;
}

std::vector<uint8_t> storeTree(GTree* tree)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    (void)archive.writeObject(tree);
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

void BM_TreeStoreBinary(benchmark::State& state)
{
    auto tree = bigTree();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = storeTree(tree.get());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_TreeStoreBinary)->Unit(benchmark::kMillisecond);

void BM_TreeRestoreBinary(benchmark::State& state)
{
    auto tree = bigTree();
    std::vector<uint8_t> bytes = storeTree(tree.get());
    for (auto _ : state) {
        FMemoryStream stream;
        stream.constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
        FObjectArchive archive(&stream, false);
        IPtr<CmObject> read = archive.readObject("GTree");
        benchmark::DoNotOptimize(read.get());
        state.PauseTiming();
        read = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeRestoreBinary)->Unit(benchmark::kMillisecond);

// The anchor: a plain walk of every entry of the same tree.
void BM_TreeAnchorWalk(benchmark::State& state)
{
    auto tree = bigTree();
    for (auto _ : state) {
        int64_t ids = 0;
        for (GTreeIterator it(tree.get(), GTreeIterator::kAll); !it.isDone();)
            ids += it.next()->getId();
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_TreeAnchorWalk)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace trees_bench
