// Counts heap calls and lock acquisitions on the engine's threads while they run the graph: the
// block thread, the workers and the prefetch thread must do neither. Locks are counted through the
// platform's lock observer, which every lock of the foundation and the platform reports to; the
// hand-shake between the threads (barriers, semaphores, events) is no lock and is not counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "foundation/thread/flock.h"
#include "platform/audio.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/engine/export/zykopexportbus.h"
#include "studio/engine/zykaudioclick.h"
#include "studio/engine/zykmpbarrierprocess.h"
#include "studio/engine/zykopchannelpresplitter.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprefetchthread.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykoptrack.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/tests/engine_fixtures.h"

namespace {
thread_local bool t_engineWatch = false;
std::atomic<int64_t> s_engineHeapCalls{0};
std::atomic<int64_t> s_engineLockCalls{0};
} // namespace

void* operator new(std::size_t size)
{
    if (t_engineWatch)
        s_engineHeapCalls.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    if (p && t_engineWatch)
        s_engineHeapCalls.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
// The nothrow pair too, so that no buffer is taken from the sanitizer and given back to us.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

// Every lock of the foundation and the platform reports here.
void countEngineLock()
{
    if (t_engineWatch)
        s_engineLockCalls.fetch_add(1);
}

} // namespace

using namespace enginetest;

namespace {

// Set by a test to make every watched unit allocate: the proof that the watch sees it.
std::atomic<bool> s_allocateInBlock{false};

// Watches its whole run, on whichever engine thread takes it.
class WatchedUnit : public ZykProcessUnit {
public:
    explicit WatchedUnit(const char* name) : ZykProcessUnit(name) {}
    bool process() override
    {
        t_engineWatch = true;
        const bool result = ZykProcessUnit::process();
        if (s_allocateInBlock.load()) {
            auto* deliberate = new std::vector<float>(16);
            delete deliberate;
        }
        t_engineWatch = false;
        return result;
    }
};

// A channel: a source, a delay, a pre-fader splitter with a send to an effect bus, and its main
// output patcher to a group.
struct WatchedChannel {
    WatchedUnit unit{"channel"};
    SignalSource source;
    ZykOpDelay delay{"delay", stereo(), 100, 128};
    ZykOpChannelPreSplitter splitter{"pre splitter", 1};
    ZykOpOutputPatcher sendOut{"send patcher"};
    ZykOpOutputPatcher out{"main output patcher"};
    WatchedChannel(float base, ZykOpBus* group, ZykOpBus* fx) : source("source", stereo(), base)
    {
        unit.addChild(&source);
        unit.addChild(&delay);
        unit.addChild(&splitter);
        unit.addChild(&out);
        splitter.configureArrangements(stereo(), stereo());
        wire(source, delay);
        wire(delay, splitter);
        out.attachBus(group);
        for (int32_t t : stereo().types())
            out.addInputRoute(t, &splitter, 0, t);
        out.rebuild();
        splitter.setSendTarget(0, &sendOut, fx);
        splitter.setSendActive(0, true);
    }
    ~WatchedChannel() { splitter.setSendTarget(0, nullptr, nullptr); }
};

// A mixer channel's process unit, watched the same way.
class WatchedProcessChannel : public ZykProcessChannel {
public:
    WatchedProcessChannel() : ZykProcessChannel("process channel", nullptr, 1) {}
    bool process() override
    {
        t_engineWatch = true;
        const bool result = ZykProcessChannel::process();
        t_engineWatch = false;
        return result;
    }
};

struct WatchedGraph {
    static constexpr int32_t kBlock = 128;
    ZykProcessRoot root;
    PDevice card{"Card", "Card"};
    FakeDriverPort* left = nullptr;
    FakeDriverPort* right = nullptr;
    ZykOpWexilOutputBus mainOut{"Main"};
    ZykOpBus group{"Group", ZykOpBus::kGroup};
    ZykOpBus fx{"FX", ZykOpBus::kEffect};
    std::vector<std::unique_ptr<WatchedChannel>> channels;
    WatchedUnit groupUnit{"group"};
    ZykOpOutputPatcher groupOut{"main output patcher"};
    WatchedUnit fxUnit{"fx"};
    ZykOpOutputPatcher fxOut{"main output patcher"};
    WatchedUnit outUnit{"output"};
    std::unique_ptr<ZykMpBarrierProcess> first, second;
    // A source summed into a bus that a process channel takes as its input, with a post-fader send.
    WatchedUnit subUnit{"sub source"};
    SignalSource subSource{"source", stereo(), 50.0f};
    ZykOpOutputPatcher subOut{"main output patcher"};
    ZykOpBus sub{"sub", ZykOpBus::kGroup};
    WatchedProcessChannel processChannel;
    ZykAudioClick click;

