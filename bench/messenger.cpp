#include <deque>
#include <mutex>
#include <utility>

#include <benchmark/benchmark.h>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"

#include "warmheap.h"

namespace messenger {

// Posting a batch of messages and delivering it: the messenger against a plain mutex-guarded
// deque of (message, target) pairs doing the same work (a new message per post, notify on
// delivery, the message released afterwards). With several threads each one posts its batch and
// then delivers whatever is queued, so posting and delivery contend.
namespace {

constexpr int kBatch = 64;

class Sink : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        m_sum.fetch_add(message.getArgCount(), std::memory_order_relaxed);
        return 1;
    }
    std::atomic<int64_t> m_sum{0};
};

struct PlainQueue {
    std::mutex mutex;
    std::deque<std::pair<FMessage*, CmObject*>> entries;

    void post(CmObject* target, FMessage* message)
    {
        std::lock_guard<std::mutex> guard(mutex);
        entries.emplace_back(message, target);
    }
    void deliver()
    {
        std::deque<std::pair<FMessage*, CmObject*>> batch;
        {
            std::lock_guard<std::mutex> guard(mutex);
            batch.swap(entries);
        }
        for (auto& [message, target] : batch) {
            (void)target->notify(*message);
            message->releaseReference();
        }
    }
};

FMessenger& sharedMessenger()
{
    static FMessenger s_messenger;
    return s_messenger;
}

PlainQueue& sharedQueue()
{
    static PlainQueue s_queue;
    return s_queue;
}

Sink& sharedSink()
{
    static Sink s_sink;
    return s_sink;
}

void BM_PostDeliver_ours(benchmark::State& state)
{
    FMessenger& messenger = sharedMessenger();
    Sink& sink = sharedSink();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            messenger.post(&sink, new FMessage("Tick"));
        messenger.dispatchPosted();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PostDeliver_stdDeque(benchmark::State& state)
{
    PlainQueue& queue = sharedQueue();
    Sink& sink = sharedSink();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            queue.post(&sink, new FMessage("Tick"));
        queue.deliver();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The cost the window loop pays after every window message when nothing is queued.
void BM_EmptyDelivery_ours(benchmark::State& state)
{
    FMessenger& messenger = sharedMessenger();
    for (auto _ : state)
        messenger.dispatchPosted();
}

void BM_EmptyDelivery_stdDeque(benchmark::State& state)
{
    PlainQueue& queue = sharedQueue();
    for (auto _ : state)
        queue.deliver();
}

} // namespace

BENCHMARK(BM_PostDeliver_ours)->Name("BM_PostDeliver/ours")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_PostDeliver_stdDeque)->Name("BM_PostDeliver/std_deque")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_EmptyDelivery_ours)->Name("BM_EmptyDelivery/ours");
BENCHMARK(BM_EmptyDelivery_stdDeque)->Name("BM_EmptyDelivery/std_deque");

}  // namespace messenger
