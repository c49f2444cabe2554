// Virtual groups through their accessor: counting, indexing and removing only what the filter
// accepts, members in order of addition, refused duplicates and non-members. The commands that make
// and dissolve groups, replacements that carry groups over to the new objects, and stored groups
// whose counts run past their stream.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "project/meventfilter.h"
#include "project/mmacrocommand.h"
#include "project/mreplacecommand.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupcommands.h"
#include "project/mvirtualgroupevent.h"
#include "project/tests/coretestkit.h"

namespace virtualgroups_test {
namespace {

using Orvantide::IPtr;

// Accepts events that start at or after 10.
class LateFilter : public MEventFilter {
public:
    bool accept(MEvent* event) override { return event && event->getStart() >= 10.0; }
};

// A replacement of objects cut at the positions given (in seconds).
class CutReplacement : public MReplaceCommand {
public:
    CutReplacement(MDataNode* container, MEvent* old, std::vector<double> positions)
        : MReplaceCommand(container, old, nullptr), m_positions(std::move(positions))
    {
    }
    const std::vector<double>* getSplitPositions() const override { return &m_positions; }

private:
    std::vector<double> m_positions;
};

// The members of each listed group of the root, in list order.
std::vector<std::vector<MEvent*>> groupsOf(const MRoot& root)
{
    std::vector<std::vector<MEvent*>> groups;
    for (CmIDLink* link = root.getVirtualGroups().getFirst(); link; link = link->getNext()) {
        MVirtualGroup* members = static_cast<MVirtualGroupEvent*>(link)->getGroup();
        groups.emplace_back();
        for (int32_t i = 0; members && i < members->getCount(); ++i)
            groups.back().push_back(members->getAt(i));
    }
    return groups;
}

bool marked(const MEvent* event)
{
    return event->hasFlag(MEvent::kVirtualGroupMember);
}

// A project root with one node of events in it.
struct GroupProject {
    GroupProject() : root(CoreRootPtr::adopt(new MRoot("Project"))), node(makeArrayNode()) { node->setRoot(root.get()); }
    ~GroupProject() { MReplaceCommand::finishPending(); }

    // A listed group of the events.
    MVirtualGroupEvent* group(std::initializer_list<MEvent*> members)
    {
        auto* made = new MVirtualGroupEvent("G");
        for (MEvent* member : members)
            EXPECT_TRUE(made->getGroup()->insert(member));
        EXPECT_TRUE(root->addVirtualGroup(made));
        return made;
    }

