#include "studio/engine/export/zykfreezeexporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The sanitizers' hook installer; absent (null) in a build without a sanitizer.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

#include "foundation/dialog/ialerthandler.h"
#include "platform/sync.h"
#include "studio/mixer/zykpreviewaudiochannel.h"
#include "studio/engine/zykrendererstream.h"
#include "project/audio/audiomemorystream.h"
#include "studio/engine/zykopfreezeplayer.h"
#include "studio/engine/zykoptrack.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykrecorder.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/slots/apluginslot.h"
#include "studio/slots/asynthslot.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"

namespace engine_freeze_test {

using namespace enginetest;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

float toneSample(int32_t channel, int64_t position)
{
    return float(0.25 * std::sin(0.003 * double(position) + 0.9 * channel));
}

// A track that plays a tone up to a position and silence after it.
class ToneTrack : public IAudioTrackSource {
public:
    explicit ToneTrack(int64_t silentFrom) : m_silentFrom(silentFrom) {}
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = from + i < m_silentFrom ? toneSample(c, from + i) : 0.0f;
        return int32_t(to - from);
    }

private:
    int64_t m_silentFrom;
};

class QuietAlerts : public IAlertHandler {
public:
    QuietAlerts() { setAlertHandler(this); }
    ~QuietAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.push_back(message);
        return 0;
    }
    std::vector<std::string> shown;
};

// An effect that does nothing: an insert slot only needs one to count as holding a plug-in.
class ZykOpGainVuStandIn : public ZykOperator {
public:
    ZykOpGainVuStandIn() : ZykOperator("stand-in") {}
};

struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        static int s_count = 0;
        const char* base = std::getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/freeze-" + std::to_string(::getpid()) + "-" +
               std::to_string(s_count++);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::vector<std::string> freezeFiles() const
    {
        std::vector<std::string> out;
        if (std::filesystem::exists(path + "/Freeze"))
            for (const auto& e : std::filesystem::directory_iterator(path + "/Freeze"))
                out.push_back(e.path().filename().string());
        return out;
    }
};

// One audio track ("Audio 01", gain 0.9) into a stereo group, an output channel to a driver bus, the
// mixer's "Export" channel, a transport and an offline-capable root. The track's time buffer holds
// seconds -1 to 13.
struct FreezeRig {
    ZykProcessRoot root;
    ToneTrack source;
    ZykOpBus group{"Stereo In", ZykOpBus::kGroup};
    ZykOpBus driver{"Stereo Out", ZykOpBus::kDriverOutput};
    ZykProcessUnit driverUnit{"driver"};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    ZYKAudioChannel* track = nullptr;

    explicit FreezeRig(int64_t silentFrom) : source(silentFrom)
    {
        const ASpeakerArrangement speakers = stereo();
        ZykProcessTimer::getInstance().reset();
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(speakers, speakers);
        driver.configureArrangements(speakers, speakers);
        driverUnit.addChild(&driver);
        track = new ZYKAudioChannel("Audio 01", "Audio 01");
        EXPECT_TRUE(mixer->addChannel(track));
        track->setTrackSource(&source);
        ZykProcessChannel* unit = track->createProcessUnit(0);
        unit->configureArrangement(speakers);
        track->createMainOperator(speakers);
        track->setOutputBus(&group);
        unit->setMainGain(0.9f);
        track->setBufferSeconds(15.0, kRate);
        // Forward first, then the pre-roll before 0: a first fill that starts below 0 would be
        // taken for a backward extension of the empty range at 0.
        EXPECT_TRUE(track->getTimeBuffer().fill(0, int64_t(13.0 * kRate)));
        EXPECT_TRUE(track->getTimeBuffer().fill(-int64_t(kRate), 0));
        auto* output = new ZYKChannel("Stereo Out", "Stereo Out", 8);
        EXPECT_TRUE(mixer->addChannel(output));
        output->createProcessUnit(0)->configureArrangement(speakers);
        output->setInputBus(&group);
        output->setOutputBus(&driver);
        auto* exportChannel = new ZYKChannel("Export", "Export", 8);
        EXPECT_TRUE(mixer->addChannel(exportChannel));
        exportChannel->createProcessUnit(0)->configureArrangement(speakers);
        root.setDriverFormat(kRate, kBlock);
        root.suspendEngine();
        root.setUnitList({unit, output->getProcessUnit(), exportChannel->getProcessUnit(), &driverUnit});
        (void)root.requestResume();
        root.setProcessing(true);
    }
    ~FreezeRig()
    {
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
    }
    void setUp(ZykChannelFreezeExporter& exporter)
    {
        exporter.setMixer(mixer.get());
        exporter.setTransport(transport.get());
        exporter.addChannel(track);
        exporter.setFreeSpaceQuery(&plentyOfSpace);
    }
    static int64_t plentyOfSpace(const std::string&) { return int64_t(1) << 40; }
};

