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
#include "foundation/message/fmessage.h"
#include "project/audiofiles/paudioclip.h"
#include "project/gaction.h"
#include "project/iprojectwindowmessenger.h"
#include "project/mroot.h"
#include "project/mrootpool.h"
#include "project/mtransfermatrix.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/tgtransport.h"

namespace engine_exportmore_test {

using namespace enginetest;

constexpr double kMoreRate = 44100.0;
constexpr int32_t kMoreBlock = 512;

float moreTone(int32_t channel, int64_t position)
{
    return float(0.25 * std::sin(0.002 * double(position) + 0.5 * channel));
}

class MoreToneTrack : public IAudioTrackSource {
public:
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = moreTone(c, from + i);
        return int32_t(to - from);
    }
};

class MoreAlerts : public IAlertHandler {
public:
    MoreAlerts() { setAlertHandler(this); }
    ~MoreAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.push_back(message);
        return 0;
    }
    std::vector<std::string> shown;
};

// Stands in for the project window: answers "Record Snap" by moving the time, and keeps what was
// asked to be interpreted.
class ScriptedWindow : public IProjectWindowMessenger {
public:
    ScriptedWindow() { setMessenger(this); }
    ~ScriptedWindow() { setMessenger(nullptr); }
    int32_t sendToProjectWindow(MRoot* root, FMessage& message) override
    {
        roots.push_back(root);
        names.push_back(message.getName().getText());
        if (message.hasName(kRecordSnap)) {
            askedTime = message.getFloatArg("Time");
            if (snapBy == 0.0)
                return 0;
            message.setFloatArg("Time", askedTime + snapBy);
            return 1;
        }
        if (message.hasName(kInterpret)) {
            auto* action = static_cast<GAction*>(message.getObjectArg("Action"));
            if (action) {
                category = action->getCategory().getText();
                name = action->getName().getText();
                time = action->getDoubleAttribute("Time");
                newTracks = action->getInt64Attribute("NewTracks");
                if (auto* transfer = static_cast<MTransferMatrix*>(action->getObjectAttribute("Transfer")))
                    for (const auto& carried : transfer->getCarried())
                        clips.push_back(carried.object);
            }
            return 1;
        }
        return 0;
    }
    double snapBy = 0.0;
    double askedTime = -1.0;
    std::vector<MRoot*> roots;
    std::vector<std::string> names;
    std::string category, name;
    double time = -1.0;
    int64_t newTracks = 0;
    std::vector<Orvantide::IPtr<CmObject>> clips;
};

class CountingPool : public MRootPool {
public:
    void attachRoot(MRoot*) override {}
    bool isModified() const override { return false; }
    void clearModified() override {}
    bool addClip(PMediaDescriptor* clip) override
    {
        clips.push_back(Orvantide::IPtr<PMediaDescriptor>::share(clip));
        return true;
    }
    std::vector<Orvantide::IPtr<PMediaDescriptor>> clips;
};

struct MoreScratch {
    std::string path;
    MoreScratch()
    {
        static int s_count = 0;
        path = std::filesystem::temp_directory_path().string() + "/exportmore-" + std::to_string(::getpid()) +
               "-" + std::to_string(s_count++);
        std::filesystem::create_directories(path);
    }
    ~MoreScratch() { std::filesystem::remove_all(path); }
    size_t count() const { return size_t(std::distance(std::filesystem::directory_iterator(path), {})); }
};

// One audio channel playing a tone at gain 1 into an output channel on the given arrangement.
struct MoreRig {
    ZykProcessRoot root;
    MoreToneTrack source;
    ZykOpBus group{"Group", ZykOpBus::kGroup};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer =
        Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    ZYKAudioChannel* track = nullptr;

    explicit MoreRig(const ASpeakerArrangement& speakers)
    {
        ZykProcessTimer::getInstance().reset();
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(speakers, speakers);
        track = new ZYKAudioChannel("Audio 01", "Audio 01");
        EXPECT_TRUE(mixer->addChannel(track));
        track->setTrackSource(&source);
        ZykProcessChannel* unit = track->createProcessUnit(0);
        unit->configureArrangement(speakers);
        track->createMainOperator(speakers);
        track->setOutputBus(&group);
        track->setBufferSeconds(2.0, kMoreRate);
        if (speakers.getSpeakerCount() > 0) {
            EXPECT_TRUE(track->getTimeBuffer().fill(0, int64_t(kMoreRate)));
        }
        auto* output = new ZYKChannel("Out", "Out", 8);
        EXPECT_TRUE(mixer->addChannel(output));
        output->createProcessUnit(0)->configureArrangement(speakers);
        output->setInputBus(&group);
        auto* exportChannel = new ZYKChannel("Export", "Export", 8);
        EXPECT_TRUE(mixer->addChannel(exportChannel));
        exportChannel->createProcessUnit(0)->configureArrangement(speakers);
        root.setDriverFormat(kMoreRate, kMoreBlock);
        root.suspendEngine();
        root.setUnitList({unit, output->getProcessUnit(), exportChannel->getProcessUnit()});
        (void)root.requestResume();
        root.setProcessing(true);
    }
    ~MoreRig()
    {
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
    }
};

