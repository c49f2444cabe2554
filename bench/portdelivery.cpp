// Delivery through a port's published connection list, against the same walk over a vector guarded
// by a mutex (the plain alternative). Rewiring measures what the published list costs the UI thread.
#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

#include "studio/ports/pport.h"

namespace portdelivery {

namespace {

class SinkPort : public PPort {
public:
    SinkPort() : PPort(nullptr, "sink") {}
    int32_t deliver(CmObject* data) override
    {
        benchmark::DoNotOptimize(data);
        return ++m_count;
    }
    int32_t m_count = 0;
};

class SourcePort : public PPort {
public:
    SourcePort() : PPort(nullptr, "source") { setFlag(kMulti, true); }
};

constexpr int kPartners = 8;

struct Scene {
    Scene()
    {
        for (int i = 0; i < kPartners; ++i) {
            sinks.push_back(Orvantide::IPtr<SinkPort>::adopt(new SinkPort));
            (void)source->connect(sinks.back().get());
            locked.push_back(sinks.back().get());
        }
    }
    ~Scene() { (void)source->disconnectAll(); }
    Orvantide::IPtr<SourcePort> source = Orvantide::IPtr<SourcePort>::adopt(new SourcePort);
    std::vector<Orvantide::IPtr<SinkPort>> sinks;
    std::mutex mutex;
    std::vector<PPort*> locked;
};

void BM_Deliver_ours(benchmark::State& state)
{
    Scene scene;
    CmObject data;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.source->deliverToConnections(&data));
    state.SetItemsProcessed(state.iterations() * kPartners);
}

void BM_Deliver_mutex_vector(benchmark::State& state)
{
    Scene scene;
    CmObject data;
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(scene.mutex);
        int32_t result = 0;
        for (PPort* partner : scene.locked)
            result = partner->deliver(&data);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kPartners);
}

void BM_Rewire_ours(benchmark::State& state)
{
    Scene scene;
    SinkPort extra;
    for (auto _ : state) {
        (void)scene.source->connect(&extra);
        (void)scene.source->disconnect(&extra);
    }
}

void BM_Rewire_mutex_vector(benchmark::State& state)
{
    Scene scene;
    SinkPort extra;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(scene.mutex);
            scene.locked.push_back(&extra);
        }
        std::lock_guard<std::mutex> lock(scene.mutex);
        scene.locked.pop_back();
    }
}

} // namespace

BENCHMARK(BM_Deliver_ours)->Name("BM_Deliver/ours");
BENCHMARK(BM_Deliver_mutex_vector)->Name("BM_Deliver/mutex_vector");
BENCHMARK(BM_Rewire_ours)->Name("BM_Rewire/ours");
BENCHMARK(BM_Rewire_mutex_vector)->Name("BM_Rewire/mutex_vector");

}  // namespace portdelivery
