// The offline mixdown of 32 stereo 16-bit 44.1 kHz tracks of 60 s, each at gain 0.9, exported by the
// export run into one 16-bit WAVE file, beside `sox -m` and `ecasound` mixing the same files with the
// same gains to the same format, all in one run. Target: at most half the time of the faster peer,
// and the same mix within one LSB (the counter max_lsb). A peer that is not installed is skipped.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "project/audio/audioaccessor.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/engine/export/paudioexport.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"

#include "benchpreload.h"
#include "studio/ports/aspeakerarrangement.h"
#include "transport/time/tgtransport.h"

namespace engine_export_bench {

namespace {

constexpr int32_t kTracks = 32;
constexpr double kRate = 44100.0;
constexpr int32_t kSeconds = 60;

bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The 32 source files, made once per run with sox.
struct Material {
    std::string folder;
    bool ready = false;
    Material()
    {
        folder = std::filesystem::temp_directory_path().string() + "/exportbench-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        if (!haveTool("sox"))
            return;
        ready = true;
        for (int32_t i = 0; i < kTracks && ready; ++i) {
            const std::string cmd = "sox -D -n -r 44100 -b 16 -c 2 '" + file(i) + "' synth " +
                                    std::to_string(kSeconds) + " sine " + std::to_string(110 + 37 * i) +
                                    " sine " + std::to_string(220 + 23 * i) + " vol 0.02";
            ready = std::system(cmd.c_str()) == 0;
        }
    }
    ~Material() { std::filesystem::remove_all(folder); }
    std::string file(int32_t i) const { return folder + "/t" + std::to_string(i) + ".wav"; }
};

Material& material()
{
    static Material s_material;
    return s_material;
}

// Reads a WAVE file as float for the channel's loader; silence outside the file.
class FileTrack : public IAudioTrackSource {
public:
    explicit FileTrack(const std::string& path)
    {
        WaveFileHandler::registerHandler();
        auto p = Orvantide::IPtr<FNPath>::adopt(new FNPath(path.c_str(), FPath::kFile));
        m_file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(p.get(), false));
        m_accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(m_file.get(), 1, true));
        (void)m_accessor->setSampleSize(32);
        (void)m_accessor->setSampleFormat(2);
        (void)m_accessor->setFrameSize(8);
        m_frames = m_accessor->getFrameCount();
    }
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        const int32_t frames = int32_t(to - from);
        m_interleaved.resize(size_t(frames) * 2);
        std::fill(m_interleaved.begin(), m_interleaved.end(), 0.0f);
        const int64_t first = std::max<int64_t>(from, 0), last = std::min<int64_t>(to, m_frames);
        if (last > first) {
            (void)m_accessor->setPosition(first);
            (void)m_accessor->read(int32_t(last - first), m_interleaved.data() + (first - from) * 2);
        }
        for (int32_t c = 0; c < channels && c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                buffers[c][i] = m_interleaved[size_t(i) * 2 + size_t(c)];
        return frames;
    }

private:
    Orvantide::IPtr<AudioFile> m_file;
    Orvantide::IPtr<AudioAccessor> m_accessor;
    std::vector<float> m_interleaved;
    int64_t m_frames = 0;
};

ASpeakerArrangement stereoSpeakers()
{
    ASpeakerArrangement a(-1);
    a.appendSpeaker(1);
    a.appendSpeaker(2);
    return a;
}

// The mixer of the export tests at bench size, with one loader thread keeping every time buffer
// ahead of the engine.
struct MixdownRig {
    ZykProcessRoot root;
    std::vector<std::unique_ptr<FileTrack>> sources;
    ZykOpBus group{"Stereo In", ZykOpBus::kGroup};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    std::vector<ZYKAudioChannel*> tracks;
    std::atomic<bool> stop{false};
    std::thread loader;

