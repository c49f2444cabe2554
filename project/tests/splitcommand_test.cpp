// Splitting virtual-group members through the preparer, one command per member within one edit:
// the groups formed per side, and undo and redo after the edit was finished, which must only touch
// groups the commands still hold; a replacement puts in a copy that still names its original's node.

#include <gtest/gtest.h>

#include <vector>

#include "project/gactionprocessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mreplacecommand.h"
#include "project/msplitcommand.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"
#include "project/tests/listsfixture.h"

namespace splitcommand_test {
namespace {

using Groups = std::vector<std::vector<double>>;

// Starts of the members of every listed group.
Groups groupStarts(const MRoot& root)
{
    Groups groups;
    for (CmIDLink* link = root.getVirtualGroups().getFirst(); link; link = link->getNext()) {
        MVirtualGroup* members = static_cast<MVirtualGroupEvent*>(link)->getGroup();
        groups.emplace_back();
        for (int32_t i = 0; members && i < members->getCount(); ++i)
            groups.back().push_back(members->getAt(i)->getStart());
    }
    return groups;
}

struct SplitProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MContext rootContext{root.get()};
    MContext context{rootContext, track};
    std::vector<MEvent*> members;

    SplitProject()
    {
        MVirtualGroupEvent* group = root->createVirtualGroup("Group");
        for (const double start : {1.0, 4.0, 7.0}) {
            MEvent* member = addListsNote(track->getNode(), start, 2.0);
            EXPECT_TRUE(group->getGroup()->insert(member));
            member->addFlags(MEvent::kVirtualGroupMember);
            members.push_back(member);
        }
    }
    ~SplitProject() { MReplaceCommand::finishPending(); }

    std::vector<double> starts() const
    {
        std::vector<double> starts;
        MDataNode* node = track->getNode();
        for (int32_t i = 0; i < node->getCount(); ++i)
            starts.push_back(node->getAt(i)->getStart());
        return starts;
    }
};

} // namespace

TEST(SplitVirtualGroup, ThreeMembersCutAtOnePositionFormOneGroupPerSideThroughUndoAndRedo)
{
    SplitProject project;
    {
        MCommandPreparer preparer(project.root.get());
        for (MEvent* member : project.members)
            ASSERT_NE(preparer.split(member, &project.context, 5.0), nullptr);
        ASSERT_TRUE(preparer.perform("Split"));
    }
    MReplaceCommand::finishPending();
    const Groups split{{1.0, 4.0}, {5.0, 7.0}};
    EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 5.0, 7.0}));
    EXPECT_EQ(groupStarts(*project.root), split);

    GActionProcessor& history = project.root->getActionProcessor();
    for (int round = 0; round < 2; ++round) {
        history.undo();
        EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 7.0}));
        EXPECT_EQ(groupStarts(*project.root), (Groups{{1.0, 4.0, 7.0}}));
        for (MEvent* member : project.members)
            EXPECT_TRUE(member->hasFlag(MEvent::kVirtualGroupMember));
        history.redo();
        EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 5.0, 7.0}));
        EXPECT_EQ(groupStarts(*project.root), split);
    }
}

TEST(SplitVirtualGroup, NewGroupsWithOneMemberAreDissolved)
{
    SplitProject project;
    {
        // Only the last member is cut: each side's new group gets one piece.
        MCommandPreparer preparer(project.root.get());
        ASSERT_NE(preparer.split(project.members.back(), &project.context, 8.0), nullptr);
        ASSERT_TRUE(preparer.perform("Split"));
    }
    MReplaceCommand::finishPending();
    EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 7.0, 8.0}));
    EXPECT_TRUE(groupStarts(*project.root).empty());
    MDataNode* node = project.track->getNode();
    for (int32_t i = 0; i < node->getCount(); ++i)
        EXPECT_FALSE(node->getAt(i)->hasFlag(MEvent::kVirtualGroupMember)) << "at " << node->getAt(i)->getStart();
    GActionProcessor& history = project.root->getActionProcessor();
    for (int round = 0; round < 2; ++round) {
        history.undo();
        EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 7.0}));
        EXPECT_EQ(groupStarts(*project.root), (Groups{{1.0, 4.0, 7.0}}));
        // The redo leaves the project as the finished edit did: the dissolved groups stay gone.
        history.redo();
        MReplaceCommand::finishPending();
        EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 7.0, 8.0}));
        EXPECT_TRUE(groupStarts(*project.root).empty()) << "round " << round;
        for (int32_t i = 0; i < node->getCount(); ++i)
            EXPECT_FALSE(node->getAt(i)->hasFlag(MEvent::kVirtualGroupMember))
                << "round " << round << " at " << node->getAt(i)->getStart();
    }
}

