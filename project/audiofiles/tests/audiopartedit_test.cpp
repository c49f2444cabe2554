#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audiomemorystream.h"
#include "project/audio/maudiopart.h"
#include "project/audio/mregionmarker.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"

namespace audiopartedit_test {

namespace {

using Orvantide::IPtr;

constexpr double kRate = 1000.0; // one frame a millisecond

// A track-like node in seconds holding one audio part from 10 s to 20 s, whose contents (seconds)
// hold audio events of a 1 kHz clip. Positions below are absolute seconds.
struct PartOnTrack {
    IPtr<MListNode> track = IPtr<MListNode>::adopt(new MListNode("Track"));
    IPtr<PAudioClip> clip;
    MAudioPartEvent* part = nullptr;

    PartOnTrack()
    {
        auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(kRate, 16, 1, 1));
        EXPECT_TRUE(memory->setFrameCount(60000));
        clip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
        auto event = IPtr<MAudioPartEvent>::adopt(new MAudioPartEvent("Verse", TTimeDomain()));
        event->setStart(10.0);
        event->setLength(10.0);
        event->setPriority(7);
        event->setVerticalPosition(3);
        event->addFlags(MEvent::kNotCopiedFlags | 0x10);
        part = event.get();
        EXPECT_TRUE(track->insert(event.take()));
    }

    MContext context() const { return MContext(nullptr, track.get()); }

    // An audio event of the clip in the part, at absolute seconds.
    MAudioEvent* add(double start, double seconds)
    {
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
        event->setLength(seconds * kRate);
        const MContext inner(context(), part);
        inner.setEventStartSeconds(event.get(), start, false);
        MAudioEvent* raw = event.get();
        EXPECT_TRUE(part->getNode()->insert(event.take()));
        return raw;
    }
};

// The events of a part with their absolute start and end seconds, in list order.
struct Placed {
    MAudioEvent* event;
    double start, end;
};
std::vector<Placed> eventsOf(const MContext& outer, MEvent* part)
{
    std::vector<Placed> out;
    const MContext inner(outer, part);
    IPtr<MAccessor> children = part->getNode()->newAccessor(MLockMode::kRead);
    children->first();
    while (MEvent* child = children->next())
        out.push_back(
            {castTo<MAudioEvent>(child), inner.getEventStartSeconds(child), inner.getEventEndSeconds(child)});
    return out;
}

} // namespace