    WatchedGraph()
    {
        left = new FakeDriverPort(&card, "Out 1", true, kBlock, 1);
        right = new FakeDriverPort(&card, "Out 2", true, kBlock, 2);
        (void)card.addInput(left, false);
        (void)card.addInput(right, false);
        mainOut.configureArrangements(stereo(), stereo());
        (void)mainOut.getPin(0)->connect(left);
        (void)mainOut.getPin(1)->connect(right);
        group.configureArrangements(stereo(), stereo());
        fx.configureArrangements(stereo(), stereo());
        for (int32_t i = 0; i < 4; ++i)
            channels.push_back(std::make_unique<WatchedChannel>(1.0f + float(i), &group, &fx));
        groupUnit.addChild(&group);
        groupUnit.addChild(&groupOut);
        groupOut.attachBus(&mainOut);
        wire(group, groupOut);
        fxUnit.addChild(&fx);
        outUnit.addChild(&mainOut);
        sub.configureArrangements(stereo(), stereo());
        subUnit.addChild(&subSource);
        subUnit.addChild(&subOut);
        subOut.attachBus(&sub);
        for (int32_t t : stereo().types())
            subOut.connectInput(&subSource, 0, t, 0, t);
        processChannel.setInputOperator(&sub);
        processChannel.configureArrangement(stereo());
        processChannel.setOutputBus(&group);
        processChannel.setSend(0, &fx, false);
        processChannel.setSendLevel(0, 0.5f);
        processChannel.setSendActive(0, true);
        mainOut.setClick(true, 1.0f, 0.5f);
        for (int32_t k = 0; k < 8; ++k)
            click.queueCountInClick(k == 0, int64_t(k) * 3 * kBlock + 17);
    }

    void start(int32_t workers, int32_t lookAhead)
    {
        const int32_t threads = workers + 1;
        first = std::make_unique<ZykMpBarrierProcess>(threads);
        second = std::make_unique<ZykMpBarrierProcess>(threads);
        std::vector<ZykProcessUnit*> units;
        for (auto& c : channels)
            units.push_back(&c->unit);
        units.push_back(&subUnit);
        units.push_back(&processChannel);
        for (int32_t t = 0; t < threads; ++t)
            units.push_back(first.get());
        units.push_back(&groupUnit);
        units.push_back(&fxUnit);
        for (int32_t t = 0; t < threads; ++t)
            units.push_back(second.get());
        units.push_back(&outUnit);
        // One channel renders ahead on the prefetch thread.
        channels.front()->unit.setPrefetchable(lookAhead > 0);
        channels.front()->unit.setUnitBufferSetCount(lookAhead > 0 ? 8 : 1);
        channels.front()->out.setUseRootOffset(lookAhead > 0);
        root.setDriverFormat(48000.0, kBlock);
        root.setClickFollowsPosition(true);
        root.setLookAheadBlocks(lookAhead);
        root.suspendEngine();
        root.setUnitList(units);
        ASSERT_EQ(root.setWorkerCount(workers), workers);
        ASSERT_TRUE(root.requestResume());
        root.setProcessing(true);
    }

    void stop()
    {
        root.setProcessing(false);
        root.suspendEngine();
        (void)root.setWorkerCount(0);
    }
};

} // namespace

TEST(EngineRealtime, TheWatchCountsWhatItShould)
{
    s_engineHeapCalls = 0;
    s_engineLockCalls = 0;
    FLock lock;
    platform::setLockObserver(&countEngineLock);
    t_engineWatch = true;
    auto* leak = new int(3);
    delete leak;
    lock.lock();
    (void)lock.unlock();
    t_engineWatch = false;
    platform::setLockObserver(nullptr);
    EXPECT_EQ(s_engineHeapCalls.load(), 2);
    EXPECT_GE(s_engineLockCalls.load(), 1);
}

TEST(EngineRealtime, RunningTheGraphAllocatesNothingAndTakesNoLock)
{
    struct Case { int32_t workers; int32_t lookAhead; bool watchBlockThread; };
    const Case cases[] = {{0, 0, true}, {0, 2, false}, {1, 0, false}, {2, 0, false}, {4, 2, false}};
    for (const auto& c : cases) {
        WatchedGraph graph;
        graph.start(c.workers, c.lookAhead);
        // A first block may still settle; then every block is watched.
        graph.left->clear();
        graph.right->clear();
        ASSERT_TRUE(graph.root.driverCallback());
        s_engineHeapCalls = 0;
        s_engineLockCalls = 0;
        platform::setLockObserver(&countEngineLock);
        for (int32_t block = 0; block < 16; ++block) {
            graph.left->clear();
            graph.right->clear();
            // Without workers and prefetching the whole callback is the engine's own.
            t_engineWatch = c.watchBlockThread;
            const bool ran = graph.root.driverCallback();
            t_engineWatch = false;
            ASSERT_TRUE(ran);
        }
        platform::setLockObserver(nullptr);
        graph.stop();
        EXPECT_EQ(s_engineHeapCalls.load(), 0) << c.workers << " workers, look-ahead " << c.lookAhead;
        EXPECT_EQ(s_engineLockCalls.load(), 0) << c.workers << " workers, look-ahead " << c.lookAhead;
        // And the graph did run: the driver heard the channels.
        EXPECT_FALSE(allZero(graph.left->m_buffer.data(), WatchedGraph::kBlock));
    }
}

