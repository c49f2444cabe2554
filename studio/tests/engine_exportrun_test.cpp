#include "studio/engine/export/paudioexport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/dialog/ialerthandler.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykoptrack.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace engine_exportrun_test {

using namespace enginetest;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

float toneSample(int32_t track, int32_t channel, int64_t position)
{
    return float(0.2 * std::sin(0.001 * double(position) * (track + 1) + 0.7 * channel));
}

class ToneTrack : public IAudioTrackSource {
public:
    explicit ToneTrack(int32_t index) : m_index(index) {}
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = toneSample(m_index, c, from + i);
        return int32_t(to - from);
    }

private:
    int32_t m_index;
};

// Answers alerts as scripted and keeps what was shown.
class ScriptedAlerts : public IAlertHandler {
public:
    ScriptedAlerts() { setAlertHandler(this); }
    ~ScriptedAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.push_back(message);
        return answer;
    }
    std::vector<std::string> shown;
    int32_t answer = 0;
};

struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        static int s_count = 0;
        const char* base = std::getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/exportrun-" + std::to_string(::getpid()) + "-" +
               std::to_string(s_count++);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Audio channels playing generated tones at gain 0.9 into a stereo output channel whose output
// is a driver bus; the mixer's "Export" channel; a transport; an offline-capable root.
struct ExportRig {
    // Declared so that the mixer and its channels go first, the buses and sources they use after.
    ZykProcessRoot root;
    std::vector<std::unique_ptr<ToneTrack>> sources;
    ZykOpBus group{"Stereo In", ZykOpBus::kGroup};
    ZykOpBus driver{"Stereo Out", ZykOpBus::kDriverOutput};
    ZykProcessUnit driverUnit{"driver"};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    std::vector<ZYKAudioChannel*> tracks;
    ZYKChannel* output = nullptr;
    ZYKChannel* exportChannel = nullptr;

    ExportRig(int32_t trackCount, const ASpeakerArrangement& speakers)
    {
        ZykProcessTimer::getInstance().reset();
        // The transport's own thread executes its commands outside offline mode.
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(speakers, speakers);
        driver.configureArrangements(speakers, speakers);
        driverUnit.addChild(&driver);
        std::vector<ZykProcessUnit*> units;
        for (int32_t i = 0; i < trackCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Audio %02d", i + 1);
            auto* track = new ZYKAudioChannel(name, name);
            EXPECT_TRUE(mixer->addChannel(track));
            sources.push_back(std::make_unique<ToneTrack>(i));
            track->setTrackSource(sources.back().get());
            ZykProcessChannel* unit = track->createProcessUnit(0);
            unit->configureArrangement(speakers);
            track->createMainOperator(speakers);
            track->setOutputBus(&group);
            unit->setMainGain(0.9f);
            track->setBufferSeconds(2.0, kRate);
            EXPECT_TRUE(track->getTimeBuffer().fill(0, int64_t(kRate)));
            tracks.push_back(track);
            units.push_back(unit);
        }
        output = new ZYKChannel("Stereo Out", "Stereo Out", 8);
        EXPECT_TRUE(mixer->addChannel(output));
        output->createProcessUnit(0)->configureArrangement(speakers);
        output->setInputBus(&group);
        output->setOutputBus(&driver);
        exportChannel = new ZYKChannel("Export", "Export", 8);
        EXPECT_TRUE(mixer->addChannel(exportChannel));
        exportChannel->createProcessUnit(0)->configureArrangement(speakers);
        units.push_back(output->getProcessUnit());
        units.push_back(exportChannel->getProcessUnit());
        units.push_back(&driverUnit);
        root.setDriverFormat(kRate, kBlock);
        root.suspendEngine();
        root.setUnitList(units);
        (void)root.requestResume();
        root.setProcessing(true);
    }
    ~ExportRig()
    {
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
    }
    // The mix the output channel carries at a position.
    float mixAt(int32_t channel, int64_t position) const
    {
        float sum = 0.0f;
        for (size_t t = 0; t < tracks.size(); ++t)
            sum += toneSample(int32_t(t), channel, position) * 0.9f;
        return sum;
    }
};

