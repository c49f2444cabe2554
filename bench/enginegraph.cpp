// The engine's block on one core: 64 stereo sources into 4 group buses, a master bus and one driver
// output, 256 frames at 48 kHz (a period of 5.33 ms), against a hand-written loop doing the same
// writes, copies and adds in the same run. Then the multi-processor pass: 64 units of 50 us on four
// workers against the block thread alone, and the pass's own cost with empty units.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/warmheap.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/zykmpbarrierprocess.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/engine/zykwexilbuspin.h"
#include "foundation/object/cminterfaces.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

#include "benchaudioport.h"

namespace enginegraph {

namespace {

constexpr int32_t kFrames = 256;
constexpr int32_t kSources = 64;
constexpr int32_t kGroups = 4;

ASpeakerArrangement stereoSpeakers()
{
    ASpeakerArrangement a(-1);
    a.appendSpeaker(1);
    a.appendSpeaker(2);
    return a;
}

// Writes a ramp into both channels, as a track's playback would fill them.
class BenchSource : public ZykOperator {
public:
    explicit BenchSource(float base) : ZykOperator("source"), m_base(base) { setOutputArrangement(0, stereoSpeakers()); }
    bool process() override
    {
        for (int32_t c = 0; c < 2; ++c) {
            float* out = outputBuffer(0, c);
            for (int32_t i = 0; i < m_blockSize; ++i)
                out[i] = m_base + float(i) * 1e-3f;
        }
        return true;
    }

private:
    float m_base;
};

struct Channel {
    ZykProcessUnit unit{"channel"};
    BenchSource source;
    ZykOpOutputPatcher out{"main output patcher"};
    Channel(float base, ZykOpBus* bus) : source(base)
    {
        unit.addChild(&source);
        unit.addChild(&out);
        out.attachBus(bus);
        for (int32_t t : {1, 2})
            out.connectInput(&source, 0, t, 0, t);
    }
};

struct BusUnit {
    ZykProcessUnit unit{"bus"};
    ZykOpBus bus;
    ZykOpOutputPatcher out{"main output patcher"};
    BusUnit(const char* name, ZykOpBus* target) : bus(name, ZykOpBus::kGroup)
    {
        bus.configureArrangements(stereoSpeakers(), stereoSpeakers());
        unit.addChild(&bus);
        unit.addChild(&out);
        out.attachBus(target);
        for (int32_t t : {1, 2})
            out.connectInput(&bus, 0, t, 0, t);
    }
};

struct Graph {
    ZykProcessRoot root;
    PDevice card{"Card", "Card"};
    benchaudioport::Port* left = nullptr;
    benchaudioport::Port* right = nullptr;
    ZykOpWexilOutputBus output{"Main"};
    ZykProcessUnit outputUnit{"output"};
    std::unique_ptr<BusUnit> master;
    std::vector<std::unique_ptr<BusUnit>> groups;
    std::vector<std::unique_ptr<Channel>> channels;

