#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dialog/ialerthandler.h"
#include "project/audio/aiffrexdata.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/paudiowarpscale.h"
#include "project/audio/pgriddefinition.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/msnappointcommand.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/paudiostretchcommand.h"
#include "project/audiofiles/pwarpscalesetcommand.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/msizecommand.h"

namespace clipmusicalmode_test {

namespace {

using Orvantide::IPtr;

constexpr double kRate = 44100.0; // the project's rate too, so frames need no conversion
constexpr double kAudioTempo = 100.0; // a tick of the audio lasts 60 / (100 * 480) s: 800 a second

class RecordedAlerts : public IAlertHandler {
public:
    std::vector<std::string> shown;
    RecordedAlerts() { setAlertHandler(this); }
    ~RecordedAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.emplace_back(message); }
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
};

// A project holding two events of an eight-second clip whose audio runs at 100 quarter notes a
// minute: one plain (a second long from half a second in), one stretched twice.
struct ClipInProject {
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    IPtr<PAudioClip> clip;
    MAudioEvent* plain = nullptr;
    MAudioEvent* stretched = nullptr;

    ClipInProject()
    {
        auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(kRate, 16, 1, 1));
        EXPECT_TRUE(memory->setFrameCount(static_cast<int64_t>(8 * kRate)));
        clip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
        EXPECT_TRUE(clip->setTempo(kAudioTempo));
        clip->setRoot(root.get());
        plain = add(0.0, kRate, kRate / 2);
        stretched = add(2.0, 2 * kRate, 0.0);
        EXPECT_TRUE(stretched->setStretchFactor(2.0));
    }
    ~ClipInProject() { clip->setRoot(nullptr); }

    MAudioEvent* add(double start, double length, double offset)
    {
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
        event->setStart(start);
        event->setLength(length);
        event->setOffset(offset);
        MAudioEvent* raw = event.get();
        EXPECT_TRUE(root->getNode()->insert(event.take()));
        return raw;
    }
};

// Stands for the grid-definition tool's command that moves the grid's first beat.
class GridOffsetMoved : public MCommand {
public:
    void collectTargets(CmContainer*, CmContainer*) const override {}
    bool containsCommandOf(const char* className) const override
    {
        return std::string(className) == "MGridOffsetCommand";
    }
    void execute() override {}
    void undo() override {}
};

IPtr<PAudioWarpScale> straightScale(PAudioClip& clip, double ticksAtEnd)
{
    auto scale = IPtr<PAudioWarpScale>::adopt(new PAudioWarpScale(&clip));
    EXPECT_TRUE(scale->insertTab(new PWarpTab(0.0, 0.0)));
    EXPECT_TRUE(scale->insertTab(new PWarpTab(8 * kRate, ticksAtEnd)));
    return scale;
}

} // namespace

TEST(ClipMusicalMode, SwitchingOnCountsTheAudioTempoAndUndoesWhole)
{
    ClipInProject project;
    PAudioClip& clip = *project.clip;
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(clip.setMusicalMode(*macro, true));
    EXPECT_FALSE(clip.isMusicalTime()) << "nothing changes before the macro runs";
    int32_t grid = -1;
    float swing = -1.0f;
    clip.getQuantize(grid, swing);
    EXPECT_EQ(grid, 0) << "the default grid is stored as 0";

    macro->execute();
    ASSERT_FALSE(macro->hasFlag(MCommand::kFailed));
    ASSERT_TRUE(clip.isMusicalTime());
    EXPECT_EQ(clip.getDomain().getTempoTrack(), project.root->getTempoTrack()) << "the project's tempo leads";
    EXPECT_EQ(clip.getDomain().getSignatureTrack(), project.root->getSignatureTrack());
    EXPECT_NEAR(project.plain->getLength(), 800.0, 1e-6);
    EXPECT_NEAR(project.plain->getOffset(), 400.0, 1e-6);
    EXPECT_NEAR(project.stretched->getLength(), 800.0, 1e-6) << "the stretch is taken out first";
    EXPECT_EQ(project.stretched->getStretchFactor(), 1.0);
    PAudioWarpScale* scale = clip.getWarpScale();
    ASSERT_NE(scale, nullptr);
    ASSERT_GE(scale->countTabs(), 2);
    const PWarpTab* last = scale->getTab(scale->countTabs() - 1);
    EXPECT_EQ(last->getPosition(), 8 * kRate);
    EXPECT_NEAR(last->getWarped(), 8 * 800.0, 1e-6) << "eight seconds of audio at its own tempo";

    macro->undo();
    EXPECT_FALSE(clip.isMusicalTime());
    EXPECT_EQ(clip.getDomain().getFormat(), TTimeDomain::kSamples);
    EXPECT_EQ(project.plain->getLength(), kRate);
    EXPECT_EQ(project.plain->getOffset(), kRate / 2);
    EXPECT_EQ(project.stretched->getLength(), 2 * kRate);
    EXPECT_EQ(project.stretched->getStretchFactor(), 2.0);
    EXPECT_EQ(clip.getWarpScale(), nullptr);
}

