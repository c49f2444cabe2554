// The command preparer: where shuffle drops land, which commands each edit adds and in which
// order, what a perform records, and how removing a virtual-group member treats its group.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object/cmlinkedlist.h"
#include "project/gactionprocessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/melementcommands.h"
#include "project/mmacrocommand.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"
#include "project/tests/commandtestkit.h"
#include "project/tests/listsfixture.h"

namespace commandpreparer_test {
namespace {

using Names = std::vector<std::string>;
using Orvantide::IPtr;

// A track with parts of length 4 at 10, 20 and 30 (seconds), and the contexts down to it.
struct PreparerProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* a = addListsPart(track->getNode(), 10.0, 4.0);
    MPartEvent* b = addListsPart(track->getNode(), 20.0, 4.0);
    MPartEvent* c = addListsPart(track->getNode(), 30.0, 4.0);
    MContext rootContext{root.get()};
    MContext context{rootContext, track};

    std::vector<double> starts() const { return {a->getStart(), b->getStart(), c->getStart()}; }
};

Names commandNames(MCommandPreparer& preparer)
{
    Names names;
    MMacroCommand* macro = preparer.getMacro();
    for (int32_t i = 0; i < macro->count(); ++i)
        names.emplace_back(macro->at(i)->getClassName());
    return names;
}

// Puts the objects into one new virtual group of the root.
MVirtualGroupEvent* groupOf(MRoot& root, const std::vector<MEvent*>& members)
{
    MVirtualGroupEvent* group = root.createVirtualGroup("Group");
    for (MEvent* member : members) {
        EXPECT_TRUE(group->getGroup()->insert(member));
        member->addFlags(MEvent::kVirtualGroupMember);
    }
    return group;
}

} // namespace

TEST(CommandPreparerGroups, RemovingAMemberTakesCareOfItsGroup)
{
    struct Case {
        const char* what;
        bool withC; // the group holds a, b and, with this, c
        bool direct;
        Names expected;
    };
    const Case cases[] = {
        {"direct, two members: out of the group, the group, then the object", false, true,
         {"MRemoveCommand", "MVGroupRemoveCommand", "MRemoveCommand"}},
        {"direct, three members: the group stays", true, true, {"MRemoveCommand", "MRemoveCommand"}},
        {"not direct: every member, then the group", true, false,
         {"MRemoveCommand", "MRemoveCommand", "MRemoveCommand", "MVGroupRemoveCommand"}},
    };
    for (const Case& row : cases) {
        PreparerProject project;
        std::vector<MEvent*> members{project.a, project.b};
        if (row.withC)
            members.push_back(project.c);
        MVirtualGroupEvent* group = groupOf(*project.root, members);
        MCommandPreparer preparer(project.root.get());
        ASSERT_TRUE(preparer.removeEvent(project.a, &project.context, row.direct, false)) << row.what;
        EXPECT_EQ(commandNames(preparer), row.expected) << row.what;
        auto* first = static_cast<MElementCommand*>(preparer.getMacro()->at(0));
        EXPECT_EQ(first->getContainer(), row.direct ? static_cast<MDataNode*>(group->getGroup())
                                                    : project.track->getNode())
            << row.what;
    }
}

TEST(CommandPreparerGroups, RemovingATrackTakesItsPartsOutOfTheirGroups)
{
    PreparerProject project;
    MTrackEvent* other = addListsTrack(project.root->getNode(), project.root.get());
    MPartEvent* elsewhere = addListsPart(other->getNode(), 10.0, 4.0);
    groupOf(*project.root, {project.a, elsewhere});
    MCommandPreparer preparer(project.root.get());
    preparer.removeTrack(project.track);
    EXPECT_EQ(commandNames(preparer), (Names{"MRemoveTrackCommand", "MRemoveCommand", "MVGroupRemoveCommand"}));
    ASSERT_TRUE(preparer.perform("Remove Track"));
    EXPECT_EQ(project.root->findVirtualGroup(elsewhere), nullptr);
    project.root->getActionProcessor().undo();
    EXPECT_NE(project.root->findVirtualGroup(elsewhere), nullptr);
    EXPECT_EQ(project.track->getParentNode(), project.root->getNode());
}

TEST(CommandPreparerGroups, RemovingAMemberOfAPairDissolvesTheGroupUndoably)
{
    PreparerProject project;
    MVirtualGroupEvent* group = groupOf(*project.root, {project.a, project.b});
    MCommandPreparer preparer(project.root.get());
    ASSERT_TRUE(preparer.removeEvent(project.a, &project.context, true, false));
    ASSERT_TRUE(preparer.perform("Delete"));
    EXPECT_EQ(project.track->getNode()->getCount(), 2);
    EXPECT_EQ(project.root->findVirtualGroup(project.b), nullptr);
    EXPECT_FALSE(project.b->hasFlag(MEvent::kVirtualGroupMember)) << "a group of one is no group";

    project.root->getActionProcessor().undo();
    EXPECT_EQ(project.track->getNode()->getCount(), 3);
    EXPECT_EQ(project.root->findVirtualGroup(project.a), group);
    EXPECT_EQ(project.root->findVirtualGroup(project.b), group);
}

