// Commands: the message protocol, macros with rollback, descriptions, and handing commands to the
// history.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandtestkit.h"
#include "coretestkit.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mmacrocommand.h"
#include "project/mtrackevent.h"
#include "studio/studio/istudiohost.h"

namespace commands_test {
namespace {

using Orvantide::IPtr;
using Log = std::vector<std::string>;

IPtr<MMacroCommand> macroOf(Log& log, int32_t children)
{
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    for (int32_t i = 1; i <= children; ++i)
        macro->addCommand(new LogCommand(&log, i));
    return macro;
}

LogCommand* child(MMacroCommand& macro, int32_t index)
{
    return castTo<LogCommand>(macro.at(index));
}

int32_t send(CmObject& target, const char* name, GAction* action, GAction* previous = nullptr,
             CmObject* text = nullptr)
{
    FMessage message(name);
    message.setObjectArg("Action", action);
    if (previous)
        message.setObjectArg("PrevAction", previous);
    if (text)
        message.setObjectArg("String", text);
    return target.notify(message);
}

class WaitCursorWatch : public IStudioHost {
public:
    WaitCursorWatch() : m_previous(setStudioHost(this)) {}
    ~WaitCursorWatch() override { setStudioHost(m_previous); }
    bool isWaitCursorShown() override { return shown; }
    void showWaitCursor(bool on) override
    {
        shown = on;
        everShown = everShown || on;
    }

