// Element commands: each applies its value, undo restores what was there, and a command that changes
// nothing is not undoable (its macro drops it, the history records nothing). Track commands keep
// indexes; moves inside a container re-sort it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/archive/fintidattributelist.h"
#include "platform/clock.h"
#include "project/gactionprocessor.h"
#include "project/mcolorcommand.h"
#include "project/minsertcommand.h"
#include "project/meventdomaincommand.h"
#include "project/mlistnode.h"
#include "project/melementcommands.h"
#include "project/mmacrocommand.h"
#include "project/mmarkerevent.h"
#include "project/mmovecommand.h"
#include "project/mtrackevent.h"
#include "project/msetnodecommand.h"
#include "project/msizecommand.h"
#include "project/tests/coretestkit.h"
#include "transport/time/ttimedomain.h"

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

std::string spanOf(const MEvent& event)
{
    return std::to_string(event.getStart()) + "/" + std::to_string(event.getLength()) + "/" +
           std::to_string(event.getOffset());
}

// Which colour attribute the event carries, and its value.
std::string colourOf(const MEvent& event)
{
    int64_t index = -1;
    uint32_t rgb = 0;
    const bool hasIndex = MColorCommand::colorIndexOf(event, index);
    const bool hasColour = MColorCommand::colorOf(event, rgb);
    return (hasIndex ? "i" + std::to_string(index) : "") + (hasColour ? "c" + std::to_string(rgb) : "");
}

