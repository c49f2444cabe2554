// A merged walk over the events of 16 contexts (16 parts of 100,000 events each, starts interleaved
// so that every step changes context) against std::merge of the 16 start arrays, merged pairwise in
// four rounds into buffers made once. Target: the walk within 4x of the merge.
//   BM_ProjectMerge/contexts   MContextListAccessor: first, then next to the end
//   BM_ProjectMerge/std_merge  the anchor

#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchevent.h"
#include "bench/warmheap.h"
#include "foundation/object/cmarray.h"
#include "project/marraynode.h"
#include "project/mcontext.h"
#include "project/mcontextlistaccessor.h"
#include "project/mevent.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"
#include "project/mroot.h"
#include "project/mtrackevent.h"

namespace projectmerge {

namespace {

constexpr int kContexts = 16;
constexpr int kEvents = 100000;

double startOf(int context, int index)
{
    return 0.001 * (index * kContexts + context);
}

struct MergeProject {
    MergeProject()
    {
        root = new MRoot("Bench");
        auto* trackContent = new MListNode("Track");
        auto* track = new MTrackEvent(trackContent);
        trackContent->releaseReference();
        trackContent->setRoot(root);
        (void)root->getNode()->insert(track);
        MContext rootContext(root);
        MContext trackContext(rootContext, track);
        (void)contexts.setOwnership(CmContainer::kCounted);
        for (int c = 0; c < kContexts; ++c) {
            auto* content = new MArrayNode("Part");
            auto* part = new MPartEvent(content);
            content->releaseReference();
            part->setLength(1.0e6);
            content->setRoot(root);
            for (int i = 0; i < kEvents; ++i)
                (void)content->insert(new wsbench::BenchEvent(startOf(c, i), 0.1));
            (void)trackContent->insert(part);
            auto* context = new MContext(trackContext, part);
            (void)contexts.add(context);
            context->releaseReference();
        }
    }
    ~MergeProject()
    {
        contexts.removeAll();
        root->releaseReference();
    }

    MRoot* root = nullptr;
    CmArray contexts{kContexts, 0};
};

void BM_ProjectMerge_contexts(benchmark::State& state)
{
    MergeProject project;
    MContextListAccessor walk(project.contexts, MLockMode::kRead);
    int64_t seen = 0;
    for (auto _ : state) {
        walk.first();
        while (MEvent* event = walk.next()) {
            benchmark::DoNotOptimize(event);
            ++seen;
        }
    }
    if (seen != state.iterations() * int64_t(kContexts) * kEvents)
        state.SkipWithError("the walk missed events");
    state.SetItemsProcessed(seen);
}
BENCHMARK(BM_ProjectMerge_contexts)->Name("BM_ProjectMerge/contexts")->Unit(benchmark::kMillisecond);

void BM_ProjectMerge_std_merge(benchmark::State& state)
{
    std::vector<std::vector<double>> starts(kContexts);
    for (int c = 0; c < kContexts; ++c)
        for (int i = 0; i < kEvents; ++i)
            starts[c].push_back(startOf(c, i));
    // Rounds of pairwise merges: 16 runs, 8, 4, 2, 1; buffers made and touched once.
    std::vector<double> a(size_t(kContexts) * kEvents, 0.0);
    std::vector<double> b(a.size(), 0.0);
    for (auto _ : state) {
        size_t run = kEvents;
        // First round from the 16 arrays into a.
        for (int c = 0; c < kContexts; c += 2)
            std::merge(starts[c].begin(), starts[c].end(), starts[c + 1].begin(), starts[c + 1].end(),
                       a.begin() + ptrdiff_t(c) * kEvents);
        run *= 2;
        std::vector<double>* from = &a;
        std::vector<double>* to = &b;
        for (; run < a.size(); run *= 2) {
            for (size_t at = 0; at < a.size(); at += 2 * run)
                std::merge(from->begin() + ptrdiff_t(at), from->begin() + ptrdiff_t(at + run),
                           from->begin() + ptrdiff_t(at + run), from->begin() + ptrdiff_t(at + 2 * run),
                           to->begin() + ptrdiff_t(at));
            std::swap(from, to);
        }
        benchmark::DoNotOptimize(from->data());
        if (!std::is_sorted(from->begin(), from->begin() + 1024))
            state.SkipWithError("not merged");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kContexts) * kEvents);
}
BENCHMARK(BM_ProjectMerge_std_merge)->Name("BM_ProjectMerge/std_merge")->Unit(benchmark::kMillisecond);

} // namespace

}  // namespace projectmerge