TEST(AudioPartSplit, SortsEventsAtTheCutAndKeepsCrossfadesOnEachSide)
{
    PartOnTrack fixture;
    MAudioEvent* endsAtCut = fixture.add(11.0, 4.0);    // 11..15: wholly left
    MAudioEvent* across = fixture.add(13.0, 4.0);       // 13..17: split
    MAudioEvent* startsAtCut = fixture.add(15.0, 1.0);  // 15..16: wholly right
    MAudioEvent* afterCut = fixture.add(16.5, 2.0);     // 16.5..18.5: right
    MAudioEvent* nearCut = fixture.add(15.000004, 0.5); // within 1e-05 s of the cut: right
    endsAtCut->linkCrossfade(across);
    across->linkCrossfade(afterCut);

    MContext context = fixture.context();
    IPtr<MEvent> left;
    IPtr<MEvent> right;
    ASSERT_TRUE(fixture.part->split(context, 15.0, left, right));
    auto* leftPart = castTo<MAudioPartEvent>(left.get());
    auto* rightPart = castTo<MAudioPartEvent>(right.get());
    ASSERT_TRUE(leftPart && rightPart);
    EXPECT_DOUBLE_EQ(context.getEventStartSeconds(leftPart), 10.0);
    EXPECT_DOUBLE_EQ(context.getEventEndSeconds(leftPart), 15.0);
    EXPECT_DOUBLE_EQ(context.getEventStartSeconds(rightPart), 15.0);
    EXPECT_DOUBLE_EQ(context.getEventEndSeconds(rightPart), 20.0);
    for (MAudioPartEvent* piece : {leftPart, rightPart}) {
        EXPECT_EQ(piece->getZOrder(), 7);
        EXPECT_EQ(piece->getVerticalPosition(), 3);
        EXPECT_EQ(piece->getFlags(), 0x10) << "selection, record and group marks stay behind";
        EXPECT_STREQ(piece->getNode()->getName().getText(), "Verse");
        EXPECT_NE(piece->getNode(), fixture.part->getNode());
    }

    const auto lefts = eventsOf(context, leftPart);
    ASSERT_EQ(lefts.size(), 2u);
    EXPECT_DOUBLE_EQ(lefts[0].start, 11.0);
    EXPECT_NEAR(lefts[0].end, 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(lefts[1].start, 13.0);
    EXPECT_NEAR(lefts[1].end, 15.0, 1e-9);
    const auto rights = eventsOf(context, rightPart);
    ASSERT_EQ(rights.size(), 4u);
    auto findRight = [&](double start, double end) -> MAudioEvent* {
        for (const Placed& p : rights)
            if (std::fabs(p.start - start) < 1e-9 && std::fabs(p.end - end) < 1e-9)
                return p.event;
        return nullptr;
    };
    ASSERT_NE(findRight(15.0, 16.0), nullptr);
    ASSERT_NE(findRight(15.000004, 15.500004), nullptr);
    ASSERT_NE(findRight(16.5, 18.5), nullptr);
    ASSERT_NE(findRight(15.0, 17.0), nullptr) << "the right piece of the straddling event";

    // The copies, not the originals, are linked: the partner left of the cut with the left piece,
    // the right piece with the partner right of it.
    MAudioEvent* leftCopy = lefts[0].event;
    MAudioEvent* leftPiece = lefts[1].event;
    MAudioEvent* rightPiece = findRight(15.0, 17.0);
    MAudioEvent* rightCopy = findRight(16.5, 18.5);
    EXPECT_EQ(leftCopy->getCrossfadeNext(), leftPiece);
    EXPECT_EQ(leftPiece->getCrossfadePrevious(), leftCopy);
    EXPECT_EQ(rightPiece->getCrossfadeNext(), rightCopy);
    EXPECT_EQ(rightCopy->getCrossfadePrevious(), rightPiece);
    EXPECT_EQ(leftPiece->getCrossfadeNext(), nullptr);
    EXPECT_EQ(endsAtCut->getCrossfadeNext(), across) << "the sources keep their own links";
    EXPECT_EQ(across->getCrossfadeNext(), afterCut);
    EXPECT_EQ(startsAtCut->getCrossfadePrevious(), nullptr);
    (void)nearCut;
}

TEST(AudioPartSplit, RefusesCutsAtOrOutsideTheEdges)
{
    PartOnTrack fixture;
    fixture.add(12.0, 2.0);
    MContext context = fixture.context();
    for (double at : {10.0, 20.0, 9.0, 25.0}) {
        IPtr<MEvent> left;
        IPtr<MEvent> right;
        EXPECT_FALSE(fixture.part->split(context, at, left, right)) << at;
        EXPECT_FALSE(left) << at;
        EXPECT_FALSE(right) << at;
    }
}

TEST(AudioPartSplit, EventsSurviveTheSourcePartGoing)
{
    auto outer = IPtr<MListNode>::adopt(new MListNode("Outer")); // seconds, as the track was
    IPtr<MEvent> left;
    IPtr<MEvent> right;
    {
        PartOnTrack fixture;
        MAudioEvent* a = fixture.add(11.0, 6.0);
        MAudioEvent* b = fixture.add(16.0, 2.0);
        a->linkCrossfade(b);
        MContext context = fixture.context();
        ASSERT_TRUE(fixture.part->split(context, 14.0, left, right));
    }
    // The sources are gone; the pieces' links must still be sound (AddressSanitizer watches).
    auto* leftPiece = castTo<MAudioEvent>(left->getNode()->getAt(0));
    MAudioEvent* rightPiece = nullptr;
    for (const Placed& p : eventsOf(MContext(nullptr, outer.get()), right.get()))
        if (std::fabs(p.end - 17.0) < 1e-9)
            rightPiece = p.event;
    ASSERT_TRUE(leftPiece && rightPiece);
    EXPECT_EQ(leftPiece->getCrossfadeNext(), nullptr);
    ASSERT_NE(rightPiece->getCrossfadeNext(), nullptr);
    EXPECT_EQ(rightPiece->getCrossfadeNext()->getCrossfadePrevious(), rightPiece);
}

TEST(AudioPartGlue, AnEventWidensThePartAndLandsAtItsOwnTime)
{
    struct Case {
        double eventStart, eventSeconds;
        double start, end, offset;
    };
    const Case cases[] = {
        {7.0, 4.0, 7.0, 20.0, -3.0},  // before the part: start and offset move back together
        {18.0, 5.0, 10.0, 23.0, 0.0}, // past the end: the end follows the event
        {12.0, 2.0, 10.0, 20.0, 0.0}, // inside: the part keeps its extent
    };
    for (const Case& c : cases) {
        PartOnTrack fixture;
        fixture.add(14.0, 1.0);
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(fixture.clip.get()));
        event->setLength(c.eventSeconds * kRate);
        MContext context = fixture.context();
        context.setEventStartSeconds(event.get(), c.eventStart, false);
        IPtr<MEvent> glued = fixture.part->glue(context, event.get());
        auto* part = castTo<MAudioPartEvent>(glued.get());
        ASSERT_NE(part, nullptr) << c.eventStart;
        EXPECT_NE(part, fixture.part);
        EXPECT_NEAR(context.getEventStartSeconds(part), c.start, 1e-9) << c.eventStart;
        EXPECT_NEAR(context.getEventEndSeconds(part), c.end, 1e-9) << c.eventStart;
        EXPECT_NEAR(context.getEventOffsetSeconds(part), c.offset, 1e-9) << c.eventStart;
        const auto placed = eventsOf(context, part);
        ASSERT_EQ(placed.size(), 2u) << c.eventStart;
        const Placed& own = placed[0].start == c.eventStart ? placed[1] : placed[0];
        const Placed& added = placed[0].start == c.eventStart ? placed[0] : placed[1];
        EXPECT_NEAR(own.start, 14.0, 1e-9) << "the part's own event stays where it sounds";
        EXPECT_NEAR(added.start, c.eventStart, 1e-9);
        EXPECT_NEAR(added.end, c.eventStart + c.eventSeconds, 1e-9);
        EXPECT_NE(added.event, event.get()) << "a copy, the source is the caller's";
        EXPECT_EQ(fixture.part->getNode()->getCount(), 1);
    }
}

TEST(AudioPartGlue, AcceptsOnlyAudioEventsAndAudioParts)
{
    PartOnTrack fixture;
    fixture.add(12.0, 1.0);
    MContext context = fixture.context();
    MRegionMarker marker("r");
    EXPECT_FALSE(fixture.part->glue(context, &marker));
    EXPECT_FALSE(fixture.part->glue(context, nullptr));

    auto other = IPtr<MAudioPartEvent>::adopt(new MAudioPartEvent("Chorus", TTimeDomain()));
    other->setStart(20.0);
    other->setLength(5.0);
    IPtr<MEvent> glued = fixture.part->glue(context, other.get());
    ASSERT_NE(castTo<MAudioPartEvent>(glued.get()), nullptr) << "two audio parts glue as parts";
    EXPECT_NEAR(context.getEventStartSeconds(glued.get()), 10.0, 1e-9);
    EXPECT_NEAR(context.getEventEndSeconds(glued.get()), 25.0, 1e-9);
}

} // namespace audiopartedit_test