    Graph()
    {
        left = new benchaudioport::Port(&card, "Out 1", true, 1, kFrames, 0.0f, false);
        right = new benchaudioport::Port(&card, "Out 2", true, 2, kFrames, 0.0f, false);
        (void)card.addInput(left, false);
        (void)card.addInput(right, false);
        output.configureArrangements(stereoSpeakers(), stereoSpeakers());
        (void)output.getPin(0)->connect(left);
        (void)output.getPin(1)->connect(right);
        outputUnit.addChild(&output);
        master = std::make_unique<BusUnit>("master", &output);
        for (int32_t g = 0; g < kGroups; ++g)
            groups.push_back(std::make_unique<BusUnit>("group", &master->bus));
        for (int32_t s = 0; s < kSources; ++s)
            channels.push_back(std::make_unique<Channel>(float(s), &groups[size_t(s % kGroups)]->bus));
        std::vector<ZykProcessUnit*> units;
        for (auto& c : channels)
            units.push_back(&c->unit);
        for (auto& g : groups)
            units.push_back(&g->unit);
        units.push_back(&master->unit);
        units.push_back(&outputUnit);
        root.setDriverFormat(48000.0, kFrames);
        root.suspendEngine();
        root.setUnitList(units);
        (void)root.requestResume();
        root.setProcessing(true);
    }
    void block()
    {
        std::fill(left->m_buffer.begin(), left->m_buffer.end(), 0.0f);
        std::fill(right->m_buffer.begin(), right->m_buffer.end(), 0.0f);
        root.driverCallback();
    }
};

void BM_EngineGraph_ours(benchmark::State& state)
{
    Graph graph;
    graph.block();
    for (auto _ : state) {
        graph.block();
        benchmark::DoNotOptimize(graph.left->m_buffer.data());
    }
}

// The same samples moved by hand: every source writes its two channels, each group sums its 16
// sources, the master sums the groups, and the master is added into the driver's buffers.
void BM_EngineGraph_handloop(benchmark::State& state)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    std::vector<std::vector<float>> sources(size_t(kSources) * 2, std::vector<float>(kFrames));
    std::vector<std::vector<float>> groupSums(size_t(kGroups) * 2, std::vector<float>(kFrames));
    std::vector<std::vector<float>> masterSum(2, std::vector<float>(kFrames));
    std::vector<float> driver[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<const float*> lists(kSources);
    for (auto _ : state) {
        for (int32_t s = 0; s < kSources; ++s)
            for (int32_t c = 0; c < 2; ++c) {
                float* out = sources[size_t(s * 2 + c)].data();
                for (int32_t i = 0; i < kFrames; ++i)
                    out[i] = float(s) + float(i) * 1e-3f;
            }
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t c = 0; c < 2; ++c) {
                int32_t n = 0;
                for (int32_t s = g; s < kSources; s += kGroups)
                    lists[size_t(n++)] = sources[size_t(s * 2 + c)].data();
                dsp.mixDown(kFrames, lists.data(), groupSums[size_t(g * 2 + c)].data(), n, 1.0f);
            }
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t g = 0; g < kGroups; ++g)
                lists[size_t(g)] = groupSums[size_t(g * 2 + c)].data();
            dsp.mixDown(kFrames, lists.data(), masterSum[size_t(c)].data(), kGroups, 1.0f);
            std::fill(driver[c].begin(), driver[c].end(), 0.0f);
            dsp.mixWithGain(kFrames, masterSum[size_t(c)].data(), driver[c].data(), 1.0f);
        }
        benchmark::DoNotOptimize(driver[0].data());
    }
}

// A unit that keeps its thread busy for a given time.
class BusyUnit : public ZykProcessUnit {
public:
    explicit BusyUnit(int64_t nanoseconds) : ZykProcessUnit("busy"), m_nanoseconds(nanoseconds) {}
    bool process() override
    {
        if (m_nanoseconds <= 0)
            return true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(m_nanoseconds);
        while (std::chrono::steady_clock::now() < until) {
        }
        return true;
    }

private:
    int64_t m_nanoseconds;
};

void runUnits(benchmark::State& state, int64_t nanoseconds)
{
    const auto workers = static_cast<int32_t>(state.range(0));
    std::vector<std::unique_ptr<BusyUnit>> units;
    std::vector<ZykProcessUnit*> list;
    for (int32_t u = 0; u < 64; ++u) {
        units.push_back(std::make_unique<BusyUnit>(nanoseconds));
        list.push_back(units.back().get());
    }
    ZykProcessRoot root;
    root.setDriverFormat(48000.0, kFrames);
    root.suspendEngine();
    root.setUnitList(list);
    if (root.setWorkerCount(workers) != workers) {
        state.SkipWithError("workers could not start");
        return;
    }
    (void)root.requestResume();
    root.setProcessing(true);
    root.driverCallback();
    for (auto _ : state)
        root.driverCallback();
    root.suspendEngine();
    (void)root.setWorkerCount(0);
}

void BM_EngineUnits50us(benchmark::State& state)
{
    runUnits(state, 50000);
}

void BM_EngineUnitsEmpty(benchmark::State& state)
{
    runUnits(state, 0);
}

} // namespace

BENCHMARK(BM_EngineGraph_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineGraph_handloop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineUnits50us)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineUnitsEmpty)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace enginegraph
