#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmobject.h"
#include "project/gactionprocessor.h"
#include "project/iprojectsetuphost.h"
#include "project/mdatanode.h"
#include "project/mlistnode.h"
#include "project/mmixerinterfaces.h"
#include "project/mprojectlist.h"
#include "project/mprojectsetup.h"
#include "project/mroot.h"
#include "project/mtrackevent.h"
#include "project/parrangement.h"
#include "project/tests/coretestkit.h"
#include "transport/time/isignaturetrack.h"

namespace setupapply_test {

using Orvantide::IPtr;

// Answers questions from a script (-1 once it runs dry) and keeps every text shown.
class Alerts : public IAlertHandler {
public:
    Alerts() { setAlertHandler(this); }
    ~Alerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.emplace_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.emplace_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.emplace_back(message);
        if (answers.empty())
            return -1;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> shown;
    std::deque<int32_t> answers;
};

class Device : public IAudioDeviceSetup {
public:
    double getSampleRate() override { return rate; }
    double getPullFactor() override { return pull; }
    bool setSampleRate(double r, double p) override
    {
        ++rateRequests;
        if (refuseRate)
            return false;
        rate = r;
        pull = p;
        return true;
    }
    int32_t getSampleSize() override { return size; }
    bool setSampleSize(int32_t bits) override
    {
        if (refuseSize)
            return false;
        size = bits;
        return true;
    }
    void setRecordFileType(int32_t type) override { recordType = type; }
    void setRecordSampleSize(int32_t bits) override { recordSize = bits; }

    double rate = 44100.0;
    double pull = 1.0;
    int32_t size = 16;
    int32_t recordType = -1;
    int32_t recordSize = -1;
    int32_t rateRequests = 0;
    bool refuseRate = false;
    bool refuseSize = false;
};

class Mixer : public CmObject, public IMixerPanSettings {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IMixerPanSettings::iid, static_cast<IMixerPanSettings*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    void setOldPanLaw(bool on) override { oldPanLaw = on; }
    void setPanMode(int32_t m) override { mode = m; }
    bool oldPanLaw = false;
    int32_t mode = -1;
};

class Host : public IProjectSetupHost {
public:
    Host() { install(this); }
    ~Host() { install(nullptr); }

    bool isTransportRunning() override { return running; }
    void stopTransport() override { log.push_back("stop"); running = false; }
    void startTransport() override { log.push_back("start"); running = true; }
    double getTransportPosition() override { return position; }
    void locateTransport(double seconds, int32_t reason) override
    {
        log.push_back("locate " + std::to_string(static_cast<int>(seconds)) + " " + std::to_string(reason));
        position = seconds;
    }
    double getTransportStart() override { return start; }
    double getTransportDisplayOffset() override { return displayOffset; }
    int32_t getTransportBarOffset() override { return barOffset; }
    void setTransportOffsets(double s, double d) override
    {
        start = s;
        displayOffset = d;
    }
    void setTransportBarOffset(int32_t bars) override { barOffset = bars; }
    int32_t getTransportFrameType() override { return frameType; }
    void setTransportFrameType(int32_t code) override { frameType = code; }
    int32_t getTransportTimeType() override { return timeType; }
    void setTransportTimeType(int32_t code) override { timeType = code; }
    IAudioDeviceSetup* getAudioDevice() override { return withDevice ? &device : nullptr; }
    CmObject* getMixerDevice() override { return &mixer; }
    void getPoolClips(MRoot&, std::vector<PoolClip>& out) override { out = clips; }
    void convertClips(MRoot&, const std::vector<CmObject*>& list) override { converted.push_back(list.size()); }
    void refreshAudioViews(MRoot&) override { ++refreshes; }

    bool running = false;
    double position = 0.0;
    double start = 0.0;
    double displayOffset = 0.0;
    int32_t barOffset = 0;
    int32_t frameType = 0;
    int32_t timeType = 0;
    bool withDevice = true;
    Device device;
    Mixer mixer;
    std::vector<PoolClip> clips;
    std::vector<size_t> converted;
    int32_t refreshes = 0;
    std::vector<std::string> log;
};

// One active project document with the host and alerts installed.
class SetupApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(list.setActiveProject(document.getRoot()));
    }

    PArrangeSetup& setup() { return *document.getSetup(); }
    MRoot& root() { return *document.getRoot(); }

    // A track with a list node of the domain given, appended to the root's tracks.
    MTrackEvent* addTrack(const TTimeDomain& domain)
    {
        auto* content = new MListNode("Track");
        content->setDomain(domain);
        auto* track = new MTrackEvent(content);
        content->releaseReference();
        content->setRoot(&root());
        EXPECT_TRUE(root().getNode()->insert(track));
        return track;
    }

    // The program's project list for the test's life.
    struct InstalledList : MProject {
        InstalledList() { setInstance(this); }
        ~InstalledList() override { setInstance(nullptr); }
    };

    Host host;
    Alerts alerts;
    InstalledList list;
    PArrangement document{nullptr};
};

