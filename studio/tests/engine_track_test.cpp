#include "studio/engine/zykoptrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "studio/engine/iaudioplaybackstream.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_track_test {

using namespace enginetest;

namespace {

constexpr int32_t kBlock = 64;
constexpr int32_t kSlice = 16;
constexpr float kPlay = 0.5f;

// Plays kPlay + channel (or a value planted in the last sample) and notes what it was asked.
class FakeStream : public IAudioPlaybackStream {
public:
    bool render(int64_t from, int64_t to, int16_t channels, float** buffers) override
    {
        lastFrom = from;
        lastTo = to;
        lastChannels = channels;
        ++calls;
        if (!answer)
            return false;
        for (int32_t c = 0; c < channels; ++c) {
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = kPlay + float(c);
            if (plantLast)
                buffers[c][to - from - 1] = planted;
        }
        return true;
    }
    bool answer = true;
    bool plantLast = false;
    float planted = 0.0f;
    int64_t lastFrom = -1;
    int64_t lastTo = -1;
    int32_t lastChannels = 0;
    int32_t calls = 0;
};

// Writes a constant per input channel: 0.25 + channel.
class ConstantInput : public ZykOperator {
public:
    explicit ConstantInput(const ASpeakerArrangement& out) : ZykOperator("input") { setOutputArrangement(0, out); }
    bool process() override
    {
        for (int32_t c = 0; c < outputChannelCount(0); ++c)
            for (int32_t i = 0; i < m_blockSize; ++i)
                outputBuffer(0, c)[i] = 0.25f + float(c);
        return true;
    }
};

// A unit with an input operator and the track, under a root that follows the process timer.
struct Rig {
    ZykProcessRoot root;
    ZykProcessUnit unit{"track unit"};
    FakeStream stream;
    ConstantInput input;
    ZykOpTrack track;

    explicit Rig(const ASpeakerArrangement& trackSpeakers = stereo(),
                 const ASpeakerArrangement& inputSpeakers = stereo())
        : input(inputSpeakers), track("Track", &stream, &input)
    {
        ZykProcessTimer::getInstance().reset();
        track.configureArrangements(trackSpeakers, trackSpeakers);
        unit.addChild(&input);
        unit.addChild(&track);
        root.addChild(&unit);
        unit.setRoot(&root);
        unit.setSampleRate(48000.0);
        unit.setBlockSize(kBlock, kSlice);
        unit.prepareOperators();
    }
    ~Rig()
    {
        ZykProcessTimer::getInstance().reset();
        root.removeChild(&unit);
    }
    void play(int64_t start, int64_t position)
    {
        ZykProcessTimer::getInstance().setRunning(true, start);
        ZykProcessTimer::getInstance().setRunningPosition(position, true);
    }
    // One block; the timer moves on by the block as the driver's clock would.
    bool block()
    {
        input.process();
        const bool result = track.process();
        ZykProcessTimer& timer = ZykProcessTimer::getInstance();
        if (timer.isRunning())
            timer.setRunningPosition(timer.getRunningPosition() + kBlock, true);
        return result;
    }
    const float* out(int32_t channel) const { return track.outputBuffer(0, channel); }
};

// The gain at sample i of a ramp that steps before each of the first kSlice samples.
double fadeOut(int32_t i) { return i < kSlice ? 1.0 - double(i + 1) / kSlice : 0.0; }
double fadeIn(int32_t i) { return i < kSlice ? double(i + 1) / kSlice : 1.0; }

void expectBlock(const float* buffer, double value, double (*gain)(int32_t), const char* what)
{
    for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(buffer[i], value * (gain ? gain(i) : 1.0), 1e-6) << what << ", sample " << i;
}

} // namespace