// The frames of a file as sox counts them (an oracle outside our code), -1 without sox.
int64_t soxFrames(const std::string& path)
{
    if (std::system("command -v soxi >/dev/null 2>&1") != 0)
        return -1;
    const std::string cmd = "soxi -s '" + path + "' 2>/dev/null";
    long long frames = -1;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lld", &frames) != 1)
            frames = -1;
        ::pclose(p);
    }
    return frames;
}

// Maps engine time through a cycle from 4 s to 8 s: what crosses 8 s continues at 4 s.
class CycleTransformer : public IEternalTransformer {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return uint32_t(++m_refs); }
    uint32_t release() override { return uint32_t(--m_refs); }
    void reset(bool) override {}
    int32_t getChangeCount() override { return 1; }
    bool computeSlices(double a, double b, const TTimeDomain&, TProjectSliceArray& slices) override
    {
        if (a < 8.0 && b > 8.0) {
            (void)slices.add(TProjectSlice{a, 8.0, 0.0, 8.0, TProjectSlice::kEndsAtWrap});
            (void)slices.add(TProjectSlice{4.0, 4.0 + (b - 8.0), 4.0, 8.0, TProjectSlice::kStartsWithJump});
        } else {
            (void)slices.add(TProjectSlice{a, b, 0.0, 0.0, 0});
        }
        return true;
    }
    double eternalToProject(double t, const TTimeDomain&) override { return t; }
    void syncToPosition(const TTime&) override {}
    void entryFinished() override {}
    double getStartTime(const TTimeDomain&) override { return 0.0; }
    double getEndTime(const TTimeDomain&) override { return -1.0; }
    void adjustPosition(TTime&) override {}
    void toPlayOrderTime(TTime&) override {}
    bool stepToNextEntry() override { return false; }

private:
    int32_t m_refs = 1;
};

float rampSample(int32_t channel, int64_t frame)
{
    return float(double(frame) * 1e-6) * (channel == 0 ? 1.0f : -1.0f);
}

// A float stream in memory whose frame i holds i * 1e-6 (negated on odd channels).
Orvantide::IPtr<AudioMemoryStream> rampStream(int16_t channels, int64_t frames)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 32, 2, channels));
    EXPECT_TRUE(stream->setFrameCount(frames));
    std::vector<float> data(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            data[size_t(i) * size_t(channels) + size_t(c)] = rampSample(c % 2, i);
    (void)stream->seek(0);
    EXPECT_EQ(stream->write(int32_t(frames), data.data()), int32_t(frames));
    return stream;
}

struct Buffers {
    std::vector<std::vector<float>> data;
    std::vector<float*> table;
    Buffers(int32_t channels, int32_t frames) : data(size_t(channels), std::vector<float>(size_t(frames), 9.0f))
    {
        for (auto& d : data)
            table.push_back(d.data());
    }
};

TEST(EngineFreezePlayer, ACycleLoadsFromTwoSlicesInOneLoad)
{
    const auto stream = rampStream(2, int64_t(10 * kRate));
    auto player = Orvantide::IPtr<ZykOpFreezePlayer>::adopt(new ZykOpFreezePlayer("channel freeze player", stream.get()));
    player->setSampleRate(kRate);
    CycleTransformer cycle;
    TEternalToProjectTransformer::instance().setTransformer(&cycle);
    const int64_t cycleEnd = int64_t(8 * kRate);
    const int64_t cycleStart = int64_t(4 * kRate);
    Buffers out(2, 300);
    const int32_t result = player->loadAudio(cycleEnd - 100, 300, 2, out.table.data());
    TEternalToProjectTransformer::instance().setTransformer(nullptr);
    EXPECT_EQ(result, 0);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < 300; ++k) {
            const int64_t source = k < 100 ? cycleEnd - 100 + k : cycleStart + (k - 100);
            ASSERT_EQ(out.data[size_t(c)][size_t(k)], rampSample(c, source)) << "frame " << k << " channel " << c;
        }
}