    CoreRootPtr root;
    NodePtr node;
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

TEST(VirtualGroupCommands, CreateAndDissolveWithUndo)
{
    GroupProject project;
    CoreEvent* a = addCoreEvent(*project.node, 1.0);
    CoreEvent* b = addCoreEvent(*project.node, 2.0);
    CoreEvent* grouped = addCoreEvent(*project.node, 3.0);
    project.group({grouped});

    MVGroupCreateCommand create(project.root.get(), "Pair");
    for (MEvent* object : {static_cast<MEvent*>(a), static_cast<MEvent*>(b), static_cast<MEvent*>(a),
                           static_cast<MEvent*>(grouped)})
        create.addObject(object);
    create.executeWithoutHistory();
    ASSERT_TRUE(create.hasFlag(MCommand::kUndoable));
    ASSERT_EQ(groupsOf(*project.root).size(), 2u);
    EXPECT_EQ(groupsOf(*project.root)[1], (std::vector<MEvent*>{a, b})) << "once each, the grouped one left out";
    EXPECT_TRUE(marked(a) && marked(b));
    create.undo();
    EXPECT_EQ(groupsOf(*project.root).size(), 1u);
    EXPECT_FALSE(marked(a) || marked(b));
    create.redo();
    EXPECT_EQ(project.root->findVirtualGroup(a), create.getGroup()) << "the same group again";
    EXPECT_TRUE(marked(b));

    MVGroupCreateCommand nothingFree(project.root.get());
    nothingFree.addObject(a);
    nothingFree.executeWithoutHistory();
    EXPECT_FALSE(nothingFree.hasFlag(MCommand::kUndoable));
    MVGroupCreateCommand empty(project.root.get());
    empty.executeWithoutHistory();
    EXPECT_FALSE(empty.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(groupsOf(*project.root).size(), 2u);

    MVGroupRemoveCommand dissolve(project.root.get(), b);
    dissolve.executeWithoutHistory();
    ASSERT_TRUE(dissolve.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(project.root->findVirtualGroup(a), nullptr);
    EXPECT_FALSE(marked(a));
    dissolve.undo();
    EXPECT_EQ(project.root->findVirtualGroup(a), create.getGroup());
    EXPECT_TRUE(marked(a));
    auto* loose = addCoreEvent(*project.node, 9.0);
    MVGroupRemoveCommand noGroup(project.root.get(), loose);
    noGroup.executeWithoutHistory();
    EXPECT_FALSE(noGroup.hasFlag(MCommand::kUndoable));
}

TEST(VirtualGroupReplacement, CutMembersFormOneGroupPerSideAndUndoRestoresTheOld)
{
    GroupProject project;
    CoreEvent* left = addCoreEvent(*project.node, 1.0, 2.0);
    CoreEvent* across = addCoreEvent(*project.node, 4.0, 2.0);
    CoreEvent* right = addCoreEvent(*project.node, 7.0, 2.0);
    CoreEvent* outsider = addCoreEvent(*project.node, 20.0, 1.0);
    MVirtualGroupEvent* old = project.group({left, across, right});

    // Each member cut at 5 by its own command within one edit; members the cut misses are copied.
    auto leftCopy = IPtr<CoreEvent>::adopt(new CoreEvent(1.0, 2.0));
    auto piece1 = IPtr<CoreEvent>::adopt(new CoreEvent(4.0, 1.0));
    auto piece2 = IPtr<CoreEvent>::adopt(new CoreEvent(5.0, 1.0));
    auto rightCopy = IPtr<CoreEvent>::adopt(new CoreEvent(7.0, 2.0));
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    for (const auto& [oldObject, pieces] : std::vector<std::pair<MEvent*, std::vector<MEvent*>>>{
             {left, {leftCopy.get()}}, {across, {piece1.get(), piece2.get()}}, {right, {rightCopy.get()}}}) {
        auto* cut = new CutReplacement(project.node.get(), oldObject, {5.0});
        for (MEvent* piece : pieces)
            cut->addNew(piece);
        ASSERT_TRUE(macro->addCommand(cut));
    }
    macro->executeWithoutHistory();
    ASSERT_EQ(macro->count(), 3);
    EXPECT_EQ(startsOf(*project.node), (std::vector<double>{1.0, 4.0, 5.0, 7.0, 20.0}));
    std::vector<MEvent*> replaced;
    EXPECT_TRUE(MReplaceCommand::findReplacements(across, replaced));
    EXPECT_EQ(replaced, (std::vector<MEvent*>{piece1.get(), piece2.get()}));

    // The old group lasts until the edit is finished.
    EXPECT_EQ(project.root->findVirtualGroup(left), old);
    MReplaceCommand::finishPending();
    const auto groups = groupsOf(*project.root);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<MEvent*>{leftCopy.get(), piece1.get()}));
    EXPECT_EQ(groups[1], (std::vector<MEvent*>{piece2.get(), rightCopy.get()}));
    EXPECT_FALSE(marked(left) || marked(across) || marked(right));
    EXPECT_FALSE(marked(outsider));
    const auto* first = static_cast<MVirtualGroupEvent*>(project.root->getVirtualGroups().getFirst());
    EXPECT_FALSE(first->getAttributes() && first->getAttributes()->hasKey(MReplaceCommand::kGroupBeginKey))
        << "the interval tags go";
    replaced.clear();
    EXPECT_FALSE(MReplaceCommand::findReplacements(across, replaced)) << "the edit is over";

    macro->undo();
    EXPECT_EQ(startsOf(*project.node), (std::vector<double>{1.0, 4.0, 7.0, 20.0}));
    EXPECT_EQ(groupsOf(*project.root), (std::vector<std::vector<MEvent*>>{{left, across, right}}));
    EXPECT_TRUE(marked(left) && marked(across) && marked(right));
    EXPECT_FALSE(marked(piece1.get()));
    macro->redo();
    EXPECT_EQ(groupsOf(*project.root).size(), 2u);
    EXPECT_EQ(startsOf(*project.node), (std::vector<double>{1.0, 4.0, 5.0, 7.0, 20.0}));
}

TEST(VirtualGroupReplacement, AReplacementWithoutCutsAndOneOutsideGroups)
{
    GroupProject project;
    CoreEvent* a = addCoreEvent(*project.node, 1.0, 2.0);
    CoreEvent* b = addCoreEvent(*project.node, 4.0, 2.0);
    CoreEvent* c = addCoreEvent(*project.node, 8.0, 2.0);
    project.group({a, b, c});
    // Two glued into one: the whole goes into a group of its own, which alone does not last.
    auto whole = IPtr<CoreEvent>::adopt(new CoreEvent(1.0, 5.0));
    auto glue = IPtr<MReplaceCommand>::adopt(new MReplaceCommand(project.node.get(), a, whole.get()));
    glue->addOld(b);
    glue->executeWithoutHistory();
    ASSERT_TRUE(glue->hasFlag(MCommand::kUndoable));
    EXPECT_EQ(startsOf(*project.node), (std::vector<double>{1.0, 8.0}));
    EXPECT_TRUE(marked(whole.get()));
    MReplaceCommand::finishPending();
    EXPECT_TRUE(groupsOf(*project.root).empty());
    EXPECT_FALSE(marked(whole.get()) || marked(c));
    glue->undo();
    EXPECT_EQ(startsOf(*project.node), (std::vector<double>{1.0, 4.0, 8.0}));
    EXPECT_EQ(groupsOf(*project.root).size(), 1u);

    // Without groups, without a change, without a container.
    CoreEvent* plain = addCoreEvent(*project.node, 30.0);
    auto other = IPtr<CoreEvent>::adopt(new CoreEvent(31.0, 1.0));
    auto swap = IPtr<MReplaceCommand>::adopt(new MReplaceCommand(project.node.get(), plain, other.get()));
    swap->setKeepFlag(0);
    project.node->clearFlags(MDataNode::kChangeEvents);
    swap->executeWithoutHistory();
    EXPECT_EQ(project.node->getAt(project.node->getCount() - 1), other.get());
    EXPECT_EQ(project.node->getChangeFlags() & MDataNode::kChangeEvents, 0u) << "kept clear";
    EXPECT_EQ(groupsOf(*project.root).size(), 1u);
    auto stray = IPtr<CoreEvent>::adopt(new CoreEvent(40.0, 1.0));
    auto nothing = IPtr<MReplaceCommand>::adopt(new MReplaceCommand(project.node.get(), stray.get(), nullptr));
    nothing->executeWithoutHistory();
    EXPECT_FALSE(nothing->hasFlag(MCommand::kUndoable));
    auto nowhere = IPtr<MReplaceCommand>::adopt(new MReplaceCommand(nullptr, plain, nullptr));
    nowhere->executeWithoutHistory();
    EXPECT_FALSE(nowhere->hasFlag(MCommand::kUndoable));
}

TEST(VirtualGroupArchives, EveryCutOfAStoredGroupIsRefused)
{
    auto node = makeArrayNode();
    auto group = IPtr<MVirtualGroup>::adopt(new MVirtualGroup("Verse"));
    for (const double start : {1.0, 2.0, 3.0})
        ASSERT_TRUE(group->insert(addCoreEvent(*node, start)));
    const std::vector<uint8_t> bytes = archiveBytes(group.get());
    ASSERT_FALSE(bytes.empty());
    auto whole = readArchived(bytes, MVirtualGroup::kClassName);
    ASSERT_TRUE(whole);
    EXPECT_EQ(static_cast<MVirtualGroup*>(whole.get())->getCount(), 3);
    // A count whose members are missing, cut anywhere: refused, nothing left behind.
    const int32_t alive = CoreEvent::alive();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readArchived(part, MVirtualGroup::kClassName)) << cut;
        EXPECT_EQ(CoreEvent::alive(), alive) << cut;
    }
}

} // namespace virtualgroups_test
