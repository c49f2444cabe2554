#include "studio/engine/zykrecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace engine_recordobject_test {

namespace {

struct FakeChannel : CmObject {
    int32_t enable = 0;
    uint32_t flags = 0;
    bool canPrepare = true;
};

// The mixer's channels and the transport as the record object sees them; logs every call.
class FakeHost : public IZykRecordHost {
public:
    std::vector<Orvantide::IPtr<FakeChannel>> channels;
    std::vector<std::string> log;
    bool transportRecording = false;
    double transportSeconds = 0.0;
    std::vector<double> bufferSeconds;

    FakeChannel* add(int32_t enable, uint32_t flags = 0)
    {
        channels.push_back(Orvantide::IPtr<FakeChannel>::adopt(new FakeChannel));
        channels.back()->enable = enable;
        channels.back()->flags = flags;
        return channels.back().get();
    }
    int32_t indexOf(CmObject* c) const
    {
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].get() == c)
                return static_cast<int32_t>(i);
        return -1;
    }
    std::string name(const char* what, CmObject* c, double t) const
    {
        return std::string(what) + " " + std::to_string(indexOf(c)) + " " + std::to_string(static_cast<int>(t));
    }
    static FakeChannel* fake(CmObject* c) { return static_cast<FakeChannel*>(c); }

    int32_t countRecordChannels() override { return static_cast<int32_t>(channels.size()); }
    CmObject* getRecordChannel(int32_t i) override { return channels[static_cast<size_t>(i)].get(); }
    int32_t getRecordEnable(CmObject* c) override { return fake(c)->enable; }
    void setRecordEnable(CmObject* c, int32_t v) override { fake(c)->enable = v; }
    uint32_t getChannelFlags(CmObject* c) override { return fake(c)->flags; }
    void setChannelFlag(CmObject* c, uint32_t flag, bool on) override
    {
        fake(c)->flags = on ? (fake(c)->flags | flag) : (fake(c)->flags & ~flag);
    }
    bool prepareRecordFile(CmObject* c) override { return fake(c)->canPrepare; }
    void startRecordingAt(CmObject* c, double t) override
    {
        EXPECT_TRUE(fake(c)->flags & kDropInPending);
        EXPECT_EQ(ZykDropTask::pendingDropIns() > 0, true);
        fake(c)->flags |= kRecording;
        log.push_back(name("in", c, t));
    }
    void stopRecordingAt(CmObject* c, double t) override
    {
        EXPECT_TRUE(fake(c)->flags & kDropOutPending);
        fake(c)->flags &= ~kRecording;
        log.push_back(name("out", c, t));
    }
    void noteDropOut(CmObject* c, double t) override { log.push_back(name("note", c, t)); }
    void setBufferSeconds(CmObject* c, double s) override
    {
        (void)c;
        bufferSeconds.push_back(s);
    }
    void suspendEngine() override { log.push_back("suspend"); }
    void resumeEngine() override { log.push_back("resume"); }
    bool isTransportRecording() override { return transportRecording; }
    double getTransportSeconds() override { return transportSeconds; }
};

class FakeCallback : public IZykRecorderCallback {
public:
    std::vector<std::string> log;
    FakeHost* host = nullptr;
    void recordEnableChanged(CmObject* c) override { log.push_back("enable " + std::to_string(host->indexOf(c))); }
    void channelDropped(CmObject* c, bool in) override
    {
        log.push_back((in ? "dropped in " : "dropped out ") + std::to_string(host->indexOf(c)));
    }
};

struct Rig {
    FakeHost host;
    FakeCallback callback;
    ZYKRecorder recorder{&host, &callback};
    Rig() { callback.host = &host; }
};

using Log = std::vector<std::string>;

} // namespace