    bool shown = false;
    bool everShown = false;

private:
    IStudioHost* m_previous;
};

// Reports whether the wait cursor is up while it executes.
class CursorProbe : public LogCommand {
    CM_DECLARE_CLASS(CursorProbe, LogCommand)
public:
    explicit CursorProbe(bool* seen = nullptr) : m_seen(seen) {}
    void execute() override { *m_seen = studioHost().isWaitCursorShown(); }

private:
    bool* m_seen;
};

} // namespace
CM_CLASS_WITHOUT_RECORD(CursorProbe)

TEST(CommandMessages, StateAndPerformedFlagFollowTheMessages)
{
    struct Case {
        bool changesNothing;
        bool performed;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Log log;
        auto command = IPtr<LogCommand>::adopt(new LogCommand(&log, 1));
        command->changesNothing = c.changesNothing;
        GAction action("Edit", "Command");
        EXPECT_EQ(command->getState(), MCommand::kNeverExecuted);
        EXPECT_EQ(command->getFlags(), 0x0003);
        EXPECT_EQ(send(*command, "Execute", &action), 1);
        EXPECT_EQ(action.isPerformed(), c.performed) << c.changesNothing;
        EXPECT_EQ(command->getState(), MCommand::kDone);
        EXPECT_EQ(send(*command, "Undo", &action), 1);
        EXPECT_EQ(command->getState(), MCommand::kUndone);
        EXPECT_EQ(send(*command, "Redo", &action), 1);
        EXPECT_EQ(command->getState(), MCommand::kDone);
        EXPECT_EQ(log, (Log{"x1", "u1", "r1"}));
        EXPECT_EQ(send(*command, "Paste", &action), 0);
        EXPECT_EQ(send(*command, "Get Action Description", &action), -1) << "no String object";
    }
}

TEST(CommandMessages, UniteActionsMergesOnlyTheExactClass)
{
    struct Case {
        bool earlierDerived;
        bool laterDerived;
        bool unites;
        int32_t answer;
    };
    const Case cases[] = {
        {false, false, true, 1},
        {false, false, false, 0},
        {false, true, true, 0}, // a derived command may carry more than its base merges
        {true, false, true, 0},
        {true, true, true, 1},
    };
    for (const Case& c : cases) {
        auto make = [](bool derived) {
            return IPtr<LogCommand>::adopt(derived ? new DerivedLogCommand : new LogCommand);
        };
        auto earlier = make(c.earlierDerived);
        auto later = make(c.laterDerived);
        earlier->unites = c.unites;
        auto previous = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
        auto next = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
        earlier->attachToAction(*previous, nullptr, nullptr);
        later->attachToAction(*next, nullptr, nullptr);
        EXPECT_EQ(send(*later, "UniteActions", next.get(), previous.get()), c.answer)
            << c.earlierDerived << c.laterDerived << c.unites;
        EXPECT_EQ(earlier->united, c.answer);
    }
}

TEST(CommandMacro, FailingThirdChildUndoesTheSecondThenTheFirst)
{
    Log log;
    auto macro = macroOf(log, 4);
    child(*macro, 2)->fails = true;
    macro->execute();
    EXPECT_EQ(log, (Log{"x1", "x2", "x3", "u2", "u1"}));
    EXPECT_EQ(macro->count(), 0);
    EXPECT_TRUE(macro->hasFlag(MCommand::kFailed));
    EXPECT_FALSE(macro->hasFlag(MCommand::kUndoable));
}

TEST(CommandMacro, ChildrenThatChangeNothingAreDropped)
{
    Log log;
    auto macro = macroOf(log, 3);
    child(*macro, 1)->changesNothing = true;
    macro->execute();
    ASSERT_EQ(macro->count(), 2);
    EXPECT_TRUE(macro->hasFlag(MCommand::kUndoable));
    macro->undo();
    EXPECT_EQ(log, (Log{"x1", "x2", "x3", "u3", "u1"})) << "the dropped child is not undone";

    auto idle = macroOf(log, 2);
    child(*idle, 0)->changesNothing = true;
    child(*idle, 1)->changesNothing = true;
    idle->execute();
    EXPECT_EQ(idle->count(), 0);
    EXPECT_FALSE(idle->hasFlag(MCommand::kUndoable));
}

TEST(CommandMacro, UndoesInReverseRedoesInOrderAndPassesItsState)
{
    Log log;
    auto macro = macroOf(log, 2);
    auto inner = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    inner->addCommand(new LogCommand(&log, 3));
    macro->addCommand(inner.get());
    inner->addReference();
    macro->execute();
    macro->setState(MCommand::kDone);
    macro->undo();
    macro->setState(MCommand::kUndone);
    EXPECT_EQ(inner->at(0)->getState(), MCommand::kUndone) << "setState reaches nested children";
    macro->redo();
    EXPECT_EQ(log, (Log{"x1", "x2", "x3", "u3", "u2", "u1", "r1", "r2", "r3"}));
}

TEST(CommandMacro, WaitCursorShowsAboveNineThousandNineHundredNinetyNineChildren)
{
    for (const auto& [children, expected] : {std::pair{9999, false}, std::pair{10000, true}}) {
        WaitCursorWatch watch;
        bool seen = false;
        auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
        macro->addCommand(new CursorProbe(&seen));
        for (int32_t i = 1; i < children; ++i)
            macro->addCommand(new LogCommand);
        macro->execute();
        EXPECT_EQ(seen, expected) << children;
        EXPECT_FALSE(watch.shown) << "the state found is restored";
    }
}

TEST(CommandMacro, ExtractsTheCommandsTouchingAnObject)
{
    Log log;
    auto event = IPtr<CoreEvent>::adopt(new CoreEvent(0.0, 1.0));
    auto node = makeArrayNode();
    auto macro = macroOf(log, 2);
    child(*macro, 0)->objectTargets = {event.get()};
    auto inner = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    auto* nested = new LogCommand(&log, 3);
    nested->containerTargets = {node.get()};
    inner->addCommand(nested);
    inner->addReference();
    macro->addCommand(inner.get());

    CmLinkedList removed;
    EXPECT_TRUE(macro->extractCommandsTouching(node.get(), event.get(), &removed));
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(macro->count(), 1) << "the emptied child macro goes too";
    EXPECT_EQ(child(*macro, 0), macro->at(0));
    EXPECT_EQ(removed.at(1), nested);
    EXPECT_FALSE(macro->extractCommandsTouching(node.get(), event.get(), nullptr));
    for (int32_t i = 0; i < removed.count(); ++i)
        removed.at(i)->releaseReference();
}

TEST(CommandMacro, WrapsTheDoneCommandOfAnAction)
{
    Log log;
    auto action = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    auto first = IPtr<LogCommand>::adopt(new LogCommand(&log, 1));
    first->attachToAction(*action, "Move", nullptr);

    MMacroCommand notDone(*action);
    EXPECT_EQ(notDone.count(), 0);
    EXPECT_EQ(action->getObjectAttribute("Command"), first.get()) << "left alone";

    first->executeWithoutHistory();
    auto* macro = new MMacroCommand(*action); // the action's attribute takes this reference
    EXPECT_EQ(action->getObjectAttribute("Command"), macro);
    EXPECT_EQ(action->getTarget(), macro);
    macro->executeAndAdd(new LogCommand(&log, 2));
    action->undo();
    EXPECT_EQ(log, (Log{"x1", "x2", "u2", "u1"}));
    EXPECT_EQ(macro->count(), 2);
}

TEST(CommandDescriptions, NameTargetsByKindAndCutAfterTen)
{
    auto node = makeArrayNode("Drums");
    MPartEvent* part = addCorePart(*node, 0.0, 4.0);
    part->setName("Verse");
    CoreEvent* kick = addCoreEvent(*part->getNode(), 1.0);
    auto bassNode = makeArrayNode("Bass");
    auto track = IPtr<MTrackEvent>::adopt(new MTrackEvent(bassNode.get()));

    LogCommand command;
    command.containerTargets = {part->getNode()};
    command.objectTargets = {track.get(), part, kick};
    CmString text;
    ASSERT_TRUE(command.getDescription(text));
    EXPECT_STREQ(text.getText(), "Pt: Verse - Tr: Bass, Pt: Verse, Ev:  ") << "a plain event has no name";

    LogCommand none;
    CmString empty;
    EXPECT_FALSE(none.getDescription(empty));

    // A macro describes the union of its children's targets, stopping past ten.
    Log log;
    auto macro = macroOf(log, 12);
    std::vector<MPartEvent*> parts;
    for (int32_t i = 0; i < 12; ++i) {
        parts.push_back(addCorePart(*node, i, 1.0));
        parts.back()->setName(std::to_string(i).c_str());
        child(*macro, i)->objectTargets = {parts.back(), parts[0]};
    }
    CmString many;
    ASSERT_TRUE(macro->getDescription(many));
    EXPECT_STREQ(many.getText(), "Pt: 0, Pt: 1, Pt: 2, Pt: 3, Pt: 4, Pt: 5, Pt: 6, Pt: 7, Pt: 8, Pt: 9, Pt: 10 ...");
}

TEST(CommandPerform, ThroughTheRootsHistory)
{
    Log log;
    auto root = CoreRootPtr::adopt(new MRoot("Project"));
    GActionProcessor& history = root->getActionProcessor();
    auto command = IPtr<LogCommand>::adopt(new LogCommand(&log, 1));
    ASSERT_TRUE(command->perform("Nudge", root.get()));
    ASSERT_EQ(history.countUndo(), 1);
    EXPECT_EQ(history.topUndo()->getTarget(), root.get()) << "the root forwards to the command";
    EXPECT_STREQ(history.topUndo()->getDescription().getText(), "Nudge");
    history.undo();
    history.redo();
    EXPECT_EQ(log, (Log{"x1", "u1", "r1"}));
    EXPECT_EQ(command->getState(), MCommand::kDone);

    auto idle = IPtr<LogCommand>::adopt(new LogCommand(&log, 2));
    idle->changesNothing = true;
    EXPECT_FALSE(idle->perform("Nothing", root.get()));
    auto empty = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    EXPECT_TRUE(empty->performUnlessEmpty("Empty", root.get()));
    EXPECT_EQ(history.countUndo(), 1) << "neither is recorded";
    EXPECT_EQ(history.countRedo(), 0);

    auto done = IPtr<LogCommand>::adopt(new LogCommand(&log, 3));
    ASSERT_TRUE(done->submitPerformed("Done", root.get(), true));
    EXPECT_EQ(done->getState(), MCommand::kDone);
    EXPECT_EQ(history.countUndo(), 2);
    EXPECT_EQ(log.size(), 4u) << "a submitted command is not executed again";
    EXPECT_EQ(log.back(), "x2");
}

TEST(CommandPerform, WithoutARootUsesTheCurrentHistory)
{
    auto command = IPtr<LogCommand>::adopt(new LogCommand);
    ASSERT_EQ(GActionProcessorBase::getDefault(), nullptr);
    EXPECT_FALSE(command->perform("Lost")) << "no history at all";
    auto fallback = IPtr<GActionProcessor>::adopt(new GActionProcessor);
    auto own = IPtr<GActionProcessor>::adopt(new GActionProcessor);
    GActionProcessorBase::setDefault(fallback.get());
    EXPECT_TRUE(command->perform("Default"));
    GActionProcessorBase::setApplicationCurrent(own.get());
    EXPECT_TRUE(command->perform("Current"));
    GActionProcessorBase::setApplicationCurrent(nullptr);
    GActionProcessorBase::setDefault(nullptr);
    EXPECT_EQ(fallback->countUndo(), 1);
    EXPECT_EQ(own->countUndo(), 1);
}

} // namespace commands_test
