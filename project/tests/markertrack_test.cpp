// The marker track: marker numbers, placing and moving markers through the history, number swaps,
// the nearest boundary, copies that collide, and locator markers dropped from binary archives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/maccessor.h"
#include "project/meditcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkeridcommand.h"
#include "project/mmarkertrackevent.h"
#include "project/mroot.h"

namespace markertrack_test {
namespace {

using Orvantide::IPtr;
using TrackPtr = IPtr<MMarkerTrackEvent>;

constexpr int64_t kMs = 1'000'000;

TrackPtr makeTrack()
{
    return TrackPtr::adopt(new MMarkerTrackEvent);
}

template <typename Marker, typename... Args>
Marker* addMarker(MMarkerTrackEvent& track, Args... args)
{
    auto* marker = new Marker(args...);
    EXPECT_TRUE(track.getNode()->insert(marker));
    return marker;
}

struct Project {
    Project() : root(IPtr<MRoot>::adopt(new MRoot("Project"))), track(makeTrack())
    {
        root->getActionProcessor().setClock(&clock);
        track->setRoot(root.get());
    }
    ~Project() { track->setRoot(nullptr); }
    GActionProcessor& history() { return root->getActionProcessor(); }
    const char* lastStep() { return history().topUndo()->getDescription().getText(); }