bool haveSox()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// The samples of a file as sox decodes them, interleaved floats.
std::vector<float> soxRead(const std::string& path, int32_t& channels)
{
    std::vector<float> out;
    const std::string info = "soxi -c '" + path + "'";
    FILE* p = ::popen(info.c_str(), "r");
    channels = 0;
    if (p) {
        if (std::fscanf(p, "%d", &channels) != 1)
            channels = 0;
        ::pclose(p);
    }
    const std::string cmd = "sox '" + path + "' -t f32 - 2>/dev/null";
    if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
        float block[4096];
        size_t n = 0;
        while ((n = std::fread(block, sizeof(float), 4096, pipe)) > 0)
            out.insert(out.end(), block, block + n);
        ::pclose(pipe);
    }
    return out;
}

PAudioExport& configure(PAudioExport& run, ExportRig& rig, const ScratchDir& dir, int32_t bits)
{
    run.setMixer(rig.mixer.get());
    run.setProjectRate(kRate);
    run.setRange(0.3, 0.5);
    PAudioExportController& c = run.getController();
    c.path = dir.path;
    c.fileName = "Mix";
    c.outputChannel = "Stereo Out";
    c.sampleRate = 44100;
    c.bitDepth = bits;
    return run;
}

void useTransport(ZykChannelExporter& exporter, void* rig)
{
    exporter.setTransport(static_cast<ExportRig*>(rig)->transport.get());
}

