// The engine's block at 64 frames and 48 kHz (a period of 1.333 ms): 128 stereo channels, each
// reading its own pair of driver inputs, each with a pass-through insert and a send to an effect
// bus, into 4 group channels; the effect return into the first group; the groups into the output
// channel, the one source of the driver output. Against a plain loop doing the same copies, gains
// and sums in the same run. Then the empty graph's driver block, and the engine's clock against
// clock_gettime.
//
// Both sides move the same samples through the same amount of memory. The plain loop once copied
// one hot input into one reused buffer 128 times, all inside L1, while the engine read 128
// distinct inputs and kept a buffer per channel, and the graph had no insert. Now every channel
// has its own two inputs (distinct values, so nothing folds) on both sides, the loop copies them
// into that channel's own buffers, copies them again as the insert does, and adds them with the
// fader gain (and the send level) folded into the sums, as a hand-written mix would. The groups
// also went straight into the driver output, which takes one source: only the first group was
// heard. They now meet in an output channel, and the graph's mix is checked before timing.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

#include "benchaudioport.h"
#include "studio/slots/apluginslot.h"
#include "studio/slots/asendslot.h"
#include "studio/slots/aslotfolder.h"

namespace engine_graph_bench {

namespace {

constexpr int32_t kFrames = 64;
constexpr int32_t kChannels = 128;
constexpr int32_t kGroups = 4;

constexpr float kGain = 0.5f;
constexpr float kSendLevel = 0.25f;

// The value of channel k's input c: distinct for every input.
float graphInputValue(int32_t k, int32_t c)
{
    return 0.25f + 1e-3f * float(k * 2 + c);
}

struct InputChannel {
    ZykOpWexilInputBus in{"In"};
    benchaudioport::PassThrough insert;
    ASlotFolder inserts{"Inserts"}, sends{"Sends"};
    std::unique_ptr<ZykProcessChannel> unit;
};

struct BigGraph {
    ZykProcessRoot root;
    PDevice card{"Card", "Card"};
    std::vector<benchaudioport::Port*> capture;
    benchaudioport::Port* playback[2] = {};
    ZykOpWexilOutputBus driverOut{"Main"};
    ZykProcessUnit driverUnit{"driver"};
    // The output channel: the groups' destination, and the driver output's one source.
    ZykOpBus output{"Output", ZykOpBus::kDefault};
    ZykProcessChannel outputChannel{"output", nullptr, 0};
    ZykOpBus fx{"FX", ZykOpBus::kEffect};
    ZykProcessChannel fxReturn{"fx", nullptr, 0};
    std::vector<std::unique_ptr<ZykOpBus>> groupBuses;
    std::vector<std::unique_ptr<ZykProcessChannel>> groups;
    std::vector<std::unique_ptr<InputChannel>> channels;