TEST(CommandPreparerShuffle, DropPositions)
{
    PreparerProject project;
    struct Case {
        const char* what;
        double drop;
        MEvent* moving; // null: a new object of length 4 at the drop
        bool keepOrigin;
        double expected;
    };
    const Case cases[] = {
        {"first half before the first object", 3.0, nullptr, true, 0.0},
        {"second half before the first object", 6.0, nullptr, true, 10.0},
        {"exactly the middle snaps to the start", 12.0, nullptr, true, 10.0},
        {"past the middle snaps to the end", 13.0, nullptr, true, 14.0},
        {"a gap closes behind the object", 17.0, nullptr, true, 14.0},
        {"moving forward: the moved lengths come out", 33.0, project.a, false, 30.0},
        {"moving back: the target keeps its place", 13.0, project.c, false, 14.0},
        {"the moving object itself is not found", 11.0, project.a, false, 16.0},
    };
    for (const Case& row : cases) {
        CmLinkedList moving;
        auto loose = IPtr<ListsNote>::adopt(new ListsNote(row.drop, 4.0));
        moving.add(row.moving ? static_cast<MEvent*>(row.moving) : loose.get());
        EXPECT_EQ(MCommandPreparer::shufflePosition(row.drop, &project.context, moving, row.keepOrigin, true),
                  row.expected)
            << row.what;
    }

    CmLinkedList none;
    EXPECT_EQ(MCommandPreparer::shufflePosition(7.5, &project.context, none, true, true), 7.5);
    project.b->addFlags(MEvent::kNoShuffle);
    CmLinkedList excluded;
    excluded.add(project.b);
    EXPECT_EQ(MCommandPreparer::shufflePosition(7.5, &project.context, excluded, false, true), 7.5)
        << "an object kept out of shuffling drops where it is put";
}

TEST(CommandPreparerShuffle, CommandsComeInTheirOrder)
{
    PreparerProject project;
    auto added = IPtr<ListsNote>::adopt(new ListsNote(23.0, 2.0));
    struct Case {
        const char* what;
        void (*edit)(MCommandPreparer&, PreparerProject&, MEvent*);
        Names expected;
    };
    const Case cases[] = {
        {"move inside",
         [](MCommandPreparer& p, PreparerProject& t, MEvent*) { p.moveEventInside(t.a, &t.context, 25.0, false, -1); },
         {"MShuffleMoveCommand", "MMoveInsideCommand", "MShuffleMoveCommand"}},
        {"the start it has is a plain move",
         [](MCommandPreparer& p, PreparerProject& t, MEvent*) { p.moveEventInside(t.b, &t.context, 20.0, false, -1); },
         {"MMoveInsideCommand"}},
        {"insert",
         [](MCommandPreparer& p, PreparerProject& t, MEvent* e) { p.insertEvent(e, &t.context, false); },
         {"MShuffleMoveCommand", "MInsertCommand"}},
        {"remove",
         [](MCommandPreparer& p, PreparerProject& t, MEvent*) { EXPECT_TRUE(p.removeEvent(t.a, &t.context, false, false)); },
         {"MRemoveCommand", "MShuffleMoveCommand"}},
    };
    for (const Case& row : cases) {
        MCommandPreparer preparer(project.root.get(), nullptr, true);
        row.edit(preparer, project, added.get());
        EXPECT_EQ(commandNames(preparer), row.expected) << row.what;
    }

    // A drop whose shuffle target is where the object already lies (butted to c) adds nothing.
    MPartEvent* d = addListsPart(project.track->getNode(), 34.0, 4.0);
    MCommandPreparer inPlace(project.root.get(), nullptr, true);
    inPlace.moveEventInside(d, &project.context, 36.0, false, -1);
    EXPECT_TRUE(inPlace.isEmpty());

    // Without shuffle mode each edit is its one command.
    MCommandPreparer plain(project.root.get());
    plain.moveEventInside(project.a, &project.context, 25.0, false, -1);
    EXPECT_TRUE(plain.removeEvent(project.b, &project.context, false, false));
    EXPECT_EQ(commandNames(plain), (Names{"MMoveInsideCommand", "MRemoveCommand"}));
}

TEST(CommandPreparerShuffle, InsertionLandsOnTheSnapPointAndOpensAGap)
{
    PreparerProject project;
    auto* added = new ListsNote(23.0, 2.0);
    {
        MCommandPreparer preparer(project.root.get(), nullptr, true);
        preparer.insertEvent(added, &project.context, false);
        ASSERT_TRUE(preparer.perform("Insert"));
    }
    added->releaseReference(); // the track holds it now
    EXPECT_EQ(added->getStart(), 24.0) << "dropped past the middle of the part at 20";
    EXPECT_EQ(project.starts(), (std::vector<double>{10.0, 20.0, 32.0}));
}