// A loader that follows the engine slowly: a piece of 2048 frames every few milliseconds, and that
// may cancel the export after some pieces.
struct SlowLoader {
    ExportRig& rig;
    int32_t delayMs;
    int32_t cancelAfter;
    std::atomic<ZykChannelExporter*> exporter{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> pieces{0};
    std::thread thread;

    SlowLoader(ExportRig& r, int32_t delay, int32_t cancelAfterPieces = -1)
        : rig(r), delayMs(delay), cancelAfter(cancelAfterPieces)
    {
        for (ZYKAudioChannel* t : rig.tracks)
            t->getTimeBuffer().invalidate();
        thread = std::thread([this] { run(); });
    }
    ~SlowLoader()
    {
        stop = true;
        thread.join();
    }
    void run()
    {
        while (!stop) {
            ZykChannelExporter* e = exporter.load();
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const int64_t p = rig.root.getSamplePosition();
            bool filled = false;
            for (ZYKAudioChannel* t : rig.tracks) {
                int64_t start = 0, end = 0;
                t->getTimeBuffer().getRange(start, end);
                if (end < p + 2 * kBlock || start > p) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                    const int64_t from = (start > p || end < p) ? p : end;
                    (void)t->getTimeBuffer().fill(from, from + 2048);
                    filled = true;
                }
            }
            if (filled && ++pieces == cancelAfter)
                e->cancel();
            if (!filled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static void setup(ZykChannelExporter& e, void* self)
    {
        auto* loader = static_cast<SlowLoader*>(self);
        e.setTransport(loader->rig.transport.get());
        for (ZYKAudioChannel* t : loader->rig.tracks)
            e.addPlayingBuffer(&t->getTimeBuffer());
        loader->exporter = &e;
    }
};

TEST(EngineExportRun, WritesTheMixInEveryDepthAsSoxReadsIt)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is needed";
    struct Case {
        int32_t bits;
        double tolerance;
    };
    const Case cases[] = {{16, 1.0 / 32768.0 + 1e-6}, {24, 1.0 / 8388608.0 + 1e-7}, {32, 1e-6}};
    for (const Case& c : cases) {
        ScriptedAlerts alerts;
        ScratchDir dir;
        ExportRig rig(3, stereo());
        PAudioExport run;
        configure(run, rig, dir, c.bits);
        run.setExporterSetup(&useTransport, &rig);
        ASSERT_TRUE(run.exportMixdown()) << c.bits << " bits: " << run.getLastMessage();
        ASSERT_EQ(run.getTargetPaths().size(), 1u);
        int32_t channels = 0;
        const auto samples = soxRead(dir.path + "/Mix.wav", channels);
        ASSERT_EQ(channels, 2);
        const int64_t first = int64_t(0.3 * kRate + 0.5);
        const int64_t frames = int64_t(std::ceil(0.5 * kRate)) - first;
        ASSERT_EQ(int64_t(samples.size()), frames * 2) << c.bits << " bits";
        for (int64_t i = 0; i < frames; ++i)
            for (int32_t ch = 0; ch < 2; ++ch)
                ASSERT_NEAR(samples[size_t(i * 2 + ch)], rig.mixAt(ch, first + i), c.tolerance)
                    << c.bits << " bits, frame " << i << " channel " << ch;
        EXPECT_EQ(run.getController().fileName, "Mix") << "no automatic renaming unless asked";
        EXPECT_TRUE(alerts.shown.empty());
        // The units, buses and mixer are as before.
        EXPECT_TRUE(rig.driverUnit.isEnabled());
        for (ZYKAudioChannel* t : rig.tracks)
            EXPECT_EQ(t->getOutputBus(), &rig.group);
        EXPECT_EQ(rig.output->getOutputBus(), &rig.driver);
        EXPECT_EQ(rig.exportChannel->getInputBus(), nullptr);
        EXPECT_EQ(rig.mixer->getMixerFlags() & ZYKMixerDevice::kMixerDisabled, 0u);
    }
}

TEST(EngineExportRun, SplitsAndMixesToMono)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is needed";
    ScriptedAlerts alerts;
    {
        ScratchDir dir;
        ExportRig rig(2, stereo());
        PAudioExport run;
        configure(run, rig, dir, 32);
        run.setExporterSetup(&useTransport, &rig);
        run.getController().setSplitChannels(true);
        ASSERT_TRUE(run.exportMixdown()) << run.getLastMessage();
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"Mix 00 (Left).wav", "Mix 01 (Right).wav"}));
        int32_t channels = 0;
        const auto right = soxRead(dir.path + "/Mix 01 (Right).wav", channels);
        EXPECT_EQ(channels, 1);
        ASSERT_FALSE(right.empty());
        EXPECT_NEAR(right[10], rig.mixAt(1, int64_t(0.3 * kRate + 0.5) + 10), 1e-6);
    }
    struct Mono {
        ASpeakerArrangement speakers;
        float gain;
    };
    const Mono monos[] = {{stereo(), 0.70710677f}, {speakers({1, 2, 3, 4}), 0.25f}};
    for (const Mono& m : monos) {
        ScratchDir dir;
        ExportRig rig(1, m.speakers);
        rig.mixer->setPanLaw(1);
        PAudioExport run;
        configure(run, rig, dir, 32);
        run.setExporterSetup(&useTransport, &rig);
        run.getController().setMonoExport(true);
        ASSERT_TRUE(run.exportMixdown()) << run.getLastMessage();
        int32_t channels = 0;
        const auto mono = soxRead(dir.path + "/Mix.wav", channels);
        EXPECT_EQ(channels, 1);
        const int64_t first = int64_t(0.3 * kRate + 0.5);
        ASSERT_GT(mono.size(), 100u);
        for (int64_t i = 0; i < 100; ++i) {
            float sum = 0.0f;
            for (int32_t ch = 0; ch < m.speakers.getSpeakerCount(); ++ch)
                sum += rig.mixAt(ch, first + i);
            ASSERT_NEAR(mono[size_t(i)], sum * m.gain, 1e-6) << m.speakers.getSpeakerCount() << " channels";
        }
    }
}