TEST(EngineFreezePlayer, ReadsOnlyAMatchingStreamAndSizesItsBuffer)
{
    struct Case {
        int16_t fileChannels;
        int32_t requested;
        int32_t result;
    };
    const Case cases[] = {{2, 2, 0}, {1, 1, 0}, {6, 6, 0}, {6, 2, -1}, {1, 2, -1}};
    for (const Case& c : cases) {
        const auto stream = rampStream(c.fileChannels, 5000);
        ZykOpFreezePlayer player("synth freeze player 1", stream.get());
        Buffers out(c.requested, 1000);
        EXPECT_EQ(player.readStream(3000, 4000, c.requested, out.table.data()), c.result) << c.fileChannels;
        for (int32_t ch = 0; ch < c.requested; ++ch)
            for (int32_t k = 0; k < 1000; k += 97)
                ASSERT_EQ(out.data[size_t(ch)][size_t(k)], c.result == 0 ? rampSample(ch % 2, 3000 + k) : 0.0f)
                    << c.fileChannels << " into " << c.requested << ", frame " << k;
    }
    // A read past the end of the file is short: the window is dropped, the block silent.
    const auto shortStream = rampStream(2, 500);
    ZykOpFreezePlayer player("p", shortStream.get());
    Buffers out(2, 100);
    EXPECT_EQ(player.readStream(450, 550, 2, out.table.data()), -1);
    EXPECT_EQ(out.data[0][0], 0.0f);
    ZykOpFreezePlayer empty;
    EXPECT_EQ(empty.readStream(0, 100, 2, out.table.data()), -1);

    // The ring follows the record object's buffer length at every rate.
    ZYKRecorder record(nullptr, nullptr);
    ASSERT_TRUE(record.setBufferSeconds(2.0));
    const auto stream = rampStream(2, 100);
    {
        ZykOpFreezePlayer sized("channel freeze player", stream.get());
        sized.setRecordObject(&record);
        sized.setSampleRate(44100.0);
        EXPECT_EQ(sized.getFrames(), 88200);
        sized.setSampleRate(48000.0);
        EXPECT_EQ(sized.getFrames(), 96000);
        sized.registerPreload();
        EXPECT_EQ(record.getTimeBuffers().size(), 1u);
    }
    EXPECT_TRUE(record.getTimeBuffers().empty()) << "a player leaves the preload list when it goes";
}

TEST(EngineFreeze, StopsTenSecondsAfterTheInstrumentFallsSilent)
{
    QuietAlerts alerts;
    ScratchDir dir;
    const int64_t rangeEnd = int64_t(0.5 * kRate);
    FreezeRig rig(rangeEnd);
    ZykChannelFreezeExporter exporter(dir.path.c_str());
    rig.setUp(exporter);
    ASSERT_TRUE(exporter.freeze(0.2, 0.3, 0.0, false)) << exporter.getFailureMessage();
    EXPECT_TRUE(alerts.shown.empty());
    ASSERT_EQ(exporter.getFrozenFiles().size(), 1u);
    EXPECT_EQ(dir.freezeFiles(), std::vector<std::string>{"Audio 01.wav"});
    AudioFile* file = exporter.getFrozenFiles()[0].get();
    const int64_t frames = file->getFrameCount();
    EXPECT_GE(frames, rangeEnd + int64_t(10 * kRate));
    // The writer may trail the render by a quarter of its ring; never the whole 120 s tail.
    EXPECT_LT(frames, rangeEnd + int64_t(11.5 * kRate));
    const int64_t sox = soxFrames(dir.path + "/Freeze/Audio 01.wav");
    if (sox >= 0) {
        EXPECT_EQ(sox, frames) << "sox reads the frame count we wrote";
    }

    // The frozen file played back is the chain at its freeze point, sample for sample, from
    // project time 0 (silence before the range): the fader (0.9) behind that point stays live and
    // is not in the file.
    ZykOpFreezePlayer player("channel freeze player", file);
    const int64_t first = int64_t(0.2 * kRate);
    Buffers out(2, int32_t(rangeEnd + 2000));
    ASSERT_EQ(player.readStream(0, rangeEnd + 2000, 2, out.table.data()), 0);
    for (int32_t c = 0; c < 2; ++c)
        for (int64_t i = 0; i < rangeEnd + 2000; ++i) {
            const float expected = i >= first && i < rangeEnd ? toneSample(c, i) : 0.0f;
            ASSERT_NEAR(out.data[size_t(c)][size_t(i)], expected, 1e-7) << "frame " << i << " channel " << c;
        }
    EXPECT_EQ(rig.track->getOutputBus(), &rig.group) << "the routing comes back";
}