void colourBy(MEvent& event, uint32_t key, int64_t value)
{
    event.attributes().setInt64(key, value);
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
        {"size to the same",
         [](MEvent& e, MDataNode& n) {
             return make<MSizeCommand>(&e, &n, 10.0, 1.0, 0.0, uint32_t{MSizeCommand::kStart | MSizeCommand::kLength |
                                                                       MSizeCommand::kOffset});
         },
         false, spanOf},
        {"size the start only",
         [](MEvent& e, MDataNode& n) { return make<MSizeCommand>(&e, &n, 4.0, 9.0, 9.0, uint32_t{MSizeCommand::kStart}); },
         true, spanOf},
        {"length", [](MEvent& e, MDataNode& n) { return make<MLengthCommand>(&e, &n, 3.0); }, true, spanOf},
        {"offset as it is", [](MEvent& e, MDataNode& n) { return make<MOffsetCommand>(&e, &n, 0.0); }, false, spanOf},
        {"simple move", [](MEvent& e, MDataNode& n) { return make<MSimpleMoveCommand>(&e, &n, 2.0); }, true, spanOf},
        {"simple move in place", [](MEvent& e, MDataNode& n) { return make<MSimpleMoveCommand>(&e, &n, 10.0); }, false,
         spanOf},
        {"colour index", [](MEvent& e, MDataNode& n) { return make<MColorCommand>(&e, &n, int64_t{5}); }, true, colourOf},
        {"colour index as coloured",
         [](MEvent& e, MDataNode& n) {
             colourBy(e, MColorCommand::kIndexKey, 5);
             return make<MColorCommand>(&e, &n, int64_t{5});
         },
         false, colourOf},
        {"rgb over an index",
         [](MEvent& e, MDataNode& n) {
             colourBy(e, MColorCommand::kIndexKey, 5);
             return make<MColorCommand>(&e, &n, uint32_t{0x112233});
         },
         true, colourOf},
        {"index over an rgb",
         [](MEvent& e, MDataNode& n) {
             colourBy(e, MColorCommand::kColorKey, 0x445566);
             return make<MColorCommand>(&e, &n, int64_t{2});
         },
         true, colourOf},
        {"remove an rgb",
         [](MEvent& e, MDataNode& n) {
             colourBy(e, MColorCommand::kColorKey, 0x445566);
             return make<MColorCommand>(&e, &n, int64_t{-1});
         },
         true, colourOf},
        {"remove no colour", [](MEvent& e, MDataNode& n) { return make<MColorCommand>(&e, &n, int64_t{-1}); }, false,
         colourOf},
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

TEST(ElementCommandTable, SizeCommandsUniteByComponents)
{
    using Sizer = std::function<IPtr<MSizeCommand>(MEvent&, MDataNode&, double)>;
    const Sizer startOnly = [](MEvent& e, MDataNode& n, double v) {
        return IPtr<MSizeCommand>::adopt(new MSizeCommand(&e, &n, v, 0.0, 0.0, uint32_t{MSizeCommand::kStart}));
    };
    const Sizer lengthOnly = [](MEvent& e, MDataNode& n, double v) {
        return IPtr<MSizeCommand>::adopt(new MSizeCommand(&e, &n, 0.0, v, 0.0, uint32_t{MSizeCommand::kLength}));
    };
    struct Case {
        const char* what;
        Sizer first;
        Sizer second;
        bool sameObject;
        bool unite;
    };
    const Case cases[] = {
        {"start then start", startOnly, startOnly, true, true},
        {"length then length", lengthOnly, lengthOnly, true, true},
        {"start then length", startOnly, lengthOnly, true, false},
        {"start of another object", startOnly, startOnly, false, false},
    };
    for (const Case& c : cases) {
        auto node = makeArrayNode();
        CoreEvent* event = addCoreEvent(*node, 10.0, 4.0);
        CoreEvent* other = addCoreEvent(*node, 20.0, 4.0);
        const std::string before = spanOf(*event);
        auto first = c.first(*event, *node, 12.0);
        auto second = c.second(c.sameObject ? *event : *other, *node, 14.0);
        first->executeWithoutHistory();
        second->executeWithoutHistory();
        const std::string after = spanOf(*event);
        ASSERT_EQ(first->uniteWith(second.get()), c.unite) << c.what;
        if (!c.unite || !c.sameObject)
            continue;
        // United, the earlier command's undo takes back both edits and its redo gives both again.
        first->undo();
        EXPECT_EQ(spanOf(*event), before) << c.what;
        first->redo();
        EXPECT_EQ(spanOf(*event), after) << c.what;
    }

    // Through a history: quick sizes of one event are one undo step.
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    platform::ManualClock clock{1'000'000'000};
    root->getActionProcessor().setClock(&clock);
    auto node = makeArrayNode();
    CoreEvent* event = addCoreEvent(*node, 10.0, 4.0);
    addCoreEvent(*node, 15.0, 1.0);
    for (const double start : {12.0, 14.0, 16.0})
        ASSERT_TRUE(startOnly(*event, *node, start)->perform("Size", root.get()));
    EXPECT_EQ(root->getActionProcessor().countUndo(), 1);
    root->getActionProcessor().undo();
    EXPECT_DOUBLE_EQ(event->getStart(), 10.0);
    root->getActionProcessor().redo();
    EXPECT_DOUBLE_EQ(event->getStart(), 16.0);
    EXPECT_EQ(node->getAt(1), event) << "the node stays sorted";
}

TEST(ElementCommandTable, MoveBetweenContainersAndBack)
{
    auto source = makeArrayNode();
    auto target = makeArrayNode();
    CoreEvent* event = addCoreEvent(*source, 10.0);
    event->setPriority(3);
    addCoreEvent(*target, 1.0);
    MMoveCommand move(event, source.get(), target.get(), 0.5, 7);
    move.executeWithoutHistory();
    ASSERT_TRUE(move.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(source->getCount(), 0);
    EXPECT_EQ(target->getAt(0), event) << "sorted in at its new start";
    EXPECT_EQ(event->getParentNode(), target.get());
    EXPECT_EQ(placeOf(*event), "7/0");
    move.undo();
    EXPECT_EQ(target->getCount(), 1);
    EXPECT_EQ(source->getAt(0), event);
    EXPECT_DOUBLE_EQ(event->getStart(), 10.0);
    EXPECT_EQ(event->getPriority(), 3);
    move.redo();
    EXPECT_EQ(target->getCount(), 2);

    // An object that is not in the source records nothing and stays where it is.
    MMoveCommand stray(event, source.get(), target.get(), 3.0, 0);
    stray.executeWithoutHistory();
    EXPECT_FALSE(stray.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(target->getCount(), 2);
    EXPECT_DOUBLE_EQ(event->getStart(), 0.5);
}

TEST(ElementCommandTable, InsertAndRemoveKeepTheContentsUseCountBalanced)
{
    auto parts = makeArrayNode();
    parts->addUser(nullptr); // the container is in use, so what it holds is too
    auto part = IPtr<MPartEvent>::adopt(new MPartEvent(makeArrayNode().get()));
    MDataNode* content = part->getNode();
    ASSERT_EQ(content->getUseCount(), 0);
    auto insert = IPtr<MInsertCommand>::adopt(new MInsertCommand(part.get(), parts.get()));
    insert->executeWithoutHistory();
    EXPECT_EQ(content->getUseCount(), 1);
    auto remove = IPtr<MRemoveCommand>::adopt(new MRemoveCommand(part.get(), parts.get()));
    remove->executeWithoutHistory();
    EXPECT_EQ(content->getUseCount(), 0);
    remove->undo();
    EXPECT_EQ(content->getUseCount(), 1);
    insert->undo();
    EXPECT_EQ(content->getUseCount(), 0);
    EXPECT_EQ(parts->getCount(), 0);

    auto quiet = IPtr<MInsertCommand>::adopt(new MInsertCommand(part.get(), parts.get()));
    quiet->setFlag(MInsertCommand::kNoUsage, true);
    quiet->executeWithoutHistory();
    EXPECT_EQ(parts->getCount(), 1);
    EXPECT_EQ(content->getUseCount(), 0);
    quiet->undo();
}

TEST(ElementCommandTable, AnInsertedTrackIsNamedUniquelyOnce)
{
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    auto makeBass = [] {
        auto content = IPtr<MListNode>::adopt(new MListNode("Bass"));
        return IPtr<MTrackEvent>::adopt(new MTrackEvent(content.get()));
    };
    auto first = makeBass();
    auto second = makeBass();
    MInsertTrackCommand plain(first.get(), root->getNode(), -1);
    plain.executeWithoutHistory();
    MInsertTrackCommand named(second.get(), root->getNode(), -1);
    named.setFlag(MInsertTrackCommand::kUniqueName, true);
    named.executeWithoutHistory();
    ASSERT_TRUE(named.hasFlag(MCommand::kUndoable));
    const std::string given = second->getName();
    EXPECT_NE(given, "Bass");
    EXPECT_STREQ(first->getName(), "Bass");
    second->setName("Renamed");
    named.undo();
    named.redo();
    EXPECT_STREQ(second->getName(), "Renamed") << "named once, not again on redo";
    named.undo();
    plain.undo();
}

TEST(ElementCommandTable, ContentNodeAndDomainSwapBack)
{
    auto parts = makeArrayNode();
    MPartEvent* part = addCorePart(*parts, 0.0, 4.0);
    MDataNode* first = part->getNode();
    auto second = makeArrayNode("Other");
    MSetNodeCommand same(part, parts.get(), first);
    same.executeWithoutHistory();
    EXPECT_FALSE(same.hasFlag(MCommand::kUndoable));

    MSetNodeCommand setNode(part, parts.get(), second.get());
    setNode.executeWithoutHistory();
    ASSERT_TRUE(setNode.hasFlag(MCommand::kUndoable));
    EXPECT_EQ(part->getNode(), second.get());
    setNode.undo();
    EXPECT_EQ(part->getNode(), first);
    setNode.redo();
    EXPECT_EQ(part->getNode(), second.get());
    setNode.undo();

    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    MEventDomainCommand asItIs(part, part->getContentDomain());
    asItIs.executeWithoutHistory();
    EXPECT_FALSE(asItIs.hasFlag(MCommand::kUndoable));
    MEventDomainCommand domain(part, samples);
    domain.executeWithoutHistory();
    EXPECT_TRUE(part->getContentDomain() == samples);
    domain.undo();
    EXPECT_TRUE(part->getContentDomain() == TTimeDomain());
}

} // namespace elementcommands_test