TEST(EngineExportRun, AFailedRunLeavesTheOldFileAndNoPartialOne)
{
    ScriptedAlerts alerts;
    ScratchDir dir;
    ExportRig rig(1, stereo());
    const std::string old = dir.path + "/Mix.wav";
    {
        std::ofstream(old, std::ios::binary) << "the user's own file";
    }
    {
        std::ofstream(dir.path + "/other.txt") << "untouched";
    }
    // The loader falls behind for good: the offline export must not write silence.
    rig.tracks[0]->getTimeBuffer().invalidate();
    (void)rig.transport->cycleRangeChanged(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 3.0));
    (void)rig.transport->waitForCommands();
    rig.transport->setCycle(true);
    const bool cycleBefore = rig.transport->isCycleOn();
    PAudioExport run;
    configure(run, rig, dir, 16);
    run.setExporterSetup(&useTransport, &rig);
    alerts.answer = 0;   // "Overwrite"
    EXPECT_FALSE(run.exportMixdown());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Mix.wav", "other.txt"}));
    std::ifstream in(old);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(text == "the user's own file") << "the old file was replaced (" << text.size() << " bytes)";
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back(), "An error occurred during the export!");
    EXPECT_EQ(rig.transport->isCycleOn(), cycleBefore) << "the cycle state comes back";
    EXPECT_TRUE(rig.driverUnit.isEnabled());
    EXPECT_TRUE(rig.tracks[0]->getProcessUnit()->isEnabled());
    EXPECT_EQ(rig.tracks[0]->getOutputBus(), &rig.group);

    // "Cancel" at the question leaves everything and shows no error.
    alerts.shown.clear();
    alerts.answer = 1;
    EXPECT_FALSE(run.exportMixdown());
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Mix.wav", "other.txt"}));
}

TEST(EngineExportRun, OfflineWaitsForASlowLoaderAndLeavesNoGap)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is needed";
    ScriptedAlerts alerts;
    ScratchDir dir;
    ExportRig rig(2, stereo());
    SlowLoader loader(rig, 15);
    PAudioExport run;
    configure(run, rig, dir, 32);
    run.setExporterSetup(&SlowLoader::setup, &loader);
    ASSERT_TRUE(run.exportMixdown()) << run.getLastMessage();
    EXPECT_GT(loader.pieces.load(), 3);
    int32_t channels = 0;
    const auto samples = soxRead(dir.path + "/Mix.wav", channels);
    const int64_t first = int64_t(0.3 * kRate + 0.5);
    ASSERT_EQ(int64_t(samples.size()), (int64_t(std::ceil(0.5 * kRate)) - first) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], rig.mixAt(int32_t(i % 2), first + int64_t(i / 2)), 1e-6) << "sample " << i;
}

TEST(EngineExportRun, ACancelOrARefusedWriteLeavesNoFile)
{
    {
        ScriptedAlerts alerts;
        ScratchDir dir;
        ExportRig rig(1, stereo());
        SlowLoader loader(rig, 2, 3);
        PAudioExport run;
        configure(run, rig, dir, 16);
        run.getController().setSplitChannels(true);
        run.setExporterSetup(&SlowLoader::setup, &loader);
        EXPECT_FALSE(run.exportMixdown());
        EXPECT_TRUE(alerts.shown.empty()) << "a cancel is no error";
        EXPECT_TRUE(dir.names().empty());
        EXPECT_TRUE(rig.driverUnit.isEnabled());
        EXPECT_EQ(rig.tracks[0]->getOutputBus(), &rig.group);
    }
    // The format's size limit reached part way: the run fails with its message.
    ScriptedAlerts alerts;
    ScratchDir dir;
    ExportRig rig(1, stereo());
    {
        std::ofstream(dir.path + "/other.txt") << "untouched";
    }
    PAudioExport run;
    configure(run, rig, dir, 24);
    run.setExporterSetup(&useTransport, &rig);
    run.setFileFrameLimit(3000);
    EXPECT_FALSE(run.exportMixdown());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], "An error occurred during the export!");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"other.txt"});
    EXPECT_EQ(rig.root.isOffline(), false);
}