TEST(EngineFreeze, AFrozenFileFollowsItsProjectAndGoesWhenDiscarded)
{
    QuietAlerts alerts;
    ScratchDir before;
    ScratchDir after;
    FreezeRig rig(int64_t(0.5 * kRate));
    Orvantide::IPtr<AudioFile> file;
    {
        ZykChannelFreezeExporter exporter(before.path.c_str());
        rig.setUp(exporter);
        ASSERT_TRUE(exporter.freeze(0.0, 0.3, 0.0, false)) << (alerts.shown.empty() ? "" : alerts.shown.back());
        file = exporter.getFrozenFiles()[0];
    }
    ASSERT_NE(rig.track->getFreezePlayer(), nullptr) << "the channel takes the file";
    EXPECT_EQ(rig.track->getFreezePlayer()->getStream(), file.get());
    EXPECT_TRUE(rig.track->getProcessUnit()->isFrozen());
    ZykOpFreezePlayer player("channel freeze player", file.get());
    ASSERT_NE(player.getFreezeFile(), nullptr);
    EXPECT_EQ(player.setFileTemporary(false), file.get());
    EXPECT_FALSE(file->hasFileFlag(AudioFile::kDeleteOnRelease)) << "kept: the channel owns it now";

    // The project moves: the file is found again in the new "Freeze" folder.
    std::filesystem::create_directories(after.path + "/Freeze");
    std::filesystem::rename(before.path + "/Freeze/Audio 01.wav", after.path + "/Freeze/Audio 01.wav");
    file->setFileFlag(AudioFile::kOpenFailed, true);
    ASSERT_FALSE(file->isAvailable());
    EXPECT_FALSE(player.relocate(before.path.c_str())) << "not in the old place";
    ASSERT_TRUE(player.relocate(after.path.c_str()));
    EXPECT_TRUE(file->isAvailable());
    Buffers out(2, 100);
    ASSERT_EQ(player.readStream(int64_t(0.1 * kRate), int64_t(0.1 * kRate) + 100, 2, out.table.data()), 0);
    EXPECT_NEAR(out.data[1][7], toneSample(1, int64_t(0.1 * kRate) + 7), 1e-7);

    // Discarded: the channel plays its chain again and the file goes with its last user.
    rig.track->takeFreezeFile(nullptr);
    EXPECT_FALSE(rig.track->getProcessUnit()->isFrozen());
    EXPECT_EQ(player.setFileTemporary(true), file.get());
    player.setStream(nullptr);
    file = nullptr;
    EXPECT_FALSE(std::filesystem::exists(after.path + "/Freeze/Audio 01.wav"));
}

TEST(EngineFreeze, TailLimits)
{
    struct Case {
        const char* what;
        double tailEnd;
        int64_t silentFrom;
        double atLeast;   // seconds of file
        double below;
    };
    const Case cases[] = {
        {"a tail end at the range end ends at the first block past it", 0.5, INT64_MAX, 0.5, 2.0},
        {"a tail end after the range ends there", 2.0, INT64_MAX, 2.0, 3.5},
        {"a tail end inside the range is ignored: silence ends it", 0.3, int64_t(0.5 * kRate), 10.5, 12.0},
    };
    for (const Case& c : cases) {
        QuietAlerts alerts;
        ScratchDir dir;
        FreezeRig rig(c.silentFrom);
        ZykChannelFreezeExporter exporter(dir.path.c_str());
        rig.setUp(exporter);
        ASSERT_TRUE(exporter.freeze(0.2, 0.3, c.tailEnd, false)) << c.what;
        EXPECT_EQ(exporter.getTailLimit() < 0, c.tailEnd < 0.5) << c.what;
        ASSERT_EQ(exporter.getFrozenFiles().size(), 1u) << c.what;
        const double seconds = double(exporter.getFrozenFiles()[0]->getFrameCount()) / kRate;
        EXPECT_GE(seconds, c.atLeast) << c.what;
        EXPECT_LT(seconds, c.below) << c.what;
    }
}