TEST(EngineRecordObject, RecordStartAndStopDropTheConcernedChannelsTogether)
{
    Rig rig;
    rig.host.add(1);                             // armed
    rig.host.add(0);                             // not armed
    rig.host.add(1, IZykRecordHost::kRecording); // armed and recording already
    rig.host.add(2);                             // armed
    EXPECT_TRUE(rig.recorder.recordStart(12.0));
    EXPECT_EQ(rig.host.log, (Log{"in 0 12", "in 3 12"}));
    EXPECT_EQ(rig.callback.log, (Log{"dropped in 0", "dropped in 3"}));
    EXPECT_EQ(ZykDropTask::pendingDropIns(), 0);
    EXPECT_TRUE(rig.recorder.isAnyChannelRecording());

    rig.host.log.clear();
    rig.callback.log.clear();
    rig.host.channels[3]->canPrepare = false;   // no file for a further take
    rig.recorder.stopRecording(20.0);
    EXPECT_EQ(rig.host.log, (Log{"note 0 20", "note 2 20", "note 3 20", "out 0 20", "out 2 20", "out 3 20"}));
    EXPECT_EQ(rig.callback.log, (Log{"dropped out 0", "dropped out 2", "dropped out 3"}));
    EXPECT_EQ(rig.host.channels[3]->enable, 0);
    EXPECT_EQ(rig.host.channels[0]->enable, 1);
    EXPECT_EQ(ZykDropTask::pendingDropOuts(), 0);
    EXPECT_FALSE(rig.recorder.isAnyChannelRecording());
    for (auto& c : rig.host.channels)
        EXPECT_EQ(c->flags & (IZykRecordHost::kDropInPending | IZykRecordHost::kDropOutPending), 0u);
}

TEST(EngineRecordObject, StartingWithNoArmedChannelQueuesAndReportsNothing)
{
    Rig rig;
    rig.host.add(0);
    EXPECT_TRUE(rig.recorder.recordStart(1.0));
    EXPECT_TRUE(rig.host.log.empty());
    EXPECT_TRUE(rig.callback.log.empty());
}

TEST(EngineRecordObject, RecordEnableChangesWhileTheTransportRecords)
{
    Rig rig;
    FakeChannel* idle = rig.host.add(1);
    rig.host.transportSeconds = 7.0;

    // Disabling a channel that is not recording only tells the callback.
    idle->enable = 0;
    EXPECT_TRUE(rig.recorder.recordEnableChanged(idle));
    EXPECT_TRUE(rig.host.log.empty());
    EXPECT_EQ(rig.callback.log, (Log{"enable 0"}));

    // Enabling while the transport records drops in at the transport position.
    rig.callback.log.clear();
    rig.host.transportRecording = true;
    idle->enable = 1;
    EXPECT_TRUE(rig.recorder.recordEnableChanged(idle));
    EXPECT_EQ(rig.host.log, (Log{"in 0 7"}));
    EXPECT_EQ(rig.callback.log, (Log{"dropped in 0", "enable 0"}));

    // Disabling it while recording drops it out.
    rig.host.log.clear();
    rig.host.transportSeconds = 9.0;
    idle->enable = 0;
    EXPECT_TRUE(rig.recorder.recordEnableChanged(idle));
    EXPECT_EQ(rig.host.log, (Log{"note 0 9", "out 0 9"}));

    // A channel that cannot get a file stays disabled and nothing happens.
    rig.host.log.clear();
    rig.callback.log.clear();
    FakeChannel* noFile = rig.host.add(1);
    noFile->canPrepare = false;
    EXPECT_FALSE(rig.recorder.recordEnableChanged(noFile));
    EXPECT_EQ(noFile->enable, 0);
    EXPECT_TRUE(rig.host.log.empty());
    EXPECT_TRUE(rig.callback.log.empty());
}

TEST(EngineRecordObject, BufferSecondsAndTheExtraTimeBuffers)
{
    Rig rig;
    rig.host.add(0);
    rig.host.add(0);
    EXPECT_EQ(rig.recorder.getBufferSeconds(), 2.0);
    EXPECT_TRUE(rig.recorder.setBufferSeconds(2.0));
    EXPECT_TRUE(rig.host.log.empty()) << "the same length changes nothing";
    EXPECT_TRUE(rig.recorder.setBufferSeconds(3.5));
    EXPECT_EQ(rig.host.bufferSeconds, (std::vector<double>{3.5, 3.5}));
    EXPECT_EQ(rig.host.log, (Log{"suspend", "resume"}));
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(rig.recorder.setBufferSeconds(bad));
    EXPECT_EQ(rig.recorder.getBufferSeconds(), 3.5);

    // Buffers are only registered, never touched: any distinct addresses serve.
    int a = 0, b = 0;
    auto* first = reinterpret_cast<ZYKTimeBuffer*>(&a);
    auto* second = reinterpret_cast<ZYKTimeBuffer*>(&b);
    rig.recorder.addTimeBuffer(first);
    rig.recorder.addTimeBuffer(first);
    rig.recorder.addTimeBuffer(second);
    EXPECT_EQ(rig.recorder.getTimeBuffers(), (std::vector<ZYKTimeBuffer*>{first, second}));
    rig.recorder.removeTimeBuffer(first);
    EXPECT_EQ(rig.recorder.getTimeBuffers(), (std::vector<ZYKTimeBuffer*>{second}));
}

} // namespace engine_recordobject_test