TEST(EngineExportRun, RefusesBadSettingsBeforeAnyFile)
{
    struct Case {
        const char* what;
        int32_t bits;
        int32_t rate;
        const char* channel;
        int32_t formatChannels;
        bool mono;
        bool goneFolder;
        const char* message;
    };
    const Case cases[] = {
        {"a bit depth of 12", 12, 44100, "Stereo Out", 0, false, false, "File Format Setup Error"},
        {"a rate of 0", 16, 0, "Stereo Out", 0, false, false, "File Format Setup Error"},
        {"a stored channel that is gone", 16, 44100, "Bus 7", 0, false, false,
         "You have to select an output channel!"},
        {"a format insisting on stereo, mono chosen", 16, 44100, "Stereo Out", 2, true, false,
         "File Format Setup Error"},
        {"a folder that vanished", 16, 44100, "Stereo Out", 0, false, true, "Path is not valid"},
    };
    for (const Case& c : cases) {
        ScriptedAlerts alerts;
        ScratchDir dir;
        ExportRig rig(1, stereo());
        PAudioExport run;
        configure(run, rig, dir, c.bits);
        run.setExporterSetup(&useTransport, &rig);
        PAudioExportController& ctl = run.getController();
        ctl.sampleRate = c.rate;
        ctl.outputChannel = c.channel;
        ctl.formatChannels = c.formatChannels;
        ctl.setMonoExport(c.mono);
        if (c.goneFolder)
            ctl.path = dir.path + "/gone";
        EXPECT_FALSE(run.exportMixdown()) << c.what;
        ASSERT_EQ(alerts.shown.size(), 1u) << c.what;
        EXPECT_EQ(alerts.shown[0], c.message) << c.what;
        EXPECT_TRUE(dir.names().empty()) << c.what;
    }
}

TEST(EngineExportController, NamesSwitchesAndDefaults)
{
    struct Name {
        const char* before;
        const char* after;
    };
    const Name names[] = {{"Mix", "Mix 1"},      {"Mix 07", "Mix 08"},     {"Mix 09", "Mix 10"},
                          {"Take 99", "Take 100"}, {"Mix 000", "Mix 001"}, {"Mix 1", "Mix 2"}};
    for (const Name& n : names)
        EXPECT_EQ(PAudioExportController::incrementFileNameNumber(n.before), n.after) << n.before;

    PAudioExportController c;
    c.setSplitChannels(true);
    c.setMonoExport(true);
    EXPECT_FALSE(c.isSplitChannels());
    c.setSplitChannels(true);
    EXPECT_FALSE(c.isMonoExport());
    c.setImportAudioTrack(true);
    EXPECT_TRUE(c.isImportPool());
    c.setImportPool(false);
    EXPECT_FALSE(c.isImportAudioTrack());

    c.autoUpdateName = true;
    c.fileName = "Mix";
    c.path = "/music/a";
    c.exportSucceeded();
    c.exportSucceeded();
    EXPECT_EQ(c.fileName, "Mix 2");
    for (int32_t i = 0; i < 12; ++i)
        c.addRecentFolder("/f" + std::to_string(i));
    c.addRecentFolder("/f5");
    ASSERT_EQ(c.getRecentFolders().size(), 10u);
    EXPECT_EQ(c.getRecentFolders()[0], "/f5");
    EXPECT_EQ(c.getRecentFolders()[1], "/f11");

    c.bitDepth = 24;
    c.sampleRate = 96000;
    c.outputChannel = "Stereo Out";
    c.setImportAudioTrack(true);
    auto set = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    c.storeDefaults(*set);
    PAudioExportController back;
    back.restoreDefaults(*set);
    EXPECT_EQ(back.bitDepth, 24);
    EXPECT_EQ(back.sampleRate, 96000);
    EXPECT_EQ(back.fileName, "Mix 2");
    EXPECT_EQ(back.outputChannel, "Stereo Out");
    EXPECT_TRUE(back.isSplitChannels());
    EXPECT_TRUE(back.isImportAudioTrack());
    EXPECT_TRUE(back.autoUpdateName);
    EXPECT_EQ(back.getRecentFolders(), c.getRecentFolders());
    // Stored values the dialog does not offer keep the defaults.
    (void)set->setInt64("BitDepth", 12);
    (void)set->setInt64("SampleRate", 0);
    PAudioExportController fresh;
    fresh.restoreDefaults(*set);
    EXPECT_EQ(fresh.bitDepth, 32);
    EXPECT_EQ(fresh.sampleRate, 44100);
}

} // namespace engine_exportrun_test
