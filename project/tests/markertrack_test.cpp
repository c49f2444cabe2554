// The marker track: marker numbers, placing and moving markers through the history, number swaps,
// the nearest boundary, copies that collide, locator markers dropped from binary archives and bound
// to the transport's locators, the height in the attribute form, and the track kind "Marker".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/maccessor.h"
#include "project/meditcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkeridcommand.h"
#include "project/mmarkertrackevent.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/mtrackclasses.h"
#include "transport/time/ttime.h"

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

// The transport's two locators, in seconds, counting the times they were set.
class FakeLocators : public MLocatorLink {
public:
    FakeLocators() { MCycleEvent::setLocatorLink(this); }
    ~FakeLocators() override { MCycleEvent::setLocatorLink(nullptr); }
    bool getLocator(int32_t which, TTime& time) override
    {
        time.setTime(TTime(TTimeDomain(), seconds[which]));
        return true;
    }
    void setLocator(int32_t which, const TTime& time) override
    {
        seconds[which] = time.getSeconds();
        ++sets;
    }

    double seconds[2] = {0.0, 0.0};
    int32_t sets = 0;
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

TEST(MarkerTrackArchives, AttributeFormKeepsHeightAndMarkers)
{
    // A height of 0 (never shown) and the default both read back as the default.
    for (const int32_t height : {70, 0, MTrackEvent::kDefaultHeight}) {
        auto track = makeTrack();
        track->setHeight(height);
        addMarker<MMarkerEvent>(*track, 2.0, 1, "Intro");
        addMarker<MRangeMarkerEvent>(*track, 4.0, 2.0, 1);
        auto tree = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(tree->setPlainObject("Marker Track", track.get()));
        FMemoryStream text;
        {
            FAttributesXmlArchive writer(&text, true);
            ASSERT_TRUE(writer.writeAttributes("Project", *tree));
        }
        text.rewind();
        auto read = IPtr<FAttributes>::adopt(new FAttributes);
        FAttributesXmlArchive reader(&text, false);
        ASSERT_TRUE(reader.readAttributes("Project", *read)) << reader.getErrorText();
        auto back = castTo<MMarkerTrackEvent>(read->getObject("Marker Track", MTrackEvent::kClassName));
        ASSERT_TRUE(back) << height;
        EXPECT_EQ(back->getHeight(), height == 0 ? MTrackEvent::kDefaultHeight : height) << height;
        EXPECT_EQ(back->getMarkerCount(), 1) << height;
        EXPECT_EQ(back->getCycleMarkerCount(), 1) << height;
        ASSERT_NE(back->findMarker(1), nullptr);
        EXPECT_STREQ(back->findMarker(1)->getName(), "Intro");
    }
}

TEST(MarkerTrackArchives, EveryCutOfTheBinaryFormIsRefused)
{
    auto track = makeTrack();
    for (int32_t id = 1; id <= 3; ++id)
        addMarker<MMarkerEvent>(*track, 1.0 * id, id, "M");
    FMemoryStream whole;
    {
        FObjectArchive writer(&whole, true);
        ASSERT_TRUE(writer.writeObject(track.get()));
    }
    const std::string bytes(reinterpret_cast<const char*>(whole.getData()), static_cast<size_t>(whole.getSize()));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        FMemoryStream stream;
        ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(cut)), static_cast<int64_t>(cut));
        stream.rewind();
        FObjectArchive reader(&stream, false);
        auto back = reader.readObject(MMarkerTrackEvent::kClassName);
        EXPECT_NE(reader.getError(), FObjectArchiveBase::kNoError) << cut;
    }
}

TEST(MarkerTrackLocators, BoundOnAProjectsTrackTheyFollowTheLocators)
{
    FakeLocators locators;
    locators.seconds[MLocatorLink::kRight] = 9.0;
    Project project;
    auto* left = new MCycleEvent;
    left->setMarkerId(1);
    left->setStart(4.0);
    EXPECT_EQ(locators.sets, 0) << "unbound, the locators are left alone";
    ASSERT_TRUE(project.track->getNode()->insert(left));
    EXPECT_TRUE(left->isBound());
    EXPECT_DOUBLE_EQ(locators.seconds[MLocatorLink::kLeft], 4.0) << "binding writes the start";
    locators.seconds[MLocatorLink::kLeft] = 6.0;
    EXPECT_DOUBLE_EQ(left->getStart(), 6.0);
    const int32_t sets = locators.sets;
    left->setStart(6.0);
    EXPECT_EQ(locators.sets, sets) << "an equal time is not set again";
    left->setStart(7.5);
    EXPECT_DOUBLE_EQ(locators.seconds[MLocatorLink::kLeft], 7.5);
    EXPECT_DOUBLE_EQ(locators.seconds[MLocatorLink::kRight], 9.0);

    // A copy is unbound; taken off the track the marker keeps the locator's last time.
    auto copy = IPtr<MCycleEvent>::adopt(new MCycleEvent(*left));
    EXPECT_FALSE(copy->isBound());
    EXPECT_DOUBLE_EQ(copy->getStart(), 7.5);
    ASSERT_TRUE(project.track->getNode()->remove(left));
    EXPECT_FALSE(left->isBound());
    locators.seconds[MLocatorLink::kLeft] = 1.0;
    EXPECT_DOUBLE_EQ(left->getStart(), 7.5);
    left->releaseReference();

    auto* right = new MCycleEvent;
    right->setMarkerId(2);
    ASSERT_TRUE(project.track->getNode()->insert(right));
    right->setStart(12.0);
    EXPECT_DOUBLE_EQ(locators.seconds[MLocatorLink::kRight], 12.0);
    EXPECT_DOUBLE_EQ(locators.seconds[MLocatorLink::kLeft], 1.0);
    EXPECT_STREQ(right->getName(), "Right Locator");
}

