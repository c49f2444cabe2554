#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/mcontext.h"
#include "project/mtrack.h"
#include "project/tests/listsfixture.h"
#include "transport/time/itempotrack.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tlocaltempotrack.h"
#include "transport/time/ttempotab.h"

namespace contexts_test {

namespace {

// 120 quarter notes per minute (960 ticks a second), counting every conversion asked of it.
class ContextsCountingTempo : public CmObject, public Orvantide::ITempoTrack {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::ITempoTrack::iid, static_cast<ITempoTrack*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    float getTempoAtTicks(double) override { return 120.0f; }
    float getTempoAtSeconds(double) override { return 120.0f; }
    double secondsToTicks(double seconds) override
    {
        ++calls;
        return seconds * 960.0;
    }
    double ticksToSeconds(double ticks) override
    {
        ++calls;
        return ticks / 960.0;
    }
    void setFixedTempo(float) override {}
    float getFixedTempo() override { return 120.0f; }
    void setFixedMode(bool) override {}
    bool isFixedMode() override { return true; }
    bool isTempoMapModified() override { return false; }

    int32_t calls = 0;
};

// 120 quarter notes per minute up to tick 1920 (2 s), 60 from there.
Orvantide::IPtr<TLocalTempoTrack> contextsTempoChange()
{
    auto tempo = Orvantide::IPtr<TLocalTempoTrack>::adopt(new TLocalTempoTrack);
    tempo->setFixedMode(false);
    EXPECT_TRUE(tempo->addTempoPoint(new TTempoTab(0.0, 0.0, 0.5f, TTempoTab::Type::kJump)));
    EXPECT_TRUE(tempo->addTempoPoint(new TTempoTab(1920.0, 2.0, 1.0f, TTempoTab::Type::kJump)));
    return tempo;
}

// A midi link that remembers what contexts forward to it.
class ContextsMidiLink : public MTrack {
public:
    void notifyMidiTrack(MEvent* part, int32_t a, int32_t b) override
    {
        seenPart = part;
        seenA = a;
        seenB = b;
    }
    MEvent* seenPart = nullptr;
    int32_t seenA = 0;
    int32_t seenB = 0;
};

struct ContextsTree {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* part = addListsPart(track->getNode(), 10.0, 4.0, 2.0);
};

} // namespace

TEST(Contexts, RootContextCountsSecondsFromTheRootStart)
{
    auto root = makeListsRoot();
    MContext atZero(root.get());
    EXPECT_EQ(atZero.getTimeFormat().getFormat(), TTimeDomain::kSeconds);
    EXPECT_EQ(atZero.getPosition().getValue(), 0.0);
    EXPECT_EQ(atZero.toSeconds(3.5), 3.5);
    EXPECT_EQ(atZero.fromSeconds(2.0), 2.0);
    EXPECT_EQ(atZero.getEvent(), root.get());
    EXPECT_EQ(atZero.getNode(), root->getNode());

    root->setStart(5.0);
    root->setLength(60.0);
    MContext later(root.get());
    EXPECT_EQ(later.toSeconds(1.0), 6.0);
    EXPECT_EQ(later.getReferencePosition().getValue(), 65.0);
}

TEST(Contexts, SubContextPlacesTheContentOriginAndHoldsItsEvent)
{
    ContextsTree tree;
    tree.track->setOwnTimeOffset(0.25);
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);
    const int32_t held = tree.part->getRefCount();
    {
        MContext partContext(trackContext, tree.part);
        EXPECT_EQ(tree.part->getRefCount(), held + 1);
        EXPECT_EQ(partContext.getPosition().getValue(), 8.0);
        EXPECT_EQ(partContext.toSeconds(1.0), 9.0);
        EXPECT_EQ(partContext.getReferencePosition().getValue(), 14.0);
        EXPECT_EQ(partContext.getTrack(), tree.track);
        EXPECT_EQ(partContext.getPart(), tree.part);
        EXPECT_EQ(partContext.getTrackNode(), tree.track->getNode());
        EXPECT_EQ(partContext.getTrackOffsetSum(), 0.25);
        MContext copy(partContext);
        EXPECT_EQ(tree.part->getRefCount(), held + 2);
    }
    EXPECT_EQ(tree.part->getRefCount(), held);
}

