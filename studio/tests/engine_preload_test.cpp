#include "studio/engine/zykpreloadthread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "studio/engine/iaudioloader.h"
#include "studio/engine/zykrecorder.h"
#include "studio/engine/zyktimebuffer.h"

namespace engine_preload_test {

namespace {

constexpr double kRate = 44100.0;

// Writes the position of each frame; notes what it was asked for. The clock, when given, moves on
// by a set time per load, as a slow disk would take it.
class CountingLoader : public IAudioLoader {
public:
    int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            calls.push_back({position, frames});
        }
        if (clock)
            clock->advance(nanosPerLoad);
        if (holdsPass)
            holdsPass();
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t k = 0; k < frames; ++k)
                buffers[c][k] = static_cast<float>(position + k);
        return frames;
    }
    bool reloadIfStale(int64_t, int64_t) override { return false; }
    int64_t getPositionOffset() override { return offset; }

    struct Call {
        int64_t position;
        int32_t frames;
    };
    // The calls that asked for frames.
    std::vector<Call> takeCalls()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.frames > 0)
                out.push_back(c);
        calls.clear();
        return out;
    }
    std::vector<Call> calls;
    int64_t offset = 0;
    platform::ManualClock* clock = nullptr;
    int64_t nanosPerLoad = 0;
    std::function<void()> holdsPass;

private:
    std::mutex m_mutex;
};

// One channel: its loader and a two-second stereo buffer.
struct Channel {
    CountingLoader loader;
    ZYKTimeBuffer buffer{&loader};
    bool waited = true;
    Channel() { (void)buffer.setSize(2, static_cast<int32_t>(2.0 * kRate)); }
};

class FakeHost : public IZykPreloadHost {
public:
    std::vector<std::unique_ptr<Channel>> channels;
    std::atomic<int32_t> mode{kPlaying};
    std::atomic<int64_t> position{0};
    std::atomic<bool> running{false};
    std::atomic<int32_t> listeners{0};
    std::atomic<int64_t> scrub{0};

    Channel& add()
    {
        channels.push_back(std::make_unique<Channel>());
        return *channels.back();
    }
    bool hasProcessRoot() override { return true; }
    double getSampleRate() override { return kRate; }
    int64_t getEnginePosition() override { return position.load(); }
    void notePreloadPosition(double) override {}
    int32_t getPreloadMode() override { return mode.load(); }
    bool isTransportRunning() override { return running.load(); }
    bool getScrubPosition(int64_t& frames) override
    {
        frames = scrub.load();
        return true;
    }
    void addRecordListener(IRecord*) override { ++listeners; }
    void removeRecordListener(IRecord*) override { --listeners; }
    int32_t countPreloadChannels() override { return static_cast<int32_t>(channels.size()); }
    ZYKTimeBuffer* getChannelTimeBuffer(int32_t i) override { return &channels[static_cast<size_t>(i)]->buffer; }
    bool writeRecordedAudio(int32_t) override { return false; }
    bool isWaitedFor(int32_t i) override { return channels[static_cast<size_t>(i)]->waited; }
};

struct Rig {
    FakeHost host;
    platform::ManualClock clock;
    ZYKPreloadThread preload{&host, &clock};
    const int64_t F = static_cast<int64_t>(2.0 * kRate);
};

} // namespace