void moreUseTransport(ZykChannelExporter& exporter, void* rig)
{
    exporter.setTransport(static_cast<MoreRig*>(rig)->transport.get());
}

void configureMore(PAudioExport& run, MoreRig& rig, const MoreScratch& dir)
{
    run.setMixer(rig.mixer.get());
    run.setProjectRate(kMoreRate);
    run.setRange(0.2, 0.4);
    run.setExporterSetup(&moreUseTransport, &rig);
    PAudioExportController& c = run.getController();
    c.path = dir.path;
    c.fileName = "Mix";
    c.outputChannel = "Out";
    c.sampleRate = 44100;
    c.bitDepth = 32;
}

TEST(EngineExportImport, TheExportedFileReachesThePoolOnlyWhenAsked)
{
    for (const bool import : {true, false}) {
        MoreAlerts alerts;
        MoreScratch dir;
        MoreRig rig(stereo());
        auto root = Orvantide::IPtr<MRoot>::adopt(new MRoot("Song"));
        auto pool = Orvantide::IPtr<CountingPool>::adopt(new CountingPool);
        PAudioExport run;
        configureMore(run, rig, dir);
        run.setProject(root.get(), pool.get());
        run.getController().setImportPool(import);
        ASSERT_TRUE(run.exportMixdown()) << (alerts.shown.empty() ? "" : alerts.shown.front());
        ASSERT_EQ(run.getTargetPaths().size(), 1u);
        if (!import) {
            EXPECT_TRUE(pool->clips.empty());
            continue;
        }
        ASSERT_EQ(pool->clips.size(), 1u);
        auto* clip = static_cast<PAudioClip*>(pool->clips.front().get());
        EXPECT_TRUE(clip->hasMediumFlag(PMediaDescriptor::kMediumRendered));
    }
}

TEST(EngineExportImport, NewTracksGoToTheProjectWindowAsAnInsert)
{
    MoreAlerts alerts;
    MoreScratch dir;
    MoreRig rig(stereo());
    ScriptedWindow window;
    auto root = Orvantide::IPtr<MRoot>::adopt(new MRoot("Song"));
    auto pool = Orvantide::IPtr<CountingPool>::adopt(new CountingPool);
    PAudioExport run;
    configureMore(run, rig, dir);
    run.setProject(root.get(), pool.get());
    run.getController().setImportAudioTrack(true);
    ASSERT_TRUE(run.exportMixdown());

    ASSERT_EQ(window.names.size(), 2u);
    EXPECT_EQ(window.names[0], "Record Snap");
    EXPECT_EQ(window.names[1], "Interpret");
    EXPECT_EQ(window.roots[1], root.get());
    EXPECT_EQ(window.category, "Edit");
    EXPECT_EQ(window.name, "Insert");
    EXPECT_DOUBLE_EQ(window.time, 0.2);
    EXPECT_EQ(window.newTracks, 1);
    ASSERT_EQ(window.clips.size(), 1u);
    EXPECT_TRUE(static_cast<PAudioClip*>(window.clips.front().get())
                    ->hasMediumFlag(PMediaDescriptor::kMediumRendered));
    EXPECT_TRUE(pool->clips.empty()) << "the insert, not the pool import";
}

TEST(EngineExportImport, TheProjectWindowIsAskedToSnapTheStart)
{
    for (const double snapBy : {0.0, 0.01}) {
        MoreAlerts alerts;
        MoreScratch dir;
        MoreRig rig(stereo());
        ScriptedWindow window;
        window.snapBy = snapBy;
        auto root = Orvantide::IPtr<MRoot>::adopt(new MRoot("Song"));
        PAudioExport run;
        configureMore(run, rig, dir);
        run.setProject(root.get());
        ASSERT_TRUE(run.exportMixdown()) << snapBy;
        ASSERT_EQ(window.names.size(), 1u) << "no import asked";
        EXPECT_EQ(window.names.front(), "Record Snap");
        EXPECT_EQ(window.roots.front(), root.get());
        EXPECT_DOUBLE_EQ(window.askedTime, 0.2) << "the start, not the pre-roll";
        EXPECT_EQ(run.getTargetPaths().size(), 1u);
    }
    // Without a window nothing is asked and the export runs all the same.
    MoreAlerts alerts;
    MoreScratch dir;
    MoreRig rig(stereo());
    PAudioExport run;
    configureMore(run, rig, dir);
    EXPECT_TRUE(run.exportMixdown());
}

TEST(EngineExportMore, AZeroChannelBusIsRefusedBeforeAnyFile)
{
    MoreAlerts alerts;
    MoreScratch dir;
    MoreRig rig(ASpeakerArrangement(-1));
    PAudioExport run;
    configureMore(run, rig, dir);
    EXPECT_FALSE(run.exportMixdown());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_STREQ(run.getLastMessage(), "File Format Setup Error");
    EXPECT_EQ(dir.count(), 0u);
}

} // namespace engine_exportmore_test