    MixdownRig()
    {
        const ASpeakerArrangement speakers = stereoSpeakers();
        // The transport's own thread executes its commands outside offline mode.
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(speakers, speakers);
        std::vector<ZykProcessUnit*> units;
        for (int32_t i = 0; i < kTracks; ++i) {
            const std::string name = "Audio " + std::to_string(i + 1);
            auto* track = new ZYKAudioChannel(name.c_str(), name.c_str());
            (void)mixer->addChannel(track);
            sources.push_back(std::make_unique<FileTrack>(material().file(i)));
            track->setTrackSource(sources.back().get());
            ZykProcessChannel* unit = track->createProcessUnit(0);
            unit->configureArrangement(speakers);
            track->createMainOperator(speakers);
            track->setOutputBus(&group);
            unit->setMainGain(0.9f);
            track->setBufferSeconds(3.0, kRate);
            tracks.push_back(track);
            units.push_back(unit);
        }
        auto* output = new ZYKChannel("Stereo Out", "Stereo Out", 8);
        (void)mixer->addChannel(output);
        output->createProcessUnit(0)->configureArrangement(speakers);
        output->setInputBus(&group);
        auto* exportChannel = new ZYKChannel("Export", "Export", 8);
        (void)mixer->addChannel(exportChannel);
        exportChannel->createProcessUnit(0)->configureArrangement(speakers);
        units.push_back(output->getProcessUnit());
        units.push_back(exportChannel->getProcessUnit());
        root.setDriverFormat(kRate, 1024);
        root.suspendEngine();
        root.setUnitList(units);
        (void)root.requestResume();
        root.setProcessing(true);
        loader = std::thread([this] { benchpreload::keepTracksFilled(root, tracks, stop); });
    }
    ~MixdownRig()
    {
        stop = true;
        loader.join();
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
    }
};

void addBuffers(ZykChannelExporter& exporter, void* rig)
{
    auto* r = static_cast<MixdownRig*>(rig);
    exporter.setTransport(r->transport.get());
    for (ZYKAudioChannel* t : r->tracks)
        exporter.addPlayingBuffer(&t->getTimeBuffer());
}

std::vector<float> soxRead(const std::string& path)
{
    std::vector<float> out;
    if (FILE* pipe = ::popen(("sox '" + path + "' -t f32 - 2>/dev/null").c_str(), "r")) {
        float block[8192];
        size_t n = 0;
        while ((n = std::fread(block, sizeof(float), 8192, pipe)) > 0)
            out.insert(out.end(), block, block + n);
        ::pclose(pipe);
    }
    return out;
}

// Differences in 16-bit steps between two files over the frames both hold.
double maxLsb(const std::string& a, const std::string& b)
{
    const auto x = soxRead(a), y = soxRead(b);
    if (x.empty() || y.empty())
        return -1.0;
    double worst = 0.0;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        worst = std::max(worst, std::fabs(double(x[i]) - double(y[i])) * 32768.0);
    return worst;
}

void BM_Mixdown32Tracks_ours(benchmark::State& state)
{
    if (!material().ready) {
        state.SkipWithError("sox is needed to make the tracks");
        return;
    }
    MixdownRig rig;
    for (auto _ : state) {
        PAudioExport run;
        run.setMixer(rig.mixer.get());
        run.setProjectRate(kRate);
        run.setRange(0.0, double(kSeconds));
        PAudioExportController& c = run.getController();
        c.path = material().folder;
        c.fileName = "ours";
        c.outputChannel = "Stereo Out";
        c.bitDepth = 16;
        std::filesystem::remove(material().folder + "/ours.wav");
        run.setExporterSetup(&addBuffers, &rig);
        if (!run.exportMixdown()) {
            state.SkipWithError(run.getLastMessage());
            return;
        }
    }
    if (haveTool("sox") && std::filesystem::exists(material().folder + "/sox.wav"))
        state.counters["max_lsb"] = maxLsb(material().folder + "/ours.wav", material().folder + "/sox.wav");
}

void BM_Mixdown32Tracks_sox(benchmark::State& state)
{
    if (!material().ready) {
        state.SkipWithError("sox is needed to make the tracks");
        return;
    }
    std::string cmd = "sox -D -m";
    for (int32_t i = 0; i < kTracks; ++i)
        cmd += " -v 0.9 '" + material().file(i) + "'";
    cmd += " -b 16 '" + material().folder + "/sox.wav'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("sox failed");
}

void BM_Mixdown32Tracks_ecasound(benchmark::State& state)
{
    if (!material().ready || !haveTool("ecasound")) {
        state.SkipWithError("ecasound is not installed");
        return;
    }
    std::string cmd = "ecasound -q -z:mixmode,sum";
    for (int32_t i = 0; i < kTracks; ++i)
        cmd += " -a:" + std::to_string(i + 1) + " -i '" + material().file(i) + "' -ea:90";
    cmd += " -a:all -f:s16_le,2,44100 -o '" + material().folder + "/eca.wav' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ecasound failed");
}

} // namespace

// The peers first, so that the comparison counter finds sox's file.
BENCHMARK(BM_Mixdown32Tracks_sox)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Mixdown32Tracks_ecasound)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Mixdown32Tracks_ours)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace engine_export_bench
