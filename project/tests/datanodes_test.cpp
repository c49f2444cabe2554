// Data nodes: the changed range and change bits, announcements through the root's collector, use
// counts through nested content, the sorted array, and the stored forms with their refusals.

#include <gtest/gtest.h>

#include "coretestkit.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/message/fdependencies.h"
#include "project/mchangecollector.h"
#include "project/mlistnode.h"
#include "project/mtracklist.h"
#include "project/mtrackevent.h"

namespace datanodes_test {

namespace {

using Orvantide::IPtr;

// Records the change notices a node sends, with the range and bits it held at that moment.
class NodeWatcher : public CmObject {
public:
    explicit NodeWatcher(MDataNode& node) : m_node(node) { FDependencies::instance()->addDependent(&node, this); }
    ~NodeWatcher() override { FDependencies::instance()->removeDependent(&m_node, this); }
    void update(CmObject* sender, int32_t message) override
    {
        if (sender != &m_node)
            return;
        ++notices;
        lastMessage = message;
        hadRange = m_node.getRange(rangeStart, rangeEnd);
        bits = m_node.getChangeFlags();
    }

    int32_t notices = 0;
    int32_t lastMessage = 0;
    bool hadRange = false;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    uint32_t bits = 0;

private:
    MDataNode& m_node;
};

// Records the use count each child's node sees while it is told of a new user.
class UsageProbe : public CoreEvent {
public:
    explicit UsageProbe(std::vector<int32_t>& seen) : CoreEvent(0.0, 1.0), m_seen(seen) {}
    void addUsage(MDataNode* via) override { m_seen.push_back(via ? via->getUseCount() : 1); }

private:
    std::vector<int32_t>& m_seen;
};

} // namespace

TEST(DataNodeRange, StartsEmptyAndWidensOnly)
{
    NodePtr node = makeArrayNode();
    double start = 0.0;
    double end = 0.0;
    EXPECT_FALSE(node->getRange(start, end));
    EXPECT_EQ(start, 9.0e15);
    EXPECT_EQ(end, 0.0);
    EXPECT_FALSE(node->hasChanges());
    EXPECT_FALSE(node->isModified());

    struct Step {
        double start, end;
        bool mark;
        double rangeStart, rangeEnd;
        uint32_t bits;
    };
    const Step steps[] = {
        {5.0, 7.0, false, 5.0, 7.0, 0x00},
        {6.0, 6.5, false, 5.0, 7.0, 0x00},   // inside: nothing changes
        {5.0, 7.0, true, 5.0, 7.0, 0x01},    // equal values: only the mark
        {4.0, 6.0, false, 4.0, 7.0, 0x01},
        {8.0, 9.0, false, 4.0, 9.0, 0x01},
    };
    for (const Step& s : steps) {
        node->extendRange(s.start, s.end, s.mark);
        ASSERT_TRUE(node->getRange(start, end));
        EXPECT_EQ(start, s.rangeStart) << s.start;
        EXPECT_EQ(end, s.rangeEnd) << s.start;
        EXPECT_EQ(node->getChangeFlags(), s.bits) << s.start;
    }
    EXPECT_TRUE(node->isModified());
    node->onChanged();
    EXPECT_FALSE(node->getRange(start, end));
    EXPECT_FALSE(node->hasChanges());
}

TEST(DataNodeRange, IncludedEventsWidenByTheirRange)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    MDataNode& tracks = *root->getNode();
    auto trackContent = makeArrayNode("Track");
    auto* track = new MTrackEvent(trackContent.get());
    ASSERT_TRUE(tracks.insert(track));
    struct Case {
        MDataNode* node;
        double start, length;
        bool mark;
        uint32_t bits;
    };
    NodePtr plain = makeArrayNode();
    const Case cases[] = {
        {plain.get(), 2.0, 3.0, false, 0x00},
        {plain.get(), 2.0, 3.0, true, 0x01},
        {trackContent.get(), 1.0, 1.0, false, 0x20},   // the first owner is a track
    };
    for (const Case& c : cases) {
        c.node->onChanged();
        auto event = IPtr<CoreEvent>::adopt(new CoreEvent(c.start, c.length));
        c.node->includeEvent(event.get(), c.mark);
        double start = 0.0;
        double end = 0.0;
        ASSERT_TRUE(c.node->getRange(start, end));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.start + c.length);
        EXPECT_EQ(c.node->getChangeFlags(), c.bits);
    }
}

