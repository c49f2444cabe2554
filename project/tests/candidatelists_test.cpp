#include <gtest/gtest.h>

#include <cstdint>

#include "project/mcontextcandidatelist.h"
#include "project/meditcandidatelist.h"
#include "project/meditcontext.h"
#include "project/tests/listsfixture.h"

namespace candidatelists_test {

namespace {

struct CandidatesTree {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* part = addListsPart(track->getNode(), 0.0, 8.0);
    ListsNote* first = addListsNote(part->getNode(), 1.0);
    ListsNote* second = addListsNote(part->getNode(), 2.0);
    MEditContext rootContext{root.get()};
    MEditContext trackContext{&rootContext, track};
    MEditContext partContext{&trackContext, part};
};

} // namespace

TEST(CandidateLists, EditListGivesBackExactlyTheReferencesOfItsMode)
{
    CandidatesTree tree;
    struct Case {
        uint16_t mode;
        int32_t eventGain;
        int32_t contextGain;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}};
    const int32_t event = tree.first->getRefCount();
    const int32_t context = tree.partContext.getRefCount();
    for (const auto& c : cases) {
        {
            MEditCandidateList list(c.mode, 0);
            EXPECT_EQ(list.getGrowStep(), 50);
            ASSERT_TRUE(list.add(tree.first, &tree.partContext));
            ASSERT_TRUE(list.add(tree.second, &tree.partContext));
            EXPECT_EQ(tree.first->getRefCount(), event + c.eventGain) << c.mode;
            EXPECT_EQ(tree.partContext.getRefCount(), context + 2 * c.contextGain) << c.mode;

            EXPECT_FALSE(list.insertAt(list.count() + 1, tree.first, &tree.partContext));
            EXPECT_FALSE(list.insertAt(-1, tree.first, &tree.partContext));
            EXPECT_EQ(tree.first->getRefCount(), event + c.eventGain) << c.mode;

            MEditCandidateList copy(list);
            EXPECT_EQ(tree.first->getRefCount(), event + 2 * c.eventGain) << c.mode;
            EXPECT_TRUE(copy.remove(tree.first));
            EXPECT_FALSE(copy.remove(tree.first));
            EXPECT_EQ(tree.first->getRefCount(), event + c.eventGain) << c.mode;
            EXPECT_EQ(copy.eventAt(0), tree.second);

            MEditCandidateList gathered(c.mode, 4);
            EXPECT_EQ(gathered.getGrowStep(), 10);
            gathered.takeAll(copy);
            EXPECT_EQ(copy.count(), 0);
            EXPECT_EQ(gathered.count(), 1);
            EXPECT_EQ(gathered.contextAt(0), &tree.partContext);
        }
        EXPECT_EQ(tree.first->getRefCount(), event) << c.mode;
        EXPECT_EQ(tree.second->getRefCount(), event) << c.mode;
        EXPECT_EQ(tree.partContext.getRefCount(), context) << c.mode;
    }
}

TEST(CandidateLists, EditListKeepsInsertionOrderAndFindsContent)
{
    CandidatesTree tree;
    MEditCandidateList list(3, 1);
    ASSERT_TRUE(list.add(tree.second, &tree.partContext));
    ASSERT_TRUE(list.insertAt(0, tree.first, &tree.partContext));
    ASSERT_TRUE(list.insertAt(2, tree.part, &tree.trackContext)); // grows past its one slot
    EXPECT_EQ(list.eventAt(0), tree.first);
    EXPECT_EQ(list.eventAt(1), tree.second);
    EXPECT_EQ(list.eventAt(2), tree.part);
    EXPECT_EQ(list.eventAt(3), nullptr);
    EXPECT_TRUE(list.hasEventWithContent(tree.part->getNode()));
    EXPECT_FALSE(list.hasEventWithContent(tree.track->getNode()));
    list.removeAt(2);
    EXPECT_FALSE(list.hasEventWithContent(tree.part->getNode()));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(CandidateLists, ContextListGroupsByTheContextsEvent)
{
    CandidatesTree tree;
    MEditContext samePart(&tree.trackContext, tree.part); // another context object of the same part
    const int32_t context = tree.partContext.getRefCount();
    const int32_t other = samePart.getRefCount();
    {
        MContextCandidateList list(MContextCandidateList::kHoldsContexts);
        ASSERT_TRUE(list.add(tree.first, &tree.partContext));
        ASSERT_TRUE(list.add(tree.second, &samePart));
        ASSERT_TRUE(list.add(tree.part, &tree.trackContext));
        ASSERT_EQ(list.countGroups(), 2);
        EXPECT_EQ(list.groupContext(0), &tree.partContext);
        EXPECT_EQ(list.groupSize(0), 2);
        EXPECT_EQ(list.eventAt(0, 1), tree.second);
        EXPECT_EQ(list.groupContext(1), &tree.trackContext);
        EXPECT_TRUE(list.contains(tree.part));
        EXPECT_EQ(tree.partContext.getRefCount(), context + 1);
        EXPECT_EQ(samePart.getRefCount(), other);

        // A copy shares the event arrays: what the source adds later shows in the copy too.
        MContextCandidateList copy(list);
        EXPECT_EQ(tree.partContext.getRefCount(), context + 2);
        ListsNote* third = addListsNote(tree.part->getNode(), 3.0);
        ASSERT_TRUE(list.add(third, &tree.partContext));
        EXPECT_EQ(copy.groupSize(0), 3);

        MContextCandidateList gathered(0);
        gathered.takeAll(copy);
        EXPECT_EQ(copy.countGroups(), 0);
        EXPECT_EQ(gathered.countGroups(), 2);
        EXPECT_EQ(gathered.groupSize(0), 3);
        EXPECT_EQ(tree.partContext.getRefCount(), context + 1);
    }
    EXPECT_EQ(tree.partContext.getRefCount(), context);
    EXPECT_EQ(samePart.getRefCount(), other);
}

}  // namespace candidatelists_test
