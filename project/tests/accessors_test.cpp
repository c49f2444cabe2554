// Accessors over array and list nodes: walks with and without filters, time searches over runs of
// equal starts, edits through an accessor and what its release announces, and the plug-in face.

#include <gtest/gtest.h>

#include <cmath>

#include "coretestkit.h"
#include "foundation/message/fdependencies.h"
#include "foundation/object/fuid.h"
#include "project/marrayaccessor.h"
#include "project/meventfilter.h"
#include "project/mlistnode.h"

namespace accessors_test {

namespace {

using Orvantide::IPtr;

// Accepts the events whose start is not in the rejected set.
class RejectStarts : public MEventFilter {
public:
    explicit RejectStarts(std::vector<double> rejected) : m_rejected(std::move(rejected)) {}
    bool accept(MEvent* event) override
    {
        return std::find(m_rejected.begin(), m_rejected.end(), event->getStart()) == m_rejected.end();
    }

private:
    std::vector<double> m_rejected;
};

NodePtr nodeWithStarts(std::initializer_list<double> starts)
{
    NodePtr node = makeArrayNode();
    for (double start : starts)
        addCoreEvent(*node, start);
    return node;
}

IPtr<MAccessor> accessorOf(MDataNode& node, MLockMode mode = MLockMode::kRead)
{
    return node.newAccessor(mode);
}

// Counts the change notices of one node.
class NoticeCounter : public CmObject {
public:
    explicit NoticeCounter(MDataNode& node) : m_node(node) { FDependencies::instance()->addDependent(&node, this); }
    ~NoticeCounter() override { FDependencies::instance()->removeDependent(&m_node, this); }
    void update(CmObject* sender, int32_t) override
    {
        if (sender != &m_node)
            return;
        ++notices;
        hadRange = m_node.getRange(start, end);
    }
    int32_t notices = 0;
    bool hadRange = false;
    double start = 0.0;
    double end = 0.0;

private:
    MDataNode& m_node;
};

} // namespace

TEST(ArrayAccessorWalk, EmptyNodes)
{
    NodePtr node = makeArrayNode();
    auto accessor = IPtr<MArrayAccessor>::adopt(new MArrayAccessor(node.get(), MLockMode::kRead));
    EXPECT_EQ(accessor->getIndex(), -1);
    EXPECT_TRUE(accessor->isDone());
    EXPECT_EQ(accessor->next(), nullptr);
    accessor->last();
    EXPECT_EQ(accessor->getIndex(), 0);
    EXPECT_TRUE(accessor->isDone());
    EXPECT_EQ(accessor->nearest(1.0), nullptr);
}

TEST(ArrayAccessorWalk, BothDirectionsAndFilters)
{
    NodePtr node = nodeWithStarts({0.0, 1.0, 2.0, 3.0, 4.0});
    RejectStarts filter({0.0, 1.0, 3.0});
    auto accessor = accessorOf(*node);
    std::vector<double> forward;
    accessor->first();
    while (MEvent* event = accessor->next())
        forward.push_back(event->getStart());
    EXPECT_EQ(forward, (std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0}));

    accessor->setFilter(&filter);
    EXPECT_EQ(accessor->current()->getStart(), 2.0) << "first lands on the first accepted";
    forward.clear();
    while (MEvent* event = accessor->next())
        forward.push_back(event->getStart());
    EXPECT_EQ(forward, (std::vector<double>{2.0, 4.0}));
    std::vector<double> backward;
    accessor->last();
    while (MEvent* event = accessor->previous())
        backward.push_back(event->getStart());
    EXPECT_EQ(backward, (std::vector<double>{4.0, 2.0}));

    EXPECT_EQ(accessor->count(), 2);
    EXPECT_EQ(accessor->getAt(0)->getStart(), 2.0);
    EXPECT_EQ(accessor->getAt(1)->getStart(), 4.0);
    EXPECT_EQ(accessor->getAt(2), nullptr);
    struct Case {
        int32_t event;   // index in the node
        int32_t filtered;
    };
    const Case cases[] = {{2, 0}, {4, 1}, {3, 0}, {0, -1}};   // a rejected event: the accepted one before it
    for (const Case& c : cases)
        EXPECT_EQ(accessor->indexOf(node->getAt(c.event)), c.filtered) << c.event;
}