TEST(DataNodeChanges, TheCollectorDeliversOnceWithEverythingAccumulated)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr node = makeArrayNode();
    node->setRoot(root.get());
    NodeWatcher watcher(*node);
    node->extendRange(1.0, 2.0, true);
    node->commitChanges();
    node->extendRange(5.0, 6.0, false);
    node->commitChanges();
    EXPECT_EQ(watcher.notices, 0) << "deferred";
    EXPECT_TRUE(node->getState() & MDataNode::kStateQueued);
    EXPECT_EQ(root->getChangeCollector()->countQueued(), 1) << "queued once";
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(watcher.notices, 1);
    EXPECT_TRUE(watcher.hadRange);
    EXPECT_EQ(watcher.rangeStart, 1.0);
    EXPECT_EQ(watcher.rangeEnd, 6.0);
    EXPECT_EQ(watcher.bits, MDataNode::kChangeEvents);
    EXPECT_FALSE(node->getState() & MDataNode::kStateQueued);
    EXPECT_FALSE(node->hasChanges()) << "the delivery clears range and bits";
}

TEST(DataNodeChanges, AnOtherLockedRootDropsChangesSilently)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    root->addFlags(MEvent::kOtherLocked);
    NodePtr node = makeArrayNode();
    node->setRoot(root.get());
    NodeWatcher watcher(*node);
    node->extendRange(1.0, 2.0, true);
    node->commitChanges();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(watcher.notices, 0);
    EXPECT_FALSE(node->hasChanges());
    double start = 0.0;
    double end = 0.0;
    EXPECT_FALSE(node->getRange(start, end));
}

TEST(DataNodeChanges, ANodeLeavingTheProjectIsForgottenByTheCollector)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodeWatcher* watcher = nullptr;
    {
        NodePtr node = makeArrayNode();
        node->setRoot(root.get());
        node->extendRange(1.0, 2.0, true);
        node->commitChanges();
        ASSERT_EQ(root->getChangeCollector()->countQueued(), 1);
        node->setRoot(nullptr);
        EXPECT_EQ(root->getChangeCollector()->countQueued(), 0);
        node->setRoot(root.get());
        node->extendRange(1.0, 2.0, true);
        node->commitChanges();
        (void)watcher;
    }
    EXPECT_EQ(root->getChangeCollector()->countQueued(), 0) << "a destroyed node leaves the queue";
    FDependencies::instance()->deliverDeferredChanges();
}

TEST(DataNodeChanges, RenamesAnnounceOnlyRealChanges)
{
    NodePtr node = makeArrayNode("Name");
    NodeWatcher watcher(*node);
    node->setName("Name");
    EXPECT_EQ(watcher.notices, 0);
    node->setName("Other");
    EXPECT_EQ(watcher.notices, 1);
    EXPECT_EQ(watcher.bits, MDataNode::kChangeName);
    EXPECT_FALSE(MDataNode::nameDiffers("Other", node->getName()));
}

TEST(DataNodeChanges, SetRootWithTheSameRootKeepsTheRange)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr node = makeArrayNode();
    node->setRoot(root.get());
    node->extendRange(1.0, 2.0, true);
    node->setRoot(root.get());
    double start = 0.0;
    double end = 0.0;
    EXPECT_TRUE(node->getRange(start, end));
    EXPECT_TRUE(node->hasChanges());
}

TEST(DataNodeUsers, AmountsPropagateThroughNestedContent)
{
    NodePtr outer = makeArrayNode();
    MPartEvent* part = addCorePart(*outer, 0.0, 4.0);
    std::vector<int32_t> seen;
    ASSERT_TRUE(part->getNode()->insert(new UsageProbe(seen)));
    outer->addUser(nullptr);
    EXPECT_EQ(outer->getUseCount(), 1);
    EXPECT_EQ(part->getNode()->getUseCount(), 1);
    auto used = makeArrayNode();
    used->addUser(nullptr);
    used->addUser(nullptr);
    used->addUser(nullptr);
    outer->addUser(used.get());
    EXPECT_EQ(outer->getUseCount(), 4);
    EXPECT_EQ(part->getNode()->getUseCount(), 4) << "the nested node rose by the same three";
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3})) << "children see the amount as the count";
    outer->removeUser(used.get());
    EXPECT_EQ(outer->getUseCount(), 1);
    EXPECT_EQ(part->getNode()->getUseCount(), 1);
}

