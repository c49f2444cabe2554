// The undo history: recording, merging within the window, limits, editing state, change codes,
// searching and removing actions, and composite executors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandtestkit.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "project/gaction.h"
#include "project/gactionidentifier.h"
#include "project/gactionprocessor.h"
#include "project/gmacroexecutor.h"

namespace actionhistory_test {
namespace {

using Orvantide::IPtr;
using Log = std::vector<std::string>;

constexpr int64_t kMs = 1'000'000;

// A history on a clock of its own, with the change codes it sent.
class History : public CmObject {
public:
    History()
    {
        processor = IPtr<GActionProcessor>::adopt(new GActionProcessor);
        processor->setClock(&clock);
        FDependencies::instance()->addDependent(processor.get(), this);
    }
    ~History() override
    {
        FDependencies::instance()->removeDependent(processor.get(), this);
        GActionProcessorBase::setHistoryLimit(-1);
    }
    void update(CmObject* sender, int32_t message) override
    {
        if (sender == processor.get())
            codes.push_back(message);
    }

    // Performs a new executor; the history keeps it through the action.
    LogExecutor* perform(int32_t id, bool unites = false, const char* description = nullptr)
    {
        auto executor = IPtr<LogExecutor>::adopt(new LogExecutor(&log, id));
        executor->unites = unites;
        executor->perform(description, *processor);
        return executor.get();
    }

    platform::ManualClock clock{1000 * kMs};
    IPtr<GActionProcessor> processor;
    Log log;
    std::vector<int32_t> codes;
};

class DescriptionIs : public GActionIdentifier {
public:
    explicit DescriptionIs(const char* text) : m_text(text) {}
    bool matches(GAction* action) override { return action->getDescription() == m_text.c_str(); }

private:
    std::string m_text;
};

// Counts the "UpdateEditMenus" it receives, as the application does.
class MenuWatch : public CmObject {
public:
    MenuWatch() { GActionProcessorBase::setApplicationObject(this); }
    ~MenuWatch() override
    {
        GActionProcessorBase::setApplicationObject(nullptr);
        FMessenger::instance()->removeObject(this);
    }
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("UpdateEditMenus"))
            ++updates;
        return 1;
    }

    int32_t updates = 0;
};

} // namespace

TEST(ActionHistory, PostsOneMenuUpdatePerDeliveryWhileActive)
{
    History history;
    MenuWatch application;
    history.perform(1);
    history.clock.advance(kMs * 1000);
    history.perform(2);
    history.processor->undo();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(application.updates, 1) << "pending updates are one";
    history.processor->setActive(false, true);
    history.processor->redo();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(application.updates, 1) << "an inactive history leaves the menus alone";
    history.processor->setActive(true, true);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(application.updates, 2);
    EXPECT_EQ(history.codes.back(), 1) << "activation";
}

TEST(ActionHistory, MergesWithinEightHundredMillisecondsOnly)
{
    for (const auto& [delay, merged] : {std::pair{799 * kMs, true}, std::pair{800 * kMs, false}}) {
        History history;
        LogExecutor* first = history.perform(1, true);
        history.clock.advance(delay);
        history.perform(2);
        EXPECT_EQ(history.processor->countUndo(), merged ? 1 : 2) << delay;
        EXPECT_EQ(first->united, merged ? 1 : 0);
        EXPECT_EQ(history.codes.size(), merged ? 1u : 2u) << "a merge sends no notice";
    }
}