namespace {

class SteadyTrack : public IAudioTrackSource {
public:
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = 0.5f;
        return int32_t(to - from);
    }
};

} // namespace

// Playing a time buffer and switching monitoring and recording on the block thread.
TEST(EngineRealtime, TheTrackPlaysAndSwitchesWithoutAllocatingOrLocking)
{
    ZykProcessTimer::getInstance().reset();
    auto channel = Orvantide::IPtr<ZYKAudioChannel>::adopt(new ZYKAudioChannel("Audio 01", "Audio 01"));
    SteadyTrack source;
    channel->setTrackSource(&source);
    ZykProcessUnit unit("track unit");
    SignalSource input("input", stereo());
    ZykOpTrack* track = channel->createMainOperator(stereo());
    track->setInputSource(&input);
    unit.addChild(&input);
    unit.addChild(track);
    ZykProcessRoot root;
    root.addChild(&unit);
    unit.setRoot(&root);
    unit.setSampleRate(48000.0);
    unit.setBlockSize(64, 16);
    unit.prepareOperators();
    channel->setBufferSeconds(0.1, 48000.0);
    ASSERT_TRUE(channel->getTimeBuffer().fill(0, 4096));
    ZykProcessTimer::getInstance().setRunning(true, 0);
    ZykProcessTimer::getInstance().setRunningPosition(0, true);
    track->start();

    s_engineHeapCalls = 0;
    s_engineLockCalls = 0;
    platform::setLockObserver(&countEngineLock);
    int32_t audible = 0;
    for (int32_t block = 0; block < 24; ++block) {
        if (block == 6)
            track->setMonitorRequested(true);
        if (block == 12)
            track->setMonitorRequested(false);
        if (block == 16)
            track->setRecordRequested(true);
        if (block == 20)
            track->setRecordRequested(false);
        t_engineWatch = true;
        input.process();
        audible += track->process() ? 1 : 0;
        t_engineWatch = false;
        ZykProcessTimer::getInstance().setRunningPosition(int64_t(block + 1) * 64, true);
    }
    platform::setLockObserver(nullptr);
    ZykProcessTimer::getInstance().reset();
    unit.removeChild(track);
    root.removeChild(&unit);
    EXPECT_EQ(s_engineHeapCalls.load(), 0);
    EXPECT_EQ(s_engineLockCalls.load(), 0);
    EXPECT_EQ(audible, 20);
}

// An input bus's recorder appending blocks to its ring and stamping them, across the ring's end.
TEST(EngineRealtime, RecordingIntoTheRingAllocatesNothingAndTakesNoLock)
{
    ZykProcessRoot root;
    ZykOpRecorder recorder("recorder bus", ZykOpBus::kRecorder);
    recorder.configureArrangements(stereo(), stereo());
    Feeder input("input", stereo(), 1.0f, &recorder);
    WatchedUnit unit("recorder unit");
    unit.addChild(&recorder);
    startEngine(root, {&input.unit, &unit}, 4096);
    ASSERT_TRUE(recorder.hasRing());
    ASSERT_TRUE(root.driverCallback());
    s_engineHeapCalls = 0;
    s_engineLockCalls = 0;
    platform::setLockObserver(&countEngineLock);
    const int32_t blocks = recorder.getRingFrames() / 4096 + 2;
    for (int32_t block = 0; block < blocks; ++block)
        ASSERT_TRUE(root.driverCallback());
    platform::setLockObserver(nullptr);
    EXPECT_EQ(s_engineHeapCalls.load(), 0);
    EXPECT_EQ(s_engineLockCalls.load(), 0);
    EXPECT_LT(recorder.getWriteOffset(), 3 * 4096) << "the ring wrapped";
}

namespace {

// The null host's block: the root's, watched whole.
class WatchedRootProcessor : public platform::audio::BlockProcessor {
public:
    explicit WatchedRootProcessor(ZykProcessRoot& root) : m_root(root) {}
    void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t) override
    {
        t_engineWatch = true;
        (void)m_root.processBlock(systemNanoseconds, samplePosition, 0);
        t_engineWatch = false;
        blocks.fetch_add(1);
    }
    std::atomic<int32_t> blocks{0};

private:
    ZykProcessRoot& m_root;
};

