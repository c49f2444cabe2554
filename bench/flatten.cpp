// Flattening 100,000 overlapping segments, against std::sort of the same segments in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "studio/devices/pevent.h"
#include "studio/devices/pflattransformer.h"

#include "warmheap.h"

namespace flatten {

namespace {

constexpr int32_t kSegments = 100000;

struct Plain {
    double time;
    double length;
    int64_t priority;
};

// Each segment overlaps the next two or three; priorities vary, so segments are cut, hidden and
// continued all along.
std::vector<Plain> makePlain()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> length(1.5, 3.5);
    std::uniform_int_distribution<int> priority(0, 3);
    std::vector<Plain> segments(kSegments);
    for (int32_t i = 0; i < kSegments; ++i)
        segments[static_cast<size_t>(i)] = {i * 1.0, length(random), priority(random)};
    return segments;
}

class VectorSource : public PFlatTransformer::Source {
public:
    explicit VectorSource(std::vector<Orvantide::IPtr<PEvent>>& events) : m_events(events) {}
    Orvantide::IPtr<PEvent> next() override
    {
        return m_next < m_events.size() ? std::move(m_events[m_next++]) : Orvantide::IPtr<PEvent>();
    }

private:
    std::vector<Orvantide::IPtr<PEvent>>& m_events;
    size_t m_next = 0;
};

class Flattener : public PFlatTransformer {
public:
    using PFlatTransformer::PFlatTransformer;
    Orvantide::IPtr<PEvent> createEvent(const PEvent&) override
    {
        return Orvantide::IPtr<PEvent>::adopt(new PEvent);
    }
};

void BM_Flatten_ours(benchmark::State& state)
{
    const std::vector<Plain> plain = makePlain();
    int64_t pieces = 0;
    std::vector<Orvantide::IPtr<PEvent>> events;
    events.reserve(plain.size());
    for (auto _ : state) {
        state.PauseTiming();
        events.clear();
        for (const Plain& p : plain) {
            auto event = Orvantide::IPtr<PEvent>::adopt(new PEvent);
            event->setTime(p.time);
            event->setLength(p.length);
            event->setPriority(p.priority);
            events.push_back(std::move(event));
        }
        VectorSource source(events);
        Flattener flattener(&source);
        state.ResumeTiming();
        while (Orvantide::IPtr<PEvent> out = flattener.next()) {
            benchmark::DoNotOptimize(out.get());
            ++pieces;
        }
    }
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_Flatten_ours)->Name("BM_Flatten/ours")->Unit(benchmark::kMillisecond);

void BM_Flatten_sort(benchmark::State& state)
{
    std::vector<Plain> plain = makePlain();
    std::mt19937 random(11);
    std::shuffle(plain.begin(), plain.end(), random);
    std::vector<Plain> copy(plain.size());
    for (auto _ : state) {
        state.PauseTiming();
        copy = plain;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), [](const Plain& a, const Plain& b) { return a.time < b.time; });
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_Flatten_sort)->Name("BM_Flatten/std_sort")->Unit(benchmark::kMillisecond);

} // namespace

}  // namespace flatten
