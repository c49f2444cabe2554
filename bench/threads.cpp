#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/thread/flock.h"
#include "foundation/thread/fthreadevent.h"
#include "foundation/thread/fworkclass.h"
#include "foundation/thread/fworkerthread.h"

namespace threads {

// Uncontended lock and unlock: the cost every guarded list pays.
static void BM_Lock_ours(benchmark::State& state)
{
    FLock lock;
    for (auto _ : state) {
        lock.lock();
        lock.unlock();
    }
}
BENCHMARK(BM_Lock_ours)->Name("BM_Lock/ours");

static void BM_Lock_std(benchmark::State& state)
{
    std::recursive_mutex lock;
    for (auto _ : state) {
        lock.lock();
        lock.unlock();
    }
}
BENCHMARK(BM_Lock_std)->Name("BM_Lock/std_recursive_mutex");

// A round trip between two threads through two auto-reset events.
static void BM_PingPong_ours(benchmark::State& state)
{
    FThreadEvent ping, pong;
    bool done = false;
    std::thread other([&] {
        for (;;) {
            ping.wait();
            if (done)
                break;
            pong.set();
        }
    });
    for (auto _ : state) {
        ping.set();
        pong.wait();
    }
    done = true;
    ping.set();
    other.join();
}
BENCHMARK(BM_PingPong_ours)->Name("BM_PingPong/ours")->UseRealTime();

static void BM_PingPong_std(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0;   // 0 main, 1 other, 2 end
    std::thread other([&] {
        std::unique_lock<std::mutex> guard(mutex);
        for (;;) {
            changed.wait(guard, [&] { return turn != 0; });
            if (turn == 2)
                break;
            turn = 0;
            changed.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> guard(mutex);
        turn = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return turn == 0; });
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        turn = 2;
    }
    changed.notify_all();
    other.join();
}
BENCHMARK(BM_PingPong_std)->Name("BM_PingPong/std_condition_variable")->UseRealTime();

// Job throughput: 1000 small jobs through the worker, against a thread started per batch.
namespace {
class CountingJob : public FWorkClass {
public:
    void doWork(int32_t) override { benchmark::DoNotOptimize(++m_done); }
    void releaseWork() override
    {
        if (++m_released == m_target)
            finished.set();
    }
    int64_t m_done = 0;
    int64_t m_released = 0;
    int64_t m_target = 0;
    FThreadEvent finished;
};
} // namespace

static void BM_Jobs_ours(benchmark::State& state)
{
    FWorkerThread worker("Bench Worker");
    CountingJob job;
    for (auto _ : state) {
        job.m_released = 0;
        job.m_target = 1000;
        for (int32_t i = 0; i < 1000; ++i)
            (void)static_cast<IWorkerThread&>(worker).addJob(&job, i);
        job.finished.wait();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Jobs_ours)->Name("BM_Jobs/ours")->UseRealTime();

static void BM_Jobs_thread(benchmark::State& state)
{
    CountingJob job;
    for (auto _ : state) {
        std::thread batch([&] {
            for (int32_t i = 0; i < 1000; ++i) {
                job.doWork(i);
                benchmark::DoNotOptimize(job.m_done);
            }
        });
        batch.join();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Jobs_thread)->Name("BM_Jobs/plain_thread_loop")->UseRealTime();

}  // namespace threads
