#include "studio/engine/zykaudioclick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/ttransport.h"

namespace engine_click_test {

using namespace enginetest;

namespace {

constexpr int32_t kClickBlock = 512;

// Renders blocks from position 0 and answers what the left and right channels received.
struct ClickTape {
    std::vector<float> left;
    std::vector<float> right;
    ClickTape(ZykAudioClick& click, int32_t blocks, bool playing, float leftGain = 1.0f,
              float rightGain = 1.0f)
        : left(size_t(blocks) * kClickBlock, 0.0f), right(size_t(blocks) * kClickBlock, 0.0f)
    {
        for (int32_t b = 0; b < blocks; ++b)
            click.renderClicks(int64_t(b) * kClickBlock, kClickBlock, playing, leftGain, rightGain,
                               left.data() + size_t(b) * kClickBlock, right.data() + size_t(b) * kClickBlock);
    }
    bool silent() const
    {
        return allZero(left.data(), int32_t(left.size())) && allZero(right.data(), int32_t(right.size()));
    }
};

} // namespace

TEST(EngineClick, EachClickSoundsFromItsPositionForATenthOfASecond)
{
    ZykAudioClick click;
    click.setSampleRate(44100.0);
    ASSERT_EQ(click.clickLength(), 4410);
    click.queuePlayClick(false, 100);
    click.queuePlayClick(true, 5000);
    const ClickTape tape(click, 22, true, 1.0f, 0.5f);
    for (int64_t n = 0; n < int64_t(tape.left.size()); ++n) {
        const double expected =
            n < 5000 ? clickSample(n - 100, 44100.0, 500.0) : clickSample(n - 5000, 44100.0, 1000.0);
        ASSERT_NEAR(tape.left[size_t(n)], expected, 1e-6) << "sample " << n;
        ASSERT_NEAR(tape.right[size_t(n)], expected * 0.5, 1e-6) << "sample " << n;
    }
    // 500 Hz at 44100 Hz: a period of 88, low for phases 0 to 44, high for the next 43.
    EXPECT_LT(tape.left[100 + 44], 0.0f);
    EXPECT_GT(tape.left[100 + 45], 0.0f);
    EXPECT_GT(tape.left[100 + 87], 0.0f);
    EXPECT_LT(tape.left[100 + 88], 0.0f);
    EXPECT_EQ(tape.left[99], 0.0f);
    EXPECT_EQ(tape.left[100 + 4410], 0.0f);
}

TEST(EngineClick, QueuesFollowTheTransport)
{
    struct Case {
        const char* what;
        bool countIn;
        bool playing;
        bool stopFirst;
        bool sounds;
    };
    const Case cases[] = {
        {"a play click while playing", false, true, false, true},
        {"a play click while not playing", false, false, false, false},
        {"a count-in click while not playing", true, false, false, true},
        {"a count-in click while playing", true, true, false, true},
        {"pending clicks after a transport stop", false, true, true, false},
    };
    for (const auto& c : cases) {
        ZykAudioClick click;
        click.setSampleRate(48000.0);
        if (c.countIn)
            click.queueCountInClick(false, 600);
        else
            click.queuePlayClick(false, 600);
        if (c.stopFirst)
            click.transportStopped();
        const ClickTape tape(click, 4, c.playing);
        EXPECT_EQ(!tape.silent(), c.sounds) << c.what;
    }

    struct Pitch {
        double x;
        bool accent;
        double hz;
    };
    const Pitch pitches[] = {{0.0, false, 250.0},  {0.5, false, 500.0}, {1.0, false, 1000.0},
                             {0.25, false, 375.0}, {1.0, true, 2000.0}, {0.0, true, 500.0}};
    ZykAudioClick click;
    for (const auto& p : pitches) {
        if (p.accent)
            click.setAccentPitch(p.x);
        else
            click.setNormalPitch(p.x);
        EXPECT_DOUBLE_EQ(p.accent ? click.getAccentPitch() : click.getNormalPitch(), p.hz) << p.x;
    }
}

// Writes a mono 32-bit float WAVE file through the audio file object; answers success.
bool writeClickSound(const std::string& path, const std::vector<float>& samples, float rate)
{
    WaveFileHandler::registerHandler();
    auto p = Orvantide::IPtr<FNPath>::adopt(new FNPath(path.c_str(), FPath::kFile));
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(p.get(), true));
    file->setSampleRate(rate);
    file->setSampleSize(32);
    file->setChannelCount(1);
    AudioAccessStream* stream = file->createAccess(15);
    if (!stream)
        return false;
    bool ok = stream->write(int32_t(samples.size()), samples.data()) == int32_t(samples.size());
    ok = stream->close() && ok;
    stream->releaseAccess();
    return ok;
}

