// The pools against the C heap they keep out of the way: the same requests through each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "foundation/thread/fblockrecycler.h"
#include "foundation/thread/fchunkheap.h"
#include "foundation/thread/ffixedsizepool.h"

namespace allocators {

namespace {

constexpr int kBatch = 100; // events made and dropped together, as a MIDI buffer does
constexpr size_t kEventSize = 120;

void BM_EventBlocks_recycler(benchmark::State& state)
{
    FBlockRecycler recycler(2000, static_cast<int32_t>(kEventSize));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (auto& b : blocks)
            b = recycler.get();
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks)
            recycler.put(b);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_EventBlocks_malloc(benchmark::State& state)
{
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (auto& b : blocks)
            b = std::malloc(kEventSize);
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks)
            std::free(b);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_EventBlockPair_recycler(benchmark::State& state)
{
    FBlockRecycler recycler(2000, static_cast<int32_t>(kEventSize));
    for (auto _ : state) {
        void* b = recycler.get();
        benchmark::DoNotOptimize(b);
        recycler.put(b);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EventBlockPair_malloc(benchmark::State& state)
{
    for (auto _ : state) {
        void* b = std::malloc(kEventSize);
        benchmark::DoNotOptimize(b);
        std::free(b);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CurveElements_pool(benchmark::State& state)
{
    FFixedSizePool pool(500, 72);
    std::vector<void*> elements(kBatch);
    for (auto _ : state) {
        for (auto& e : elements)
            e = pool.allocate();
        benchmark::DoNotOptimize(elements.data());
        for (void* e : elements)
            pool.free(e);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_CurveElements_malloc(benchmark::State& state)
{
    std::vector<void*> elements(kBatch);
    for (auto _ : state) {
        for (auto& e : elements)
            e = std::malloc(72);
        benchmark::DoNotOptimize(elements.data());
        for (void* e : elements)
            std::free(e);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_CurveLists_chunkHeap(benchmark::State& state)
{
    FChunkHeap heap(0x30000);
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[static_cast<size_t>(i)] = heap.allocate(16 + (i % 8) * 8);
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks)
            (void)heap.free(b);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_CurveLists_malloc(benchmark::State& state)
{
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            blocks[static_cast<size_t>(i)] = std::malloc(static_cast<size_t>(16 + (i % 8) * 8));
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks)
            std::free(b);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

BENCHMARK(BM_EventBlocks_recycler);
BENCHMARK(BM_EventBlocks_malloc);
BENCHMARK(BM_EventBlockPair_recycler);
BENCHMARK(BM_EventBlockPair_malloc);
BENCHMARK(BM_CurveElements_pool);
BENCHMARK(BM_CurveElements_malloc);
BENCHMARK(BM_CurveLists_chunkHeap);
BENCHMARK(BM_CurveLists_malloc);

}  // namespace allocators