void waitForHostBlocks(const WatchedRootProcessor& processor, int32_t count)
{
    const int32_t target = processor.blocks.load() + count;
    for (int32_t i = 0; i < 5000 && processor.blocks.load() < target; ++i)
        platform::sleepMilliseconds(1);
}

} // namespace

// The null host's own thread plays the graph while the user-interface thread suspends, resumes and
// edits a unit: the block thread allocates nothing and takes no lock. A unit made to allocate
// shows that the watch would have seen it.
TEST(EngineRealtime, TheNullHostPlaysTheGraphWithoutAllocatingOrLocking)
{
    for (const bool deliberate : {false, true}) {
        ZykProcessTimer::getInstance().reset();
        WatchedGraph graph;
        graph.start(0, 0);
        platform::audio::NullHost host;
        platform::audio::Format format;
        format.blockSize = WatchedGraph::kBlock;
        format.inputs = 0;
        ASSERT_TRUE(host.open(format, nullptr));
        WatchedRootProcessor processor(graph.root);
        s_engineHeapCalls = 0;
        s_engineLockCalls = 0;
        s_allocateInBlock.store(deliberate);
        platform::setLockObserver(&countEngineLock);
        host.setProcessor(&processor);
        ASSERT_TRUE(host.start());
        for (int32_t round = 0; round < 4; ++round) {
            waitForHostBlocks(processor, 4);
            graph.root.suspendEngine();
            waitForHostBlocks(processor, 1);
            ASSERT_TRUE(graph.root.requestResume());
            waitForHostBlocks(processor, 2);
            ZykProcessUnit& edited = graph.channels[size_t(round % 4)]->unit;
            ASSERT_TRUE(edited.beginEdit());
            waitForHostBlocks(processor, 1);
            edited.endEdit();
        }
        waitForHostBlocks(processor, 4);
        host.stop();
        host.setProcessor(nullptr);
        platform::setLockObserver(nullptr);
        s_allocateInBlock.store(false);
        graph.stop();
        EXPECT_GE(processor.blocks.load(), 30);
        if (deliberate)
            EXPECT_GT(s_engineHeapCalls.load(), 0) << "the watch must see the unit's allocation";
        else
            EXPECT_EQ(s_engineHeapCalls.load(), 0);
        EXPECT_EQ(s_engineLockCalls.load(), 0);
        EXPECT_FALSE(allZero(graph.left->m_buffer.data(), WatchedGraph::kBlock));
    }
    ZykProcessTimer::getInstance().reset();
}

namespace {

// Counts what the writer thread receives; the writer may allocate, the block thread may not.
class CountingExportProcessor : public IAudioExportProcessor {
public:
    bool processBlock(int64_t, int64_t, float**, int32_t frames, ZykOpBus*) override
    {
        received.fetch_add(frames);
        return true;
    }
    void finishExport(bool) override {}
    void getProgressTexts(std::string&, std::string&) override {}
    UProgressHook* getProgressMonitor() override { return nullptr; }
    std::atomic<int64_t> received{0};
};

} // namespace

// The export bus copies each block into its ring and signals its writer from the block thread.
TEST(EngineRealtime, FeedingTheExportBusAllocatesNothingAndTakesNoLock)
{
    ZykProcessRoot root;
    CountingExportProcessor processor;
    ZykOpExportBus bus("export bus", ZykOpBus::kGroup, &processor);
    bus.configureArrangements(stereo(), stereo());
    bus.setRange(100, 100 + 40 * 256);
    Feeder feeder("feeder", stereo(), 1.0f, &bus);
    WatchedUnit unit("export unit");
    unit.addChild(&bus);
    startEngine(root, {&feeder.unit, &unit}, 256);
    root.setOffline(true);
    s_engineHeapCalls = 0;
    s_engineLockCalls = 0;
    platform::setLockObserver(&countEngineLock);
    for (int32_t block = 0; block < 48; ++block) {
        ASSERT_TRUE(root.processOneBlock());
        if (block % 8 == 7) {
            ASSERT_TRUE(bus.waitForQueueRoom());
        }
    }
    platform::setLockObserver(nullptr);
    EXPECT_EQ(s_engineHeapCalls.load(), 0);
    EXPECT_EQ(s_engineLockCalls.load(), 0);
    for (int32_t i = 0; i < 500 && !bus.isQueueEmpty(); ++i)
        platform::sleepMilliseconds(2);
    EXPECT_EQ(processor.received.load(), 40 * 256);
    root.setOffline(false);
}
