// Counts heap calls and lock acquisitions on a fake engine thread while it pulls a stream player:
// fillBuffers must make none, in every branch (full blocks, under-runs, draining, stopped).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/thread/flock.h"
#include "platform/sync.h"
#include "project/audio/iaudiostreamplayerhost.h"
#include "project/audio/zykaudiostreamplayer.h"

namespace {
thread_local bool t_onFakeEngine = false;
std::atomic<int64_t> s_engineAllocations{0};
std::atomic<int64_t> s_engineLocks{0};
} // namespace

void* operator new(std::size_t size)
{
    if (t_onFakeEngine)
        s_engineAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_onFakeEngine)
        s_engineAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace streamplayerrealtime_test {

namespace {

void countFakeEngineLock()
{
    if (t_onFakeEngine)
        s_engineLocks.fetch_add(1, std::memory_order_relaxed);
}

class RealtimePlayerHost : public IAudioStreamPlayerHost {
public:
    CmObject* getNotifier() override { return nullptr; }
    float getMonoGain() override { return 0.5f; }
    int64_t getOutputLatency() override { return 256; }
    double getSampleRate() override { return 44100.0; }
    int32_t getBlockSize() override { return 0; }
    bool addStreamTrack(ZYKAudioStreamPlayer* player) override
    {
        (void)player;
        return true;
    }
    void removeStreamTrack(ZYKAudioStreamPlayer* player) override
    {
        (void)player;
        stream.store(nullptr, std::memory_order_release);
    }
    void suspendEngine() override {}
    void setPlaybackStream(ZYKAudioStreamPlayer* player) override { stream.store(player, std::memory_order_release); }
    void requestResume() override {}

    std::atomic<ZYKAudioStreamPlayer*> stream{nullptr};
};

void realtimeTestSleep(int32_t milliseconds)
{
    (void)milliseconds;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

} // namespace

TEST(StreamPlayerRealtime, TheCountersSeeTheEngineThread)
{
    s_engineAllocations = 0;
    s_engineLocks = 0;
    platform::setLockObserver(&countFakeEngineLock);
    std::thread engine([] {
        t_onFakeEngine = true;
        auto* leak = new int(3);
        delete leak;
        FLock lock;
        lock.lock();
        (void)lock.unlock();
        t_onFakeEngine = false;
    });
    engine.join();
    platform::setLockObserver(nullptr);
    EXPECT_GE(s_engineAllocations.load(), 1);
    EXPECT_GE(s_engineLocks.load(), 1);
}

TEST(StreamPlayerRealtime, FillBuffersNeitherAllocatesNorLocks)
{
    RealtimePlayerHost host;
    ZYKAudioStreamPlayer::setHost(&host);
    AudioStreamPlayer::Hooks hooks;
    hooks.sleep = &realtimeTestSleep;
    AudioStreamPlayer::setHooks(hooks);

    for (int32_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        auto player = Orvantide::IPtr<ZYKAudioStreamPlayer>::adopt(new ZYKAudioStreamPlayer(channels));
        ASSERT_NE(player->openAccess(AudioStream::kWrite), nullptr);
        s_engineAllocations = 0;
        s_engineLocks = 0;
        platform::setLockObserver(&countFakeEngineLock);
        std::atomic<bool> quit{false};
        std::atomic<int64_t> blocks{0};
        std::thread engine([&] {
            // Buffers made before the thread counts, as the engine makes them before it runs.
            std::vector<float> a(300), b(300), c(300);
            float* outs[3] = {a.data(), b.data(), c.data()};
            t_onFakeEngine = true;
            int32_t n = 1;
            while (!quit.load(std::memory_order_acquire)) {
                if (ZYKAudioStreamPlayer* stream = host.stream.load(std::memory_order_acquire)) {
                    const int64_t at = stream->getPosition();
                    (void)stream->fillBuffers(at, at + n, int16_t(1 + n % 3), outs);
                    blocks.fetch_add(1, std::memory_order_relaxed);
                }
                n = n % 299 + 1;
                std::this_thread::yield();
            }
            t_onFakeEngine = false;
        });
        std::vector<float> data(size_t(4000) * size_t(channels), 0.125f);
        // No ASSERT while the fake engine runs: leaving without joining it would end the program.
        bool allTaken = true;
        for (int32_t i = 0; i < 5 && allTaken; ++i)
            allTaken = player->write(4000, data.data()) == 4000;
        EXPECT_TRUE(allTaken);
        player->waitUntilPlayed(true); // the draining branch
        player->stop();                // the stopped branch
        const int64_t seen = blocks.load();
        while (blocks.load() < seen + 10)
            std::this_thread::yield();
        quit.store(true);
        engine.join();
        platform::setLockObserver(nullptr);
        EXPECT_GE(player->getPosition(), 20000 + 256);
        EXPECT_EQ(s_engineAllocations.load(), 0);
        EXPECT_EQ(s_engineLocks.load(), 0);
        EXPECT_TRUE(player->close());
    }
    AudioStreamPlayer::setHooks({});
    ZYKAudioStreamPlayer::setHost(nullptr);
}

} // namespace streamplayerrealtime_test
