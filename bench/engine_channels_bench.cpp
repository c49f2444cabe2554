// The engine's block at 64 frames and 48 kHz (a period of 1.333 ms; the anchor: at most a quarter of
// it on one core, and within 3x of a plain loop): 128 stereo channels made with their slots, each
// with a pass-through insert and a send to the effect bus, into 4 groups; the effect return into
// the first group; the groups into the driver outputs' unit. The plain loop does the same copies,
// gains and sums in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesswexiloutputs.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

#include "benchaudioport.h"
#include "studio/slots/apluginslot.h"
#include "studio/slots/asendslot.h"
#include "studio/slots/aslotfolder.h"

namespace engine_channels_bench {

namespace {

constexpr int32_t kFrames = 64;
constexpr int32_t kChannels = 128;
constexpr int32_t kGroups = 4;

struct SlotChannel {
    ZykOpWexilInputBus in{"In"};
    benchaudioport::PassThrough insert;
    ASlotFolder inserts{"Inserts"}, sends{"Sends"};
    std::unique_ptr<ZykProcessChannel> unit;
};

struct SlotGraph {
    ZykProcessRoot root;
    PDevice card{"Card", "Card"};
    benchaudioport::Port* capture[2] = {};
    benchaudioport::Port* playback[2] = {};
    ZykProcessWexilOutputs outputUnit{"Main", 0};
    ZykOpBus fx{"FX", ZykOpBus::kEffect};
    ZykProcessChannel fxReturn{"fx", nullptr, 0};
    std::vector<std::unique_ptr<ZykOpBus>> groupBuses;
    std::vector<std::unique_ptr<ZykProcessChannel>> groups;
    std::vector<std::unique_ptr<SlotChannel>> channels;

    SlotGraph()
    {
        for (int32_t c = 0; c < 2; ++c) {
            capture[c] = new benchaudioport::Port(&card, c ? "In 2" : "In 1", false, c + 1, kFrames, 0.25f, true);
            (void)card.addOutput(capture[c], false);
            playback[c] = new benchaudioport::Port(&card, c ? "Out 2" : "Out 1", true, c + 1, kFrames, 0.25f, true);
            (void)card.addInput(playback[c], false);
        }
        ZykOpWexilOutputBus* output = outputUnit.getOutputBus();
        output->configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
        for (int32_t c = 0; c < 2; ++c)
            (void)output->getPin(c)->connect(playback[c]);
        for (int32_t g = 0; g < kGroups; ++g) {
            groupBuses.push_back(std::make_unique<ZykOpBus>("Group", ZykOpBus::kGroup));
            groupBuses.back()->configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
            groups.push_back(std::make_unique<ZykProcessChannel>("group", nullptr, 0));
            groups.back()->setInputOperator(groupBuses.back().get());
            groups.back()->configureArrangement(benchaudioport::stereo());
            groups.back()->setOutputBus(output);
        }
        fx.configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
        fxReturn.setInputOperator(&fx);
        fxReturn.configureArrangement(benchaudioport::stereo());
        fxReturn.setOutputBus(groupBuses.front().get());
        for (int32_t k = 0; k < kChannels; ++k) {
            auto channel = std::make_unique<SlotChannel>();
            channel->in.configureArrangements(benchaudioport::stereo(), benchaudioport::stereo());
            for (int32_t c = 0; c < 2; ++c)
                (void)channel->in.getPin(c)->connect(capture[c]);
            channel->inserts.addPluginSlot()->setEffect(&channel->insert);
            ASendSlot* send = channel->sends.addSendSlot(IZykChannelSlot::kSend, false);
            send->setLevel(0.25f);
            send->setDestinationBus(&fx);
            channel->unit = std::make_unique<ZykProcessChannel>("channel", nullptr, &channel->inserts, &channel->sends,
                                                                nullptr, nullptr, false, false, nullptr, nullptr);
            channel->unit->setInputOperator(&channel->in);
            channel->unit->configureArrangement(benchaudioport::stereo());
            channel->unit->setOutputBus(groupBuses[size_t(k % kGroups)].get());
            channel->unit->setMainGain(0.5f);
            channels.push_back(std::move(channel));
        }
        std::vector<ZykProcessUnit*> units;
        for (auto& c : channels)
            units.push_back(c->unit.get());
        units.push_back(&fxReturn);
        for (auto& g : groups)
            units.push_back(g.get());
        units.push_back(&outputUnit);
        root.setDriverFormat(48000.0, kFrames);
        root.suspendEngine();
        (void)root.setUnitList(units);
        (void)root.requestResume();
        (void)root.setProcessing(true);
    }
    ~SlotGraph()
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

void BM_EngineChannels128_ours(benchmark::State& state)
{
    SlotGraph graph;
    int64_t position = 0;
    for (int32_t i = 0; i < 8; ++i, position += kFrames)
        graph.block(position);
    for (auto _ : state) {
        graph.block(position);
        position += kFrames;
        benchmark::DoNotOptimize(graph.playback[0]->m_buffer.data());
    }
    state.counters["period_us"] = 1e6 * kFrames / 48000.0;
    state.counters["anchor_us"] = 0.25 * 1e6 * kFrames / 48000.0;
}

// The same samples by hand: each channel copies its inputs, copies them through the insert,
// applies its gain, adds its send into the effect bus and its output into its group; the effect
// return joins the first group; the groups are added into the driver's buffers.
void BM_EngineChannels128_plainloop(benchmark::State& state)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    std::vector<float> input[2] = {std::vector<float>(kFrames, 0.25f), std::vector<float>(kFrames, 0.25f)};
    std::vector<std::vector<float>> chain(4, std::vector<float>(kFrames));
    std::vector<std::vector<float>> groupSums(size_t(kGroups) * 2, std::vector<float>(kFrames));
    std::vector<float> fxSum[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> driver[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (auto _ : state) {
        for (auto& g : groupSums)
            std::fill(g.begin(), g.end(), 0.0f);
        for (int32_t c = 0; c < 2; ++c)
            std::fill(fxSum[c].begin(), fxSum[c].end(), 0.0f);
        for (int32_t k = 0; k < kChannels; ++k)
            for (int32_t c = 0; c < 2; ++c) {
                dsp.copyFloats(kFrames, input[c].data(), chain[size_t(c)].data());
                dsp.copyFloats(kFrames, chain[size_t(c)].data(), chain[size_t(c + 2)].data());
                dsp.mixWithGain(kFrames, chain[size_t(c + 2)].data(), fxSum[c].data(), 0.125f);
                dsp.mixWithGain(kFrames, chain[size_t(c + 2)].data(), groupSums[size_t((k % kGroups) * 2 + c)].data(),
                                0.5f);
            }
        for (int32_t c = 0; c < 2; ++c) {
            dsp.mixWithGain(kFrames, fxSum[c].data(), groupSums[size_t(c)].data(), 1.0f);
            std::fill(driver[c].begin(), driver[c].end(), 0.0f);
            for (int32_t g = 0; g < kGroups; ++g)
                dsp.mixWithGain(kFrames, groupSums[size_t(g * 2 + c)].data(), driver[c].data(), 1.0f);
        }
        benchmark::DoNotOptimize(driver[0].data());
    }
}

} // namespace

BENCHMARK(BM_EngineChannels128_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineChannels128_plainloop)->Unit(benchmark::kMicrosecond);

} // namespace engine_channels_bench