TEST_F(SetupApply, ARefusedRateGivesOneAlertAndTheDevicesRate)
{
    host.device.refuseRate = true;
    setup().setSampleRate(96000.0);
    ASSERT_TRUE(document.applySetup(false, false));
    EXPECT_EQ(host.device.rateRequests, 1);
    EXPECT_EQ(setup().getSampleRate(), 44100.0f);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], "Samplerate could not be set. This may be due to the sampleclock being set to external sync.");
}

TEST_F(SetupApply, ARefusedSampleSizeIsTakenBackWithItsAlert)
{
    host.device.refuseSize = true;
    setup().setSampleSize(24);
    setup().setRecordFileType(2);
    ASSERT_TRUE(document.applySetup(false, false));
    EXPECT_EQ(setup().getSampleSize(), 16);
    EXPECT_EQ(host.device.recordType, 2);
    EXPECT_EQ(host.device.recordSize, 24);
    EXPECT_EQ(alerts.shown, std::vector<std::string>{"Samplesize could not be set."});
}

TEST_F(SetupApply, PanLawSetsTheMixersSwitchAndMode)
{
    struct Case {
        int32_t law;
        bool old;
        int32_t mode;
    };
    const Case cases[] = {{0, true, -1}, {1, false, 0}, {2, false, 1}, {3, true, 1},
                          {4, false, 2}, {5, false, 3}, {6, false, 4}};
    for (const Case& c : cases) {
        host.mixer.mode = -1;
        setup().setPanLaw(c.law);
        ASSERT_TRUE(document.applySetup(false, false));
        EXPECT_EQ(host.mixer.oldPanLaw, c.old) << c.law;
        EXPECT_EQ(host.mixer.mode, c.mode) << c.law;
    }
}

TEST_F(SetupApply, ARunningTransportIsStoppedRelocatedAndRestarted)
{
    host.running = true;
    host.position = 42.0;
    setup().setLength(600.0);
    setup().setFrameType(3);
    setup().setTimeType(10);
    ASSERT_TRUE(document.applySetup(true, false));
    EXPECT_EQ(host.log, (std::vector<std::string>{"stop", "locate 42 6", "start"}));
    EXPECT_EQ(root().getLength(), 600.0);
    EXPECT_EQ(host.frameType, 3);
    EXPECT_EQ(host.timeType, 10);

    host.log.clear();
    ASSERT_TRUE(document.applySetup(false, false));
    EXPECT_EQ(host.log, (std::vector<std::string>{"stop"})) << "only the dialog relocates and restarts";
}

TEST_F(SetupApply, WithoutADeviceNoOffsetsAreComparedAndTheTransportStillFollows)
{
    host.withDevice = false;
    host.barOffset = 3;
    setup().setBarOffset(1);
    addTrack(gSecondsDomain)->getNode()->insert(new CoreEvent(5.0, 1.0));
    ASSERT_TRUE(document.applySetup(true, false));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(host.barOffset, 1);
}

TEST_F(SetupApply, APullFactorChangeOffersNoConversionButKeepingEvents)
{
    IPtr<CmObject> clip = IPtr<CmObject>::adopt(new CmObject);
    host.clips = {{clip.get(), 44100.0, false, true, 1}};
    MTrackEvent* track = addTrack(TTimeDomain(TTimeDomain::kSamples, 44100.0));
    auto* event = new CoreEvent(44100.0, 100.0);
    ASSERT_TRUE(track->getNode()->insert(event));
    ASSERT_TRUE(setup().setPullFactor(1.001));
    alerts.answers = {1}; // "Yes": keep the events at their samples
    ASSERT_TRUE(document.applySetup(true, false));
    EXPECT_EQ(alerts.shown, std::vector<std::string>{"Do you want to keep audio events at their sample positions?"});
    EXPECT_TRUE(host.converted.empty());
    EXPECT_NEAR(event->getStart(), 44100.0 / 1.001, 1e-6);
    EXPECT_EQ(event->getLength(), 100.0) << "samples move, their length stays";
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(SetupApply, ARateChangeOffersToConvertClipsAtAnotherRate)
{
    IPtr<CmObject> linear = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> synced = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> missing = IPtr<CmObject>::adopt(new CmObject);
    host.clips = {{linear.get(), 44100.0, false, true, 0},
                  {synced.get(), 44100.0, true, true, 0},
                  {missing.get(), 44100.0, false, false, 0}};
    setup().setSampleRate(48000.0);
    alerts.answers = {0, 1}; // convert the linear ones, not the tempo-synced
    ASSERT_TRUE(document.applySetup(true, false));
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0], "Convert audio files to new rate?");
    EXPECT_EQ(host.converted, std::vector<size_t>{1});
}

