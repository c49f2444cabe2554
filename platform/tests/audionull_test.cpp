#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/tests/tempfolder.h"
#include "platform/thread.h"

namespace audionull_test {

using namespace platform::audio;

namespace {

// Output k = gain * input k, or nothing at all after `silentAfter` blocks; throws on request.
class Copier : public BlockProcessor {
public:
    explicit Copier(NullHost& host) : m_host(host) {}
    void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t frames) override
    {
        times.push_back(systemNanoseconds);
        positions.push_back(samplePosition);
        threadId.store(platform::currentThreadId());
        calls.fetch_add(1);
        if (throwNext) {
            m_host.getPort(Direction::kOutput, 0)->buffer[0] = 5.0f;
            throw std::runtime_error("failed");
        }
        if (silentAfter >= 0 && calls.load() > silentAfter)
            return;
        for (int32_t c = 0; c < m_host.getPortCount(Direction::kOutput); ++c) {
            const float* in = m_host.getPort(Direction::kInput, c)->buffer;
            float* out = m_host.getPort(Direction::kOutput, c)->buffer;
            for (int32_t i = 0; i < frames; ++i)
                out[i] = gain * in[i];
        }
    }
    NullHost& m_host;
    float gain = 1.0f;
    int32_t silentAfter = -1;
    bool throwNext = false;
    std::atomic<int32_t> calls{0};
    std::atomic<int32_t> threadId{0};
    std::vector<int64_t> times, positions;
};

class Notices : public NoticeReceiver {
public:
    void onAudioNotice(const Notice& notice) override { heard.push_back(notice); }
    std::vector<Notice> heard;
};

Format format(double rate, int32_t block, int32_t inputs = 2, int32_t outputs = 2)
{
    Format f;
    f.sampleRate = rate;
    f.blockSize = block;
    f.inputs = inputs;
    f.outputs = outputs;
    return f;
}

void writeLe(std::FILE* f, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((value >> (8 * i)) & 0xFF), f);
}

// A 16-bit PCM WAVE file of two channels; `cut` bytes are left off the end.
void writeWave(const std::string& path, const std::vector<int16_t>& interleaved, int32_t cut = 0)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const uint32_t data = uint32_t(interleaved.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    writeLe(f, 36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    writeLe(f, 16, 4);
    writeLe(f, 1, 2);
    writeLe(f, 2, 2);
    writeLe(f, 48000, 4);
    writeLe(f, 48000 * 4, 4);
    writeLe(f, 4, 2);
    writeLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    writeLe(f, data, 4);
    for (size_t i = 0; i + size_t(cut / 2) < interleaved.size(); ++i)
        writeLe(f, uint16_t(interleaved[i]), 2);
    std::fclose(f);
}

} // namespace

TEST(NullHost, RefusesBadFormatsAndKeepsTheOldOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Format bad[] = {format(0.0, 64),
                          format(-48000.0, 64),
                          format(nan, 64),
                          format(std::numeric_limits<double>::infinity(), 64),
                          format(48000.0, 0),
                          format(48000.0, -64),
                          format(48000.0, Host::kMaxBlockSize + 1),
                          format(48000.0, 64, -1, 2),
                          format(48000.0, 64, 2, Host::kMaxChannels + 1)};
    NullHost host;
    ASSERT_TRUE(host.open(format(44100.0, 128), nullptr));
    for (const Format& f : bad) {
        std::string error;
        EXPECT_FALSE(host.open(f, &error)) << f.sampleRate << " " << f.blockSize;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(host.isOpen());
    EXPECT_EQ(host.getFormat().blockSize, 128);
    EXPECT_FALSE(host.changeSampleRate(nan));
    EXPECT_FALSE(host.changeSampleRate(0.0));
    EXPECT_FALSE(host.changeBlockSize(0));
    EXPECT_FALSE(host.changeBlockSize(Host::kMaxBlockSize + 1));
    EXPECT_EQ(host.getFormat().sampleRate, 44100.0);
}

TEST(NullHost, SteppedBlocksCarrySignalsClockAndPositions)
{
    platform::ManualClock clock(1000);
    NullHost host(clock);
    ASSERT_TRUE(host.open(format(48000.0, 64, 3, 3), nullptr));
    ASSERT_TRUE(host.setInputSignal(0, InputSignal::kDc, 0.25f));
    ASSERT_TRUE(host.setInputSignal(1, InputSignal::kImpulse, 0.5f));
    ASSERT_TRUE(host.setInputSignal(2, InputSignal::kSine, 0.75f, 1000.0));
    EXPECT_FALSE(host.setInputSignal(3, InputSignal::kDc, 1.0f));
    Copier copier(host);
    copier.gain = 2.0f;
    host.setProcessor(&copier);
    host.startCapture(200);
    for (int32_t b = 0; b < 4; ++b) {
        ASSERT_TRUE(host.step());
        clock.advance(1333333);
    }
    ASSERT_EQ(copier.positions, (std::vector<int64_t>{0, 64, 128, 192}));
    EXPECT_EQ(copier.times[0], 1000);
    EXPECT_EQ(copier.times[3], 1000 + 3 * 1333333);
    ASSERT_EQ(host.getCapturedFrames(), 200);
    for (int32_t i = 0; i < 200; ++i) {
        ASSERT_EQ(host.getCapture(0)[i], 0.5f) << i;
        ASSERT_EQ(host.getCapture(1)[i], i == 0 ? 1.0f : 0.0f) << i;
        ASSERT_NEAR(host.getCapture(2)[i], 1.5 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0), 1e-5) << i;
    }
}

