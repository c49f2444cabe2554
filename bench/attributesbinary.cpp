// Binary attribute form of one million integers (an FIntList value), against a memcpy of the same
// payload measured in the same run.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintlist.h"
#include "foundation/archive/fxmlinstancetable.h"
#include "foundation/stream/fmemorystream.h"

#include "warmheap.h"

namespace attributesbinary {

namespace {

constexpr int32_t kCount = 1000000;
constexpr int64_t kPayload = int64_t{kCount} * 8;

FAttributes* makeTree()
{
    auto* tree = new FAttributes;
    auto* list = new FIntList;
    list->reserve(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        list->append(int64_t{i} * 2654435761LL);
    tree->setObject("values", Orvantide::IPtr<CmObject>::adopt(list));
    return tree;
}

void BM_AttributesBinaryWrite_ours(benchmark::State& state)
{
    FAttributes* tree = makeTree();
    FMemoryStream stream;
    for (auto _ : state) {
        stream.rewind();
        FAttrWrittenSet written;
        if (!tree->writeBinary(stream, written))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(stream.getData());
    }
    state.SetBytesProcessed(state.iterations() * kPayload);
    tree->releaseReference();
}

void BM_AttributesBinaryRead_ours(benchmark::State& state)
{
    FAttributes* tree = makeTree();
    FMemoryStream stream;
    FAttrWrittenSet written;
    if (!tree->writeBinary(stream, written))
        state.SkipWithError("write failed");
    for (auto _ : state) {
        stream.rewind();
        FAttributes back;
        FXmlInstanceTable instances;
        if (!back.readBinary(stream, instances))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back.getListCount("values"));
    }
    state.SetBytesProcessed(state.iterations() * kPayload);
    tree->releaseReference();
}

void BM_AttributesBinary_memcpy(benchmark::State& state)
{
    std::vector<int64_t> source(kCount, 7);
    std::vector<int64_t> target(kCount);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), static_cast<size_t>(kPayload));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPayload);
}

} // namespace

BENCHMARK(BM_AttributesBinaryWrite_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributesBinaryRead_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributesBinary_memcpy)->Unit(benchmark::kMillisecond);

}  // namespace attributesbinary
