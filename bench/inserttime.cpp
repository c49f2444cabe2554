#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchevent.h"
#include "foundation/message/fdependencies.h"
#include "project/gactionprocessor.h"
#include "project/marraynode.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mevent.h"
#include "project/mreplacecommand.h"
#include "project/mroot.h"
#include "project/mtrackaction.h"
#include "project/mtrackevent.h"

namespace inserttime {

// Insert time across 64 tracks of 10,000 events each: preparing and performing the edit, and its
// undo, against shifting 640,000 starts in a std::vector. Targets: each at most 200 ms.
namespace {

constexpr int32_t kTracks = 64;
constexpr int32_t kEvents = 10000;
constexpr double kAt = 0.07; // between the first and the second event of each track: all others move
constexpr double kLength = 1.0;

struct Fixture {
    Fixture()
    {
        MDataNode* list = root->getNode();
        for (int32_t t = 0; t < kTracks; ++t) {
            auto* content = new MArrayNode("Track");
            (void)content->events().setCapacity(kEvents);
            for (int32_t i = 0; i < kEvents; ++i)
                (void)content->insert(new wsbench::BenchEvent(i * 0.1, 0.05));
            auto* track = new MTrackEvent(content);
            content->releaseReference();
            content->setRoot(root.get());
            (void)list->insert(track);
        }
        starts.reserve(static_cast<size_t>(kTracks) * kEvents);
        for (int32_t t = 0; t < kTracks; ++t)
            for (int32_t i = 0; i < kEvents; ++i)
                starts.push_back(i * 0.1);
    }

    bool perform()
    {
        MCommandPreparer preparer(root.get());
        MInsertTimeAction action(&preparer, kAt, kLength, false);
        return action.run(root->getNode(), MContext(root.get())) && preparer.perform("Insert Time");
    }

    // What the idle loop does between two edits.
    void settle()
    {
        FDependencies::instance()->deliverDeferredChanges();
        MReplaceCommand::finishPending();
    }

    Orvantide::IPtr<MRoot> root = Orvantide::IPtr<MRoot>::adopt(new MRoot("Bench"));
    std::vector<double> starts;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_InsertTime_performAcross64Tracks(benchmark::State& state)
{
    Fixture& f = fixture();
    GActionProcessor& history = f.root->getActionProcessor();
    for (auto _ : state) {
        if (!f.perform()) {
            state.SkipWithError("insert time refused");
            break;
        }
        state.PauseTiming();
        f.settle();
        history.undo();
        history.clearHistory();
        f.settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTracks * kEvents);
}
BENCHMARK(BM_InsertTime_performAcross64Tracks)->Unit(benchmark::kMillisecond);

void BM_InsertTime_undoAcross64Tracks(benchmark::State& state)
{
    Fixture& f = fixture();
    GActionProcessor& history = f.root->getActionProcessor();
    for (auto _ : state) {
        state.PauseTiming();
        if (!f.perform()) {
            state.SkipWithError("insert time refused");
            break;
        }
        f.settle();
        state.ResumeTiming();
        history.undo();
        state.PauseTiming();
        history.clearHistory();
        f.settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTracks * kEvents);
}
BENCHMARK(BM_InsertTime_undoAcross64Tracks)->Unit(benchmark::kMillisecond);

void BM_InsertTime_vectorShift(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (double& start : f.starts)
            if (start >= kAt)
                start += kLength;
        benchmark::ClobberMemory();
        for (double& start : f.starts)
            if (start >= kAt + kLength)
                start -= kLength;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTracks * kEvents);
}
BENCHMARK(BM_InsertTime_vectorShift)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace inserttime
