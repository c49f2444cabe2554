#include <cfloat>
#include <cstdint>

#include <gtest/gtest.h>

#include "project/audio/audiomemorystream.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioeventcommands.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"

namespace audioeventediting_test {

namespace {

using Orvantide::IPtr;

// A track node of events over clips counting 1000 frames a second, so frames read as milliseconds.
class AudioEventEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
        ASSERT_TRUE(memory->setFrameCount(10000));
        clip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
        context = IPtr<MContext>::adopt(new MContext(nullptr, track.get()));
    }

    // Start in seconds; length and offset in frames.
    MAudioEvent* add(double start, double length, double offset, double fadeIn = 0.0, double fadeOut = 0.0)
    {
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
        event->setStart(start);
        event->setLength(length);
        event->setOffset(offset);
        EXPECT_TRUE(event->setFadeInLength(fadeIn));
        EXPECT_TRUE(event->setFadeOutLength(fadeOut));
        MAudioEvent* raw = event.get();
        EXPECT_TRUE(track->insert(event.take()));
        return raw;
    }
    static MAudioEvent* audio(const IPtr<MEvent>& event) { return castTo<MAudioEvent>(event.get()); }

    IPtr<MListNode> track = IPtr<MListNode>::adopt(new MListNode("Track"));
    IPtr<PAudioClip> clip;
    IPtr<MContext> context;
};

} // namespace

TEST_F(AudioEventEditing, SplitHandsEachPieceItsOwnFade)
{
    MAudioEvent* event = add(1.0, 4000.0, 500.0, 1500.0, 2500.0);
    IPtr<MEvent> left, right;
    EXPECT_FALSE(event->split(*context, 1.0, left, right)) << "at the start";
    EXPECT_FALSE(event->split(*context, 5.0, left, right)) << "at the end";
    EXPECT_FALSE(left || right);

    ASSERT_TRUE(event->split(*context, 2.0, left, right));
    ASSERT_TRUE(audio(left) && audio(right));
    EXPECT_DOUBLE_EQ(audio(left)->getLength(), 1000.0);
    EXPECT_DOUBLE_EQ(audio(left)->getFadeInLength(), 1000.0) << "shortened to the piece";
    EXPECT_EQ(audio(left)->getFadeOutLength(), 0.0);
    EXPECT_DOUBLE_EQ(audio(right)->getStart(), 2.0);
    EXPECT_DOUBLE_EQ(audio(right)->getOffset(), 1500.0);
    EXPECT_EQ(audio(right)->getFadeInLength(), 0.0);
    EXPECT_DOUBLE_EQ(audio(right)->getFadeOutLength(), 2500.0);
}

TEST_F(AudioEventEditing, SplitInsideACrossfadeDropsThePieceInTheOverlap)
{
    struct Case {
        double position;
        bool left, right;
    };
    // a: 1..5 s, crossfading into b: 4..8 s.
    const Case onA[] = {{3.0, true, true}, {4.0, true, false}, {4.5, true, false}};
    const Case onB[] = {{6.0, true, true}, {5.0, false, true}, {4.5, false, true}};
    MAudioEvent* a = add(1.0, 4000.0, 0.0);
    MAudioEvent* b = add(4.0, 4000.0, 3000.0);
    a->linkCrossfade(b);
    for (const Case& c : onA) {
        IPtr<MEvent> left, right;
        ASSERT_TRUE(a->split(*context, c.position, left, right)) << c.position;
        EXPECT_EQ(bool(left), c.left) << c.position;
        EXPECT_EQ(bool(right), c.right) << c.position;
    }
    for (const Case& c : onB) {
        IPtr<MEvent> left, right;
        ASSERT_TRUE(b->split(*context, c.position, left, right)) << c.position;
        EXPECT_EQ(bool(left), c.left) << c.position;
        EXPECT_EQ(bool(right), c.right) << c.position;
    }
}

TEST_F(AudioEventEditing, GlueJoinsEventsThatContinueEachOtherInTheClip)
{
    // Clip origins: 1.0 - 0.5 and 3.0 - 2.5 (within 1e-05 s).
    MAudioEvent* first = add(1.0, 2000.0, 500.0, 300.0, 400.0);
    MAudioEvent* second = add(3.000005, 1500.0, 2500.0, 200.0, 700.0);
    IPtr<MEvent> glued = second->glue(*context, first);
    ASSERT_TRUE(audio(glued));
    EXPECT_DOUBLE_EQ(audio(glued)->getStart(), 1.0);
    EXPECT_NEAR(context->getEventEndSeconds(glued.get()), 4.500005, 1e-9);
    EXPECT_DOUBLE_EQ(audio(glued)->getOffset(), 500.0);
    EXPECT_DOUBLE_EQ(audio(glued)->getFadeInLength(), 300.0);
    EXPECT_DOUBLE_EQ(audio(glued)->getFadeOutLength(), 700.0);
    EXPECT_EQ(audio(glued)->getClip(), clip.get());

    MAudioEvent* apart = add(3.0, 1500.0, 2600.0);
    EXPECT_FALSE(first->glue(*context, apart)) << "origins 0.1 s apart";
    EXPECT_FALSE(first->glue(*context, nullptr));
}

