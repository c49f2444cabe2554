// Tick periods of the transport's timer thread at its 10 ms period, against a plain sleep loop.
// Targets: mean period at most 10.2 ms, 99th percentile at most 11 ms.
// Runs 60 s per benchmark; --seconds=N (before the benchmark's own flags) shortens it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "transport/time/tclock.h"
#include "transport/time/ttimer.h"

namespace transporttimer {

namespace {

double s_runSeconds = 60.0;

// Notes when each tick came; the vector is sized up front so a tick allocates nothing.
class StampingClock : public TClock {
public:
    explicit StampingClock(size_t capacity) : TClock(0.01, false) { m_stamps.reserve(capacity); }
    void tick() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stamps.size() < m_stamps.capacity())
            m_stamps.push_back(platform::monotonicNanoseconds());
    }
    std::vector<int64_t> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps;
    }

private:
    std::mutex m_mutex;
    std::vector<int64_t> m_stamps;
};

void report(benchmark::State& state, const std::vector<int64_t>& stamps)
{
    std::vector<double> periods;
    for (size_t i = 1; i < stamps.size(); ++i)
        periods.push_back((stamps[i] - stamps[i - 1]) / 1e6);
    if (periods.empty()) {
        state.SkipWithError("no ticks");
        return;
    }
    double sum = 0.0;
    for (double p : periods)
        sum += p;
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    const double mean = sum / periods.size();
    const double p99 = sorted[std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * 0.99))];
    state.counters["ticks"] = static_cast<double>(periods.size());
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = sorted.back();
    state.SetLabel(mean <= 10.2 && p99 <= 11.0 ? "within target" : "OVER TARGET");
}

size_t expectedTicks()
{
    return static_cast<size_t>(s_runSeconds * 100.0) + 200;
}

void BM_TimerTicks_ours(benchmark::State& state)
{
    for (auto _ : state) {
        StampingClock clock(expectedTicks());
        const auto start = std::chrono::steady_clock::now();
        if (!clock.start()) {
            state.SkipWithError("timer did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(s_runSeconds));
        clock.stop();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        report(state, clock.take());
    }
}

// The anchor: a thread that sleeps its 10 ms and ticks, not compensating for its own lateness.
void BM_TimerTicks_sleep_for(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int64_t> stamps;
        stamps.reserve(expectedTicks());
        std::atomic<bool> stop{false};
        const auto start = std::chrono::steady_clock::now();
        std::thread thread([&] {
            while (!stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (stamps.size() < stamps.capacity())
                    stamps.push_back(platform::monotonicNanoseconds());
            }
        });
        std::this_thread::sleep_for(std::chrono::duration<double>(s_runSeconds));
        stop.store(true);
        thread.join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        report(state, stamps);
    }
}

BENCHMARK(BM_TimerTicks_ours)
    ->Name("BM_TimerTicks/ours")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_TimerTicks_sleep_for)
    ->Name("BM_TimerTicks/sleep_for")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Our own flag first, so that the benchmark library never sees it.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--seconds=", 10) == 0) {
            const double seconds = std::atof(argv[i] + 10);
            if (seconds > 0.0)
                s_runSeconds = seconds;
            continue;
        }
        rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace transporttimer
