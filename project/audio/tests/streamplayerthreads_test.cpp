// A producer thread and a fake engine thread share a stream player, as a preview and the audio
// thread do; run under ThreadSanitizer too.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/iaudiostreamplayerhost.h"
#include "project/audio/zykaudiostreamplayer.h"

namespace streamplayerthreads_test {

namespace {

// Hands the player to the engine thread the way a track operator gets it: published with release.
class EngineThreadHost : public IAudioStreamPlayerHost {
public:
    CmObject* getNotifier() override { return nullptr; }
    float getMonoGain() override { return 1.0f; }
    int64_t getOutputLatency() override { return 0; }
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

std::atomic<bool> s_writerWaited{false};
std::atomic<bool> s_holdWriter{false};

void heldSleep(int32_t milliseconds)
{
    (void)milliseconds;
    s_writerWaited.store(true, std::memory_order_release);
    while (s_holdWriter.load(std::memory_order_acquire))
        std::this_thread::yield();
}

class StreamPlayerThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Real waits of 50 ms: the writer's 2.1 s of patience outlasts any scheduling delay.
        AudioStreamPlayer::setHooks({});
        ZYKAudioStreamPlayer::setHost(&host);
    }
    void TearDown() override
    {
        ZYKAudioStreamPlayer::setHost(nullptr);
        AudioStreamPlayer::setHooks({});
    }

    EngineThreadHost host;
};

} // namespace

TEST_F(StreamPlayerThreads, EveryFrameArrivesOnceAndInOrder)
{
    constexpr int32_t kTotal = 120000;
    constexpr int32_t kBlock = 256;
    auto player = Orvantide::IPtr<ZYKAudioStreamPlayer>::adopt(new ZYKAudioStreamPlayer(2));
    ASSERT_NE(player->openAccess(AudioStream::kWrite), nullptr);

    std::atomic<bool> quit{false};
    std::vector<float> heardLeft, heardRight;
    heardLeft.reserve(kTotal);
    heardRight.reserve(kTotal);
    std::thread engine([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* outs[2] = {left.data(), right.data()};
        while (!quit.load(std::memory_order_acquire)) {
            ZYKAudioStreamPlayer* stream = host.stream.load(std::memory_order_acquire);
            if (!stream)
                break;
            const int64_t at = stream->getPosition();
            ASSERT_TRUE(stream->fillBuffers(at, at + kBlock, 2, outs));
            if (stream->getPosition() == at) {
                std::this_thread::yield(); // under-run: the producer is behind
                continue;
            }
            heardLeft.insert(heardLeft.end(), left.begin(), left.end());
            heardRight.insert(heardRight.end(), right.begin(), right.end());
            if (int64_t(heardLeft.size()) >= kTotal)
                break;
        }
    });
    std::thread producer([&] {
        std::vector<float> block;
        int32_t sent = 0;
        int32_t size = 1;
        while (sent < kTotal) {
            const int32_t n = std::min(size, kTotal - sent);
            block.resize(size_t(n) * 2);
            for (int32_t k = 0; k < n; ++k) {
                block[size_t(k) * 2] = float(sent + k);
                block[size_t(k) * 2 + 1] = -float(sent + k);
            }
            ASSERT_EQ(player->write(n, block.data()), n);
            sent += n;
            size = size * 3 % 1021 + 1; // uneven blocks, up to about a thousand frames
        }
        player->waitUntilPlayed(true); // lets the last part-block out
    });
    producer.join();
    engine.join();
    quit.store(true);

    ASSERT_GE(int64_t(heardLeft.size()), kTotal);
    for (int32_t k = 0; k < kTotal; ++k) {
        ASSERT_EQ(heardLeft[size_t(k)], float(k)) << k;
        ASSERT_EQ(heardRight[size_t(k)], -float(k)) << k;
    }
    EXPECT_EQ(player->getWritten(), kTotal);
    EXPECT_GE(player->getPosition(), kTotal);
    player->stop();
    EXPECT_TRUE(player->close());
}

TEST_F(StreamPlayerThreads, AStopFromAnotherThreadReleasesAWaitingWriter)
{
    auto player = Orvantide::IPtr<ZYKAudioStreamPlayer>::adopt(new ZYKAudioStreamPlayer(1));
    ASSERT_NE(player->openAccess(AudioStream::kWrite), nullptr);
    const std::vector<float> data(ZYKAudioStreamPlayer::kRingCapacity, 0.25f);
    s_writerWaited = false;
    s_holdWriter = true; // its first wait lasts until the stop has been given
    AudioStreamPlayer::Hooks hooks;
    hooks.sleep = &heldSleep;
    AudioStreamPlayer::setHooks(hooks);
    std::atomic<int32_t> answer{0};
    std::thread producer([&] { answer = player->write(int32_t(data.size()), data.data()); });
    // Nobody pulls, so the writer waits once ring 0 is past half.
    while (!s_writerWaited.load(std::memory_order_acquire))
        std::this_thread::yield();
    player->stop();
    s_holdWriter = false;
    producer.join();
    EXPECT_EQ(answer.load(), int32_t(data.size()));
    EXPECT_EQ(player->getWritten(), int64_t(data.size()));
    EXPECT_TRUE(player->close());
}

} // namespace streamplayerthreads_test
