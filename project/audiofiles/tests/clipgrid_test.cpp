#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/itemponumberdialog.h"
#include "project/audio/paudiowarpscale.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/prhythminfo.h"
#include "project/audiofiles/paudioclip.h"

namespace clipgrid_test {

namespace {

using Orvantide::IPtr;

// Eight seconds at 1 kHz: sixteen quarter notes at the definitions' default 120.
IPtr<PAudioClip> eightSeconds()
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
    EXPECT_TRUE(memory->setFrameCount(8000));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

struct Tab {
    double frame, ticks;
};

std::vector<Tab> tabsOf(const PAudioWarpScale& scale)
{
    std::vector<Tab> tabs;
    for (int32_t i = 0; i < scale.countTabs(); ++i)
        tabs.push_back({scale.getTab(i)->getPosition(), scale.getTab(i)->getWarped()});
    return tabs;
}

// The tabs a grid must give, worked out from the rule itself: at 120 quarter notes a minute a tick
// lasts 1/960 s; the first tab pins 0 to 0 and the last pins the clip's end to the musical end.
std::vector<Tab> expectedTabs(double step, double offsetSeconds, double swingTicks)
{
    const double rate = 1000.0, frames = 8000.0, ticksPerSecond = 960.0;
    const double base = offsetSeconds * ticksPerSecond;
    const double end = (frames / rate - offsetSeconds) * ticksPerSecond + base;
    std::vector<Tab> tabs{{0.0, 0.0}};
    for (int32_t i = 0;; ++i) {
        const double seconds = i * step / ticksPerSecond;
        if (seconds > frames / rate - offsetSeconds)
            break;
        const double ticks = i * step + base + ((i % 2) ? swingTicks : 0.0);
        const double frame = rate * (seconds + offsetSeconds);
        if (frame > 0.0 && ticks < end)
            tabs.push_back({frame, ticks});
    }
    tabs.push_back({frames, end});
    return tabs;
}

// A scripted number dialog: remembers what it was shown and answers as told.
class ScriptedTempoDialog : public ITempoNumberDialog {
public:
    bool answer = true;
    double value = 0.0;
    std::string title, prompt;
    double proposed = -1.0, minimum = 0.0, maximum = 0.0;
    int32_t asked = 0;

