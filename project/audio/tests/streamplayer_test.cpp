#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "project/audio/iaudiostreamplayerhost.h"
#include "project/audio/zykaudiostreamplayer.h"

namespace streamplayer_test {

namespace {

// The mixer and engine as the player sees them; records what it was asked.
class RecordingPlayerHost : public IAudioStreamPlayerHost {
public:
    CmObject* getNotifier() override { return &notifier; }
    float getMonoGain() override { return monoGain; }
    int64_t getOutputLatency() override { return latency; }
    double getSampleRate() override { return 48000.0; }
    int32_t getBlockSize() override { return blockSize; }
    bool addStreamTrack(ZYKAudioStreamPlayer* player) override
    {
        calls += "add ";
        attached = player;
        return giveTrack;
    }
    void removeStreamTrack(ZYKAudioStreamPlayer* player) override
    {
        calls += "remove ";
        if (attached == player)
            attached = nullptr;
    }
    void suspendEngine() override { calls += "suspend "; }
    void setPlaybackStream(ZYKAudioStreamPlayer* player) override { calls += player ? "stream " : "nostream "; }
    void requestResume() override { calls += "resume "; }

    CmObject notifier;
    float monoGain = 0.70710677f;
    int64_t latency = 0;
    int32_t blockSize = 0;
    bool giveTrack = true;
    ZYKAudioStreamPlayer* attached = nullptr;
    std::string calls;
};

// Waits cost nothing here: each counts, moves the manual clock and may let the fake engine pull.
std::atomic<int32_t> s_playerSleeps{0};
std::atomic<int32_t> s_playerIdleSteps{0};
std::atomic<int32_t> s_playerServiceSteps{0};
platform::ManualClock s_playerClock;
ZYKAudioStreamPlayer* s_pullOnSleep = nullptr;
ZYKAudioStreamPlayer* s_stopOnSleep = nullptr;
int32_t s_stopAfterSleeps = -1;

std::vector<float> s_lastPull[2];

void pullOneBlock()
{
    if (!s_pullOnSleep)
        return;
    s_lastPull[0].assign(128, -99.0f);
    s_lastPull[1].assign(128, -99.0f);
    float* outs[2] = {s_lastPull[0].data(), s_lastPull[1].data()};
    const int64_t at = s_pullOnSleep->getPosition();
    (void)s_pullOnSleep->fillBuffers(at, at + 128, 2, outs);
}

void countingSleep(int32_t milliseconds)
{
    const int32_t n = ++s_playerSleeps;
    s_playerClock.advance(int64_t(milliseconds) * 1000000);
    if (n == s_stopAfterSleeps && s_stopOnSleep)
        s_stopOnSleep->stop();
    pullOneBlock();
}

bool alwaysUIThread()
{
    return true;
}

void countIdleStep()
{
    ++s_playerIdleSteps;
}

void countServiceStep()
{
    ++s_playerServiceSteps;
    countingSleep(AudioStreamPlayer::kWaitMilliseconds);
}

class StreamPlayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_playerSleeps = 0;
        s_playerIdleSteps = 0;
        s_playerServiceSteps = 0;
        s_pullOnSleep = nullptr;
        s_stopOnSleep = nullptr;
        s_stopAfterSleeps = -1;
        AudioStreamPlayer::Hooks hooks;
        hooks.isUIThread = &alwaysUIThread;
        hooks.idleStep = &countIdleStep;
        hooks.serviceStep = &countServiceStep;
        hooks.sleep = &countingSleep;
        hooks.clock = &s_playerClock;
        AudioStreamPlayer::setHooks(hooks);
        ZYKAudioStreamPlayer::setHost(&host);
    }
    void TearDown() override
    {
        s_pullOnSleep = nullptr;
        ZYKAudioStreamPlayer::setHost(nullptr);
        AudioStreamPlayer::setHooks({});
    }

    Orvantide::IPtr<ZYKAudioStreamPlayer> openPlayer(int32_t channels)
    {
        auto player = Orvantide::IPtr<ZYKAudioStreamPlayer>::adopt(new ZYKAudioStreamPlayer(channels));
        EXPECT_NE(player->openAccess(AudioStream::kWrite | AudioStream::kRead), nullptr);
        return player;
    }

    // Interleaved frames whose sample k of channel c is base + k * 10 + c.
    static std::vector<float> frames(int32_t count, int32_t channels, float base = 1.0f)
    {
        std::vector<float> data(size_t(count) * size_t(channels));
        for (int32_t k = 0; k < count; ++k)
            for (int32_t c = 0; c < channels; ++c)
                data[size_t(k) * size_t(channels) + size_t(c)] = base + float(k) * 10.0f + float(c);
        return data;
    }

