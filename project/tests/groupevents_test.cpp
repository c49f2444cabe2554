#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "project/mdevicetrackevent.h"
#include "project/meditcontext.h"
#include "project/meventlist.h"
#include "project/mgroupevent.h"
#include "project/mtrack.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"
#include "project/tests/listsfixture.h"

namespace groupevents_test {

namespace {

// A stand-alone automation track of an old file.
class GroupEventsOldAutomation : public MTrackEvent {
    CM_DECLARE_CLASS(GroupEventsOldAutomation, MTrackEvent)
public:
    GroupEventsOldAutomation() = default;
    bool isAutomationTrack() const override { return true; }
};

// A plain track kind that files may create.
class GroupEventsStoredTrack : public MTrackEvent {
    CM_DECLARE_CLASS(GroupEventsStoredTrack, MTrackEvent)
public:
    GroupEventsStoredTrack() = default;
};

MTrackEvent* addStoredTrack(MDataNode* into)
{
    auto* content = new MListNode("Track");
    auto* track = new GroupEventsStoredTrack;
    (void)track->attach(content);
    content->releaseReference();
    EXPECT_TRUE(into->insert(track));
    return track;
}

// root -> track A (part with two notes), folder F -> track B; A's automation holds track C.
struct GroupTree {
    RootPtr root = makeListsRoot();
    MTrackEvent* trackA = addListsTrack(root->getNode(), root.get());
    MTrackEvent* folder = addListsTrack(root->getNode(), root.get());
    MTrackEvent* trackB = addListsTrack(folder->getNode(), root.get());
    MTrackEvent* automation = nullptr;
    MPartEvent* part = addListsPart(trackA->getNode(), 0.0, 4.0);
    ListsNote* first = addListsNote(part->getNode(), 1.0);
    ListsNote* second = addListsNote(part->getNode(), 2.0);

    GroupTree()
    {
        auto* node = new MListNode("Automation");
        node->setRoot(root.get());
        trackA->setAutomationNode(node);
        node->releaseReference();
        automation = addListsTrack(node, root.get());
    }
};

std::vector<MTrackEvent*> tracksOf(MGroupEvent& group, bool recurse, bool withAutomation)
{
    std::vector<MTrackEvent*> tracks;
    group.collectTracks(tracks, recurse, withAutomation);
    return tracks;
}

// A virtual group that counts its living instances, so a read that keeps one alive shows.
class GroupEventsCountedGroup : public MVirtualGroupEvent {
    CM_DECLARE_CLASS(GroupEventsCountedGroup, MVirtualGroupEvent)
public:
    static inline int32_t s_live = 0;
    GroupEventsCountedGroup() { ++s_live; }
    explicit GroupEventsCountedGroup(const char* name) : MVirtualGroupEvent(name) { ++s_live; }
    GroupEventsCountedGroup(const GroupEventsCountedGroup& other) : MVirtualGroupEvent(other) { ++s_live; }
    ~GroupEventsCountedGroup() override { --s_live; }
};

// The object stored as the one value of a tree, read back from the tree's XML text.
Orvantide::IPtr<CmObject> throughXmlAttributes(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    FMemoryStream stream;
    {
        FAttributesXmlArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeAttributes("Test", *tree));
    }
    stream.rewind();
    auto back = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(&stream, false);
    EXPECT_TRUE(reader.readAttributes("Test", *back)) << reader.getErrorText();
    return back->getObject("v");
}

// The same through the tree's binary archive.
Orvantide::IPtr<CmObject> throughBinaryAttributes(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(tree.get()));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    const auto back = reader.readObject(FAttributes::kClassName);
    EXPECT_EQ(reader.getError(), 0);
    const auto* attributes = castTo<FAttributes>(back.get());
    return attributes ? attributes->getObject("v") : nullptr;
}

} // namespace

CM_REGISTER_CLASS(GroupEventsOldAutomation, 0)
CM_REGISTER_PERSISTENT(GroupEventsOldAutomation)
CM_REGISTER_CLASS(GroupEventsStoredTrack, 0)
CM_REGISTER_PERSISTENT(GroupEventsStoredTrack)
CM_REGISTER_CLASS(GroupEventsCountedGroup, 0)
CM_REGISTER_PERSISTENT(GroupEventsCountedGroup)