TEST(MarkerTrackDomain, MarkersKeepTheirInstantsWhenTheTrackTurnsMusical)
{
    Project project;
    addMarker<MMarkerEvent>(*project.track, 2.0, 1, "A");
    auto* range = addMarker<MRangeMarkerEvent>(*project.track, 4.0, 2.0, 1);
    const TTimeDomain musical = project.root->makeMusicalDomain(); // 120 per minute: 960 ticks a second
    MContext context(project.root.get(), project.track->getNode());
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    std::vector<MDataNode*> visited;
    ASSERT_TRUE(project.track->changeContentDomain(context, *macro, musical, visited));
    EXPECT_EQ(visited, std::vector<MDataNode*>{project.track->getNode()});
    ASSERT_EQ(macro->count(), 3) << "a size per marker and the node's domain";
    macro->executeWithoutHistory();
    EXPECT_TRUE(project.track->getNode()->getDomain() == musical);
    EXPECT_DOUBLE_EQ(project.track->findMarker(1)->getStart(), 1920.0);
    EXPECT_DOUBLE_EQ(range->getStart(), 3840.0);
    EXPECT_DOUBLE_EQ(range->getLength(), 1920.0);
    double seconds = 0.0;
    ASSERT_TRUE(project.track->getMarkerPosition(1, seconds));
    EXPECT_DOUBLE_EQ(seconds, 2.0);
    macro->undo();
    EXPECT_TRUE(project.track->getNode()->getDomain() == TTimeDomain());
    EXPECT_DOUBLE_EQ(range->getStart(), 4.0);
    EXPECT_DOUBLE_EQ(range->getLength(), 2.0);

    auto again = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(project.track->changeContentDomain(context, *again, TTimeDomain(), visited));
    EXPECT_EQ(again->count(), 0) << "already in that domain";
}

TEST(MarkerTrackNotices, TheNodesNoticesReachTheTracksObservers)
{
    struct Observer : CmObject {
        void update(CmObject* sender, int32_t message) override { heard.emplace_back(sender, message); }
        std::vector<std::pair<CmObject*, int32_t>> heard;
    };
    auto track = makeTrack();
    auto observer = IPtr<Observer>::adopt(new Observer);
    track->addDependent(observer.get());
    track->getNode()->changed(7);
    track->update(observer.get(), 8); // another sender
    EXPECT_EQ(observer->heard, (std::vector<std::pair<CmObject*, int32_t>>{{track.get(), 7}}));
    // A node read in its place is followed instead.
    auto other = IPtr<MListNode>::adopt(new MListNode("Marker"));
    MDataNode* first = track->getNode();
    first->addReference();
    ASSERT_TRUE(track->attach(other.get()));
    first->changed(9);
    other->changed(10);
    EXPECT_EQ(observer->heard.back(), (std::pair<CmObject*, int32_t>{track.get(), 10}));
    EXPECT_EQ(observer->heard.size(), 2u);
    first->releaseReference();
    track->removeDependent(observer.get());
}

TEST(MarkerTrackRegistration, TheKindMarkerIsMadeOnlyForARoot)
{
    runStartupFunctions();
    FComponentRegistry& registry = FComponentRegistry::global();
    FComponentDescription* entry = registry.findEntry(MTrackClasses::kCategory, "Marker");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getCardinality(), 0x7fffffff);
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    auto made = MTrackClasses::createTrack(registry, "Marker", root.get());
    ASSERT_NE(castTo<MMarkerTrackEvent>(made.get()), nullptr);
    EXPECT_STREQ(made->getName(), "Marker");
    EXPECT_FALSE(MTrackClasses::createTrack(registry, "Marker", nullptr));
    MMarkerTrackEvent::registerTrackClass(registry);
    int32_t markers = 0;
    for (int32_t i = 0; i < registry.countInCategory(MTrackClasses::kCategory); ++i)
        markers += std::string(registry.getNameAt(MTrackClasses::kCategory, i)) == "Marker" ? 1 : 0;
    EXPECT_EQ(markers, 1) << "registered once";
}

} // namespace markertrack_test