TEST(EngineTrack, PlaybackIsSilentBeforeTheTransportStartInsideTheBlock)
{
    Rig rig;
    rig.play(1020, 1000);
    rig.track.start();
    ASSERT_TRUE(rig.block());
    EXPECT_EQ(rig.stream.lastFrom, 1000);
    EXPECT_EQ(rig.stream.lastTo, 1000 + kBlock);
    EXPECT_EQ(rig.stream.lastChannels, 2);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i)
            ASSERT_EQ(rig.out(c)[i], i < 20 ? 0.0f : kPlay + float(c)) << "channel " << c << " sample " << i;
    // The next block lies wholly after the start.
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, nullptr, "second block");

    // A clock that asks for silence clears the block.
    ZykProcessTimer::getInstance().setClockSilence(true);
    ASSERT_TRUE(rig.block());
    EXPECT_TRUE(allZero(rig.out(0), kBlock));
    ZykProcessTimer::getInstance().setClockSilence(false);
}

TEST(EngineTrack, MonitoringSwitchesWithAFadeOutAndAFadeIn)
{
    Rig rig;
    rig.play(0, 0);
    rig.track.start();
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, nullptr, "playback before the switch");

    rig.track.setMonitorRequested(true);
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, fadeOut, "switch block: playback faded out");
    expectBlock(rig.out(1), kPlay + 1.0, fadeOut, "switch block, right");
    EXPECT_TRUE(rig.track.isMonitorActive());
    EXPECT_TRUE(rig.track.isFadeInPending());

    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), 0.25, fadeIn, "next block: input faded in");
    expectBlock(rig.out(1), 1.25, fadeIn, "next block, right");
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), 0.25, nullptr, "input steady");

    // And back.
    rig.track.setMonitorRequested(false);
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), 0.25, fadeOut, "input faded out");
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, fadeIn, "playback faded in");

    // Monitoring requested before start applies without a fade.
    Rig early;
    early.track.setMonitorRequested(true);
    early.track.start();
    ASSERT_TRUE(early.block());
    expectBlock(early.out(0), 0.25, nullptr, "monitoring from the start");
}

TEST(EngineTrack, RecordingAnUnmonitoredTrackSilencesItBetweenFades)
{
    Rig rig;
    rig.play(0, 0);
    rig.track.start();
    ASSERT_TRUE(rig.block());
    rig.track.setRecordRequested(true);
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, fadeOut, "record start: playback faded out");
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_FALSE(rig.block()) << "recording block " << b;
    rig.track.setRecordRequested(false);
    EXPECT_FALSE(rig.block()) << "record stop is noticed in a block without audio";
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, fadeIn, "playback faded in after recording");
}

TEST(EngineTrack, AStreamWithoutAudioAfterASwitchCancelsTheFadeIn)
{
    Rig rig;
    rig.play(0, 0);
    rig.track.setMonitorRequested(true);
    rig.track.start();
    ASSERT_TRUE(rig.block());
    rig.track.setMonitorRequested(false);
    ASSERT_TRUE(rig.block());   // input faded out
    rig.stream.answer = false;
    EXPECT_FALSE(rig.block());
    EXPECT_FALSE(rig.track.isFadeInPending());
    rig.stream.answer = true;
    ASSERT_TRUE(rig.block());
    expectBlock(rig.out(0), kPlay, nullptr, "no fade-in after the silent block");
}