TEST(EngineClick, AMonoOutputTakesTheMeanGainAndAStopReachesTheQueues)
{
    ZykProcessRoot root;
    PlainOperator output("driver output", stereo(), stereo());
    output.setRoot(&root);
    output.setSampleRate(44100.0);
    output.setBlockSize(kClickBlock, 32);
    auto transport = Orvantide::IPtr<TTransport>::adopt(new TTransport);
    {
        ZykAudioClick click(transport.get());
        EXPECT_EQ(transport->countListeners(), 1);
        click.setSampleRate(44100.0);
        click.queueCountInClick(false, 100);
        std::vector<float> mono(kClickBlock, 0.0f);
        click.renderFor(output, mono.data(), nullptr, 1.0f, 0.5f);
        for (int32_t n = 0; n < kClickBlock; ++n)
            ASSERT_NEAR(mono[size_t(n)], clickSample(n - 100, 44100.0, 500.0) * 0.75, 1e-6) << "sample " << n;

        click.queueCountInClick(true, 1000);
        EXPECT_TRUE(transport->transportStopped());
        const ClickTape tape(click, 4, false);
        EXPECT_TRUE(tape.silent()) << "the transport's stop emptied the queues";
    }
    EXPECT_EQ(transport->countListeners(), 0);
}

TEST(EngineClick, LevelsFollowTheFaderLaw)
{
    struct Case {
        double x;
        float gain;
    };
    const Case cases[] = {{0.0, 0.0f}, {25856.0 / 32767.0, 1.0f}, {1.0, 2.0f},
                          {10000.0 / 32767.0, float(10000.0 * 10000.0 * 1.43167471e-9)}};
    ZykAudioClick click;
    for (const Case& c : cases) {
        click.setNormalLevel(c.x);
        click.setAccentLevel(c.x);
        EXPECT_NEAR(click.getNormalLevel(), c.gain, 1e-4) << c.x;
        EXPECT_NEAR(click.getAccentLevel(), c.gain, 1e-4) << c.x;
    }
    click.setSampleRate(44100.0);
    click.setNormalLevel(25856.0 / 32767.0);
    click.queuePlayClick(false, 0);
    const ClickTape tape(click, 1, true);
    EXPECT_NEAR(tape.left[10], clickSample(10, 44100.0, 500.0, 1.0), 1e-6);
}

TEST(EngineClick, ALoadedSoundSoundsInPlaceOfTheBeep)
{
    const std::string folder = std::filesystem::temp_directory_path().string() + "/clicksound-" +
                               std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::vector<float> sound(6000);
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = float(i % 100) / 200.0f;
    ASSERT_TRUE(writeClickSound(folder + "/low.wav", sound, 44100.0f));

    ZykAudioClick click;
    click.setSampleRate(44100.0);
    click.setNormalSoundGain(0.25f);
    EXPECT_TRUE(click.loadNormalSample(folder + "/low.wav"));
    EXPECT_EQ(click.getNormalSampleLength(), 4410) << "only a tenth of a second is kept";
    EXPECT_FALSE(click.loadAccentSample(folder + "/missing.wav"));
    EXPECT_EQ(click.getAccentSampleLength(), 0);
    click.queuePlayClick(false, 100);
    click.queuePlayClick(true, 6000);
    const ClickTape tape(click, 22, true, 1.0f, 0.5f);
    for (int64_t n = 100; n < 100 + 4410; ++n) {
        ASSERT_NEAR(tape.left[size_t(n)], 2.0f * 0.25f * sound[size_t(n - 100)], 1e-6) << n;
        ASSERT_NEAR(tape.right[size_t(n)], 0.5f * 2.0f * 0.25f * sound[size_t(n - 100)], 1e-6) << n;
    }
    EXPECT_EQ(tape.left[100 + 4410], 0.0f) << "cut after the click's length";
    // The accented click has no sound: it beeps.
    EXPECT_NEAR(tape.left[6000 + 50], clickSample(50, 44100.0, 1000.0), 1e-6);

    // Without sound files the beep sounds.
    click.setSoundFiles(false);
    click.transportStopped();
    click.queuePlayClick(false, 0);
    const ClickTape beep(click, 1, true);
    EXPECT_NEAR(beep.left[10], clickSample(10, 44100.0, 500.0), 1e-6);
    std::filesystem::remove_all(folder);
}

} // namespace engine_click_test