    BigGraph()
    {
        for (int32_t k = 0; k < kChannels; ++k)
            for (int32_t c = 0; c < 2; ++c) {
                capture.push_back(
                    new benchaudioport::Port(&card, "In", false, c + 1, kFrames, graphInputValue(k, c), false));
                (void)card.addOutput(capture.back(), false);
            }
        for (int32_t c = 0; c < 2; ++c) {
            playback[c] = new benchaudioport::Port(&card, c ? "Out 2" : "Out 1", true, c + 1, kFrames, 0.25f, true);
            (void)card.addInput(playback[c], false);
        }
        driverOut.configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
        for (int32_t c = 0; c < 2; ++c)
            (void)driverOut.getPin(c)->connect(playback[c]);
        driverUnit.addChild(&driverOut);
        output.configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
        outputChannel.setInputOperator(&output);
        outputChannel.configureArrangement(benchaudioport::stereo());
        outputChannel.setOutputBus(&driverOut);
        for (int32_t g = 0; g < kGroups; ++g) {
            groupBuses.push_back(std::make_unique<ZykOpBus>("Group", ZykOpBus::kGroup));
            groupBuses.back()->configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
            groups.push_back(std::make_unique<ZykProcessChannel>("group", nullptr, 0));
            groups.back()->setInputOperator(groupBuses.back().get());
            groups.back()->configureArrangement(benchaudioport::stereo());
            groups.back()->setOutputBus(&output);
        }
        fx.configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
        fxReturn.setInputOperator(&fx);
        fxReturn.configureArrangement(benchaudioport::stereo());
        fxReturn.setOutputBus(groupBuses.front().get());
        for (int32_t k = 0; k < kChannels; ++k) {
            auto channel = std::make_unique<InputChannel>();
            channel->in.configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
            for (int32_t c = 0; c < 2; ++c)
                (void)channel->in.getPin(c)->connect(capture[size_t(k * 2 + c)]);
            channel->inserts.addPluginSlot()->setEffect(&channel->insert);
            ASendSlot* send = channel->sends.addSendSlot(IZykChannelSlot::kSend, false);
            send->setLevel(kSendLevel);
            send->setDestinationBus(&fx);
            channel->unit = std::make_unique<ZykProcessChannel>("channel", nullptr, &channel->inserts, &channel->sends,
                                                                nullptr, nullptr, false, false, nullptr, nullptr);
            channel->unit->setInputOperator(&channel->in);
            channel->unit->configureArrangement(benchaudioport::stereo());
            channel->unit->setOutputBus(groupBuses[size_t(k % kGroups)].get());
            channel->unit->setMainGain(kGain);
            channels.push_back(std::move(channel));
        }
        std::vector<ZykProcessUnit*> units;
        for (auto& c : channels)
            units.push_back(c->unit.get());
        units.push_back(&fxReturn);
        for (auto& g : groups)
            units.push_back(g.get());
        units.push_back(&outputChannel);
        units.push_back(&driverUnit);
        root.setDriverFormat(48000.0, kFrames);
        root.suspendEngine();
        (void)root.setUnitList(units);
        (void)root.requestResume();
        (void)root.setProcessing(true);
    }
    ~BigGraph()
    {
        (void)root.setProcessing(false);
        for (auto& c : channels)
            c->unit.reset();
    }
    void block(int64_t position)
    {
        for (int32_t c = 0; c < 2; ++c)
            std::fill(playback[c]->m_buffer.begin(), playback[c]->m_buffer.end(), 0.0f);
        (void)root.processBlock(0, position, 0);
    }
};

void BM_EngineGraph128_ours(benchmark::State& state)
{
    BigGraph graph;
    int64_t position = 0;
    for (int32_t i = 0; i < 8; ++i, position += kFrames)
        graph.block(position);
    // The graph must deliver the mix the plain loop computes (post-fader sends, returned at unity).
    for (int32_t c = 0; c < 2; ++c) {
        double expected = 0.0;
        for (int32_t k = 0; k < kChannels; ++k)
            expected += double(graphInputValue(k, c)) * kGain * (1.0 + kSendLevel);
        if (std::abs(double(graph.playback[c]->m_buffer[kFrames - 1]) - expected) > 1e-3 * expected) {
            state.SkipWithError("the graph does not deliver its mix");
            return;
        }
    }
    for (auto _ : state) {
        graph.block(position);
        position += kFrames;
        benchmark::DoNotOptimize(graph.playback[0]->m_buffer.data());
    }
    state.counters["period_us"] = 1e6 * kFrames / 48000.0;
    state.counters["anchor_us"] = 0.25 * 1e6 * kFrames / 48000.0;
}

// The same samples by hand: each channel copies its two driver inputs into its own buffers, copies
// them on as the insert does, and adds them at its fader gain into its group and, after the fader,
// at its send level into the effect bus; the effect return joins the first group; the groups are
// summed into the output, and the output is added into the driver's buffers.
void BM_EngineGraph128_plainloop(benchmark::State& state)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const auto buffers = [](size_t count) { return std::vector<std::vector<float>>(count, std::vector<float>(kFrames)); };
    std::vector<std::vector<float>> input = buffers(size_t(kChannels) * 2);
    for (int32_t k = 0; k < kChannels; ++k)
        for (int32_t c = 0; c < 2; ++c)
            std::fill(input[size_t(k * 2 + c)].begin(), input[size_t(k * 2 + c)].end(), graphInputValue(k, c));
    std::vector<std::vector<float>> channelIn = buffers(size_t(kChannels) * 2);
    std::vector<std::vector<float>> insertOut = buffers(size_t(kChannels) * 2);
    std::vector<std::vector<float>> groupSums = buffers(size_t(kGroups) * 2);
    std::vector<std::vector<float>> fxSum = buffers(2);
    std::vector<std::vector<float>> outputSum = buffers(2);
    std::vector<std::vector<float>> driver = buffers(2);
    for (auto _ : state) {
        for (auto& g : groupSums)
            std::fill(g.begin(), g.end(), 0.0f);
        for (auto& f : fxSum)
            std::fill(f.begin(), f.end(), 0.0f);
        for (int32_t k = 0; k < kChannels; ++k)
            for (int32_t c = 0; c < 2; ++c) {
                const auto b = size_t(k * 2 + c);
                dsp.copyFloats(kFrames, input[b].data(), channelIn[b].data());
                dsp.copyFloats(kFrames, channelIn[b].data(), insertOut[b].data());
                dsp.mixWithGain(kFrames, insertOut[b].data(), fxSum[size_t(c)].data(), kGain * kSendLevel);
                dsp.mixWithGain(kFrames, insertOut[b].data(), groupSums[size_t((k % kGroups) * 2 + c)].data(), kGain);
            }
        for (int32_t c = 0; c < 2; ++c) {
            dsp.mixWithGain(kFrames, fxSum[size_t(c)].data(), groupSums[size_t(c)].data(), 1.0f);
            std::fill(outputSum[size_t(c)].begin(), outputSum[size_t(c)].end(), 0.0f);
            for (int32_t g = 0; g < kGroups; ++g)
                dsp.mixWithGain(kFrames, groupSums[size_t(g * 2 + c)].data(), outputSum[size_t(c)].data(), 1.0f);
            std::fill(driver[size_t(c)].begin(), driver[size_t(c)].end(), 0.0f);
            dsp.mixWithGain(kFrames, outputSum[size_t(c)].data(), driver[size_t(c)].data(), 1.0f);
        }
        benchmark::DoNotOptimize(driver[0].data());
    }
}

// The anchor: at most 2 us for a driver block with nothing to run.
void BM_EngineEmptyGraph_processBlock(benchmark::State& state)
{
    ZykProcessRoot root;
    root.setDriverFormat(48000.0, kFrames);
    root.suspendEngine();
    (void)root.requestResume();
    (void)root.setProcessing(true);
    int64_t position = 0;
    for (auto _ : state) {
        (void)root.processBlock(position * 1000, position, 0);
        position += kFrames;
    }
    (void)root.setProcessing(false);
}

void BM_EngineClock_getNanoseconds(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ZykProcessTimer::getNanoseconds());
}

void BM_EngineClock_clock_gettime(benchmark::State& state)
{
    for (auto _ : state) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}

} // namespace

BENCHMARK(BM_EngineGraph128_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineGraph128_plainloop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineEmptyGraph_processBlock)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EngineClock_getNanoseconds)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EngineClock_clock_gettime)->Unit(benchmark::kNanosecond);

} // namespace engine_graph_bench