TEST(EnginePreload, TaskSizesSkipSmallDeficitsAndTakeTheLargerSide)
{
    Rig rig;
    Channel& c = rig.host.add();
    rig.host.position = 100000;
    rig.preload.runPass(0, ZYKPreloadThread::kLocate, false);   // sets the pass's buffer length
    struct Row {
        int64_t heldStart, heldEnd;
        int32_t size;
    } rows[] = {
        {100000 - 2048, 100000 - 2048 + 88200, 0},          // holds the whole range
        {100000 - 2048, 100000 - 2048 + 88200 - 5000, 5000}, // lacks 5000 at the end
        {100000 - 2048, 100000 - 2048 + 88200 - 3000, 0},    // 3000 is left for later
        {100000 - 2048 + 6000, 100000 - 2048 + 88200, 6000}, // lacks 6000 at the start
        {500000, 550000, 88200},                             // no overlap: the whole range
    };
    for (const Row& r : rows) {
        c.buffer.invalidate();
        ASSERT_TRUE(c.buffer.fill(r.heldStart, r.heldEnd));
        ZykPreloadTask task(&rig.preload, &c.buffer, 0, false, false);
        EXPECT_EQ(task.getSize(), r.size) << r.heldStart << ".." << r.heldEnd;
    }
}

TEST(EnginePreload, APassDropsTasksFarBelowTheLargestAndLoadsTheRestInSteps)
{
    struct Row {
        int64_t lackA, lackB;
        bool aLoaded;
    } rows[] = {
        {5000, 20000, false},   // 15000 apart: the small one waits
        {5000, 12000, true},    // 7000 apart: both load
        {9000, 9000, true},
    };
    for (const Row& r : rows) {
        Rig rig;
        Channel& a = rig.host.add();
        Channel& b = rig.host.add();
        rig.host.position = 50000;
        const int64_t start = 50000 - 2048;
        ASSERT_TRUE(a.buffer.fill(start, start + rig.F - r.lackA));
        ASSERT_TRUE(b.buffer.fill(start, start + rig.F - r.lackB));
        a.loader.takeCalls();
        b.loader.takeCalls();
        rig.preload.runPass(-1, ZYKPreloadThread::kPlay, false);
        const auto callsA = a.loader.takeCalls();
        const auto callsB = b.loader.takeCalls();
        EXPECT_EQ(!callsA.empty(), r.aLoaded) << r.lackA << "/" << r.lackB;
        ASSERT_FALSE(callsB.empty());
        // Less than half the buffer missing: the end is topped up by at most 8192 frames.
        EXPECT_EQ(callsB.front().position, start + rig.F - r.lackB);
        EXPECT_EQ(callsB.front().frames, std::min<int64_t>(r.lackB, 8192));
    }
}

TEST(EnginePreload, ABackwardScrubNearTheStartAsksForNoNegativePosition)
{
    Rig rig;
    Channel& c = rig.host.add();
    rig.host.mode = IZykPreloadHost::kScrubbing;
    rig.preload.runPass(0, ZYKPreloadThread::kLocate, false);
    int64_t start = -1, end = -1;
    rig.preload.preloadRange(&c.buffer, 1000, true, true, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1000 + 2048);
    c.buffer.invalidate();
    c.loader.takeCalls();
    rig.preload.runPass(10000, ZYKPreloadThread::kScrub, true);
    const auto calls = c.loader.takeCalls();
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
        EXPECT_GE(call.position, 0);

    // Forward, the range starts 2048 frames before the position plus the loader's offset.
    c.loader.offset = 300;
    rig.preload.preloadRange(&c.buffer, 1000, true, false, start, end);
    EXPECT_EQ(start, 1000 + 300 - 2048);
    EXPECT_EQ(end, start + rig.F);
}

TEST(EnginePreload, RestartsCatchUpByTheTimeASlowPassTook)
{
    struct Row {
        double passSeconds, catchUp;
    } rows[] = {{1.8, 1.8}, {4.0, 2.5}, {0.5, 0.0}};
    for (const Row& r : rows) {
        Rig rig;
        rig.host.running = true;
        Channel& slow = rig.host.add();
        slow.loader.clock = &rig.clock;
        slow.loader.nanosPerLoad = static_cast<int64_t>(r.passSeconds * 1e9);
        rig.host.position = 10000;
        rig.preload.runPass(-1, ZYKPreloadThread::kPlay, false);
        EXPECT_DOUBLE_EQ(rig.preload.getCatchUpSeconds(), r.catchUp) << r.passSeconds;
        EXPECT_TRUE(rig.preload.isDiskOverloaded()) << "a restart counts as behind";

        Channel& fresh = rig.host.add();
        slow.loader.nanosPerLoad = 0;
        fresh.loader.takeCalls();
        rig.preload.runPass(-1, ZYKPreloadThread::kPlay, false);
        const auto calls = fresh.loader.takeCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().position, 10000 - 2048 + static_cast<int64_t>(kRate * r.catchUp));
        EXPECT_EQ(calls.front().frames, static_cast<int32_t>(kRate * 1.3));
    }
}