TEST(GroupEvents, CollectTracksFollowsFoldersAndAutomationOnRequest)
{
    GroupTree tree;
    using Tracks = std::vector<MTrackEvent*>;
    EXPECT_EQ(tracksOf(*tree.root, false, false), (Tracks{tree.trackA, tree.folder}));
    EXPECT_EQ(tracksOf(*tree.root, true, false), (Tracks{tree.trackA, tree.folder, tree.trackB}));
    EXPECT_EQ(tracksOf(*tree.root, false, true), (Tracks{tree.trackA, tree.automation, tree.folder}));
    EXPECT_EQ(tracksOf(*tree.root, true, true), (Tracks{tree.trackA, tree.automation, tree.folder, tree.trackB}));

    // The walk ends at the first element that is not a track.
    auto group = Orvantide::IPtr<MGroupEvent>::adopt(new MGroupEvent("Group"));
    (void)addListsPart(group->getNode(), 0.0, 1.0);
    (void)addListsTrack(group->getNode(), nullptr);
    EXPECT_TRUE(tracksOf(*group, true, true).empty());
}

TEST(GroupEvents, SetLengthReachesEveryTrackAndItsEditContexts)
{
    GroupTree tree;
    MEditContext rootContext(tree.root.get());
    MEditContext folderContext(&rootContext, tree.folder);
    MEditContext innerContext(&folderContext, tree.trackB);
    tree.root->setLength(100.0);
    for (MTrackEvent* track : {tree.trackA, tree.automation, tree.folder, tree.trackB})
        EXPECT_EQ(track->getLength(), 100.0);
    EXPECT_EQ(tree.part->getLength(), 4.0); // parts keep theirs
    EXPECT_EQ(rootContext.getReferencePosition().getValue(), 100.0);
    EXPECT_EQ(innerContext.getReferencePosition().getValue(), 100.0);
}

TEST(GroupEvents, VirtualGroupsMarkTheirMembersWhileListed)
{
    GroupTree tree;
    auto loose = Orvantide::IPtr<MVirtualGroupEvent>::adopt(new MVirtualGroupEvent("Pair"));
    ASSERT_TRUE(loose->getGroup()->insert(tree.first));
    ASSERT_TRUE(tree.root->addVirtualGroup(loose.get()));
    MVirtualGroupEvent* group = loose.take(); // the root holds it now
    EXPECT_EQ(group->getBoundRoot(), tree.root.get());
    EXPECT_TRUE(tree.first->hasFlag(MEvent::kVirtualGroupMember));

    tree.first->clearFlags(MEvent::kVirtualGroupMember);
    EXPECT_FALSE(tree.root->addVirtualGroup(group));
    EXPECT_FALSE(tree.first->hasFlag(MEvent::kVirtualGroupMember)); // the refused add changed nothing

    ASSERT_TRUE(group->getGroup()->insert(tree.second)); // joins after the group was listed
    EXPECT_TRUE(tree.second->hasFlag(MEvent::kVirtualGroupMember)) << "a member is marked on joining";
    EXPECT_FALSE(group->getGroup()->insert(tree.second)) << "a marked event joins no second group";
    EXPECT_EQ(tree.root->findVirtualGroup(tree.second), group);
    EXPECT_EQ(tree.root->findVirtualGroup(tree.part), nullptr);

    EXPECT_TRUE(tree.root->removeVirtualGroup(group));
    EXPECT_FALSE(tree.second->hasFlag(MEvent::kVirtualGroupMember));
    EXPECT_FALSE(tree.root->removeVirtualGroup(group));
    EXPECT_EQ(tree.root->findVirtualGroup(tree.first), nullptr);
    group->releaseReference(); // back with the caller

    MVirtualGroupEvent* made = tree.root->createVirtualGroup("Made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getBoundRoot(), tree.root.get());
    EXPECT_EQ(tree.root->getVirtualGroups().count(), 1);

    auto plainGroup = Orvantide::IPtr<MGroupEvent>::adopt(new MGroupEvent("Group"));
    EXPECT_EQ(plainGroup->createVirtualGroup("Unbound")->getBoundRoot(), nullptr);
    auto copy = Orvantide::IPtr<MGroupEvent>::adopt(new MGroupEvent(*plainGroup));
    ASSERT_EQ(copy->getVirtualGroups().count(), 1);
    EXPECT_NE(copy->getVirtualGroups().getFirst(), plainGroup->getVirtualGroups().getFirst());
}

TEST(GroupEvents, BinaryFormKeepsVirtualGroupsAndReplacesOldAutomationTracks)
{
    auto group = Orvantide::IPtr<MGroupEvent>::adopt(new MGroupEvent("Stored"));
    MTrackEvent* kept = addStoredTrack(group->getNode());
    auto* old = new GroupEventsOldAutomation;
    auto* link = new MTrack;
    old->setTrack(link);
    link->releaseReference();
    ASSERT_TRUE(group->getNode()->insert(old));
    MTrackEvent* last = addStoredTrack(group->getNode());
    MVirtualGroupEvent* virtualGroup = group->createVirtualGroup("Both");
    ASSERT_TRUE(virtualGroup->getGroup()->insert(kept));
    ASSERT_TRUE(virtualGroup->getGroup()->insert(last));

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(group.get()));
    }
    stream.rewind();
    Orvantide::IPtr<MGroupEvent> back;
    {
        FObjectArchive reader(&stream, false);
        back = castTo<MGroupEvent>(reader.readObject(MGroupEvent::kClassName));
        ASSERT_TRUE(back);
        EXPECT_EQ(reader.getError(), 0);
    }
    MDataNode* tracks = back->getNode();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->getCount(), 3);
    EXPECT_TRUE(tracks->getAt(1)->isA(MDeviceTrackEvent::kClassName));
    EXPECT_TRUE(tracks->getAt(0)->isA(GroupEventsStoredTrack::kClassName));
    EXPECT_TRUE(tracks->getAt(2)->isA(GroupEventsStoredTrack::kClassName));
    ASSERT_EQ(back->getVirtualGroups().count(), 1);
    auto* readGroup = static_cast<MVirtualGroupEvent*>(back->getVirtualGroups().getFirst());
    ASSERT_NE(readGroup->getGroup(), nullptr);
    ASSERT_EQ(readGroup->getGroup()->getCount(), 2);
    // The members are the tracks read with the group, not copies of them.
    EXPECT_EQ(readGroup->getGroup()->getAt(0), tracks->getAt(0));
    EXPECT_EQ(readGroup->getGroup()->getAt(1), tracks->getAt(2));
    EXPECT_EQ(back->getVirtualGroups().ownership(), CmContainer::kPlain);
}

