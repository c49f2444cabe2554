// Element commands: each applies its value, undo restores what was there, and a command that changes
// nothing is not undoable (its macro drops it, the history records nothing). Track commands keep
// indexes; moves inside a container re-sort it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "project/mlistnode.h"
#include "project/melementcommands.h"
#include "project/mmacrocommand.h"
#include "project/mmarkerevent.h"
#include "project/tests/coretestkit.h"

namespace elementcommands_test {
namespace {

using Orvantide::IPtr;

struct Row {
    const char* what;
    // Prepares the event, then makes the command for it.
    std::function<IPtr<MCommand>(MEvent&, MDataNode&)> make;
    bool changes;
    std::function<std::string(const MEvent&)> state;
};

std::string flagsOf(const MEvent& event)
{
    return std::to_string(event.getFlags() & (MEvent::kMuted | MEvent::kLockFlags));
}

std::string placeOf(const MEvent& event)
{
    return std::to_string(event.getPriority()) + "/" + std::to_string(event.getVerticalPosition());
}

template <typename Command, typename... Args>
IPtr<MCommand> make(Args... args)
{
    return IPtr<MCommand>::adopt(new Command(args...));
}

} // namespace

TEST(ElementCommandTable, ApplyUndoAndNoChange)
{
    const Row rows[] = {
        {"mute", [](MEvent& e, MDataNode& n) { return make<MMuteCommand>(&e, &n, true); }, true, flagsOf},
        {"mute muted",
         [](MEvent& e, MDataNode& n) {
             e.setMuted(true);
             return make<MMuteCommand>(&e, &n, true);
         },
         false, flagsOf},
        {"unmute muted",
         [](MEvent& e, MDataNode& n) {
             e.setMuted(true);
             return make<MMuteCommand>(&e, &n, false);
         },
         true, flagsOf},
        {"unmute unmuted", [](MEvent& e, MDataNode& n) { return make<MMuteCommand>(&e, &n, false); }, false, flagsOf},
        {"lock all", [](MEvent& e, MDataNode& n) { return make<MEditLockCommand>(&e, &n, uint16_t{7}); }, true, flagsOf},
        {"lock as locked",
         [](MEvent& e, MDataNode& n) {
             e.addFlags(MEvent::kSizeLocked);
             return make<MEditLockCommand>(&e, &n, uint16_t{2});
         },
         false, flagsOf},
        {"unlock other",
         [](MEvent& e, MDataNode& n) {
             e.addFlags(MEvent::kOtherLocked | MEvent::kPositionLocked);
             return make<MEditLockCommand>(&e, &n, uint16_t{1});
         },
         true, flagsOf},
        {"priority", [](MEvent& e, MDataNode& n) { return make<MPriorityCommand>(&e, &n, 5); }, true, placeOf},
        {"vertical", [](MEvent& e, MDataNode& n) { return make<MVerticalCommand>(&e, &n, 3); }, true, placeOf},
    };
    for (const Row& row : rows) {
        auto node = makeArrayNode();
        CoreEvent* event = addCoreEvent(*node, 10.0);
        ASSERT_NE(event, nullptr);
        auto command = row.make(*event, *node);
        const std::string before = row.state(*event);
        command->executeWithoutHistory();
        EXPECT_EQ(command->hasFlag(MCommand::kUndoable), row.changes) << row.what;
        const std::string after = row.state(*event);
        EXPECT_EQ(after != before, row.changes) << row.what;
        if (!row.changes) {
            // A macro drops it, and with nothing left is not undoable either.
            auto otherNode = makeArrayNode();
            CoreEvent* other = addCoreEvent(*otherNode, 10.0);
            auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
            ASSERT_TRUE(macro->addCommand(row.make(*other, *otherNode).take()));
            macro->executeWithoutHistory();
            EXPECT_EQ(macro->count(), 0) << row.what;
            EXPECT_FALSE(macro->hasFlag(MCommand::kUndoable)) << row.what;
            continue;
        }
        // Undo restores the state the event had, redo the command's.
        command->undo();
        EXPECT_EQ(row.state(*event), before) << row.what;
        command->redo();
        EXPECT_EQ(row.state(*event), after) << row.what;
    }
}

TEST(ElementCommandTable, RenameAndMoveInside)
{
    auto list = IPtr<MListNode>::adopt(new MListNode("Markers"));
    auto* marker = new MMarkerEvent(1.0, 1, "A");
    ASSERT_TRUE(list->insert(marker));
    MRenameCommand same(marker, list.get(), "A");
    same.executeWithoutHistory();
    EXPECT_FALSE(same.hasFlag(MCommand::kUndoable));
    MRenameCommand rename(marker, list.get(), "B");
    rename.executeWithoutHistory();
    EXPECT_STREQ(marker->getName(), "B");
    rename.undo();
    EXPECT_STREQ(marker->getName(), "A");

    // Moving re-sorts; quick moves of one object unite; undo returns it.
    auto* later = new MMarkerEvent(5.0, 2, "C");
    ASSERT_TRUE(list->insert(later));
    MMoveInsideCommand move(later, list.get(), 0.5, 0, -1);
    move.executeWithoutHistory();
    EXPECT_EQ(list->getAt(0), later);
    EXPECT_DOUBLE_EQ(later->getStart(), 0.5);
    MMoveInsideCommand again(later, list.get(), 0.25, 0, -1);
    MMoveInsideCommand otherObject(marker, list.get(), 0.25, 0, -1);
    EXPECT_TRUE(move.uniteWith(&again));
    EXPECT_FALSE(move.uniteWith(&otherObject));
    move.undo();
    EXPECT_EQ(list->getAt(1), later);
    EXPECT_DOUBLE_EQ(later->getStart(), 5.0);

    // Removal and its undo.
    MRemoveCommand remove(marker, list.get());
    remove.executeWithoutHistory();
    EXPECT_EQ(list->getCount(), 1);
    remove.undo();
    EXPECT_EQ(list->getCount(), 2);
    MRemoveCommand absent(new MMarkerEvent(0.0, 9), list.get());
    absent.executeWithoutHistory();
    EXPECT_FALSE(absent.hasFlag(MCommand::kUndoable));
    absent.getObject()->releaseReference();
}

TEST(ElementCommandTable, ARemovedTrackReturnsToItsIndex)
{
    auto tracks = IPtr<MListNode>::adopt(new MListNode("Tracks"));
    std::vector<CoreEvent*> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(new CoreEvent(0.0, 1.0));
        ASSERT_TRUE(tracks->insertAt(made.back(), -1));
    }
    auto order = [&] {
        std::vector<CoreEvent*> now;
        for (int32_t i = 0; i < tracks->getCount(); ++i)
            now.push_back(static_cast<CoreEvent*>(tracks->getAt(i)));
        return now;
    };
    const auto original = order();
    // Two removals in one macro: undone in reverse, each returns to its index.
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(macro->addCommand(new MRemoveTrackCommand(made[1], tracks.get())));
    ASSERT_TRUE(macro->addCommand(new MRemoveTrackCommand(made[2], tracks.get())));
    macro->executeWithoutHistory();
    EXPECT_EQ(order(), (std::vector<CoreEvent*>{made[0], made[3]}));
    macro->undo();
    EXPECT_EQ(order(), original);

    MMoveTrackCommand move(made[0], tracks.get(), 3);
    move.executeWithoutHistory();
    EXPECT_EQ(order(), (std::vector<CoreEvent*>{made[1], made[2], made[3], made[0]}));
    move.undo();
    EXPECT_EQ(order(), original);

    auto* extra = new CoreEvent(0.0, 1.0);
    MInsertTrackCommand insert(extra, tracks.get(), 1);
    extra->releaseReference();
    insert.executeWithoutHistory();
    EXPECT_EQ(order()[1], extra);
    insert.undo();
    EXPECT_EQ(order(), original);
}

} // namespace elementcommands_test