TEST(ClipMusicalMode, SwitchingOffReturnsToFramesAndDropsTheScale)
{
    ClipInProject project;
    PAudioClip& clip = *project.clip;
    auto on = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(clip.setMusicalMode(*on, true));
    on->executeWithoutHistory();
    ASSERT_TRUE(clip.isMusicalTime());

    auto off = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(clip.setMusicalMode(*off, false));
    EXPECT_TRUE(clip.getDomain().getTempoTrack() == project.root->getTempoTrack())
        << "collecting leaves the domain as it was";
    off->execute();
    EXPECT_FALSE(clip.isMusicalTime());
    EXPECT_EQ(clip.getDomain().getFormat(), TTimeDomain::kSamples);
    EXPECT_EQ(clip.getDomain().getRate(), kRate);
    EXPECT_NEAR(project.plain->getLength(), kRate, 1e-6) << "converted over the audio's own tempo";
    EXPECT_NEAR(project.plain->getOffset(), kRate / 2, 1e-6);
    EXPECT_EQ(clip.getWarpScale(), nullptr);
}

TEST(ClipMusicalMode, RefusalsCollectNothing)
{
    RecordedAlerts alerts;
    {
        auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(kRate, 16, 1, 1));
        ASSERT_TRUE(memory->setFrameCount(1000));
        auto loose = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
        auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
        EXPECT_FALSE(loose->setMusicalMode(*macro, true)) << "without a project";
        EXPECT_EQ(macro->count(), 0);
    }
    ClipInProject project;
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    EXPECT_FALSE(project.clip->setMusicalMode(*macro, false)) << "linear already";
    auto rex = IPtr<AiffRexData>::adopt(new AiffRexData);
    rex->addSlice({0, 100, 0.0});
    project.clip->attributeList().setObject("RexAttribute", rex.take(), 1);
    EXPECT_FALSE(project.clip->setMusicalMode(*macro, true));
    EXPECT_EQ(macro->count(), 0);
    EXPECT_EQ(alerts.shown, (std::vector<std::string>{"Sliced audio cannot be switched to Tempo Sync mode."}));
}

TEST(ClipMusicalMode, AClipThatAskedSwitchesOnEnteringAProject)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(kRate, 16, 1, 1));
    ASSERT_TRUE(memory->setFrameCount(static_cast<int64_t>(4 * kRate)));
    auto asked = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
    ASSERT_TRUE(asked->setTempo(kAudioTempo));
    asked->setMusicalModeRequested(true);
    auto root = MRoot::createForProject(nullptr);
    asked->setRoot(root.get());
    EXPECT_TRUE(asked->isMusicalTime());
    EXPECT_FALSE(asked->isMusicalModeRequested()) << "the request is used up";
    EXPECT_NE(asked->getWarpScale(), nullptr);
    asked->setRoot(nullptr);

    // Without a tempo of its own the request goes unanswered, and is gone all the same.
    auto plain = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
    plain->setMusicalModeRequested(true);
    plain->setRoot(root.get());
    EXPECT_FALSE(plain->isMusicalTime());
    EXPECT_FALSE(plain->isMusicalModeRequested());
    plain->setRoot(nullptr);
}

TEST(ClipMusicalMode, UsersReadTheirUnitsAgainWhenTheDomainWasReplaced)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(kRate, 16, 1, 1));
    ASSERT_TRUE(memory->setFrameCount(static_cast<int64_t>(2 * kRate)));
    auto clip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
    auto user = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
    user->setLength(1.5); // still counted in seconds
    auto root = MRoot::createForProject(nullptr);
    clip->addFlags(PAudioClip::kChangeAdjustDomain);
    clip->setRoot(root.get());
    EXPECT_EQ(user->getLength(), 1.5 * kRate);
    clip->setRoot(root.get());
    EXPECT_EQ(user->getLength(), 1.5 * kRate) << "the same root changes nothing";
    clip->setRoot(nullptr);
}