TEST(CommandPreparerShuffle, RemovalClosesTheGapAndUndoOpensIt)
{
    PreparerProject project;
    MCommandPreparer preparer(project.root.get(), nullptr, true);
    ASSERT_TRUE(preparer.removeEvent(project.a, &project.context, false, false));
    ASSERT_TRUE(preparer.perform("Delete"));
    EXPECT_EQ(project.track->getNode()->getCount(), 2);
    EXPECT_EQ(project.b->getStart(), 16.0);
    EXPECT_EQ(project.c->getStart(), 26.0);

    GActionProcessor& history = project.root->getActionProcessor();
    ASSERT_EQ(history.countUndo(), 1) << "one undo step for the whole edit";
    history.undo();
    EXPECT_EQ(project.track->getNode()->getCount(), 3);
    EXPECT_EQ(project.starts(), (std::vector<double>{10.0, 20.0, 30.0}));
}

TEST(CommandPreparerShuffle, MoveInsideSwapsPlacesAndKeepsObjectsButted)
{
    PreparerProject project;
    MCommandPreparer preparer(project.root.get(), nullptr, true);
    preparer.moveEventInside(project.a, &project.context, 25.0, false, -1);
    ASSERT_TRUE(preparer.perform("Move"));
    // a leaves 10..14 (b and c close up to 16 and 26), lands on b's end (20) and pushes c on by 4.
    EXPECT_EQ(project.starts(), (std::vector<double>{20.0, 16.0, 30.0}));
}

TEST(CommandPreparerRefusals, LockedAndFixedObjectsAddNothing)
{
    PreparerProject project;
    project.a->addFlags(MEvent::kPositionLocked);
    project.b->addFlags(MEvent::kPermanent);
    project.c->addFlags(MEvent::kOtherLocked);
    MCommandPreparer preparer(project.root.get(), nullptr, true);
    preparer.moveEventInside(project.a, &project.context, 25.0, false, -1);
    EXPECT_FALSE(preparer.removeEvent(project.a, &project.context, true, false)) << "direct: the position lock";
    EXPECT_FALSE(preparer.removeEvent(project.b, &project.context, false, false));
    EXPECT_FALSE(preparer.removeEvent(project.c, &project.context, false, false));
    EXPECT_TRUE(preparer.isEmpty());
    EXPECT_TRUE(preparer.removeEvent(project.b, &project.context, false, true)) << "force overrides";
    EXPECT_FALSE(preparer.isEmpty());
}

TEST(CommandPreparerPerform, OnceOnlyAndNotWhenEmpty)
{
    PreparerProject project;
    GActionProcessor& history = project.root->getActionProcessor();
    {
        MCommandPreparer empty(project.root.get());
        EXPECT_FALSE(empty.perform("Nothing"));
    }
    MCommandPreparer preparer(project.root.get());
    preparer.moveEventInside(project.a, &project.context, 40.0, false, -1);
    EXPECT_TRUE(preparer.touchesContainer(project.track->getNode()));
    EXPECT_FALSE(preparer.touchesContainer(project.a->getNode()));
    EXPECT_TRUE(preparer.perform("Move"));
    EXPECT_FALSE(preparer.perform("Move")) << "the macro went with the first perform";
    EXPECT_TRUE(preparer.isEmpty());
    EXPECT_EQ(history.countUndo(), 1);
    EXPECT_EQ(project.a->getStart(), 40.0);
}

TEST(CommandPreparerPerform, SubMacroRunsLastAndAloneIsPerformed)
{
    PreparerProject project;
    std::vector<std::string> log;
    {
        MCommandPreparer preparer(project.root.get());
        preparer.addToSubMacro(new LogCommand(&log, 2));
        preparer.addCommand(new LogCommand(&log, 1));
        ASSERT_TRUE(preparer.perform("Both"));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"x1", "x2"}));
    {
        MCommandPreparer onlySub(project.root.get());
        onlySub.addToSubMacro(new LogCommand(&log, 3));
        EXPECT_TRUE(onlySub.perform("Sub"));
    }
    EXPECT_EQ(log.back(), "x3");

    // A macro of the caller's gets the sub-macro as its last child when the preparer goes.
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    {
        MCommandPreparer attached(project.root.get(), macro.get());
        attached.addToSubMacro(new LogCommand(&log, 5));
        attached.addCommand(new LogCommand(&log, 4));
    }
    ASSERT_EQ(macro->count(), 2);
    EXPECT_TRUE(macro->at(1)->isA("MMacroCommand"));
}

} // namespace commandpreparer_test