    RecordingPlayerHost host;
};

// One engine block into `channels` output buffers.
struct PulledBlock {
    std::vector<std::vector<float>> channel;
    bool answer = false;
};

PulledBlock pull(ZYKAudioStreamPlayer& player, int32_t n, int16_t channels)
{
    PulledBlock block;
    block.channel.assign(size_t(channels), std::vector<float>(size_t(n), -99.0f));
    std::vector<float*> outs;
    for (auto& c : block.channel)
        outs.push_back(c.data());
    const int64_t at = player.getPosition();
    block.answer = player.fillBuffers(at, at + n, channels, outs.data());
    return block;
}

} // namespace

TEST_F(StreamPlayers, OpenAttachesWhileTheEngineIsSuspendedAndRefusesASecondWriter)
{
    ZYKAudioStreamPlayer player(2);
    EXPECT_EQ(player.openAccess(AudioStream::kRead), nullptr);
    ASSERT_EQ(player.openAccess(AudioStream::kWrite), static_cast<AudioAccessStream*>(&player));
    EXPECT_EQ(host.calls, "add suspend stream resume ");
    EXPECT_EQ(s_playerIdleSteps.load(), 1);
    EXPECT_EQ(player.getSampleRate(), 48000.0);
    EXPECT_EQ(player.getFrameSize(), 8);

    const auto data = frames(300, 2);
    ASSERT_EQ(player.write(300, data.data()), 300);
    (void)pull(player, 100, 2);
    player.stop();

    // The refusal leaves the running player exactly as it was: still stopped, same counters.
    EXPECT_EQ(player.openAccess(AudioStream::kWrite), nullptr);
    EXPECT_TRUE(player.isStopped());
    EXPECT_EQ(player.getWritten(), 300);
    EXPECT_EQ(player.getPosition(), 100);
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(host.calls, "add suspend stream resume ");

    // Reopening after a close clears the counters and the stop.
    EXPECT_TRUE(player.close());
    EXPECT_EQ(host.attached, nullptr);
    ASSERT_NE(player.openAccess(AudioStream::kWrite), nullptr);
    EXPECT_FALSE(player.isStopped());
    EXPECT_EQ(player.getWritten(), 0);
    EXPECT_EQ(player.getPosition(), 0);
}

TEST_F(StreamPlayers, OpenFailsWithoutAMixerTrack)
{
    host.giveTrack = false;
    ZYKAudioStreamPlayer refused(1);
    EXPECT_EQ(refused.openAccess(AudioStream::kWrite), nullptr);
    EXPECT_FALSE(refused.isOpen());

    ZYKAudioStreamPlayer::setHost(nullptr);
    ZYKAudioStreamPlayer noHost(1);
    EXPECT_EQ(noHost.openAccess(AudioStream::kWrite), nullptr);
    const float sample = 1.0f;
    EXPECT_EQ(noHost.write(1, &sample), AudioAccessStream::kError);
}

TEST_F(StreamPlayers, WritesOutsideAnOpenRunningPlayerAnswerTheErrorValue)
{
    const auto data = frames(64, 1);
    ZYKAudioStreamPlayer closed(1);
    EXPECT_EQ(closed.write(64, data.data()), AudioAccessStream::kError);
    EXPECT_EQ(closed.getWritten(), 0);

    auto player = openPlayer(1);
    EXPECT_EQ(player->write(-1, data.data()), AudioAccessStream::kError);
    EXPECT_EQ(player->write(4, nullptr), AudioAccessStream::kError);
    EXPECT_EQ(player->write(64, data.data()), 64);
    player->stop();
    EXPECT_EQ(player->write(64, data.data()), AudioAccessStream::kError);
    EXPECT_EQ(player->getWritten(), 64);
    ASSERT_TRUE(player->close());
    EXPECT_EQ(player->write(64, data.data()), AudioAccessStream::kError);
}

