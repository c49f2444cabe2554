#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "studio/devices/psolohandler.h"
#include "studio/studio/psolomanager.h"

namespace solo {

// One solo change in a mixer of 512 channels (480 sources in 30 groups of 16, the groups into one
// output, one more channel beside them) against a plain walk that tells each of the 512 channels its
// mute once, the least any solo change must do. Target: a solo change under 1 ms.
namespace {

class Channel : public PSoloHandler {
public:
    bool applyMute(bool on) override
    {
        m_muted = on;
        return on;
    }
    bool m_muted = false;
};

constexpr int kSources = 480;
constexpr int kGroups = 30;

struct Mixer {
    Mixer()
    {
        for (auto& c : channels)
            c = std::make_unique<Channel>();
        Channel* output = channels[kSources + kGroups].get();
        for (int g = 0; g < kGroups; ++g) {
            Channel* group = channels[kSources + g].get();
            output->addSource(group);
            for (int s = 0; s < kSources / kGroups; ++s)
                group->addSource(channels[g * (kSources / kGroups) + s].get());
        }
        for (auto& c : channels)
            manager.registerChannel(c.get());
    }
    ~Mixer()
    {
        for (auto& c : channels)
            manager.unregisterChannel(c.get());
    }

    PSoloManager manager;
    std::unique_ptr<Channel> channels[512];
};

// Each iteration solos one channel and releases it again: two changes.
void soloChanges(benchmark::State& state, int index)
{
    Mixer mixer;
    Channel* clicked = mixer.channels[index].get();
    for (auto _ : state) {
        mixer.manager.setSolo(clicked, true);
        mixer.manager.setSolo(clicked, false);
    }
    benchmark::DoNotOptimize(mixer.channels[511]->m_muted);
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_SoloChange_source(benchmark::State& state)
{
    soloChanges(state, 7);
}
BENCHMARK(BM_SoloChange_source)->Unit(benchmark::kMicrosecond);

void BM_SoloChange_group(benchmark::State& state)
{
    soloChanges(state, kSources + 3);
}
BENCHMARK(BM_SoloChange_group)->Unit(benchmark::kMicrosecond);

// A solo added to a running one: the path joins, nothing else is saved.
void BM_SoloChange_second(benchmark::State& state)
{
    Mixer mixer;
    mixer.manager.setSolo(mixer.channels[0].get(), true);
    Channel* clicked = mixer.channels[100].get();
    for (auto _ : state) {
        mixer.manager.setSolo(clicked, true);
        mixer.manager.setSolo(clicked, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SoloChange_second)->Unit(benchmark::kMicrosecond);

// The anchor: one virtual mute call per channel, nothing decided.
void BM_SoloChange_plain_walk(benchmark::State& state)
{
    Mixer mixer;
    std::vector<PSoloHandler*> all;
    for (auto& c : mixer.channels)
        all.push_back(c.get());
    bool on = false;
    for (auto _ : state) {
        on = !on;
        for (PSoloHandler* h : all)
            h->setMuteBit(h->applyMute(on));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoloChange_plain_walk)->Unit(benchmark::kMicrosecond);

} // namespace

}  // namespace solo