    platform::ManualClock clock{1000 * kMs};
    IPtr<MRoot> root;
    TrackPtr track;
};

} // namespace

TEST(MarkerTrackNumbers, FreeNumbersPerKind)
{
    auto track = makeTrack();
    double seconds = 5.0;
    EXPECT_EQ(track->nextFreeMarkerId(), 1);
    EXPECT_EQ(track->nextFreeRangeMarkerId(), 1);
    EXPECT_EQ(track->getMarkerCount(), 0);
    EXPECT_EQ(track->getCycleMarkerCount(), 0);
    EXPECT_FALSE(track->findNearestMarker(false, seconds));
    EXPECT_EQ(seconds, 5.0);

    for (const int32_t id : {1, 2, 4, 0, -2})
        addMarker<MMarkerEvent>(*track, 1.0 * id, id);
    addMarker<MRangeMarkerEvent>(*track, 0.5, 1.0, 3);
    EXPECT_EQ(track->nextFreeMarkerId(), 3);
    EXPECT_EQ(track->nextFreeRangeMarkerId(), 1);
    EXPECT_EQ(track->getMarkerCount(), 5);
    EXPECT_EQ(track->getCycleMarkerCount(), 1);
    // Position marker 3 and range marker 3 may both exist.
    EXPECT_TRUE(track->isMarkerIdFree(3));
    EXPECT_FALSE(track->isRangeMarkerIdFree(3));
    double start = 0, end = 0;
    ASSERT_TRUE(track->getCycleMarkerRange(3, start, end));
    EXPECT_DOUBLE_EQ(end, 1.5);
    EXPECT_NE(track->findRangeMarkerAt(0.5, 1.5), nullptr);
    EXPECT_EQ(track->findRangeMarkerAt(0.5, 1.6), nullptr);

    // A copy keeps its number where it is free and gets the next free one where its class holds it.
    MMarkerEvent* two = track->findMarker(2);
    ASSERT_NE(two, nullptr);
    auto* copy = new MMarkerEvent(*two);
    ASSERT_TRUE(track->getNode()->insert(copy));
    EXPECT_EQ(copy->getMarkerId(), 3);
    auto other = makeTrack();
    auto* elsewhere = new MMarkerEvent(*two);
    ASSERT_TRUE(other->getNode()->insert(elsewhere));
    EXPECT_EQ(elsewhere->getMarkerId(), 2);
}

TEST(MarkerTrackEdits, SetMarkerMovesOrInsertsAsOneUndoStep)
{
    Project project;
    MMarkerTrackEvent& track = *project.track;
    track.setMarker(2.0, 5);
    ASSERT_EQ(project.history().countUndo(), 1);
    EXPECT_STREQ(project.lastStep(), "Insert Marker");
    double at = 0;
    ASSERT_TRUE(track.getMarkerPosition(5, at));
    EXPECT_DOUBLE_EQ(at, 2.0);

    project.clock.advance(1000 * kMs);
    track.setMarker(7.0, 5);
    ASSERT_EQ(project.history().countUndo(), 2);
    EXPECT_STREQ(project.lastStep(), "Move Events");
    EXPECT_EQ(track.getMarkerCount(), 1);
    ASSERT_TRUE(track.getMarkerPosition(5, at));
    EXPECT_DOUBLE_EQ(at, 7.0);
    project.history().undo();
    ASSERT_TRUE(track.getMarkerPosition(5, at));
    EXPECT_DOUBLE_EQ(at, 2.0);

    project.clock.advance(1000 * kMs);
    track.setMarker(1.0, -1);
    EXPECT_EQ(track.getMarkerCount(), 2);
    ASSERT_TRUE(track.getMarkerPosition(1, at));
    EXPECT_DOUBLE_EQ(at, 1.0);
    EXPECT_FALSE(track.getMarkerPosition(2, at));

    // A range of the same extent changes nothing and records nothing.
    project.clock.advance(1000 * kMs);
    track.setRangeMarker(3.0, 4.0, 1);
    const int32_t steps = project.history().countUndo();
    track.setRangeMarker(3.0, 4.0, 1);
    EXPECT_EQ(project.history().countUndo(), steps);
    project.clock.advance(1000 * kMs);
    track.setRangeMarker(3.5, 6.0, 1);
    EXPECT_EQ(project.history().countUndo(), steps + 1);
    EXPECT_STREQ(project.lastStep(), "Move Events");
    double start = 0, end = 0;
    ASSERT_TRUE(track.getCycleMarkerRange(1, start, end));
    EXPECT_DOUBLE_EQ(start, 3.5);
    EXPECT_DOUBLE_EQ(end, 6.0);
}

TEST(MarkerTrackEdits, TakingAHeldNumberSwapsAndUndoSwapsBack)
{
    auto track = makeTrack();
    MMarkerEvent* one = addMarker<MMarkerEvent>(*track, 1.0, 1);
    MMarkerEvent* two = addMarker<MMarkerEvent>(*track, 2.0, 2);
    MRangeMarkerEvent* range = addMarker<MRangeMarkerEvent>(*track, 0.0, 1.0, 1);

    MMarkerIdCommand swap(one, track.get(), 2);
    swap.executeWithoutHistory();
    EXPECT_EQ(one->getMarkerId(), 2);
    EXPECT_EQ(two->getMarkerId(), 1);
    EXPECT_EQ(range->getMarkerId(), 1) << "ranges are numbered apart";
    swap.undo();
    EXPECT_EQ(one->getMarkerId(), 1);
    EXPECT_EQ(two->getMarkerId(), 2);

    // A holder that is not free for editing keeps its number: nothing changes, nothing to record.
    two->addFlags(MEvent::kRecord);
    MMarkerIdCommand locked(one, track.get(), 2);
    locked.executeWithoutHistory();
    EXPECT_FALSE(locked.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(one->getMarkerId(), 1);
    two->clearFlags(MEvent::kRecord);

    // Through the marker's face: an edit context of the track, else refused.
    Orvantide::IMarkerObject& face = *one;
    EXPECT_EQ(face.setId(nullptr, 9, nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(one->getMarkerId(), 1);
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    auto top = IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    auto context = IPtr<MEditContext>::adopt(new MEditContext(top.get(), track.get()));
    EXPECT_EQ(face.setId(static_cast<Orvantide::FUnknown*>(static_cast<CmObject*>(context.get())), 9, nullptr),
              Orvantide::kResultOk);
    EXPECT_EQ(one->getMarkerId(), 9);
}

TEST(MarkerTrackEdits, NearestBoundarySkipsTheOneAtTheStart)
{
    auto track = makeTrack();
    addMarker<MMarkerEvent>(*track, 1.0, 1);
    addMarker<MMarkerEvent>(*track, 2.0, 2);
    addMarker<MRangeMarkerEvent>(*track, 3.0, 1.5, 1);
    struct Case {
        double from;
        bool backward;
        bool found;
        double to;
    };
    const Case cases[] = {
        {0.0, false, true, 1.0},     {1.00005, false, true, 2.0}, {1.00005, true, false, 1.00005},
        {4.0, false, true, 4.5},     {4.5, true, true, 3.0},      {4.50009, false, false, 4.50009},
        {2.5, true, true, 2.0},      {-1.0, false, true, 1.0},
    };
    for (const Case& c : cases) {
        double seconds = c.from;
        EXPECT_EQ(track->findNearestMarker(c.backward, seconds), c.found) << c.from << " " << c.backward;
        EXPECT_DOUBLE_EQ(seconds, c.to) << c.from << " " << c.backward;
    }
    double seconds = 2.5;
    ASSERT_TRUE(track->getNeighbourMarker(Orvantide::IMarkerTrack::kPrevious, seconds));
    EXPECT_DOUBLE_EQ(seconds, 2.0);
}

TEST(MarkerTrackArchives, BinaryReadKeepsOnlyTheLastOfThreeLocatorMarkers)
{
    auto track = makeTrack();
    track->setHeight(40); // a stored 0 reads as the default height
    for (int32_t i = 1; i <= 3; ++i) {
        auto* locator = new MCycleEvent;
        locator->setStart(10.0 * i);
        locator->setMarkerId(i);
        ASSERT_TRUE(track->getNode()->insert(locator));
    }
    addMarker<MMarkerEvent>(*track, 15.0, 4, "Verse");
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(track.get()));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto back = castTo<MMarkerTrackEvent>(reader.readObject(MMarkerTrackEvent::kClassName));
    ASSERT_TRUE(back);
    std::vector<double> locators;
    const auto accessor = back->getNode()->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        if (castTo<MCycleEvent>(accessor->getAt(i)))
            locators.push_back(accessor->getAt(i)->getStart());
    EXPECT_EQ(locators, std::vector<double>{30.0});
    // Saved again: the same bytes but for the two locators dropped.
    auto trimmed = makeTrack();
    trimmed->setHeight(40);
    for (const double start : {30.0})
        ASSERT_TRUE(trimmed->getNode()->insert([&] {
            auto* locator = new MCycleEvent;
            locator->setStart(start);
            locator->setMarkerId(3);
            return locator;
        }()));
    ASSERT_TRUE(trimmed->getNode()->insert(new MMarkerEvent(15.0, 4, "Verse")));
    FMemoryStream again, expected;
    {
        FObjectArchive writer(&again, true);
        ASSERT_TRUE(writer.writeObject(back.get()));
        FObjectArchive expectedWriter(&expected, true);
        ASSERT_TRUE(expectedWriter.writeObject(trimmed.get()));
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.getData()), static_cast<size_t>(again.getSize())),
              std::string(reinterpret_cast<const char*>(expected.getData()), static_cast<size_t>(expected.getSize())));
    MMarkerEvent* verse = back->findMarker(4);
    ASSERT_NE(verse, nullptr);
    EXPECT_STREQ(verse->getName(), "Verse");
    EXPECT_DOUBLE_EQ(verse->getStart(), 15.0);
}

} // namespace markertrack_test