TEST(EngineFreeze, ACancelLeavesNoFileAndTheInsertsOn)
{
    QuietAlerts alerts;
    ScratchDir dir;
    FreezeRig rig(INT64_MAX);
    ZykOpGainVuStandIn effect;
    APluginSlot slot(0);
    slot.setEffect(&effect);
    ZykChannelFreezeExporter exporter(dir.path.c_str());
    rig.setUp(exporter);
    exporter.addInsertSlot(&slot);
    std::atomic<bool> sawOff{false};
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        while (!done) {
            if (exporter.getWrittenFrames(0) > int64_t(1.0 * kRate)) {
                sawOff = !slot.isOn();
                exporter.cancel();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_FALSE(exporter.freeze(0.2, 5.0, 0.0, false));
    done = true;
    canceller.join();
    EXPECT_TRUE(sawOff.load()) << "the insert was off while the freeze ran";
    EXPECT_TRUE(slot.isOn());
    EXPECT_TRUE(dir.freezeFiles().empty());
    EXPECT_TRUE(exporter.getFrozenFiles().empty());
    EXPECT_EQ(rig.track->getOutputBus(), &rig.group);
}

TEST(EngineFreeze, RefusesBadRangesFoldersAndFullDisks)
{
    QuietAlerts alerts;
    ScratchDir dir;
    FreezeRig rig(INT64_MAX);
    for (double length : {0.0, -1.0, std::nan("")}) {
        ZykChannelFreezeExporter exporter(dir.path.c_str());
        rig.setUp(exporter);
        EXPECT_FALSE(exporter.freeze(0.2, length, 0.0, false)) << length;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/Freeze")) << "nothing made for a refused range";

    // A project folder under a plain file: the freeze folder cannot be made.
    {
        std::ofstream(dir.path + "/plain") << "x";
    }
    ZykChannelFreezeExporter blocked((dir.path + "/plain").c_str());
    rig.setUp(blocked);
    EXPECT_FALSE(blocked.freeze(0.2, 0.3, 0.0, false));

    // Too little space: the message, and no file.
    ZykChannelFreezeExporter full(dir.path.c_str());
    rig.setUp(full);
    full.setFreeSpaceQuery([](const std::string&) -> int64_t { return 1000; });
    EXPECT_FALSE(full.freeze(0.2, 0.3, 0.0, false));
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back(), ZykFreezeExporter::kNoSpaceText);
    EXPECT_TRUE(dir.freezeFiles().empty());
}

TEST(EngineFreeze, SpaceNeededCountsTheSilenceBeforeTheRange)
{
    // A freeze from 60 s to 61 s (plus the 120 s tail) writes 181 s per file.
    const int64_t end = int64_t(181.0 * kRate);
    EXPECT_EQ(ZykFreezeExporter::neededBytes(end, {2}), (end * 2 + 250) * 4);
    EXPECT_EQ(ZykFreezeExporter::neededBytes(end, {2, 1}), (end * 2 + 250) * 4 + (end + 250) * 4);
    EXPECT_EQ(ZykFreezeExporter::neededBytes(end, {}), 0);
}

// --- the block thread: no heap call and no lock (counted through the sanitizer's allocation hooks
// and the platform's lock observer)

thread_local bool t_freezeWatch = false;
std::atomic<int64_t> s_freezeHeapCalls{0};
std::atomic<int64_t> s_freezeLockCalls{0};

// Where the freeze point sits the fader still works: the frozen channel's output is the unfrozen
// one, sample for sample, the file standing in for the chain up to the freeze point.
TEST(EngineFreeze, FrozenPlaybackEqualsTheUnfrozenChannel)
{
    QuietAlerts alerts;
    ScratchDir dir;
    FreezeRig rig(INT64_MAX);
    const int64_t from = int64_t(0.25 * kRate) / kBlock * kBlock;
    constexpr int32_t kBlocks = 24;
    auto playGroup = [&](std::vector<float>& out) {
        out.assign(size_t(kBlocks) * kBlock * 2, 0.0f);
        rig.root.setOffline(true);
        for (int32_t b = 0; b < kBlocks; ++b) {
            rig.root.setSamplePosition(from + int64_t(b) * kBlock);
            (void)rig.track->getProcessUnit()->process();
            (void)rig.group.process();
            for (int32_t c = 0; c < 2; ++c)
                std::copy_n(rig.group.outputBuffer(0, c), kBlock, out.begin() + (size_t(b) * 2 + size_t(c)) * kBlock);
        }
        rig.root.setOffline(false);
    };
    std::vector<float> unfrozen;
    playGroup(unfrozen);
    ASSERT_NEAR(unfrozen[7], toneSample(0, from + 7) * 0.9f, 1e-6) << "the rig plays the tone through the fader";

    ZykChannelFreezeExporter exporter(dir.path.c_str());
    rig.setUp(exporter);
    ASSERT_TRUE(exporter.freeze(0.0, 1.0, 1.0, false));
    ZykOpFreezePlayer* player = rig.track->getFreezePlayer();
    ASSERT_NE(player, nullptr);
    CycleTransformer identity;
    TEternalToProjectTransformer::instance().setTransformer(&identity);
    (void)player->setSize(2, int32_t(kRate));
    const bool filled = player->fill(from, from + int64_t(kBlocks) * kBlock);
    TEternalToProjectTransformer::instance().setTransformer(nullptr);
    ASSERT_TRUE(filled);
    rig.root.suspendEngine();
    (void)rig.root.requestResume();
    std::vector<float> frozen;
    playGroup(frozen);
    for (size_t i = 0; i < frozen.size(); ++i)
        ASSERT_EQ(frozen[i], unfrozen[i]) << "sample " << i;
}

// A least instrument unit: one instrument with an output pin per output, each playing the tone of
// its own channels up to a position; an output being frozen feeds its freeze bus, a frozen one
// is the freeze player's.
class ToneInstrument : public ZykOperator {
public:
    ToneInstrument(int32_t outputs, int64_t silentFrom) : ZykOperator("Synth"), m_silentFrom(silentFrom)
    {
        setOutputPinCount(outputs);
        for (int32_t o = 0; o < outputs; ++o)
            setOutputArrangement(o, stereo());
    }
    bool process() override
    {
        const int64_t at = getRoot() ? getRoot()->getPosition() : 0;
        for (int32_t o = 0; o < getOutputPinCount(); ++o)
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < m_blockSize; ++i)
                    outputBuffer(o, c)[i] = at + i < m_silentFrom ? toneSample(o * 2 + c, at + i) : 0.0f;
        return true;
    }

private:
    int64_t m_silentFrom;
};

class ToneInstrumentUnit : public ZykProcessUnit {
public:
    ToneInstrumentUnit(int32_t outputs, int64_t silentFrom) : ZykProcessUnit("instrument unit"), instrument(outputs, silentFrom)
    {
        addChild(&instrument);
        for (int32_t o = 0; o < outputs; ++o)
            outputs_.push_back(std::make_unique<PlainOperator>("synth output patcher", stereo(), stereo()));
        players.resize(size_t(outputs), nullptr);
    }
    ZykOperator* getInstrument() const override { return withInstrument ? const_cast<ToneInstrument*>(&instrument) : nullptr; }
    int32_t getOutputCount() const override { return int32_t(outputs_.size()); }
    ZykOperator* getOutputOperator(int32_t o) const override
    {
        return o >= 0 && o < getOutputCount() ? outputs_[size_t(o)].get() : nullptr;
    }
    bool setOutputFreezeBus(int32_t o, ZykOpBus* bus) override
    {
        ZykOpBus*& at = freezeBuses[o];
        if (at) {
            at->disconnectInputPin(0);
            removeChild(at);
        }
        at = bus;
        if (bus) {
            addChild(bus);
            for (int32_t t : stereo().types())
                bus->connectInput(&instrument, o, t, 0, t);
        }
        prepareOperators();
        return true;
    }
    bool freezeOutput(int32_t o, ZykOperator* player) override
    {
        players[size_t(o)] = player;
        return true;
    }
    ToneInstrument instrument;
    std::vector<std::unique_ptr<PlainOperator>> outputs_;
    std::map<int32_t, ZykOpBus*> freezeBuses;
    std::vector<ZykOperator*> players;
    bool withInstrument = true;
};

struct InstrumentRig {
    ZykProcessRoot root;
    ToneInstrumentUnit unit;
    ASynthSlot slot;
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));

    InstrumentRig(int32_t outputs, int64_t silentFrom) : unit(outputs, silentFrom)
    {
        ZykProcessTimer::getInstance().reset();
        transport->startClock();
        mixer->setProcessRoot(&root);
        slot.setProcessUnit(&unit);
        slot.setInstrumentName("Synth");
        for (int32_t o = 0; o < outputs; ++o)
            slot.setOutputName(o, ("Out " + std::to_string(o + 1)).c_str());
        root.setDriverFormat(kRate, kBlock);
        root.suspendEngine();
        root.setUnitList({&unit});
        (void)root.requestResume();
        root.setProcessing(true);
    }
    ~InstrumentRig()
    {
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
    }
    void setUp(ZykInstrumentFreezeExporter& exporter)
    {
        exporter.setMixer(mixer.get());
        exporter.setTransport(transport.get());
        exporter.setInstrumentSlot(&slot);
        exporter.setFreeSpaceQuery(&FreezeRig::plentyOfSpace);
    }
};