TEST(EnginePreload, LocateFillsTheBufferLengthFromThePosition)
{
    Rig rig;
    Channel& c = rig.host.add();
    c.loader.offset = 64;
    ASSERT_TRUE(rig.preload.preloadAt(5000));
    int64_t start = 0, end = 0;
    c.buffer.getRange(start, end);
    EXPECT_EQ(start, 5064);
    EXPECT_EQ(end, 5064 + rig.F);
    // A locate a little later loads only what is new.
    c.loader.takeCalls();
    ASSERT_TRUE(rig.preload.preloadAt(6000));
    const auto calls = c.loader.takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].position, 5064 + rig.F);
    EXPECT_EQ(calls[0].frames, 1000);
}

TEST(EnginePreload, PrepareStartWaitsForTheBuffersAtMostASecond)
{
    Rig rig;
    Channel& c = rig.host.add();
    Channel& excluded = rig.host.add();
    excluded.waited = false;   // recording: never waited for
    ASSERT_TRUE(c.buffer.fill(0, 44100));
    EXPECT_TRUE(rig.preload.prepareStart(0.5));

    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.preload.prepareStart(5.0));
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GE(took, std::chrono::milliseconds(990));
    EXPECT_LT(took, std::chrono::milliseconds(1500));

    // Stopped, it locates instead.
    rig.host.mode = IZykPreloadHost::kStopped;
    EXPECT_TRUE(rig.preload.prepareStart(3.0));
    int64_t start = 0, end = 0;
    c.buffer.getRange(start, end);
    EXPECT_EQ(start, static_cast<int64_t>(3.0 * kRate));
}

TEST(EnginePreload, PausesFromTwoThreadsKeepPassesOutAndEndAtZero)
{
    Rig rig;
    ZYKRecorder recorder(nullptr, nullptr);
    Channel& c = rig.host.add();
    std::atomic<int32_t> holders{0};
    std::atomic<int32_t> loadsWhileHeld{0};
    c.loader.holdsPass = [&] {
        if (holders.load() > 0)
            ++loadsWhileHeld;
    };
    ASSERT_TRUE(rig.preload.startPreload(&recorder));
    EXPECT_EQ(rig.host.listeners.load(), 1);
    std::atomic<bool> done{false};
    // The engine moves on so that every pass has work.
    std::thread mover([&] {
        while (!done.load()) {
            rig.host.position += 20000;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto pauser = [&] {
        for (int32_t i = 0; i < 40; ++i) {
            rig.preload.pausePreload(true);
            ++holders;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --holders;
            rig.preload.pausePreload(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread a(pauser), b(pauser);
    a.join();
    b.join();
    done = true;
    mover.join();
    EXPECT_EQ(rig.preload.getPauseCount(), 0);
    EXPECT_EQ(loadsWhileHeld.load(), 0);
    rig.preload.pausePreload(false);   // an unbalanced release changes nothing
    EXPECT_EQ(rig.preload.getPauseCount(), 0);

    c.loader.takeCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    rig.host.position += 20000;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(c.loader.takeCalls().empty()) << "passes run again after the pauses";
    rig.preload.stopPreload(&recorder);
    EXPECT_FALSE(rig.preload.isRunning());
    EXPECT_EQ(rig.host.listeners.load(), 0);
}

} // namespace engine_preload_test