TEST(ActionHistory, NoMergeWithSubActionsOrWithoutADirectTarget)
{
    History history;
    history.perform(1, true);
    auto action = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    auto sub = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    auto inner = IPtr<LogExecutor>::adopt(new LogExecutor(&history.log, 3));
    inner->attachToAction(*sub, nullptr);
    action->addChild(sub.get());
    sub->addReference();
    auto outer = IPtr<LogExecutor>::adopt(new LogExecutor(&history.log, 2));
    ASSERT_TRUE(outer->performAction(*action, "With children", *history.processor));
    EXPECT_EQ(history.processor->countUndo(), 2);

    auto bare = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    auto bareSub = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    auto bareInner = IPtr<LogExecutor>::adopt(new LogExecutor(&history.log, 4));
    bareInner->unites = true;
    bareInner->attachToAction(*bareSub, nullptr);
    bare->addChild(bareSub.get());
    bareSub->addReference();
    ASSERT_TRUE(history.processor->perform(bare.get())) << "performed through its remaining child";
    EXPECT_EQ(history.processor->countUndo(), 3);
    EXPECT_EQ(history.log, (Log{"x1", "x3", "x2", "x4"}));
}

TEST(ActionHistory, UnperformedActionsAreNotRecorded)
{
    History history;
    auto idle = IPtr<GAction>::adopt(new GAction("Edit", "Nothing"));
    EXPECT_FALSE(history.processor->perform(idle.get()));
    EXPECT_EQ(history.processor->countUndo(), 0);
    EXPECT_TRUE(history.codes.empty());
}