    bool askNumber(const char* t, const char* p, double& v, double lo, double hi) override
    {
        ++asked;
        title = t;
        prompt = p;
        proposed = v;
        minimum = lo;
        maximum = hi;
        if (answer)
            v = value;
        return answer;
    }
};

// Installs the dialog for the test's life.
struct InstalledDialog {
    ScriptedTempoDialog dialog;
    InstalledDialog() { ITempoNumberDialog::install(&dialog); }
    ~InstalledDialog() { ITempoNumberDialog::install(nullptr); }
};

} // namespace

TEST(ClipGrid, TempoAndSignatureLiveOnTheGridDefinition)
{
    auto clip = eightSeconds();
    int32_t n = 0, d = 0;
    EXPECT_EQ(clip->getTempo(), 0.0) << "neither a definition nor a file tempo";
    EXPECT_FALSE(clip->getSignature(n, d));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(clip->getGridDefinition(false), nullptr);

    ASSERT_TRUE(clip->setTempo(96.0));
    ASSERT_NE(clip->getGridDefinition(false), nullptr) << "made on demand";
    EXPECT_EQ(clip->getTempo(), 96.0);
    EXPECT_EQ(clip->getGridDefinition(false)->getChanges(), 0u) << "the clip followed and cleared the word";
    // The clip followed the tempo: 8 s at 96 make 12.8 quarters, so 13 beats, and its rhythm info
    // took the definition's tempo.
    EXPECT_EQ(clip->getGridDefinition(false)->getBeats(), 13);
    ASSERT_NE(clip->getRhythmInfo(false), nullptr);
    EXPECT_EQ(clip->getRhythmInfo(false)->getTempo(), 96.0);
    EXPECT_EQ(clip->getRhythmInfo(false)->getBars(), 3);
    EXPECT_EQ(clip->getRhythmInfo(false)->getBeats(), 1);

    ASSERT_TRUE(clip->setSignature(0, 8));
    ASSERT_TRUE(clip->getSignature(n, d));
    EXPECT_EQ(n, 4) << "0 stands for 4";
    EXPECT_EQ(d, 8);
    EXPECT_EQ(clip->getRhythmInfo(false)->getDenominator(), 8);

    for (double bad : {0.0, -120.0, std::nan(""), double(INFINITY)}) {
        EXPECT_FALSE(clip->setTempo(bad)) << bad;
        EXPECT_EQ(clip->getTempo(), 96.0) << bad;
    }
    EXPECT_FALSE(clip->setSignature(-3, 4));
}

TEST(ClipGrid, BarsAndBeatsCountBeatsOfTheSignature)
{
    auto clip = eightSeconds();
    int32_t bars = -1, beats = -1;
    EXPECT_FALSE(clip->getBarsAndBeats(bars, beats));
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(beats, 0);
    struct Case {
        int32_t bars, beats;
        int32_t storedBeats;
    };
    for (const Case& c : {Case{2, 3, 11}, Case{0, 0, 1}, Case{4, 0, 16}}) {
        clip->setBarsAndBeats(c.bars, c.beats);
        EXPECT_EQ(clip->getGridDefinition(false)->getBeats(), c.storedBeats) << c.bars << "." << c.beats;
        ASSERT_TRUE(clip->getBarsAndBeats(bars, beats));
        EXPECT_EQ(bars * 4 + beats, c.storedBeats);
    }
    // Sixteen beats over the clip's eight seconds: the rhythm info's tempo is 120, which the
    // definition already has; outside a project the definition keeps its own tempo anyway.
    EXPECT_EQ(clip->getRhythmInfo(false)->getBars(), 4);
    EXPECT_DOUBLE_EQ(clip->getRhythmInfo(false)->getTempo(), 120.0);
    EXPECT_EQ(clip->getTempo(), 120.0);
}

TEST(ClipGrid, WarpTabsFollowTheGrid)
{
    struct Case {
        const char* what;
        int32_t grid;
        float swing;
        double offset;
        double step, swingTicks;
    };
    const Case cases[] = {
        {"quarters", 2, 0.0f, 0.0, 480.0, 0.0},
        {"8 is no grid: bars", 8, 0.0f, 0.0, 1920.0, 0.0},
        {"0 is bars, never swung", 0, 0.9f, 0.0, 1920.0, 0.0},
        {"quarters after a quarter second of silence", 2, 0.0f, 0.25, 480.0, 0.0},
        {"swung eighths", 3, 0.5f, 0.0, 240.0, 40.0},
    };
    for (const Case& c : cases) {
        auto clip = eightSeconds();
        ASSERT_TRUE(clip->setTempo(120.0));
        clip->setBarsAndBeats(4, 0);
        ASSERT_TRUE(clip->getGridDefinition(false)->setFirstBeatOffset(c.offset));
        auto scale = clip->buildWarpScaleFromGrid(c.grid, c.swing);
        ASSERT_TRUE(scale) << c.what;
        EXPECT_EQ(scale->getOwner(), clip.get());
        const auto tabs = tabsOf(*scale);
        const auto expected = expectedTabs(c.step, c.offset, c.swingTicks);
        ASSERT_EQ(tabs.size(), expected.size()) << c.what;
        for (size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_NEAR(tabs[i].frame, expected[i].frame, 1e-9) << c.what << " tab " << i;
            EXPECT_NEAR(tabs[i].ticks, expected[i].ticks, 1e-9) << c.what << " tab " << i;
        }
    }
}

TEST(ClipGrid, SwingMovesTheEndOffTheGrid)
{
    // Seven and a half seconds leave the end half a swung pair short: the end moves by the swing
    // offset times twice the distance of end / step / 2 from its nearest integer.
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
    ASSERT_TRUE(memory->setFrameCount(7750));
    auto clip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
    ASSERT_TRUE(clip->setTempo(120.0));
    auto scale = clip->buildWarpScaleFromGrid(3, 0.75f);
    ASSERT_TRUE(scale);
    const double end = 7.75 * 960.0; // 7440 ticks: 15.5 half-steps of 480
    const double x = end / 240.0 / 2.0;
    const double moved = end + 60.0 * 2.0 * std::fabs(x - std::round(x));
    EXPECT_DOUBLE_EQ(scale->getTab(scale->countTabs() - 1)->getWarped(), moved);
    EXPECT_DOUBLE_EQ(scale->getTab(scale->countTabs() - 1)->getPosition(), 7750.0);
}

TEST(ClipGrid, TheStoredQuantizeGridBuildsTheScale)
{
    auto clip = eightSeconds();
    clip->setQuantize(2, 0.0f);
    auto fromQuantize = clip->buildWarpScaleFromQuantize();
    auto direct = clip->buildWarpScaleFromGrid(2, 0.0f);
    ASSERT_TRUE(fromQuantize && direct);
    EXPECT_EQ(fromQuantize->countTabs(), direct->countTabs());
    clip->setWarpScale(std::move(fromQuantize));
    ASSERT_NE(clip->getWarpScale(), nullptr);
    EXPECT_EQ(clip->getWarpScale()->getOwner(), clip.get());
    clip->setWarpScale(nullptr);
    EXPECT_EQ(clip->getWarpScale(), nullptr);
}

TEST(ClipGrid, AskingForTheTempoGoesThroughTheInstalledDialog)
{
    auto clip = eightSeconds();
    clip->setName("Drums");
    EXPECT_EQ(clip->askFileTempo(), 0.0) << "no dialog installed";
    EXPECT_EQ(clip->getTempo(), 0.0);

    InstalledDialog installed;
    installed.dialog.value = 87.5;
    clip->setBarsAndBeats(4, 0);
    EXPECT_EQ(clip->askFileTempo(), 87.5);
    EXPECT_EQ(clip->getTempo(), 87.5);
    EXPECT_EQ(installed.dialog.title, "Drums");
    EXPECT_EQ(installed.dialog.prompt, "Enter original tempo of audio file");
    EXPECT_EQ(installed.dialog.minimum, 30.0);
    EXPECT_EQ(installed.dialog.maximum, 250.0);
    // Outside a project the proposal is the rhythm info's tempo: 16 beats over 8 s.
    EXPECT_DOUBLE_EQ(installed.dialog.proposed, 120.0);

    installed.dialog.answer = false;
    EXPECT_EQ(clip->askFileTempo(), 0.0);
    EXPECT_EQ(clip->getTempo(), 87.5) << "cancelling changes nothing";
    EXPECT_EQ(installed.dialog.asked, 2);
}

TEST(ClipGrid, ReadClipsFollowTheirDefinitionOrBuildItFromTheRhythmInfo)
{
    for (bool withDefinition : {true, false}) {
        auto clip = eightSeconds();
        if (withDefinition) {
            ASSERT_TRUE(clip->setTempo(100.0));
        } else {
            auto rhythm = IPtr<PRhythmInfo>::adopt(new PRhythmInfo);
            ASSERT_TRUE(rhythm->setSignature(3, 4));
            ASSERT_TRUE(rhythm->setBarsAndBeats(5, 1));
            ASSERT_TRUE(rhythm->setTempo(100.0));
            clip->setRhythmInfo(std::move(rhythm));
        }
        auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(clip->storeAttributes(*attributes));
        auto back = IPtr<PAudioClip>::adopt(new PAudioClip);
        ASSERT_TRUE(back->restoreAttributes(*attributes));
        PGridDefinition* grid = back->getGridDefinition(false);
        ASSERT_NE(grid, nullptr) << withDefinition;
        EXPECT_EQ(grid->getTempo(), 100.0);
        if (!withDefinition) {
            EXPECT_EQ(grid->getNumerator(), 3);
            EXPECT_EQ(grid->getBeats(), 16);
        }
        // Followed: a change announced by the definition reaches the clip.
        ASSERT_TRUE(grid->setBeats(grid->getNumerator() * 2));
        grid->changed(1);
        EXPECT_EQ(grid->getChanges(), 0u) << withDefinition;
        ASSERT_NE(back->getRhythmInfo(false), nullptr);
        EXPECT_EQ(back->getRhythmInfo(false)->getBars(), 2) << withDefinition;
        EXPECT_EQ(back->getRhythmInfo(false)->getBeats(), 0) << withDefinition;
    }
}

TEST(ClipGrid, CopiesFollowTheirOwnDefinition)
{
    auto clip = eightSeconds();
    ASSERT_TRUE(clip->setTempo(90.0));
    clip->setWarpScale(clip->buildWarpScaleFromGrid(2, 0.0f));
    auto copy = IPtr<PAudioClip>::adopt(static_cast<PAudioClip*>(clip->clone()));
    PGridDefinition* own = copy->getGridDefinition(false);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, clip->getGridDefinition(false));
    ASSERT_NE(copy->getWarpScale(), nullptr);
    EXPECT_EQ(copy->getWarpScale()->getOwner(), copy.get());
    clip = nullptr; // the copy must not lean on anything of the original (AddressSanitizer watches)
    ASSERT_TRUE(copy->setTempo(60.0));
    EXPECT_EQ(copy->getTempo(), 60.0);
    EXPECT_EQ(own->getChanges(), 0u) << "the copy follows its own definition";
}

} // namespace clipgrid_test