TEST(SplitVirtualGroup, EveryStepFollowedByTheFinishingStepKeepsGroupsAndFlagsInStep)
{
    // The root runs the finishing step after the change notices of every undo and redo as well;
    // the commands must only touch groups they still hold (AddressSanitizer sees any use after
    // release), and members are flagged exactly while a listed group holds them.
    SplitProject project;
    {
        MCommandPreparer preparer(project.root.get());
        for (MEvent* member : project.members)
            ASSERT_NE(preparer.split(member, &project.context, 5.0), nullptr);
        ASSERT_TRUE(preparer.perform("Split"));
    }
    MReplaceCommand::finishPending();
    auto flagsMatchGroups = [&project] {
        MDataNode* node = project.track->getNode();
        for (int32_t i = 0; i < node->getCount(); ++i) {
            MEvent* event = node->getAt(i);
            EXPECT_EQ(event->hasFlag(MEvent::kVirtualGroupMember), project.root->findVirtualGroup(event) != nullptr)
                << event->getStart();
        }
    };
    GActionProcessor& history = project.root->getActionProcessor();
    for (int round = 0; round < 3; ++round) {
        history.undo();
        MReplaceCommand::finishPending();
        EXPECT_EQ(groupStarts(*project.root), (Groups{{1.0, 4.0, 7.0}}));
        flagsMatchGroups();
        history.redo();
        MReplaceCommand::finishPending();
        EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 5.0, 7.0}));
        EXPECT_EQ(groupStarts(*project.root), (Groups{{1.0, 4.0}, {5.0, 7.0}}));
        flagsMatchGroups();
    }
    history.undo();
}

TEST(ReplaceCommand, ACopyThatStillNamesItsOriginalsNodeIsInserted)
{
    SplitProject project;
    MDataNode* node = project.track->getNode();
    MEvent* original = project.members.back();
    // A copy made by the copy constructor keeps its original's parent pointer.
    auto copy = Orvantide::IPtr<MEvent>::adopt(new ListsNote(*static_cast<ListsNote*>(original)));
    copy->setStart(10.0);
    ASSERT_EQ(copy->getParentNode(), node);
    auto replace = Orvantide::IPtr<MReplaceCommand>::adopt(new MReplaceCommand(node, original, copy.get()));
    replace->executeWithoutHistory();
    ASSERT_TRUE(replace->hasFlag(MCommand::kUndoable));
    EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 10.0}));
    replace->undo();
    EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 7.0}));
    replace->redo();
    EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 10.0}));
    // A replacement whose new object is already there does not put it in twice.
    auto again = Orvantide::IPtr<MReplaceCommand>::adopt(new MReplaceCommand(node, nullptr, copy.get()));
    again->executeWithoutHistory();
    EXPECT_EQ(project.starts(), (std::vector<double>{1.0, 4.0, 10.0}));
}

TEST(SplitVirtualGroup, AnObjectWithTheOtherLockIsNotSplit)
{
    SplitProject project;
    project.members.front()->addFlags(MEvent::kOtherLocked);
    MCommandPreparer preparer(project.root.get());
    EXPECT_EQ(preparer.split(project.members.front(), &project.context, 2.0), nullptr);
    EXPECT_TRUE(preparer.isEmpty());
}

} // namespace splitcommand_test