TEST(EngineTrack, NarrowerInputsAreSpreadOverTheTrack)
{
    struct Case {
        const char* what;
        ASpeakerArrangement track;
        ASpeakerArrangement input;
        std::vector<float> expected;   // per track channel
    };
    const Case cases[] = {
        {"mono input on a stereo track", stereo(), mono(), {0.25f, 0.25f}},
        {"stereo input on a stereo track", stereo(), stereo(), {0.25f, 1.25f}},
        {"stereo input on four channels", speakers({1, 2, 3, 4}), stereo(), {0.25f, 1.25f, 0.25f, 1.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.track, c.input);
        rig.track.setMonitorRequested(true);
        rig.track.start();
        ASSERT_TRUE(rig.block());
        ASSERT_EQ(rig.track.getMainOutputChannels(), int32_t(c.expected.size()));
        for (size_t ch = 0; ch < c.expected.size(); ++ch)
            expectBlock(rig.out(int32_t(ch)), c.expected[ch], nullptr, "channel");
    }

    // Without input, or with direct monitoring, a monitored track has nothing.
    Rig direct;
    direct.track.setMonitorRequested(true);
    direct.track.setDirectMonitoring(true);
    direct.track.start();
    EXPECT_FALSE(direct.block());
    ZykOpTrack bare("Track", nullptr, nullptr);
    EXPECT_EQ(bare.countSources(), 0);
    EXPECT_EQ(direct.track.countSources(), 1);
}

TEST(EngineTrack, PlayModeAndTheLastSampleCheck)
{
    {
        Rig rig;   // transport stopped
        rig.track.start();
        EXPECT_FALSE(rig.block());
        EXPECT_EQ(rig.stream.calls, 0);
        rig.track.setPlayMode(2);
        ASSERT_TRUE(rig.block());
        expectBlock(rig.out(0), kPlay, nullptr, "scrubbing while stopped");
    }
    struct Case {
        const char* what;
        float last;
        bool cleared;
        bool offset;
    };
    const Case cases[] = {
        {"a denormal adds the offset", std::numeric_limits<float>::denorm_min(), false, true},
        {"infinity clears", std::numeric_limits<float>::infinity(), true, false},
        {"not a number clears", std::numeric_limits<float>::quiet_NaN(), true, false},
        {"a normal value stays", 0.125f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.play(0, 0);
        rig.track.start();
        rig.stream.plantLast = true;
        rig.stream.planted = c.last;
        ASSERT_TRUE(rig.block());
        for (int32_t ch = 0; ch < 2; ++ch) {
            const float v = kPlay + float(ch);
            if (c.cleared) {
                EXPECT_TRUE(allZero(rig.out(ch), kBlock));
            } else if (c.offset) {
                EXPECT_EQ(rig.out(ch)[0], v + 1e-10f);
                EXPECT_EQ(rig.out(ch)[1], v - 1e-10f);
            } else {
                EXPECT_EQ(rig.out(ch)[0], v);
                EXPECT_EQ(rig.out(ch)[kBlock - 1], c.last);
            }
        }
    }
}

TEST(EngineTrack, NativeMonitorFace)
{
    Rig rig;
    void* face = nullptr;
    ASSERT_EQ(rig.track.queryInterface(Orvantide::INativeMonitor::iid, &face), Orvantide::kResultOk);
    auto* monitor = static_cast<Orvantide::INativeMonitor*>(face);
    const double s = 1.0 / 48000.0;
    EXPECT_NEAR(monitor->getMonitorDelay(), s * kSlice, 1e-12);
    EXPECT_NEAR(monitor->setMonitoring(true), s * kBlock, 1e-12);
    EXPECT_TRUE(rig.track.isMonitorRequested());
    EXPECT_FALSE(rig.track.isMonitorActive());
    monitor->release();

    // A time offset of 96 samples adds two milliseconds.
    rig.track.applyTimeOffsets(96);
    EXPECT_EQ(rig.track.collectTimeOffset(), 96);
    EXPECT_NEAR(monitor->getMonitorDelay(), s * (96 + kSlice), 1e-12);
    EXPECT_TRUE(rig.track.isA("ZykOpBus"));
    EXPECT_EQ(rig.track.getBusType(), ZykOpBus::kAudioTrack);
    ZykOpTrack byName;
    EXPECT_EQ(byName.getBusType(), ZykOpBus::kDefault);

    // A clone copies the source, stream and requests.
    rig.track.setPlayMode(2);
    rig.track.setRecordRequested(true);
    CmObject* object = rig.track.clone();
    ASSERT_NE(object, nullptr);
    auto* copy = static_cast<ZykOpTrack*>(object);
    EXPECT_EQ(copy->getPlaybackStream(), &rig.stream);
    EXPECT_EQ(copy->getInputSource(), &rig.input);
    EXPECT_EQ(copy->getPlayMode(), 2);
    EXPECT_TRUE(copy->isRecordRequested());
    EXPECT_TRUE(copy->isMonitorRequested());
    EXPECT_EQ(copy->getBusType(), ZykOpBus::kAudioTrack);
    object->releaseReference();
}

} // namespace engine_track_test
