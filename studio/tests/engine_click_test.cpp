#include "studio/engine/zykaudioclick.h"

#include <gtest/gtest.h>

#include <vector>

#include "studio/tests/engine_fixtures.h"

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

} // namespace engine_click_test
