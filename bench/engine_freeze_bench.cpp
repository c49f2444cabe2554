// The offline freeze of 8 stereo channels over 60 s (each track falls silent at the range end, so
// the render runs 10 s past it), against real time: the counter realtime_x is the 60 s of the range
// over the time the freeze took. Target: at least 100x real time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "studio/engine/export/zykfreezeexporter.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"

#include "benchpreload.h"
#include "studio/ports/aspeakerarrangement.h"
#include "transport/time/tgtransport.h"

namespace engine_freeze_bench {

constexpr int32_t kChannels = 8;
constexpr double kRate = 44100.0;
constexpr double kSeconds = 60.0;

// A tone until the range end, silence after it; read from a table, so that making the source costs
// next to nothing beside the freeze.
class FreezeBenchTone : public IAudioTrackSource {
public:
    static constexpr int32_t kPeriod = 4096;
    explicit FreezeBenchTone(int32_t index) : m_table(kPeriod)
    {
        for (int32_t i = 0; i < kPeriod; ++i)
            m_table[size_t(i)] = float(0.2 * std::sin(6.283185307179586 * (index + 1) * i / kPeriod));
    }
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        const int64_t end = int64_t(kSeconds * kRate);
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i) {
                const int64_t p = from + i;
                buffers[c][i] = p >= 0 && p < end ? m_table[size_t((p + c * 512) % kPeriod)] : 0.0f;
            }
        return int32_t(to - from);
    }

private:
    std::vector<float> m_table;
};

class FreezeBenchAlerts : public IAlertHandler {
public:
    FreezeBenchAlerts() { setAlertHandler(this); }
    ~FreezeBenchAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char*) override {}
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return 0; }
};

ASpeakerArrangement freezeBenchStereo()
{
    ASpeakerArrangement a(-1);
    a.appendSpeaker(1);
    a.appendSpeaker(2);
    return a;
}

// Eight audio channels into a group and an output, with one loader thread keeping every time buffer
// ahead of the engine, as the preload does.
struct FreezeBenchRig {
    ZykProcessRoot root;
    std::vector<std::unique_ptr<FreezeBenchTone>> sources;
    ZykOpBus group{"Stereo In", ZykOpBus::kGroup};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    std::vector<ZYKAudioChannel*> tracks;
    std::atomic<bool> stop{false};
    std::thread loader;
    std::string folder;

    FreezeBenchRig()
    {
        const ASpeakerArrangement speakers = freezeBenchStereo();
        folder = std::filesystem::temp_directory_path().string() + "/freezebench-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(speakers, speakers);
        std::vector<ZykProcessUnit*> units;
        for (int32_t i = 0; i < kChannels; ++i) {
            const std::string name = "Audio " + std::to_string(i + 1);
            auto* track = new ZYKAudioChannel(name.c_str(), name.c_str());
            (void)mixer->addChannel(track);
            sources.push_back(std::make_unique<FreezeBenchTone>(i));
            track->setTrackSource(sources.back().get());
            ZykProcessChannel* unit = track->createProcessUnit(0);
            unit->configureArrangement(speakers);
            track->createMainOperator(speakers);
            track->setOutputBus(&group);
            track->setBufferSeconds(3.0, kRate);
            tracks.push_back(track);
            units.push_back(unit);
        }
        auto* output = new ZYKChannel("Stereo Out", "Stereo Out", 8);
        (void)mixer->addChannel(output);
        output->createProcessUnit(0)->configureArrangement(speakers);
        output->setInputBus(&group);
        units.push_back(output->getProcessUnit());
        root.setDriverFormat(kRate, 1024);
        root.suspendEngine();
        root.setUnitList(units);
        (void)root.requestResume();
        root.setProcessing(true);
        loader = std::thread([this] { benchpreload::keepTracksFilled(root, tracks, stop); });
    }
    ~FreezeBenchRig()
    {
        stop = true;
        loader.join();
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        std::filesystem::remove_all(folder);
    }
};

void BM_Freeze8StereoChannels60s_ours(benchmark::State& state)
{
    FreezeBenchAlerts alerts;
    FreezeBenchRig rig;
    double seconds = 0.0;
    for (auto _ : state) {
        ZykChannelFreezeExporter exporter(rig.folder.c_str());
        exporter.setMixer(rig.mixer.get());
        exporter.setTransport(rig.transport.get());
        for (ZYKAudioChannel* t : rig.tracks)
            exporter.addChannel(t);
        const auto begin = std::chrono::steady_clock::now();
        if (!exporter.freeze(0.0, kSeconds, 0.0, false)) {
            state.SkipWithError(exporter.getFailureMessage());
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Frozen channels play their files: they go back to their chains before the next freeze.
        for (ZYKAudioChannel* t : rig.tracks)
            t->takeFreezeFile(nullptr);
        std::filesystem::remove_all(rig.folder + "/Freeze");
    }
    // The anchor is real time: the range's length over the time the freeze took.
    state.counters["realtime_x"] = seconds > 0.0 ? kSeconds * double(state.iterations()) / seconds : 0.0;
}
BENCHMARK(BM_Freeze8StereoChannels60s_ours)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace engine_freeze_bench