TEST(GroupEvents, EventListReadFromAttributesKeepsItsGroupsAloneAndFreesThem)
{
    using Reader = Orvantide::IPtr<CmObject> (*)(CmObject*);
    const struct {
        const char* form;
        Reader read;
    } forms[] = {{"XML", throughXmlAttributes}, {"binary", throughBinaryAttributes}};
    for (const auto& form : forms) {
        const int32_t before = GroupEventsCountedGroup::s_live;
        {
            auto list = Orvantide::IPtr<MEventList>::adopt(new MEventList);
            (void)list->setOwnership(CmContainer::kCounted);
            for (double start : {1.5, 4.0}) {
                auto* group = new GroupEventsCountedGroup("Pair");
                group->setStart(start);
                ASSERT_TRUE(list->add(group));
                group->releaseReference();
            }
            const auto back = form.read(list.get());
            const auto* read = castTo<MEventList>(back.get());
            ASSERT_NE(read, nullptr) << form.form;
            ASSERT_EQ(read->count(), 2) << form.form;
            EXPECT_EQ(GroupEventsCountedGroup::s_live - before, 4) << form.form;
            std::vector<double> starts;
            for (CmIDLink* link = read->getFirst(); link; link = link->getNext()) {
                auto* group = castTo<GroupEventsCountedGroup>(link);
                ASSERT_NE(group, nullptr) << form.form;
                ASSERT_NE(group->getGroup(), nullptr) << form.form;
                EXPECT_EQ(group->getGroup()->getCount(), 0) << form.form; // written without members
                starts.push_back(group->getStart());
            }
            EXPECT_EQ(starts, (std::vector<double>{1.5, 4.0})) << form.form;
        }
        EXPECT_EQ(GroupEventsCountedGroup::s_live - before, 0) << form.form << ": the read groups outlive their list";
    }
}

}  // namespace groupevents_test