TEST(ArrayAccessorSearch, SeekTimeLandsOnTheLastStartNotAfterIt)
{
    struct Case {
        std::vector<double> starts;
        double time;
        int32_t index;
    };
    const Case cases[] = {
        {{0, 1, 2, 2, 3}, 2.0, 2},    // the first of a run
        {{0, 1, 2, 2, 3}, 2.5, 3},    // the last of the run before
        {{0, 1, 2, 2, 3}, -1.0, 0},
        {{0, 1, 2, 2, 3}, 9.0, 4},
        {{0, 1, 2, 2, 3}, 0.0, 0},
        {{1, 1, 1, 1, 1, 1}, 1.0, 0},
        {{1, 1, 1, 1, 1, 1}, 5.0, 5},
        {{0, 5, 5, 5, 9, 9, 9, 9}, 9.0, 4},
        {{0, 5, 5, 5, 9, 9, 9, 9}, 7.0, 3},
        {{0, 2}, 1.0, 0},             // two events: the walk
        {{0, 2}, 3.0, 1},
        {{0, 2}, -1.0, 0},
        {{4}, 9.0, 0},
        {{}, 1.0, -1},
    };
    for (const Case& c : cases) {
        NodePtr node = makeArrayNode();
        for (double start : c.starts)
            addCoreEvent(*node, start);
        auto accessor = IPtr<MArrayAccessor>::adopt(new MArrayAccessor(node.get(), MLockMode::kRead));
        accessor->seekTime(c.time);
        EXPECT_EQ(accessor->getIndex(), c.index) << c.time << " over " << c.starts.size();
    }
}

TEST(ArrayAccessorSearch, NearestPrefersTheEarlierOnATie)
{
    struct Case {
        double time;
        double answer;
    };
    const Case cases[] = {{1.5, 1.0}, {1.6, 2.0}, {1.4, 1.0}, {0.0, 1.0}, {2.0, 2.0}, {3.0, 2.0}, {2.2, 2.0}};
    for (const Case& c : cases) {
        NodePtr node = nodeWithStarts({1.0, 2.0, 2.0});
        auto accessor = accessorOf(*node);
        MEvent* found = accessor->nearest(c.time);
        ASSERT_NE(found, nullptr) << c.time;
        EXPECT_EQ(found->getStart(), c.answer) << c.time;
    }
}

TEST(ArrayAccessorEdit, RemovalsKeepTheCursorOnTheFollowingEvent)
{
    NodePtr node = nodeWithStarts({0.0, 1.0, 2.0});
    auto accessor = IPtr<MArrayAccessor>::adopt(new MArrayAccessor(node.get(), MLockMode::kWrite));
    accessor->setIndex(1);
    MEvent* removed = accessor->current();
    ASSERT_TRUE(accessor->removeCurrent());
    EXPECT_EQ(accessor->current()->getStart(), 2.0);
    EXPECT_EQ(removed->getParentNode(), nullptr);
    EXPECT_TRUE(node->getChangeFlags() & MDataNode::kChangeMembership);
    EXPECT_FALSE(accessor->remove(removed)) << "no longer there";
    removed->releaseReference();
    EXPECT_FALSE(accessor->contains(removed));
}

TEST(ArrayAccessorEdit, RemoveAllReleasesEveryAcceptedEvent)
{
    const int32_t before = CoreEvent::alive();
    {
        NodePtr node = nodeWithStarts({0.0, 1.0, 1.0, 2.0, 3.0});
        RejectStarts filter({1.0});
        auto accessor = accessorOf(*node, MLockMode::kWrite);
        accessor->setFilter(&filter);
        EXPECT_TRUE(accessor->removeAll());
        EXPECT_EQ(startsOf(*node), (std::vector<double>{1.0, 1.0}));
        accessor->setFilter(nullptr);
        EXPECT_TRUE(accessor->removeAll());
        EXPECT_EQ(node->getCount(), 0);
        EXPECT_EQ(CoreEvent::alive(), before);
    }
}