TEST_F(StreamPlayers, ChannelsMapOntoTheOutputs)
{
    // A mono player sounds on every output, scaled by the mixer's mono gain.
    auto mono = openPlayer(1);
    const auto one = frames(8, 1);
    ASSERT_EQ(mono->write(8, one.data()), 8);
    const PulledBlock both = pull(*mono, 8, 2);
    EXPECT_TRUE(both.answer);
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(both.channel[0][size_t(k)], one[size_t(k)] * 0.70710677f);
        EXPECT_FLOAT_EQ(both.channel[1][size_t(k)], one[size_t(k)] * 0.70710677f);
    }

    // Extra outputs repeat the player's channels; a player channel without an output is dropped in
    // step, so the following blocks stay aligned.
    auto stereo = openPlayer(2);
    const auto two = frames(16, 2);
    ASSERT_EQ(stereo->write(16, two.data()), 16);
    const PulledBlock three = pull(*stereo, 8, 3);
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(three.channel[0][size_t(k)], two[size_t(k) * 2]);
        EXPECT_EQ(three.channel[1][size_t(k)], two[size_t(k) * 2 + 1]);
        EXPECT_EQ(three.channel[2][size_t(k)], two[size_t(k) * 2]);
    }
    const PulledBlock narrow = pull(*stereo, 4, 1);
    (void)pull(*stereo, 4, 0);
    EXPECT_EQ(stereo->getPosition(), 16);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(narrow.channel[0][size_t(k)], two[size_t(k + 8) * 2]);
    ASSERT_EQ(stereo->write(1, two.data()), 1);
    const PulledBlock after = pull(*stereo, 1, 2);
    EXPECT_EQ(after.channel[1][0], two[1]);
}

TEST_F(StreamPlayers, UnderRunsStallUnlessDraining)
{
    // Not draining: silence, and the position waits for the producer.
    for (int32_t stored : {0, 5}) {
        SCOPED_TRACE(stored);
        auto player = openPlayer(2);
        const auto data = frames(stored, 2);
        ASSERT_EQ(player->write(stored, data.data()), stored);
        const PulledBlock block = pull(*player, 8, 2);
        EXPECT_TRUE(block.answer);
        EXPECT_EQ(player->getPosition(), 0);
        for (const auto& channel : block.channel)
            for (float v : channel)
                EXPECT_EQ(v, 0.0f);
    }

    // Draining (inside waitUntilPlayed): what is left comes out at the start of the block, the rest
    // is silent, and the position moves by the whole block.
    auto player = openPlayer(2);
    const auto data = frames(5, 2);
    ASSERT_EQ(player->write(5, data.data()), 5);
    host.latency = 100; // one block of 128 covers 5 + 100
    s_pullOnSleep = player.get();
    player->waitUntilPlayed(true);
    s_pullOnSleep = nullptr;
    EXPECT_EQ(s_playerSleeps.load(), 1);
    EXPECT_EQ(player->getPosition(), 128);
    EXPECT_FALSE(player->isDraining());
    EXPECT_EQ(player->getPlayedPosition(), 28);
    ASSERT_EQ(s_lastPull[0].size(), 128u);
    for (size_t k = 0; k < 128; ++k) {
        EXPECT_EQ(s_lastPull[0][k], k < 5 ? data[k * 2] : 0.0f);
        EXPECT_EQ(s_lastPull[1][k], k < 5 ? data[k * 2 + 1] : 0.0f);
    }

    // With latency still ahead and empty rings, draining blocks keep passing until it is covered.
    host.latency = 300;
    s_playerSleeps = 0;
    s_pullOnSleep = player.get();
    player->waitUntilPlayed(false);
    s_pullOnSleep = nullptr;
    EXPECT_EQ(s_playerServiceSteps.load(), 2);
    EXPECT_EQ(player->getPosition(), 384);
}

TEST_F(StreamPlayers, WaitingForTheEndGivesUpAfterFiveSeconds)
{
    auto player = openPlayer(1);
    const auto data = frames(5, 1);
    ASSERT_EQ(player->write(5, data.data()), 5);
    player->waitUntilPlayed(true); // nobody pulls
    EXPECT_EQ(s_playerSleeps.load(),
              AudioStreamPlayer::kPlayedTimeoutMilliseconds / AudioStreamPlayer::kWaitMilliseconds);
    EXPECT_EQ(player->getPosition(), 0);
    EXPECT_FALSE(player->isDraining());
}

TEST_F(StreamPlayers, PlayedPositionHidesTheLatency)
{
    host.latency = 1000;
    auto player = openPlayer(1);
    const auto data = frames(1536, 1);
    ASSERT_EQ(player->write(1536, data.data()), 1536);
    (void)pull(*player, 512, 1);
    EXPECT_EQ(player->getPosition(), 512);
    EXPECT_EQ(player->getPlayedPosition(), 0);
    (void)pull(*player, 1024, 1);
    EXPECT_EQ(player->getPlayedPosition(), 536);
}