TEST(EngineInstrumentFreeze, EachOutputFreezesIntoItsOwnFileThatTheSlotPlays)
{
    QuietAlerts alerts;
    ScratchDir dir;
    const int64_t silentFrom = int64_t(0.5 * kRate);
    InstrumentRig rig(2, silentFrom);
    ZykInstrumentFreezeExporter exporter(dir.path.c_str());
    rig.setUp(exporter);
    std::string title, info;
    exporter.getProgressTexts(title, info);
    EXPECT_EQ(title, "Freeze Instrument");
    EXPECT_EQ(info, "Synth");
    ASSERT_TRUE(exporter.freeze(0.2, 0.3, 0.0, false));
    auto names = dir.freezeFiles();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Synth - Out 1.wav", "Synth - Out 2.wav"}));
    ASSERT_EQ(exporter.getFrozenFiles().size(), 2u);
    EXPECT_TRUE(rig.unit.freezeBuses[0] == nullptr && rig.unit.freezeBuses[1] == nullptr) << "the buses leave";

    const int64_t first = int64_t(0.2 * kRate + 0.5);
    for (int32_t o = 0; o < 2; ++o) {
        AudioFile* file = exporter.getFrozenFiles()[size_t(o)].get();
        // Silent from the range end: the render stops ten seconds later.
        EXPECT_GE(file->getFrameCount(), silentFrom + int64_t(10 * kRate)) << o;
        EXPECT_LT(file->getFrameCount(), silentFrom + int64_t(11.5 * kRate)) << o;
        ZykOpFreezePlayer* player = rig.slot.getFreezePlayer(o);
        ASSERT_NE(player, nullptr) << o;
        EXPECT_EQ(rig.unit.players[size_t(o)], player) << "the output plays the file";
        EXPECT_STREQ(player->getName(), ("synth freeze player " + std::to_string(o)).c_str());
        EXPECT_FALSE(file->hasFileFlag(AudioFile::kDeleteOnRelease)) << "the slot keeps it";
        Buffers out(2, int32_t(silentFrom + 1000));
        ASSERT_EQ(player->readStream(0, silentFrom + 1000, 2, out.table.data()), 0);
        for (int32_t c = 0; c < 2; ++c)
            for (int64_t i = 0; i < silentFrom + 1000; ++i) {
                const float expected = i >= first && i < silentFrom ? toneSample(o * 2 + c, i) : 0.0f;
                ASSERT_NEAR(out.data[size_t(c)][size_t(i)], expected, 1e-7) << "output " << o << " frame " << i;
            }
    }
    EXPECT_TRUE(rig.slot.setFreezeFile(0, nullptr));
    EXPECT_EQ(rig.unit.players[0], nullptr) << "unfrozen, the output plays the instrument again";
    EXPECT_FALSE(rig.slot.setFreezeFile(5, nullptr)) << "no such output";
}