TEST(ClipMusicalMode, EventsFollowANewScale)
{
    ClipInProject project;
    PAudioClip& clip = *project.clip;
    auto on = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(clip.setMusicalMode(*on, true));
    on->executeWithoutHistory();
    // The plain event covers ticks 400 to 1200: frames 22050 to 66150 under a scale of 800 ticks a
    // second; under one of 1600 ticks a second it covers 800 to 2400.
    auto slow = straightScale(clip, 6400.0);
    auto fast = straightScale(clip, 12800.0);
    clip.warpEventsToScale(slow.get(), fast.get());
    EXPECT_NEAR(project.plain->getOffset(), 800.0, 1e-6);
    EXPECT_NEAR(project.plain->getLength(), 1600.0, 1e-6);
}

TEST(ClipMusicalMode, ApplyingAScaleCollectsTheSameThroughCommands)
{
    ClipInProject project;
    PAudioClip& clip = *project.clip;
    PGridDefinition* grid = clip.getGridDefinition(true);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->setFirstBeatOffset(0.5));
    grid->clearChanges();

    // Linear: no scale, snap points and the sync marker at the first beat in frames.
    auto linear = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    linear->addCommand(new GridOffsetMoved);
    EXPECT_EQ(clip.applyWarpScale(nullptr, *linear), grid);
    linear->execute();
    EXPECT_EQ(clip.getWarpScale(), nullptr);
    EXPECT_EQ(project.plain->getSnapPoint(), kRate / 2);
    EXPECT_EQ(project.stretched->getSnapPoint(), kRate / 2);
    EXPECT_EQ(clip.getSyncPoint(), kRate / 2);
    linear->undo();
    EXPECT_EQ(clip.getSyncPoint(), 0.0) << "the inserted marker goes with the undo";
    EXPECT_EQ(project.plain->getSnapPoint(), 0.0);

    auto on = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(clip.setMusicalMode(*on, true));
    on->executeWithoutHistory();
    // Musical: the events were laid out on a scale of 1600 ticks a second; the grid's scale counts
    // the audio's 800, so the plain event's ticks 400 to 1200 become 200 to 600.
    auto fast = straightScale(clip, 12800.0);
    auto musical = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    musical->addCommand(new GridOffsetMoved);
    (void)clip.applyWarpScale(fast.get(), *musical);
    ASSERT_NE(castTo<PWarpScaleSetCommand>(musical->at(1)), nullptr) << "the scale comes first";
    musical->execute();
    EXPECT_NE(clip.getWarpScale(), nullptr);
    EXPECT_NEAR(project.plain->getOffset(), 200.0, 1e-6);
    EXPECT_NEAR(project.plain->getLength(), 400.0, 1e-6);
    EXPECT_NEAR(project.plain->getSnapPoint(), 400.0, 1e-6) << "half a second at the audio's tempo";
    EXPECT_NEAR(clip.getSyncPoint(), 400.0, 1e-6);
    musical->undo();
    EXPECT_NEAR(project.plain->getOffset(), 400.0, 1e-6);
    EXPECT_NEAR(project.plain->getLength(), 800.0, 1e-6);
}

TEST(ClipMusicalMode, CommandsSwapAndUndoByExecutingAgain)
{
    ClipInProject project;
    auto stretch = IPtr<PAudioStretchCommand>::adopt(new PAudioStretchCommand(project.plain, project.clip.get(), 3.0));
    stretch->execute();
    EXPECT_EQ(project.plain->getStretchFactor(), 3.0);
    stretch->undo();
    EXPECT_EQ(project.plain->getStretchFactor(), 1.0);
    auto refused = IPtr<PAudioStretchCommand>::adopt(
        new PAudioStretchCommand(project.plain, project.clip.get(), -2.0));
    refused->execute();
    EXPECT_EQ(project.plain->getStretchFactor(), 1.0) << "a factor that is not positive counts as 1";
    EXPECT_FALSE(refused->hasFlag(MCommand::kUndoable));

    auto scale = IPtr<PAudioWarpScale>::adopt(new PAudioWarpScale);
    auto set = IPtr<PWarpScaleSetCommand>::adopt(new PWarpScaleSetCommand(project.clip.get(), scale.get()));
    set->execute();
    EXPECT_EQ(project.clip->getWarpScale(), scale.get());
    EXPECT_EQ(scale->getOwner(), project.clip.get());
    set->undo();
    EXPECT_EQ(project.clip->getWarpScale(), nullptr);
    set->execute();
    EXPECT_EQ(project.clip->getWarpScale(), scale.get()) << "redo puts the same scale back";
}

} // namespace clipmusicalmode_test