TEST_F(SetupApply, SyncTakesTheTransportsStateIntoTheSetup)
{
    host.frameType = 5;
    host.timeType = 2;
    host.device.size = 24;
    root().setLength(321.0);
    ASSERT_TRUE(document.syncSetupFromTransport());
    EXPECT_EQ(setup().getFrameType(), 5);
    EXPECT_EQ(setup().getTimeType(), 2);
    EXPECT_EQ(setup().getLength().getSeconds(), 321.0);
    EXPECT_EQ(setup().getSampleSize(), 24);

    PArrangement other(nullptr);
    EXPECT_FALSE(other.syncSetupFromTransport()) << "not the active project";
}

// ---- offsets

TEST_F(SetupApply, TwoBarsOfThreeFourMove2880Ticks)
{
    root().getSignatureTrack()->setSignatureAt(0, 3, 4);
    MTrackEvent* track = addTrack(root().makeMusicalDomain());
    auto* event = new CoreEvent(960.0, 480.0);
    ASSERT_TRUE(track->getNode()->insert(event));
    host.barOffset = 2;
    setup().setBarOffset(0);
    alerts.answers = {0}; // keep bar positions
    ASSERT_TRUE(document.applySetup(true, false));
    EXPECT_EQ(event->getStart(), 960.0 + 2880.0);
    EXPECT_EQ(host.barOffset, 0);
    EXPECT_EQ(setup().getBarOffset(), 0);

    // Undo restores the positions and the offsets, redo swaps them back.
    root().getActionProcessor().undo();
    EXPECT_EQ(event->getStart(), 960.0);
    EXPECT_EQ(host.barOffset, 2);
    EXPECT_EQ(setup().getBarOffset(), 2);
    root().getActionProcessor().redo();
    EXPECT_EQ(event->getStart(), 3840.0);
    EXPECT_EQ(host.barOffset, 0);
}

TEST_F(SetupApply, TimecodeShiftMovesEventsAndUndoRestoresTheOffsets)
{
    MTrackEvent* track = addTrack(gSecondsDomain);
    auto* event = new CoreEvent(10.0, 1.0);
    ASSERT_TRUE(track->getNode()->insert(event));
    host.start = 0.0;
    host.displayOffset = 0.0;
    setup().setStart(0.0);
    setup().setDisplayOffset(4.0); // the timecode offset falls by 4 s
    ASSERT_TRUE(document.applySetup(true, true)); // keep timecode without asking
    EXPECT_EQ(event->getStart(), 14.0);
    EXPECT_EQ(host.displayOffset, 4.0);
    root().getActionProcessor().undo();
    EXPECT_EQ(event->getStart(), 10.0);
    EXPECT_EQ(host.displayOffset, 0.0);
    EXPECT_EQ(setup().getDisplayOffset().getSeconds(), 0.0);
}

TEST_F(SetupApply, QuestionsDeclinedMoveNothing)
{
    MTrackEvent* track = addTrack(gSecondsDomain);
    auto* event = new CoreEvent(10.0, 1.0);
    ASSERT_TRUE(track->getNode()->insert(event));
    struct Case {
        double timeShift;
        int32_t barShift;
        int32_t answer;
    };
    const Case cases[] = {{0.0, 2, 1}, {3.0, 2, 2}, {3.0, 0, 1}, {3.0, 2, -1}};
    for (const Case& c : cases) {
        alerts.shown.clear();
        alerts.answers = {c.answer};
        document.modifyProjectOffset(c.timeShift, c.barShift, false);
        EXPECT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(event->getStart(), 10.0) << c.timeShift << " " << c.barShift;
    }
}

TEST_F(SetupApply, OnlyMasterTracksWithOneElementAskNothing)
{
    addTrack(gSecondsDomain);
    document.modifyProjectOffset(3.0, 2, false);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(SetupApply, TheNegativeMasterAbortChangesNothing)
{
    MTrackEvent* track = addTrack(root().makeMusicalDomain());
    auto* event = new CoreEvent(7680.0, 480.0);
    ASSERT_TRUE(track->getNode()->insert(event));
    root().getSignatureTrack()->setSignatureAt(7680, 3, 4); // a second signature: the master has content
    GAction* before = root().getActionProcessor().topUndo();
    alerts.answers = {0};
    document.modifyProjectOffset(0.0, -5, false); // 5 bars of 4/4 back
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1], "Shifting must be aborted, because the master track would be shifted into the negative!");
    EXPECT_EQ(event->getStart(), 7680.0);
    EXPECT_EQ(setup().getBarOffset(), 0);
    EXPECT_EQ(root().getActionProcessor().topUndo(), before) << "nothing recorded";
}

} // namespace setupapply_test