TEST(EngineInstrumentFreeze, RefusesWhatCannotFreezeAndWritesNothing)
{
    QuietAlerts alerts;
    ScratchDir dir;
    InstrumentRig rig(1, INT64_MAX);
    for (double length : {0.0, -1.0, std::nan("")}) {
        ZykInstrumentFreezeExporter exporter(dir.path.c_str());
        rig.setUp(exporter);
        EXPECT_FALSE(exporter.freeze(0.0, length, 0.0, false)) << length;
    }
    {
        ZykInstrumentFreezeExporter exporter(dir.path.c_str());
        rig.setUp(exporter);
        exporter.setInstrumentSlot(nullptr);
        EXPECT_FALSE(exporter.freeze(0.0, 1.0, 0.0, false)) << "no slot";
    }
    {
        ASynthSlot empty;
        ZykInstrumentFreezeExporter exporter(dir.path.c_str(), &empty);
        exporter.setMixer(rig.mixer.get());
        EXPECT_FALSE(exporter.freeze(0.0, 1.0, 0.0, false)) << "a slot without unit";
    }
    rig.unit.withInstrument = false;
    {
        ZykInstrumentFreezeExporter exporter(dir.path.c_str());
        rig.setUp(exporter);
        EXPECT_FALSE(exporter.freeze(0.0, 1.0, 0.0, false)) << "a unit without instrument";
    }
    rig.unit.withInstrument = true;
    {
        // A folder that cannot be made: a file stands where it would go.
        ScratchDir blocked;
        std::ofstream(blocked.path + "/Freeze") << "x";
        ZykInstrumentFreezeExporter exporter(blocked.path.c_str());
        rig.setUp(exporter);
        EXPECT_FALSE(exporter.freeze(0.0, 1.0, 0.0, false)) << "the folder cannot be made";
    }
    {
        ZykInstrumentFreezeExporter exporter(dir.path.c_str());
        rig.setUp(exporter);
        exporter.setFreeSpaceQuery([](const std::string&) { return int64_t(1000); });
        EXPECT_FALSE(exporter.freeze(0.0, 1.0, 0.0, false)) << "a full disk";
        EXPECT_EQ(alerts.shown.back(), ZykFreezeExporter::kNoSpaceText);
    }
    EXPECT_TRUE(dir.freezeFiles().empty());
    EXPECT_EQ(rig.slot.getFreezePlayer(0), nullptr);
}