TEST(ActionHistory, LimitTrimsTheOldestActions)
{
    struct Case {
        int32_t limit;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {3, {"3", "4", "5"}},
        {-1, {"1", "2", "3", "4", "5"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        History history;
        GActionProcessorBase::setHistoryLimit(c.limit);
        for (int32_t id = 1; id <= 5; ++id) {
            history.perform(id, false, std::to_string(id).c_str());
            history.clock.advance(kMs * 1000);
        }
        std::vector<std::string> kept;
        for (int32_t i = 0; i < history.processor->countUndo(); ++i)
            kept.emplace_back(history.processor->undoAt(i)->getDescription().getText());
        EXPECT_EQ(kept, c.kept) << c.limit;
    }
}

TEST(ActionHistory, EditingStateRefusesUndoAndRedo)
{
    History history;
    history.perform(1);
    history.processor->setEditing(true);
    history.processor->setEditing(true);
    history.processor->undo();
    history.processor->setEditing(false);
    EXPECT_TRUE(history.processor->isEditing()) << "calls pair";
    history.processor->undo();
    EXPECT_EQ(history.processor->countUndo(), 1);
    history.processor->setEditing(false);
    EXPECT_FALSE(history.processor->isEditing());
    history.processor->undo();
    history.processor->setEditing(true);
    history.processor->redo();
    history.processor->setEditing(false);
    EXPECT_EQ(history.processor->countRedo(), 1);
    EXPECT_EQ(history.log, (Log{"x1", "u1"}));
}

TEST(ActionHistory, SendsItsChangeCodes)
{
    History history;
    LogExecutor* first = history.perform(1);
    history.clock.advance(kMs * 1000);
    history.perform(2);
    history.processor->undo();
    history.processor->redo();
    ASSERT_TRUE(history.processor->removeActionsOf(first));
    history.processor->clearHistory();
    EXPECT_EQ(history.codes, (std::vector<int32_t>{1000, 1000, 1001, 1002, 1, 1003}));
    EXPECT_EQ(history.processor->countUndo(), 0);
    EXPECT_EQ(history.processor->countRedo(), 0);
}

TEST(ActionHistory, EveryRecordingEmptiesRedoMergesIncluded)
{
    History history;
    history.perform(1, true);
    history.clock.advance(kMs * 1000);
    history.perform(2);
    history.processor->undo();
    ASSERT_EQ(history.processor->countRedo(), 1);
    history.clock.advance(kMs * 100);
    history.perform(3);
    EXPECT_EQ(history.processor->countUndo(), 1) << "merged into the first";
    EXPECT_EQ(history.processor->countRedo(), 0) << "a redo would replay onto a state it never saw";
    history.processor->redo();
    EXPECT_EQ(history.log, (Log{"x1", "x2", "u2", "x3"}));
}

TEST(ActionHistory, RecordingGroupCollectsInsteadOfTheHistory)
{
    History history;
    auto group = IPtr<GAction>::adopt(new GAction("Macro", "Record"));
    GActionProcessorBase::setRecordingGroup(group.get());
    history.perform(1);
    history.perform(2);
    EXPECT_EQ(GActionProcessorBase::getReceivingProcessor(), history.processor.get());
    GActionProcessorBase::setRecordingGroup(nullptr);
    EXPECT_EQ(GActionProcessorBase::getReceivingProcessor(), nullptr);
    EXPECT_EQ(group->countChildren(false), 2);
    EXPECT_EQ(history.processor->countUndo(), 0);
    EXPECT_TRUE(history.codes.empty());
}

TEST(ActionHistory, FindsAndRemovesActionsAndTheirDescendants)
{
    History history;
    history.perform(1, false, "top");
    auto parent = IPtr<GAction>::adopt(new GAction("Edit", "Group"));
    parent->setDescription("parent");
    auto sub = IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    auto inner = IPtr<LogExecutor>::adopt(new LogExecutor(&history.log, 2));
    inner->attachToAction(*sub, "child");
    parent->addChild(sub.get());
    sub->addReference();
    ASSERT_TRUE(history.processor->perform(parent.get()));

    DescriptionIs child("child");
    DescriptionIs missing("none");
    EXPECT_EQ(history.processor->findAction(child), sub.get());
    EXPECT_EQ(history.processor->findTopLevelAction(child), parent.get());
    EXPECT_EQ(history.processor->findAction(missing), nullptr);

    history.codes.clear();
    ASSERT_TRUE(history.processor->removeAction(sub.get()));
    EXPECT_EQ(history.processor->countUndo(), 1) << "a parent left without targets goes too";
    EXPECT_EQ(history.codes, (std::vector<int32_t>{1}));
    EXPECT_FALSE(history.processor->removeAction(sub.get()));
}

TEST(ActionHistory, MacroExecutorRollsBackAFailedChild)
{
    History history;
    auto macro = IPtr<GMacroExecutor>::adopt(new GMacroExecutor);
    for (int32_t id = 1; id <= 3; ++id)
        macro->addExecutor(new LogExecutor(&history.log, id));
    castTo<LogExecutor>(macro->at(1))->fails = true;
    EXPECT_FALSE(macro->perform("Batch", *history.processor));
    EXPECT_EQ(history.log, (Log{"x1", "x2", "u1"}));
    EXPECT_TRUE(macro->hasFlag(GExecutor::kFailed));
    EXPECT_EQ(macro->count(), 0);
    EXPECT_EQ(history.processor->countUndo(), 0);
}

TEST(CommandClassRecords, ActionsExecutorsHistoriesAndCommandsAreRegistered)
{
    struct Row {
        const char* name;
        const char* parent;
        bool creator;
    };
    const Row rows[] = {
        {"GAction", "CmObject", true},
        {"GExecutor", "CmObject", false},
        {"GMacroExecutor", "GExecutor", true},
        {"GActionProcessorBase", "CmObject", true},
        {"GActionProcessor", "GActionProcessorBase", true},
        {"MCommand", "CmObject", false},
        {"MMacroCommand", "MCommand", true},
    };
    for (const Row& row : rows) {
        const CmClassInfo* info = CmClassDictionary::registry().findClass(row.name);
        ASSERT_NE(info, nullptr) << row.name;
        ASSERT_NE(info->getParent(), nullptr) << row.name;
        EXPECT_STREQ(info->getParent()->getName(), row.parent) << row.name;
        EXPECT_EQ(info->getClassVersion(), 0) << row.name;
        auto made = info->createInstance();
        EXPECT_EQ(made != nullptr, row.creator) << row.name;
        if (made) {
            EXPECT_STREQ(made->getClassName(), row.name);
        }
    }
}

} // namespace actionhistory_test
