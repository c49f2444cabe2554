// Virtual groups through their accessor: counting, indexing and removing only what the filter
// accepts, members in order of addition, refused duplicates and non-members.

#include <gtest/gtest.h>

#include <vector>

#include "project/meventfilter.h"
#include "project/mvirtualgroup.h"
#include "project/tests/coretestkit.h"

namespace virtualgroups_test {
namespace {

using Orvantide::IPtr;

// Accepts events that start at or after 10.
class LateFilter : public MEventFilter {
public:
    bool accept(MEvent* event) override { return event && event->getStart() >= 10.0; }
};

} // namespace

TEST(VirtualGroupAccessor, FilterCountsIndexesAndRemovesOnlyAccepted)
{
    auto node = makeArrayNode();
    std::vector<CoreEvent*> events;
    for (const double start : {12.0, 1.0, 15.0, 3.0, 20.0})
        events.push_back(addCoreEvent(*node, start));
    auto group = IPtr<MVirtualGroup>::adopt(new MVirtualGroup("Verse"));
    for (CoreEvent* event : events)
        ASSERT_TRUE(group->insert(event));
    EXPECT_FALSE(group->insert(events[0])) << "already a member";

    auto accessor = group->newAccessor(MLockMode::kNone);
    auto filter = IPtr<LateFilter>::adopt(new LateFilter);
    accessor->setFilter(filter.get());
    EXPECT_EQ(accessor->count(), 3);
    EXPECT_EQ(accessor->getAt(1), events[2]);
    EXPECT_EQ(accessor->indexOf(events[4]), 2);
    EXPECT_EQ(accessor->indexOf(events[1]), -1) << "not accepted";

    // Remove the current member: the walk goes on with the next accepted one.
    accessor->first();
    ASSERT_EQ(accessor->current(), events[0]);
    EXPECT_TRUE(accessor->removeCurrent());
    EXPECT_EQ(accessor->current(), events[2]);
    EXPECT_EQ(group->getCount(), 4);

    auto* outsider = new CoreEvent(11.0, 1.0);
    EXPECT_FALSE(accessor->remove(outsider));
    outsider->releaseReference();

    EXPECT_TRUE(accessor->removeAll());
    ASSERT_EQ(group->getCount(), 2);
    EXPECT_EQ(group->getAt(0), events[1]);
    EXPECT_EQ(group->getAt(1), events[3]);
    // The members stay in their node.
    EXPECT_EQ(node->getCount(), 5);
}

} // namespace virtualgroups_test