TEST(ArrayAccessorEdit, AWriteAccessorAnnouncesOnceWithTheInsertedRange)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr node = nodeWithStarts({0.0});
    node->setRoot(root.get());
    NoticeCounter counter(*node);
    {
        auto accessor = accessorOf(*node, MLockMode::kWrite);
        ASSERT_TRUE(accessor->insert(new CoreEvent(2.0, 1.5)));
        ASSERT_TRUE(accessor->insert(new CoreEvent(5.0, 0.5)));
        auto recording = new CoreEvent(9.0, 1.0);
        recording->setRecordEnabled(true);
        ASSERT_TRUE(accessor->insert(recording));   // a recording event marks no range
        FDependencies::instance()->deliverDeferredChanges();
        EXPECT_EQ(counter.notices, 0) << "nothing before the release";
    }
    EXPECT_EQ(counter.notices, 0) << "deferred";
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(counter.notices, 1);
    EXPECT_TRUE(counter.hadRange);
    EXPECT_EQ(counter.start, 2.0);
    EXPECT_EQ(counter.end, 5.5);
    EXPECT_EQ(node->getCount(), 4);
}

TEST(ArrayAccessorEdit, ReadAccessorsAnnounceNothing)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr node = nodeWithStarts({0.0});
    node->setRoot(root.get());
    NoticeCounter counter(*node);
    node->extendRange(0.0, 1.0, true);
    { auto accessor = accessorOf(*node, MLockMode::kRead); }
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(counter.notices, 0);
}

TEST(ArrayAccessorLife, HoldsItsNodeAndCopiesHoldTheirOwn)
{
    IPtr<MAccessor> accessor;
    IPtr<MAccessor> copy;
    {
        NodePtr node = nodeWithStarts({0.0, 1.0});
        accessor = accessorOf(*node);
        accessor->next();
        copy = IPtr<MAccessor>::adopt(static_cast<MAccessor*>(accessor->clone()));
    }
    // The node lives on in its accessors, which a plug-in may hold.
    ASSERT_NE(copy->current(), nullptr);
    EXPECT_EQ(copy->current()->getStart(), 1.0);
    accessor = {};
    EXPECT_EQ(copy->count(), 2);
}

TEST(ArrayAccessorLife, OffersTheProjectIterator)
{
    NodePtr node = nodeWithStarts({0.0, 1.0});
    auto accessor = accessorOf(*node);
    Orvantide::IProjectIterator* iterator = nullptr;
    ASSERT_EQ(accessor->queryInterface(Orvantide::IProjectIterator::iid, reinterpret_cast<void**>(&iterator)),
              Orvantide::kResultOk);
    iterator->first();
    EXPECT_EQ(iterator->count(), 2);
    EXPECT_EQ(iterator->getAt(1), node->getAt(1)->projectObject());
    EXPECT_EQ(iterator->next(), node->getAt(0)->projectObject());
    EXPECT_FALSE(iterator->isDone());
    iterator->release();
    EXPECT_EQ(FUID(Orvantide::IProjectIterator::iid), FUID(0xC89D44AF, 0x5B7D4DA6, 0xAA89C5D7, 0x869EA86B));
}

TEST(ListAccessorWalk, ListsKeepTheirOrderAndSearchByWalking)
{
    auto node = IPtr<MListNode>::adopt(new MListNode("List", true));
    EXPECT_TRUE(node->getState() & MDataNode::kStateListOption);
    for (double start : {0.0, 2.0, 2.0, 4.0})
        ASSERT_TRUE(node->insert(new CoreEvent(start, 1.0)));
    ASSERT_TRUE(node->insertAt(new CoreEvent(1.0, 1.0), 1));
    EXPECT_EQ(startsOf(*node), (std::vector<double>{0.0, 1.0, 2.0, 2.0, 4.0}));
    auto accessor = accessorOf(*node);
    struct Case {
        double time;
        int32_t index;
    };
    const Case cases[] = {{2.0, 2}, {3.0, 3}, {-1.0, 0}, {9.0, 4}, {1.5, 1}};
    for (const Case& c : cases) {
        accessor->seekTime(c.time);
        EXPECT_EQ(node->indexOf(accessor->current()), c.index) << c.time;
    }
    RejectStarts filter({0.0, 2.0});
    accessor->setFilter(&filter);
    EXPECT_EQ(accessor->count(), 2);
    EXPECT_EQ(accessor->getAt(1)->getStart(), 4.0);
    EXPECT_EQ(accessor->indexOf(node->getAt(3)), 0);
}

}  // namespace accessors_test
