// The mixdown in real time: the null driver host clocks the engine on its own thread, the export
// starts the transport as any start does, and the engine's clock follows it.
#include "studio/engine/export/paudioexport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "platform/audio.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/tgtransport.h"

namespace engine_exportrealtime_test {

using namespace enginetest;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 256;

float realtimeTone(int32_t track, int32_t channel, int64_t position)
{
    return float(0.25 * std::sin(0.0013 * double(position) * (track + 1) + 0.5 * channel));
}

class RealtimeToneTrack : public IAudioTrackSource {
public:
    explicit RealtimeToneTrack(int32_t index) : m_index(index) {}
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = realtimeTone(m_index, c, from + i);
        return int32_t(to - from);
    }

private:
    int32_t m_index;
};

class RealtimeAlerts : public IAlertHandler {
public:
    RealtimeAlerts() { setAlertHandler(this); }
    ~RealtimeAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.push_back(message);
        return 0;
    }
    std::vector<std::string> shown;
};

class RealtimeRootProcessor : public platform::audio::BlockProcessor {
public:
    explicit RealtimeRootProcessor(ZykProcessRoot& root) : m_root(root) {}
    void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t) override
    {
        (void)m_root.processBlock(systemNanoseconds, samplePosition, 0);
    }

private:
    ZykProcessRoot& m_root;
};

// Two tone tracks at gain 0.9 into a stereo output channel on a driver bus, the "Export" channel,
// a transport on its own thread, and the null host clocking the root in real time.
struct RealtimeRig {
    std::string folder;
    ZykProcessRoot root;
    std::vector<std::unique_ptr<RealtimeToneTrack>> sources;
    ZykOpBus group{"Stereo In", ZykOpBus::kGroup};
    ZykOpBus driver{"Stereo Out", ZykOpBus::kDriverOutput};
    ZykProcessUnit driverUnit{"driver"};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    platform::audio::NullHost host;
    RealtimeRootProcessor processor{root};
    int32_t trackCount = 2;

    RealtimeRig()
    {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base && *base ? base : "/tmp") + "/exportrealtime-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        ZykProcessTimer::getInstance().reset();
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(stereo(), stereo());
        driver.configureArrangements(stereo(), stereo());
        driverUnit.addChild(&driver);
        std::vector<ZykProcessUnit*> units;
        for (int32_t i = 0; i < trackCount; ++i) {
            const std::string name = "Audio " + std::to_string(i + 1);
            auto* track = new ZYKAudioChannel(name.c_str(), name.c_str());
            EXPECT_TRUE(mixer->addChannel(track));
            sources.push_back(std::make_unique<RealtimeToneTrack>(i));
            track->setTrackSource(sources.back().get());
            ZykProcessChannel* unit = track->createProcessUnit(0);
            unit->configureArrangement(stereo());
            track->createMainOperator(stereo());
            track->setOutputBus(&group);
            unit->setMainGain(0.9f);
            track->setBufferSeconds(2.0, kRate);
            EXPECT_TRUE(track->getTimeBuffer().fill(0, int64_t(kRate)));
            units.push_back(unit);
        }
        auto* output = new ZYKChannel("Stereo Out", "Stereo Out", 8);
        EXPECT_TRUE(mixer->addChannel(output));
        output->createProcessUnit(0)->configureArrangement(stereo());
        output->setInputBus(&group);
        output->setOutputBus(&driver);
        auto* exportChannel = new ZYKChannel("Export", "Export", 8);
        EXPECT_TRUE(mixer->addChannel(exportChannel));
        exportChannel->createProcessUnit(0)->configureArrangement(stereo());
        units.push_back(output->getProcessUnit());
        units.push_back(exportChannel->getProcessUnit());
        units.push_back(&driverUnit);
        root.setDriverFormat(kRate, kBlock);
        root.suspendEngine();
        root.setUnitList(units);
        (void)root.requestResume();
        root.setProcessing(true);