TEST(DataNodeArray, EqualStartsKeepInsertionOrderAndAreFound)
{
    NodePtr node = makeArrayNode();
    std::vector<CoreEvent*> events;
    const double starts[] = {3.0, 1.0, 2.0, 2.0, 0.0, 2.0, 5.0, 2.0};
    for (double start : starts)
        events.push_back(addCoreEvent(*node, start));
    EXPECT_EQ(startsOf(*node), (std::vector<double>{0.0, 1.0, 2.0, 2.0, 2.0, 2.0, 3.0, 5.0}));
    EXPECT_EQ(node->getAt(2), events[2]);
    EXPECT_EQ(node->getAt(3), events[3]);
    EXPECT_EQ(node->getAt(4), events[5]);
    EXPECT_EQ(node->getAt(5), events[7]);
    for (CoreEvent* event : events)
        EXPECT_EQ(node->getAt(node->indexOf(event)), event);
    auto stranger = IPtr<CoreEvent>::adopt(new CoreEvent(2.0, 1.0));
    EXPECT_EQ(node->indexOf(stranger.get()), -1);
    EXPECT_FALSE(node->remove(stranger.get()));
    // The list links follow the array.
    int32_t index = 0;
    for (CmIDLink* link = node->events().links().getFirst(); link; link = link->getNext())
        EXPECT_EQ(link, node->getAt(index++));
    EXPECT_EQ(index, node->getCount());
}

TEST(DataNodeArray, RemoveHandsTheReferenceBackAndDestroyReleases)
{
    const int32_t before = CoreEvent::alive();
    {
        NodePtr node = makeArrayNode();
        CoreEvent* kept = addCoreEvent(*node, 1.0);
        addCoreEvent(*node, 2.0);
        ASSERT_TRUE(node->remove(kept));
        EXPECT_EQ(kept->getParentNode(), nullptr);
        EXPECT_TRUE(node->getChangeFlags() & MDataNode::kChangeMembership);
        EXPECT_EQ(kept->getRefCount(), 1);
        kept->releaseReference();
        EXPECT_EQ(node->nextPriority(), 1);
    }
    EXPECT_EQ(CoreEvent::alive(), before);
}

TEST(DataNodeStored, ArraysKeepTheirStoredOrder)
{
    NodePtr node = makeArrayNode("Events");
    addCoreEvent(*node, 1.0);
    addCoreEvent(*node, 2.0);
    addCoreEvent(*node, 3.0);
    // Out of order as a file may hold them.
    static_cast<MEvent*>(node->events().at(0))->setStart(9.0);
    auto back = readArchived(archiveBytes(node.get()), MDataNode::kClassName);
    auto* read = castTo<MArrayNode>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(startsOf(*read), (std::vector<double>{9.0, 2.0, 3.0}));
    EXPECT_STREQ(read->getName().getText(), "Events");

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(node->storeAttributes(*attributes));
    EXPECT_EQ(attributes->getListCount("Events"), 3);
    EXPECT_STREQ(attributes->getText("Name"), "Events");

    // As a file gives them back: new objects, out of order, one of a class that is no event.
    auto stored = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(TTimeDomain().storeAttributes(*stored, "Domain"));
    for (double start : {9.0, 2.0})
        stored->addListObject("Events", IPtr<CmObject>::adopt(new CoreEvent(start, 1.0)));
    stored->addListObject("Events", IPtr<CmObject>::adopt(new FAttributes));
    stored->addListObject("Events", IPtr<CmObject>::adopt(new CoreEvent(3.0, 1.0)));
    auto restored = makeArrayNode();
    ASSERT_TRUE(restored->restoreAttributes(*stored));
    EXPECT_EQ(startsOf(*restored), (std::vector<double>{9.0, 2.0, 3.0}));
    EXPECT_EQ(restored->getAt(1)->getParentNode(), restored.get());
}