TEST(Contexts, CreateForNodeDescendsFromTheRoot)
{
    ContextsTree tree;
    auto made = MContext::createForNode(tree.part->getNode());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getEvent(), tree.part);
    EXPECT_EQ(made->getTrack(), tree.track);
    EXPECT_EQ(made->toSeconds(1.0), 9.0);

    auto orphan = Orvantide::IPtr<MArrayNode>::adopt(new MArrayNode("Orphan"));
    EXPECT_FALSE(MContext::createForNode(orphan.get()));
    // An owner that lies in no node breaks the chain as well.
    auto loose = Orvantide::IPtr<MPartEvent>::adopt(new MPartEvent(orphan.get()));
    EXPECT_FALSE(MContext::createForNode(orphan.get()));
}

TEST(Contexts, MusicalOffsetIsMeasuredBackwardsOnTheTempoMap)
{
    auto signature = Orvantide::IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(4, 4));
    auto changing = contextsTempoChange();
    auto steady = Orvantide::IPtr<TLocalTempoTrack>::adopt(new TLocalTempoTrack);
    struct Case {
        Orvantide::ITempoTrack* tempo;
        double start;
        double offsetTicks;
        double offsetSeconds;
        double childAt960Seconds;
    };
    const Case cases[] = {
        {steady.get(), 1.0, 480.0, 0.5, 1.5},    // 120 throughout
        {changing.get(), 3.0, 960.0, 1.5, 3.0},  // 1 s at 60 back to 2 s, then 0.5 s at 120
    };
    for (const auto& c : cases) {
        ContextsTree tree;
        tree.part->setStart(c.start);
        tree.part->setOffset(c.offsetTicks);
        tree.part->getNode()->setDomain(TTimeDomain(c.tempo, signature.get()));
        MContext rootContext(tree.root.get());
        MContext trackContext(rootContext, tree.track);
        EXPECT_DOUBLE_EQ(trackContext.getEventOffsetSeconds(tree.part), c.offsetSeconds) << c.start;
        MContext partContext(trackContext, tree.part);
        EXPECT_TRUE(partContext.getTimeFormat().isMusical());
        EXPECT_DOUBLE_EQ(partContext.toSeconds(960.0), c.childAt960Seconds) << c.start;
        EXPECT_DOUBLE_EQ(partContext.fromSeconds(c.childAt960Seconds), 960.0) << c.start;
    }
}

TEST(Contexts, ZeroLengthsConvertWithoutAskingTheTempoTrack)
{
    auto signature = Orvantide::IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(4, 4));
    auto tempo = Orvantide::IPtr<ContextsCountingTempo>::adopt(new ContextsCountingTempo);
    ContextsTree tree;
    tree.part->getNode()->setDomain(TTimeDomain(tempo.get(), signature.get()));
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);
    tempo->calls = 0;
    EXPECT_EQ(trackContext.eventLengthToSeconds(tree.part, 0.0), 0.0);
    EXPECT_EQ(trackContext.secondsToEventLength(tree.part, 0.0), 0.0);
    EXPECT_EQ(trackContext.contextToEventDuration(tree.part, 0.0), 0.0);
    EXPECT_EQ(tempo->calls, 0);
    // The offset has no shortcut: T(start) - T(start - 0).
    EXPECT_EQ(trackContext.secondsToEventOffset(tree.part, 0.0), 0.0);
    EXPECT_GT(tempo->calls, 0);
    EXPECT_DOUBLE_EQ(trackContext.eventLengthToSeconds(tree.part, 1920.0), 2.0);
}