        platform::audio::Format format;
        format.sampleRate = kRate;
        format.blockSize = kBlock;
        EXPECT_TRUE(host.open(format, nullptr));
        host.setProcessor(&processor);
        EXPECT_TRUE(host.start());
    }
    ~RealtimeRig()
    {
        host.stop();
        host.setProcessor(nullptr);
        host.close();
        ZykProcessTimer::uninstallReferenceClock(*transport);
        ZykProcessTimer::getInstance().followTransport(nullptr);
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
        std::filesystem::remove_all(folder);
    }
    float mixAt(int32_t channel, int64_t position) const
    {
        float sum = 0.0f;
        for (int32_t t = 0; t < trackCount; ++t)
            sum += realtimeTone(t, channel, position) * 0.9f;
        return sum;
    }
};

void realtimeUseTransport(ZykChannelExporter& exporter, void* rig)
{
    exporter.setTransport(static_cast<RealtimeRig*>(rig)->transport.get());
}

std::vector<float> realtimeSoxRead(const std::string& path)
{
    std::vector<float> out;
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

TEST(EngineExportRealtime, TheDriverClockedEngineWritesTheRangeOnceTheTransportRuns)
{
    if (std::system("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is needed";
    // With the timer as the transport's reference clock the engine starts after the transport's
    // lead; without it, at once. Either way the file holds the range and nothing else.
    for (const bool reference : {true, false}) {
        RealtimeAlerts alerts;
        RealtimeRig rig;
        ZykProcessTimer& timer = ZykProcessTimer::getInstance();
        timer.followTransport(rig.transport.get());
        if (reference)
            timer.installReferenceClock(*rig.transport);
        PAudioExport run;
        run.setMixer(rig.mixer.get());
        run.setProjectRate(kRate);
        run.setRange(0.3, 0.5);
        run.setExporterSetup(&realtimeUseTransport, &rig);
        PAudioExportController& c = run.getController();
        c.path = rig.folder;
        c.fileName = "Live";
        c.outputChannel = "Stereo Out";
        c.sampleRate = 44100;
        c.bitDepth = 32;
        c.realTime = true;
        ASSERT_TRUE(run.exportMixdown()) << "reference " << reference << ": " << run.getLastMessage();
        EXPECT_TRUE(alerts.shown.empty());
        EXPECT_FALSE(timer.isRunning()) << "the export stopped the transport, and the clock with it";

        const auto samples = realtimeSoxRead(rig.folder + "/Live.wav");
        const int64_t first = int64_t(0.3 * kRate + 0.5);
        const int64_t frames = int64_t(std::ceil(0.5 * kRate)) - first;
        ASSERT_EQ(int64_t(samples.size()), frames * 2) << "reference " << reference;
        for (int64_t i = 0; i < frames; ++i)
            for (int32_t ch = 0; ch < 2; ++ch)
                ASSERT_NEAR(samples[size_t(i * 2 + ch)], rig.mixAt(ch, first + i), 1e-6)
                    << "reference " << reference << ", frame " << i << " channel " << ch;
    }
}

TEST(EngineExportRealtime, AnEngineThatNeverPlaysTheRangeTimesOutWithoutAFile)
{
    RealtimeAlerts alerts;
    RealtimeRig rig; // the timer follows no transport: the engine never plays
    PAudioExport run;
    run.setMixer(rig.mixer.get());
    run.setProjectRate(kRate);
    run.setRange(0.3, 0.4);
    run.setExporterSetup(&realtimeUseTransport, &rig);
    PAudioExportController& c = run.getController();
    c.path = rig.folder;
    c.fileName = "Live";
    c.outputChannel = "Stereo Out";
    c.realTime = true;
    EXPECT_FALSE(run.exportMixdown());
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.front(), "Sorry, a Timeout occurred during Realtime Audio Export.");
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "/Live.wav"));
}

} // namespace engine_exportrealtime_test