namespace {

// Writes an array node whose event count claims far more than follows.
class CoreForgedCount : public MArrayNode {
    CM_DECLARE_CLASS(CoreForgedCount, MArrayNode)
public:
    CoreForgedCount() = default;
    CoreForgedCount(const CoreForgedCount& other) : MArrayNode(other) {}
    bool writeObject(FObjectArchiveBase& archive) override
    {
        return MDataNode::writeObject(archive) && archive.getStream()->writeInt32(0x10000000) &&
               archive.getStream()->writeInt32(0);
    }
};

} // namespace

CM_REGISTER_CLASS(CoreForgedCount, 0)
CM_REGISTER_PERSISTENT(CoreForgedCount)

TEST(DataNodeStored, CountsBeyondTheInputAndTruncationsAreRefused)
{
    auto forged = IPtr<CoreForgedCount>::adopt(new CoreForgedCount);
    EXPECT_FALSE(readArchived(archiveBytes(forged.get()), MDataNode::kClassName));

    NodePtr node = makeArrayNode("N");
    addCoreEvent(*node, 1.0);
    const std::vector<uint8_t> good = archiveBytes(node.get());
    ASSERT_TRUE(readArchived(good, MDataNode::kClassName));
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readArchived(shorter, MDataNode::kClassName)) << "cut at " << cut;
    }
}

TEST(DataNodeStored, CopiesKeepOnlyTheOrderBit)
{
    NodePtr node = makeArrayNode("Copy me");
    node->setStateBits(MDataNode::kStateStrictlyOrdered | MDataNode::kStateListOption);
    node->extendRange(1.0, 2.0, true);
    addCoreEvent(*node, 1.0);
    auto copy = IPtr<MArrayNode>::adopt(new MArrayNode(*node));
    EXPECT_EQ(copy->getState(), MDataNode::kStateStrictlyOrdered);
    EXPECT_FALSE(copy->hasChanges());
    ASSERT_EQ(copy->getCount(), 1);
    EXPECT_NE(copy->getAt(0), node->getAt(0));
    EXPECT_EQ(copy->getAt(0)->getParentNode(), copy.get());
    EXPECT_STREQ(copy->getName().getText(), "Copy me");
}

namespace {

// Notes the order in which events are activated and deactivated.
class ActivationProbe : public CoreEvent {
public:
    ActivationProbe(double start, std::vector<double>& log) : CoreEvent(start, 1.0), m_log(log) {}
    bool activate() override
    {
        m_log.push_back(getStart());
        return true;
    }
    bool deactivate() override
    {
        m_log.push_back(-getStart());
        return true;
    }

private:
    std::vector<double>& m_log;
};

} // namespace

TEST(DataNodeList, TrackListsActivateInOrderAndDeactivateBackwards)
{
    std::vector<double> log;
    auto tracks = IPtr<MTrackList>::adopt(new MTrackList("Tracks"));
    for (double start : {1.0, 2.0, 3.0})
        ASSERT_TRUE(tracks->insert(new ActivationProbe(start, log)));
    ASSERT_TRUE(tracks->activateContent());
    ASSERT_TRUE(tracks->deactivateContent());
    EXPECT_EQ(log, (std::vector<double>{1.0, 2.0, 3.0, -3.0, -2.0, -1.0}));
}

TEST(DataNodeList, ListsKeepTheirOrderStoredAndRefuseTruncations)
{
    auto list = IPtr<MListNode>::adopt(new MListNode("List"));
    // insert keeps start order; appended children show that the stored order comes back as stored.
    for (double start : {5.0, 1.0, 3.0})
        ASSERT_TRUE(list->insertAt(new CoreEvent(start, 1.0), -1));
    const std::vector<uint8_t> good = archiveBytes(list.get());
    auto back = readArchived(good, MDataNode::kClassName);
    auto* read = castTo<MListNode>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(startsOf(*read), (std::vector<double>{5.0, 1.0, 3.0}));
    EXPECT_EQ(read->getAt(2)->getParentNode(), read);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readArchived(shorter, MDataNode::kClassName)) << "cut at " << cut;
    }
}

}  // namespace datanodes_test