TEST(Contexts, TimeFormatChangeKeepsTheInstant)
{
    ContextsTree tree;
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);
    MContext partContext(trackContext, tree.part);
    partContext.setTimeFormat(TTimeDomain());
    EXPECT_EQ(partContext.getPosition().getValue(), 8.0);
    partContext.setTimeFormat(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    EXPECT_EQ(partContext.getTimeFormat().getFormat(), TTimeDomain::kSamples);
    EXPECT_EQ(partContext.getPosition().getValue(), 384000.0);
    EXPECT_EQ(partContext.toSeconds(48000.0), 9.0);
    EXPECT_EQ(partContext.getReferencePosition().getValue(), 14.0 * 48000.0);
}

TEST(Contexts, EditingHelpersKeepLengthsAndContentInPlace)
{
    ContextsTree tree;
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);

    trackContext.shortenEventSeconds(tree.part, 10.0);
    EXPECT_EQ(tree.part->getLength(), 0.0);

    tree.part->setLength(4.0);
    trackContext.trimEventStartTo(tree.part, 11.0); // end 14, content zero at 8
    EXPECT_EQ(tree.part->getStart(), 11.0);
    EXPECT_EQ(tree.part->getLength(), 3.0);
    EXPECT_EQ(tree.part->getOffset(), 3.0);
    EXPECT_EQ(trackContext.getContentOriginSeconds(tree.part), 8.0);

    trackContext.trimEventStartBy(tree.part, -1.0);
    EXPECT_EQ(tree.part->getStart(), 10.0);
    EXPECT_EQ(tree.part->getLength(), 4.0);
    EXPECT_EQ(tree.part->getOffset(), 2.0);

    trackContext.setEventEndSeconds(tree.part, 12.5);
    EXPECT_EQ(tree.part->getLength(), 2.5);
}

TEST(Contexts, OverlapOfTouchingEventsIsZero)
{
    ContextsTree tree;
    MPartEvent* next = addListsPart(tree.track->getNode(), 14.0, 1.0);
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);
    EXPECT_TRUE(trackContext.eventsOverlap(tree.part, next, 0.0));
    EXPECT_FALSE(trackContext.eventsOverlap(tree.part, next, 0.001));
    struct Case {
        double a1, b1, a2, b2, overlap;
    };
    const Case cases[] = {{0, 1, 2, 3, -1}, {2, 3, 0, 1, -1}, {0, 2, 1, 3, 1}, {0, 4, 1, 2, 1}, {0, 1, 1, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MContext::overlapOf(c.a1, c.b1, c.a2, c.b2), c.overlap) << c.a1 << " " << c.a2;
}

TEST(Contexts, MidiNotificationsReachTheChannelLinkWithThePart)
{
    ContextsTree tree;
    auto* link = new ContextsMidiLink;
    tree.track->setTrack(link);
    link->releaseReference();
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);
    MContext partContext(trackContext, tree.part);
    EXPECT_EQ(partContext.getChannelLink(), link);
    partContext.notifyMidiTrack(3, 4);
    EXPECT_EQ(link->seenPart, tree.part);
    EXPECT_EQ(link->seenA, 3);
    EXPECT_EQ(link->seenB, 4);
    rootContext.notifyMidiTrack(5, 6); // no link: nothing
    EXPECT_EQ(link->seenA, 3);
}

TEST(Contexts, InvalidateWidensTheNodeRangeByTheEvent)
{
    ContextsTree tree;
    MContext rootContext(tree.root.get());
    MContext trackContext(rootContext, tree.track);
    MDataNode* node = tree.track->getNode();
    node->resetRange();
    node->clearFlags(0xFFFFFFFFu);
    trackContext.invalidateEvent(tree.part, true);
    double start = 0.0;
    double end = 0.0;
    ASSERT_TRUE(node->getRange(start, end));
    EXPECT_EQ(start, 10.0);
    EXPECT_EQ(end, 14.0);
    EXPECT_TRUE(node->getChangeFlags() & MDataNode::kChangeEvents);
}

}  // namespace contexts_test