void freezeMallocHook(const volatile void*, size_t)
{
    if (t_freezeWatch)
        s_freezeHeapCalls.fetch_add(1);
}
void freezeFreeHook(const volatile void*)
{
    if (t_freezeWatch)
        s_freezeHeapCalls.fetch_add(1);
}
void freezeCountLock()
{
    if (t_freezeWatch)
        s_freezeLockCalls.fetch_add(1);
}
bool installFreezeHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(&freezeMallocHook, &freezeFreeHook) != 0;
    return installed;
}
template <class F>
std::pair<int64_t, int64_t> watchBlocks(F&& blocks)
{
    s_freezeHeapCalls = 0;
    s_freezeLockCalls = 0;
    platform::setLockObserver(&freezeCountLock);
    t_freezeWatch = true;
    blocks();
    t_freezeWatch = false;
    platform::setLockObserver(nullptr);
    return {s_freezeHeapCalls.load(), s_freezeLockCalls.load()};
}

TEST(EngineFreezeRealtime, FreezePlayerAndPreviewBlocksNeitherAllocateNorLock)
{
    if (!installFreezeHooks())
        GTEST_SKIP() << "heap calls are counted through the sanitizer's hooks";
    const auto seen = watchBlocks([] { (void)std::make_unique<int>(1); });
    ASSERT_GT(seen.first, 0) << "the watch sees a heap call";

    // A freeze player in a unit, playing offline from its filled window.
    constexpr int32_t block = 128;
    const auto stream = rampStream(2, 48000);
    ZykProcessRoot root;
    ZykProcessUnit unit("frozen");
    ZykOpFreezePlayer player("channel freeze player", stream.get());
    (void)player.configureArrangements(stereo(), stereo());
    Sink sink("sink", stereo());
    unit.addChild(&player);
    unit.addChild(&sink);
    wire(player, sink);
    startEngine(root, {&unit}, block);
    root.setOffline(true);
    CycleTransformer identity;
    TEternalToProjectTransformer::instance().setTransformer(&identity);
    (void)player.setSize(2, 48000);
    const bool filled = player.fill(0, 40000);
    TEternalToProjectTransformer::instance().setTransformer(nullptr);
    ASSERT_TRUE(filled);
    bool played = true;
    const auto counts = watchBlocks([&] {
        for (int64_t p = 0; p < 64 * block; p += block) {
            root.setSamplePosition(p);
            played = player.process() && played;
        }
    });
    EXPECT_TRUE(played);
    EXPECT_EQ(player.outputBuffer(0, 1)[5], rampSample(1, 63 * block + 5)) << "the block is the file's";
    EXPECT_EQ(counts.first, 0) << "heap calls in freeze-player blocks";
    EXPECT_EQ(counts.second, 0) << "locks in freeze-player blocks";
    root.setOffline(false);
    root.setProcessing(false);
    root.suspendEngine();
    root.setUnitList({});

    // The preview channel's blocks, playing and scrubbing.
    auto channel = Orvantide::IPtr<ZYKPreviewAudioChannel>::adopt(new ZYKPreviewAudioChannel);
    (void)channel->getTimeBuffer().setSize(2, 96000);
    AStreamRenderer renderer(stream.get(), 0, 0, nullptr);
    channel->setRenderer(&renderer);
    channel->setPreviewPosition(0);
    channel->topUp();
    std::vector<float> left(block), right(block);
    float* table[2] = {left.data(), right.data()};
    bool rendered = true;
    const auto previewCounts = watchBlocks([&] {
        for (int32_t b = 0; b < 32; ++b)
            rendered = channel->render(0, block, 2, table) && rendered;
        channel->setPreviewFlag(ZYKPreviewAudioChannel::kScrub, true);
        for (int32_t b = 0; b < 8; ++b)
            (void)channel->render(0, block, 2, table);
    });
    EXPECT_TRUE(rendered);
    EXPECT_EQ(previewCounts.first, 0) << "heap calls in preview blocks";
    EXPECT_EQ(previewCounts.second, 0) << "locks in preview blocks";
    channel->setRenderer(nullptr);
}

} // namespace engine_freeze_test