TEST(NullHost, OutputsAreZeroedBeforeEveryBlockAndAThrowGoesOutSilent)
{
    NullHost host;
    ASSERT_TRUE(host.open(format(48000.0, 32), nullptr));
    ASSERT_TRUE(host.setInputSignal(0, InputSignal::kDc, 1.0f));
    Notices notices;
    host.setNoticeReceiver(&notices);
    Copier copier(host);
    copier.silentAfter = 1;
    host.setProcessor(&copier);
    host.startCapture(96);
    ASSERT_TRUE(host.step());
    ASSERT_TRUE(host.step()); // writes nothing: the last block must not replay
    copier.throwNext = true;
    ASSERT_TRUE(host.step());
    EXPECT_EQ(host.getCapture(0)[0], 1.0f);
    for (int32_t i = 32; i < 96; ++i)
        ASSERT_EQ(host.getCapture(0)[i], 0.0f) << i;
    EXPECT_EQ(host.getFailures(), 1);
    EXPECT_EQ(host.dispatchNotices(), 1);
    ASSERT_EQ(notices.heard.size(), 1u);
    EXPECT_EQ(notices.heard[0].kind, NoticeKind::kProcessorFailed);
}

TEST(NullHost, InjectedEventsMoveThePositionAndPostNotices)
{
    NullHost host;
    ASSERT_TRUE(host.open(format(48000.0, 100), nullptr));
    Notices notices;
    host.setNoticeReceiver(&notices);
    Copier copier(host);
    host.setProcessor(&copier);
    const float* before = host.getPort(Direction::kOutput, 1)->buffer;
    ASSERT_TRUE(host.step());
    host.injectXrun(3);
    ASSERT_TRUE(host.step());
    host.injectReset();
    ASSERT_TRUE(host.step());
    ASSERT_TRUE(host.changeBlockSize(50));
    ASSERT_TRUE(host.changeSampleRate(96000.0));
    ASSERT_TRUE(host.step());
    host.injectStop();
    ASSERT_TRUE(host.step());
    host.injectUnplug();
    ASSERT_TRUE(host.step()); // the unplug itself
    EXPECT_FALSE(host.step());
    EXPECT_FALSE(host.start());
    EXPECT_EQ(copier.positions, (std::vector<int64_t>{0, 400, 0, 100, 150}));
    EXPECT_EQ(host.getPort(Direction::kOutput, 1)->buffer, before);
    EXPECT_EQ(host.dispatchNotices(), 6);
    struct Want {
        NoticeKind kind;
        double value;
    };
    const Want want[] = {{NoticeKind::kOverload, 3},          {NoticeKind::kReset, 0},
                         {NoticeKind::kBlockSizeChanged, 50}, {NoticeKind::kRateChanged, 96000},
                         {NoticeKind::kStopped, 0},           {NoticeKind::kRemoved, 0}};
    ASSERT_EQ(notices.heard.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(notices.heard[i].kind, want[i].kind) << i;
        EXPECT_EQ(notices.heard[i].value, want[i].value) << i;
    }
}

TEST(NullHost, ItsOwnThreadPacesBlocksUntilStopped)
{
    NullHost host;
    ASSERT_TRUE(host.open(format(48000.0, 48), nullptr)); // 1 ms blocks
    Copier copier(host);
    host.setProcessor(&copier);
    ASSERT_TRUE(host.start());
    EXPECT_FALSE(host.step());
    for (int32_t i = 0; i < 2000 && copier.calls.load() < 20; ++i)
        platform::sleepMilliseconds(1);
    host.setProcessor(nullptr);
    const int32_t calls = copier.calls.load();
    platform::sleepMilliseconds(10);
    EXPECT_EQ(copier.calls.load(), calls);
    EXPECT_GE(calls, 20);
    EXPECT_NE(copier.threadId.load(), platform::currentThreadId());
    host.stop();
    EXPECT_FALSE(host.isRunning());
    // Paced, not free-running: the positions are whole blocks in a row.
    for (size_t i = 1; i < copier.positions.size(); ++i)
        ASSERT_EQ(copier.positions[i] - copier.positions[i - 1], 48);
}

TEST(NullHost, PlaysAWaveChannelInALoopAndRefusesBrokenFiles)
{
    TempFolder folder;
    const std::string good = folder.file("in.wav");
    writeWave(good, {100, -16384, 200, 16384, 300, 8192});
    NullHost host;
    ASSERT_TRUE(host.open(format(48000.0, 8, 1, 1), nullptr));
    std::string error;
    ASSERT_TRUE(host.setInputWave(0, good, 1, &error)) << error;
    Copier copier(host);
    host.setProcessor(&copier);
    host.startCapture(8);
    ASSERT_TRUE(host.step());
    const float want[] = {-0.5f, 0.5f, 0.25f};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(host.getCapture(0)[i], want[i % 3]) << i;

    const std::string truncated = folder.file("cut.wav");
    writeWave(truncated, {1, 2, 3, 4}, 4);
    std::FILE* junk = std::fopen(folder.file("junk.wav").c_str(), "wb");
    std::fwrite("RIFF\x10\x00\x00\x00WAVEdata", 1, 16, junk);
    std::fclose(junk);
    struct Case {
        std::string path;
        int32_t channel;
    };
    const Case cases[] = {
        {truncated, 0}, {good, 2}, {good, -1}, {folder.file("junk.wav"), 0}, {folder.file("missing.wav"), 0}};
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(host.setInputWave(0, c.path, c.channel, &error)) << c.path;
        EXPECT_FALSE(error.empty());
    }
    // The refused files left the playing one in place.
    host.startCapture(3);
    ASSERT_TRUE(host.step());
    EXPECT_EQ(host.getCapture(0)[0], want[8 % 3]);
}

} // namespace audionull_test