TEST_F(AudioEventEditing, ResizingKeepsTheFadesInnerEdges)
{
    struct Case {
        const char* what;
        bool atStart;
        double amount;
        double fadeIn, fadeOut;
    };
    // 1..5 s with a fade-in of 1 s and a fade-out of 1.5 s.
    const Case cases[] = {
        {"start later", true, 0.4, 600.0, 1500.0},
        {"start past the fade-in", true, 1.2, 0.0, 1500.0},
        {"start past the fade-out begin", true, 3.0, 0.0, 1000.0},
        {"end earlier", false, 0.5, 1000.0, 1000.0},
        {"end past the fade-out", false, 1.8, 1000.0, 0.0},
        {"end past the fade-in end", false, 3.5, 500.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAudioEvent* event = add(1.0, 4000.0, 0.0, 1000.0, 1500.0);
        if (c.atStart)
            event->resizeStart(*context, c.amount);
        else
            event->resizeEnd(*context, c.amount);
        EXPECT_NEAR(event->getFadeInLength(), c.fadeIn, 1e-6);
        EXPECT_NEAR(event->getFadeOutLength(), c.fadeOut, 1e-6);
        EXPECT_NEAR(event->getLength(), 4000.0 - c.amount * 1000.0, 1e-6);
    }
}

TEST_F(AudioEventEditing, LimitsFollowTheClipAndTheCrossfadePartners)
{
    MAudioEvent* a = add(2.0, 3000.0, 1000.0);
    double minStart = 0, maxStart = 0, minEnd = 0, maxEnd = 0;
    ASSERT_TRUE(a->getResizeLimits(*context, 1, minStart, maxStart, minEnd, maxEnd));
    EXPECT_DOUBLE_EQ(minStart, 1.0) << "where clip frame 0 sounds";
    EXPECT_DOUBLE_EQ(maxEnd, 11.0) << "the clip's end";
    a->setAudioFlags(MAudioEvent::kExtendable);
    ASSERT_TRUE(a->getResizeLimits(*context, 1, minStart, maxStart, minEnd, maxEnd));
    EXPECT_EQ(maxEnd, DBL_MAX);

    // Crossfade editing reads the first event's end limit and the second's start limit.
    MAudioEvent* b = add(4.5, 2000.0, 4000.0);
    a->setAudioFlags(0);
    a->linkCrossfade(b);
    ASSERT_TRUE(b->getResizeLimits(*context, 1, minStart, maxStart, minEnd, maxEnd));
    EXPECT_DOUBLE_EQ(minStart, 0.5);
    EXPECT_DOUBLE_EQ(minEnd, 5.0) << "the previous partner's end";

    double lower = -1, upper = -1;
    ASSERT_TRUE(a->getMoveLimits(*context, lower, upper));
    EXPECT_EQ(lower, 0.0);
    EXPECT_DOUBLE_EQ(upper, 7.0);
}

TEST_F(AudioEventEditing, CommandsSwapTheirValueAndRefuseWhatTheEventRefuses)
{
    MAudioEvent* event = add(1.0, 4000.0, 0.0);
    MFadeInLengthCommand fade(event, track.get(), 5000.0);
    fade.execute();
    EXPECT_FALSE(fade.hasFlag(MCommand::kUndoable)) << "longer than the event";
    EXPECT_EQ(event->getFadeInLength(), 0.0);

    MFadeOutLengthCommand fadeOut(event, track.get(), 800.0);
    fadeOut.execute();
    EXPECT_DOUBLE_EQ(event->getFadeOutLength(), 800.0);
    fadeOut.undo();
    EXPECT_EQ(event->getFadeOutLength(), 0.0);
    fadeOut.redo();
    EXPECT_DOUBLE_EQ(event->getFadeOutLength(), 800.0);

    MAudioVolumeCommand volume(event, track.get(), -2.0f);
    volume.execute();
    EXPECT_FALSE(volume.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(event->getVolume(), 1.0f);

    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
    ASSERT_TRUE(memory->setFrameCount(100));
    auto otherClip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
    MAudioClipReplaceCommand replace(event, track.get(), otherClip.get(), 1);
    replace.execute();
    EXPECT_EQ(event->getClip(), otherClip.get());
    replace.undo();
    EXPECT_EQ(event->getClip(), clip.get());

    // A partner that already crossfades from another event comes back to it on undo.
    MAudioEvent* earlier = add(0.0, 2000.0, 0.0);
    MAudioEvent* later = add(4.5, 1000.0, 0.0);
    earlier->linkCrossfade(later);
    MCrossfadeCommand link(event, later, context.get(), 1);
    link.execute();
    EXPECT_EQ(event->getCrossfadeNext(), later);
    EXPECT_EQ(earlier->getCrossfadeNext(), nullptr);
    link.undo();
    EXPECT_EQ(event->getCrossfadeNext(), nullptr);
    EXPECT_EQ(earlier->getCrossfadeNext(), later);
    EXPECT_EQ(later->getCrossfadePrevious(), earlier);
}

} // namespace audioeventediting_test