TEST_F(StreamPlayers, AWriterWithoutRoomWaitsThenGivesUpOrStops)
{
    auto player = openPlayer(2);
    const auto data = frames(ZYKAudioStreamPlayer::kFillLimit + 100, 2);
    // Nobody pulls: the ring fills to just past half, then 42 waits without progress give up.
    EXPECT_EQ(player->write(ZYKAudioStreamPlayer::kFillLimit + 100, data.data()), -1);
    EXPECT_EQ(s_playerSleeps.load(), ZYKAudioStreamPlayer::kMaxWaits);
    EXPECT_EQ(player->getWritten(), ZYKAudioStreamPlayer::kFillLimit + 1);

    // A stop while waiting returns at once with the block counted.
    s_playerSleeps = 0;
    s_stopAfterSleeps = 3;
    s_stopOnSleep = player.get();
    EXPECT_EQ(player->write(100, data.data()), 100);
    EXPECT_EQ(s_playerSleeps.load(), 3);
    EXPECT_TRUE(player->isStopped());
    // A stopped player outputs silence and its position runs on.
    const int64_t before = player->getPosition();
    const PulledBlock block = pull(*player, 16, 2);
    EXPECT_EQ(block.channel[0][0], 0.0f);
    EXPECT_EQ(player->getPosition(), before + 16);
}

TEST_F(StreamPlayers, PullsOfNoFramesOrBadBuffersChangeNothing)
{
    auto player = openPlayer(2);
    const auto data = frames(8, 2);
    ASSERT_EQ(player->write(8, data.data()), 8);
    float sample = -5.0f;
    float* one[1] = {&sample};
    EXPECT_TRUE(player->fillBuffers(10, 10, 1, one));
    EXPECT_EQ(sample, -5.0f);
    EXPECT_FALSE(player->fillBuffers(10, 9, 1, one));
    EXPECT_FALSE(player->fillBuffers(0, 4, 2, nullptr));
    float* holes[2] = {&sample, nullptr};
    EXPECT_FALSE(player->fillBuffers(0, 1, 2, holes));
    EXPECT_EQ(player->getPosition(), 0);
    const PulledBlock block = pull(*player, 8, 2);
    EXPECT_EQ(block.channel[1][7], data[15]);
}

TEST_F(StreamPlayers, CloseFlushesAnEngineBlockOfSilence)
{
    host.blockSize = 128;
    auto player = openPlayer(2);
    const auto data = frames(50, 2);
    ASSERT_EQ(player->write(50, data.data()), 50);
    // The engine pulls one block per wait: 50 frames and the silence leave within two blocks.
    s_pullOnSleep = player.get();
    ASSERT_TRUE(player->close());
    s_pullOnSleep = nullptr;
    EXPECT_EQ(player->getWritten(), 178);
    EXPECT_EQ(s_playerSleeps.load(), 2);
    EXPECT_TRUE(player->isStopped());
    EXPECT_FALSE(player->isOpen());
    EXPECT_EQ(host.calls, "add suspend stream resume remove ");

    // Nobody pulling: the close gives up after 40 waits.
    s_playerSleeps = 0;
    ASSERT_NE(player->openAccess(AudioStream::kWrite), nullptr);
    ASSERT_EQ(player->write(50, data.data()), 50);
    ASSERT_TRUE(player->close());
    EXPECT_EQ(s_playerSleeps.load(), ZYKAudioStreamPlayer::kFlushWaits);
    // A stopped player closes without flushing.
    s_playerSleeps = 0;
    ASSERT_NE(player->openAccess(AudioStream::kWrite), nullptr);
    player->stop();
    ASSERT_TRUE(player->close());
    EXPECT_EQ(s_playerSleeps.load(), 0);
}

TEST_F(StreamPlayers, TheMixersNoticeStopsAndCloses)
{
    auto player = openPlayer(1);
    CmObject stranger;
    player->update(&stranger, 0);
    EXPECT_TRUE(player->isOpen());
    host.notifier.changed(0);
    EXPECT_TRUE(player->isStopped());
    EXPECT_FALSE(player->isOpen());
}

TEST_F(StreamPlayers, ACloneIsClosedWithTheSameState)
{
    auto player = openPlayer(2);
    const auto data = frames(40, 2);
    ASSERT_EQ(player->write(40, data.data()), 40);
    (void)pull(*player, 16, 2);
    player->stop();
    auto copy = Orvantide::IPtr<CmObject>::adopt(player->clone());
    auto* clone = castTo<ZYKAudioStreamPlayer>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->isA("AudioStreamPlayer"));
    EXPECT_EQ(clone->getChannelCount(), 2);
    EXPECT_FLOAT_EQ(clone->getMonoGain(), 0.70710677f);
    EXPECT_EQ(clone->getWritten(), 40);
    EXPECT_EQ(clone->getPosition(), 16);
    EXPECT_TRUE(clone->isStopped());
    EXPECT_FALSE(clone->isOpen());
    // Its pull touches no ring of the original.
    const PulledBlock block = pull(*clone, 4, 2);
    EXPECT_TRUE(block.answer);
    EXPECT_EQ(player->getPosition(), 16);
}

} // namespace streamplayer_test
