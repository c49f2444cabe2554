#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/gcommandmanager.h"
#include "project/gmacrocommand.h"

namespace macros_test {

namespace {

// An undoable edit: notes what it does in the shared log.
class LoggedEdit : public CmObject {
public:
    LoggedEdit(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int32_t notify(FMessage& message) override
    {
        auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (message.hasName("Execute")) {
            m_log.push_back("do " + m_name);
            if (action)
                action->setPerformed(true);
            return 1;
        }
        if (message.hasName("Undo") || message.hasName("Redo")) {
            m_log.push_back(std::string(message.hasName("Undo") ? "undo " : "redo ") + m_name);
            return 1;
        }
        return 0;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Performs one logged edit on the history for every command of the category "Step" it is asked to
// interpret; refuses the command "Refused".
class StepHandler : public CmObject {
public:
    StepHandler(GActionProcessor& history, std::vector<std::string>& log) : m_history(history), m_log(log) {}
    int32_t notify(FMessage& message) override
    {
        auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (!action || std::string(action->getCategory().getText()) != "Step")
            return 0;
        const std::string name = action->getName().getText();
        if (name == "Refused")
            return -1;
        if (!message.hasName("Interpret"))
            return 1;
        auto edit = Orvantide::IPtr<LoggedEdit>::adopt(new LoggedEdit(m_log, name));
        auto performed = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", name.c_str()));
        performed->setObjectAttribute("Edit", edit.get(), false);
        performed->setTarget(edit.get());
        m_edits.push_back(edit);
        (void)m_history.perform(performed.get());
        return 1;
    }

private:
    GActionProcessor& m_history;
    std::vector<std::string>& m_log;
    std::vector<Orvantide::IPtr<LoggedEdit>> m_edits;
};

struct MacroBench {
    MacroBench() : handler(history, log)
    {
        manager.setMacrosEnabled(true);
        manager.addHandler(&handler);
        for (const char* name : {"A", "B", "C", "Refused"})
            manager.findOrCreateCommand("Step", name, nullptr);
    }
    GCommandManager manager;
    GActionProcessor history;
    std::vector<std::string> log;
    StepHandler handler;
};

} // namespace

TEST(Macros, StepsRecordOneHistoryEntryUndoneLastFirst)
{
    MacroBench bench;
    GMacroCommand* macro = bench.manager.newMacro("Three", nullptr);
    ASSERT_NE(macro, nullptr);
    for (const char* name : {"A", "B", "C"})
        macro->addStepByName("Step", name, nullptr);
    EXPECT_EQ(bench.manager.newMacro("Three", "again"), macro);
    EXPECT_EQ(macro->fire(0), 1);
    ASSERT_EQ(bench.history.countUndo(), 1);
    EXPECT_EQ(bench.history.topUndo()->countChildren(false), 3);
    EXPECT_STREQ(bench.history.topUndo()->getDescription().getText(), "Three");
    bench.history.undo();
    EXPECT_EQ(bench.log, (std::vector<std::string>{"do A", "do B", "do C", "undo C", "undo B", "undo A"}));
    EXPECT_EQ(GActionProcessorBase::getRecordingGroup(), nullptr);
}

TEST(Macros, ARefusedStepEndsTheMacro)
{
    MacroBench bench;
    GMacroCommand* macro = bench.manager.newMacro("Stops", nullptr);
    for (const char* name : {"A", "Refused", "B"})
        macro->addStepByName("Step", name, nullptr);
    EXPECT_EQ(macro->fire(0), 1);
    EXPECT_EQ(bench.log, std::vector<std::string>{"do A"});
    ASSERT_EQ(bench.history.countUndo(), 1);
    EXPECT_EQ(bench.history.topUndo()->countChildren(false), 1);

    // A disabled first step: nothing recorded, no history entry.
    GMacroCommand* disabled = bench.manager.newMacro("Disabled", nullptr);
    GCommand* refused = bench.manager.findCommand("Step", "Refused");
    disabled->addStep(refused);
    EXPECT_EQ(disabled->fire(0), -1);
    EXPECT_EQ(bench.history.countUndo(), 1);
}

TEST(Macros, ANestedMacroRecordsIntoTheOuterGroup)
{
    MacroBench bench;
    GMacroCommand* inner = bench.manager.newMacro("Inner", nullptr);
    inner->addStepByName("Step", "B", nullptr);
    inner->addStepByName("Step", "C", nullptr);
    GMacroCommand* outer = bench.manager.newMacro("Outer", nullptr);
    outer->addStepByName("Step", "A", nullptr);
    outer->addStep(inner);
    EXPECT_EQ(outer->fire(0), 1);
    ASSERT_EQ(bench.history.countUndo(), 1);
    EXPECT_EQ(bench.history.topUndo()->countChildren(false), 3);
}

TEST(Macros, NothingWhileAModalWindowIsOpenOrWithoutSteps)
{
    MacroBench bench;
    GMacroCommand* macro = bench.manager.newMacro("Modal", nullptr);
    EXPECT_EQ(macro->fire(0), 0) << "no steps";
    EXPECT_FALSE(macro->canFire(nullptr));
    macro->addStepByName("Step", "A", nullptr);
    EXPECT_TRUE(macro->canFire(nullptr));
    static CmObject modal;
    GCommandManager::WindowHooks hooks;
    hooks.firstWindowOfPlane = [](int32_t plane) { return plane == 1 ? &modal : nullptr; };
    GCommandManager::setWindowHooks(&hooks);
    EXPECT_EQ(macro->fire(0), 0);
    GCommandManager::setWindowHooks(nullptr);
    EXPECT_TRUE(bench.log.empty());
}

TEST(Macros, RemovingACommandTakesItOutOfEveryMacro)
{
    MacroBench bench;
    GMacroCommand* first = bench.manager.newMacro("First", nullptr);
    GMacroCommand* second = bench.manager.newMacro("Second", nullptr);
    for (GMacroCommand* macro : {first, second}) {
        macro->addStepByName("Step", "A", nullptr);
        macro->addStepByName("Step", "B", nullptr);
        macro->addStepByName("Step", "A", nullptr);
    }
    bench.manager.removeCommand("Step", "A");
    EXPECT_EQ(first->countSteps(), 1);
    EXPECT_EQ(second->countSteps(), 1);
    EXPECT_EQ(first->fire(0), 1);
    EXPECT_EQ(bench.log, std::vector<std::string>{"do B"});

    // A macro removed as a command leaves the macros that held it.
    second->addStep(first);
    bench.manager.removeCommand("Macro", "First");
    EXPECT_EQ(second->countSteps(), 1);
}

TEST(Macros, SettingsRoundTripDropsUndoRedoAndUnknownSteps)
{
    FAttributes stored;
    {
        MacroBench bench;
        bench.manager.findOrCreateCommand("Edit", "Undo", nullptr);
        GMacroCommand* macro = bench.manager.newMacro("Saved", nullptr);
        macro->addStepByName("Step", "A", nullptr);
        macro->addStepByName("Edit", "Undo", nullptr);
        macro->addStepByName("Step", "Gone", nullptr);
        macro->addStepByName("Step", "B", nullptr);
        bench.manager.newMacro("Empty", nullptr);
        ASSERT_TRUE(bench.manager.storeAttributes(stored));
    }
    EXPECT_EQ(stored.getListCount("Macros"), 2);

    MacroBench reader;
    reader.manager.findOrCreateCommand("Edit", "Undo", nullptr);
    GMacroCommand* old = reader.manager.newMacro("Saved", nullptr);
    ASSERT_TRUE(reader.manager.restoreAttributes(stored));
    GMacroCommand* read = castTo<GMacroCommand>(reader.manager.findCommand("Macro", "Saved"));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, old) << "a macro of that name is replaced";
    ASSERT_EQ(read->countSteps(), 2);
    EXPECT_STREQ(read->getStep(0)->getName().getText(), "A");
    EXPECT_STREQ(read->getStep(1)->getName().getText(), "B");
    EXPECT_FALSE(isMacroableCommand("Edit", "Undo"));
    EXPECT_FALSE(isMacroableCommand("Edit", "Redo"));
    EXPECT_TRUE(isMacroableCommand("Edit", "undo"));

    // With macros disabled nothing of them is read.
    GCommandManager disabled;
    ASSERT_TRUE(disabled.restoreAttributes(stored));
    EXPECT_EQ(disabled.findCategory("Macro"), nullptr);
    EXPECT_EQ(disabled.newMacro("Any", nullptr), nullptr);
}

} // namespace macros_test
