#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "project/gactionidentifier.h"
#include "project/gactionprocessor.h"
#include "project/gcombinedactionprocessor.h"
#include "project/gfilteredactionprocessor.h"
#include "project/mcommand.h"

namespace processors_test {

namespace {

// A command that swaps nothing but notes its steps, touching the objects it is given.
class NotedCommand : public MCommand {
public:
    NotedCommand(std::vector<std::string>& log, std::string name, std::vector<CmObject*> touched)
        : m_log(log), m_name(std::move(name)), m_touched(std::move(touched))
    {
    }
    void collectTargets(CmContainer* containers, CmContainer* objects) const override
    {
        (void)containers;
        for (CmObject* object : m_touched)
            addTarget(objects, object);
    }
    void execute() override { m_log.push_back("do " + m_name); }
    void undo() override { m_log.push_back("undo " + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    std::vector<CmObject*> m_touched;
};

// Accepts the actions whose name starts with the letter.
class ByLetter : public GActionIdentifier {
public:
    explicit ByLetter(char letter) : m_letter(letter) {}
    bool matches(GAction* action) override { return action && action->getName().getText()[0] == m_letter; }

private:
    char m_letter;
};

class NoticeCounter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        codes.push_back(message);
    }
    std::vector<int32_t> codes;
};

void performNoted(GActionProcessorBase& history, std::vector<std::string>& log, const char* name,
                  std::vector<CmObject*> touched = {})
{
    auto command = Orvantide::IPtr<NotedCommand>::adopt(new NotedCommand(log, name, std::move(touched)));
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", name));
    command->attachToAction(*action, name, nullptr);
    ASSERT_TRUE(history.perform(action.get()));
}

std::string nameOf(const GAction* action)
{
    return action ? action->getName().getText() : "none";
}

} // namespace

TEST(FilteredProcessor, UndoesTheNewestAcceptedActionBeneathOthers)
{
    GActionProcessor inner;
    std::vector<std::string> log;
    GFilteredActionProcessor filter(&inner, new ByLetter('A'));
    NoticeCounter listener;
    filter.addDependent(&listener);
    for (const char* name : {"A1", "B1", "A2", "B2"})
        performNoted(inner, log, name);
    listener.codes.clear();

    EXPECT_EQ(nameOf(filter.topUndo()), "A2");
    const int32_t stamp = inner.getStamp();
    filter.undo();
    EXPECT_NE(inner.getStamp(), stamp) << "the history's state changed beneath its top";
    EXPECT_EQ(log.back(), "undo A2");
    EXPECT_EQ(nameOf(inner.topUndo()), "B2") << "B2 stays on top";
    EXPECT_EQ(inner.countUndo(), 3);
    EXPECT_EQ(nameOf(inner.topRedo()), "A2");
    EXPECT_EQ(nameOf(filter.topUndo()), "A1");
    EXPECT_EQ(listener.codes, std::vector<int32_t>{GActionProcessorBase::kUndone}) << "announced once";

    filter.redo();
    EXPECT_EQ(log.back(), "do A2");
    EXPECT_EQ(nameOf(inner.topUndo()), "A2");
    EXPECT_EQ(inner.countRedo(), 0);

    // The inner notices pass through, but -1.
    listener.codes.clear();
    inner.changed(-1);
    inner.changed(GActionProcessorBase::kRemovedOrActivated);
    EXPECT_EQ(listener.codes, std::vector<int32_t>{GActionProcessorBase::kRemovedOrActivated});
    filter.removeDependent(&listener);
}

TEST(FilteredProcessor, RefusesToUndoBeneathANewerEditOfTheSameObjects)
{
    GActionProcessor inner;
    std::vector<std::string> log;
    CmObject shared, other;
    GFilteredActionProcessor filter(&inner, new ByLetter('A'));
    performNoted(inner, log, "A1", {&shared});
    performNoted(inner, log, "B1", {&shared, &other});
    log.clear();
    filter.undo();
    EXPECT_TRUE(log.empty()) << "B1 changed what A1 would swap back";
    EXPECT_EQ(inner.countUndo(), 2);

    performNoted(inner, log, "A2", {&other});
    performNoted(inner, log, "B2", {});
    log.clear();
    filter.undo();
    EXPECT_EQ(log, std::vector<std::string>{"undo A2"}) << "B2 touched nothing of A2's";
}

TEST(FilteredProcessor, ForwardsHistoryOperationsToTheInnerProcessor)
{
    GActionProcessor inner;
    std::vector<std::string> log;
    GFilteredActionProcessor filter(&inner, new ByLetter('A'));
    performNoted(filter, log, "B1");
    EXPECT_EQ(inner.countUndo(), 1) << "recorded into the inner history, accepted or not";
    filter.setEditing(true);
    EXPECT_TRUE(inner.isEditing());
    filter.undo();
    EXPECT_EQ(inner.countUndo(), 1);
    filter.setEditing(false);
    filter.clearHistory();
    EXPECT_EQ(inner.countUndo(), 0);
}

TEST(CombinedProcessor, UndoAndRedoFollowTheMostRecentStep)
{
    auto p = Orvantide::IPtr<GActionProcessor>::adopt(new GActionProcessor);
    auto q = Orvantide::IPtr<GActionProcessor>::adopt(new GActionProcessor);
    std::vector<std::string> log;
    GCombinedActionProcessor combined;
    combined.addProcessor(p.get());
    combined.addProcessor(q.get());
    combined.setCurrentProcessor(q.get());
    performNoted(combined, log, "Q1");
    EXPECT_EQ(q->countUndo(), 1);
    performNoted(*p, log, "P1");

    EXPECT_EQ(nameOf(combined.topUndo()), "P1");
    combined.undo();
    EXPECT_EQ(log.back(), "undo P1");
    EXPECT_EQ(nameOf(combined.topUndo()), "Q1");
    EXPECT_EQ(nameOf(combined.topRedo()), "P1");
    combined.redo();
    EXPECT_EQ(log.back(), "do P1");

    combined.undo();
    combined.undo();
    EXPECT_EQ(log.back(), "undo Q1");
    EXPECT_EQ(nameOf(combined.topRedo()), "Q1");
    performNoted(*q, log, "Q2");
    EXPECT_EQ(combined.topRedo(), nullptr) << "a new recording empties the redo order";
    EXPECT_EQ(nameOf(combined.topUndo()), "Q2");

    q->clearHistory();
    EXPECT_EQ(combined.topUndo(), nullptr) << "a cleared processor leaves the orders";
    combined.undo(); // nothing to address: a no-op
}

} // namespace processors_test
