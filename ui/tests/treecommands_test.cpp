// Undoable tree edits through the action history, and random edits checked against a plain
// reference tree after every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreecommands.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

namespace treecommands_test {

using Orvantide::IPtr;
using namespace treetestsupport;

namespace {

struct History {
    IPtr<GActionProcessor> processor = IPtr<GActionProcessor>::adopt(new GActionProcessor);
    ~History() { FDependencies::instance()->deliverDeferredChanges(); }
};

template <class Command, class... Args>
Command* perform(History& history, Args&&... args)
{
    auto command = IPtr<Command>::adopt(new Command(std::forward<Args>(args)...));
    command->perform("edit", history.processor.get());
    return command.get(); // the history's action keeps it
}

} // namespace

TEST(TreeCommands, UndoThenRedoOfAnInsertBringsBackTheSameEntry)
{
    History history;
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, GTree::kSortNew));
    GTreeEntry* root = tree->getRoot();
    (void)tree->addNamedEntry(root, "b", -1);
    (void)tree->addNamedEntry(root, "d", -1);
    auto* insert = perform<GTreeInsertCommand>(history, tree.get(), root, nullptr, "c", false);
    ASSERT_EQ(history.processor->countUndo(), 1);
    GTreeEntry* inserted = insert->getInsertedEntry();
    ASSERT_NE(inserted, nullptr);
    const int32_t id = inserted->getId();
    EXPECT_EQ(childTitles(*tree, root), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_TRUE(root->hasFlag(GTreeEntry::kExpanded));

    history.processor->undo();
    EXPECT_EQ(childTitles(*tree, root), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(insert->getState(), GTreeCommand::kUndone);
    history.processor->redo();
    EXPECT_EQ(childTitles(*tree, root), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(root->getSubEntry(1), inserted);
    EXPECT_EQ(inserted->getId(), id);
}

TEST(TreeCommands, DroppedCommandsReleaseWhatTheyHold)
{
    History history;
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, GTree::kReferenceObjects));
    const int before = Node::live();
    {
        auto object = IPtr<Node>::adopt(new Node("inserted"));
        (void)perform<GTreeInsertCommand>(history, tree.get(), tree->getRoot(), object.get(), nullptr, false);
    }
    history.processor->undo();
    EXPECT_EQ(Node::live(), before + 1); // held by the undone command
    history.processor->clearHistory();
    EXPECT_EQ(Node::live(), before);

    {
        auto object = IPtr<Node>::adopt(new Node("removed"));
        GTreeEntry* entry = tree->addEntry(tree->getRoot(), object.get(), nullptr, -1);
        (void)perform<GTreeRemoveCommand>(history, tree.get(), entry, false);
    }
    EXPECT_FALSE(tree->getRoot()->hasChildren());
    EXPECT_EQ(Node::live(), before + 1); // held by the executed command
    history.processor->clearHistory();
    EXPECT_EQ(Node::live(), before);
}

TEST(TreeCommands, InformerBuiltParentsLeaveNoHistoryStepUnlessKept)
{
    History history;
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto top = IPtr<Node>::adopt(new Node("top"));
    auto one = IPtr<Node>::adopt(new Node("one"));
    auto two = IPtr<Node>::adopt(new Node("two"));
    informer->children[top.get()] = {one.get()};
    GTreeEntry* t = tree->addEntry(tree->getRoot(), top.get(), nullptr, -1);
    ASSERT_TRUE(tree->buildChildren(t));

    (void)perform<GTreeInsertCommand>(history, tree.get(), t, two.get(), nullptr, false);
    EXPECT_EQ(history.processor->countUndo(), 0);
    EXPECT_EQ(t->countSubEntries(false), 2);
    (void)perform<GTreeRemoveCommand>(history, tree.get(), t->getLastSubEntry(), true);
    EXPECT_EQ(history.processor->countUndo(), 1);
    EXPECT_EQ(t->countSubEntries(false), 1);

    // A macro of non-undoable commands is not kept either; a mixed one keeps the undoable part.
    auto macro = IPtr<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree.get()));
    (void)macro->getCommands().append(new GTreeInsertCommand(tree.get(), t, two.get(), nullptr, false));
    (void)macro->getCommands().append(new GTreeMoveCommand(tree.get(), t->getFirstSubEntry(), tree->getRoot(), false));
    macro->perform("macro", history.processor.get());
    EXPECT_EQ(history.processor->countUndo(), 1);
    EXPECT_TRUE(macro->getCommands().isEmpty());
    EXPECT_FALSE(macro->hasFlag(GTreeCommand::kUndoable));

    GTreeEntry* plain = tree->addNamedEntry(tree->getRoot(), "plain", -1);
    auto mixed = IPtr<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree.get()));
    (void)mixed->getCommands().append(new GTreeInsertCommand(tree.get(), t, one.get(), nullptr, false));
    (void)mixed->getCommands().append(new GTreeInsertCommand(tree.get(), plain, nullptr, "x", false));
    mixed->perform("mixed", history.processor.get());
    EXPECT_EQ(history.processor->countUndo(), 2);
    EXPECT_EQ(mixed->getCommands().count(), 1);
    history.processor->undo();
    EXPECT_FALSE(plain->hasChildren());
    history.processor->redo();
    EXPECT_EQ(childTitles(*tree, plain), (std::vector<std::string>{"x"}));
    informer->children.clear();
}

TEST(TreeCommands, TestAffectedAnswersForHeldEntriesAndObjects)
{
    History history;
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    auto object = IPtr<Node>::adopt(new Node("held"));
    auto other = IPtr<Node>::adopt(new Node("other"));
    GTreeEntry* a = tree->addNamedEntry(tree->getRoot(), "a", -1);
    GTreeEntry* entry = tree->addEntry(a, object.get(), nullptr, -1);
    auto* remove = perform<GTreeRemoveCommand>(history, tree.get(), entry, false);
    auto* move = perform<GTreeMoveCommand>(history, tree.get(), a, tree->addNamedEntry(tree->getRoot(), "b", -1), false);

    struct Case {
        GTreeCommand* command;
        CmObject* object;
        int32_t answer;
    } const cases[] = {
        {remove, object.get(), 1}, {remove, other.get(), 0}, {remove, nullptr, 0},
        {move, a, 1},              {move, object.get(), 0},
    };
    for (const auto& c : cases) {
        FMessage message("TestAffected");
        message.setObjectArg("Object", c.object);
        EXPECT_EQ(c.command->notify(message), c.answer);
    }
    FMessage unknown("Something");
    EXPECT_EQ(remove->notify(unknown), 0);
    // Without any executor nothing happens.
    GActionProcessorBase* saved = GActionProcessorBase::getDefault();
    GActionProcessorBase::setDefault(nullptr);
    auto none = IPtr<GTreeRemoveCommand>::adopt(new GTreeRemoveCommand(tree.get(), a, false));
    GActionProcessorBase::setDefault(saved);
    none->perform("nothing");
    EXPECT_EQ(a->getParentEntry(), tree->getRoot()->getLastSubEntry());
}

TEST(TreeCommands, RootAndRefusalsChangeNothing)
{
    History history;
    auto tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    auto informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    auto p = IPtr<Node>::adopt(new Node("p"));
    auto q = IPtr<Node>::adopt(new Node("q"));
    auto x = IPtr<Node>::adopt(new Node("x"));
    GTreeEntry* ep = tree->addEntry(tree->getRoot(), p.get(), nullptr, -1);
    GTreeEntry* eq = tree->addEntry(tree->getRoot(), q.get(), nullptr, -1);
    GTreeEntry* ex = tree->addEntry(ep, x.get(), nullptr, -1);
    (void)perform<GTreeRemoveCommand>(history, tree.get(), tree->getRoot(), false);
    (void)perform<GTreeMoveCommand>(history, tree.get(), tree->getRoot(), eq, false);
    EXPECT_EQ(tree->getRoot()->countSubEntries(true), 3);

    informer->refuse = true;
    (void)perform<GTreeRemoveCommand>(history, tree.get(), ex, false);
    (void)perform<GTreeMoveCommand>(history, tree.get(), ex, eq, false);
    EXPECT_EQ(ex->getParentEntry(), ep);
    history.processor->undo();
    history.processor->undo();
    EXPECT_EQ(ex->getParentEntry(), ep);
    history.processor->redo();
    history.processor->redo();
    EXPECT_EQ(ex->getParentEntry(), ep);
    EXPECT_EQ(tree->getRoot()->countSubEntries(true), 3);
}

// ---- random edits against a reference

namespace {

struct RefNode {
    int32_t id = 0;
    std::string name;
    std::vector<std::unique_ptr<RefNode>> children;
    RefNode* parent = nullptr;
};

struct Reference {
    RefNode root;

    RefNode* find(RefNode& at, int32_t id)
    {
        if (at.id == id)
            return &at;
        for (auto& c : at.children)
            if (RefNode* found = find(*c, id))
                return found;
        return nullptr;
    }
    std::unique_ptr<RefNode> take(int32_t id)
    {
        RefNode* node = find(root, id);
        auto& siblings = node->parent->children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [node](auto& c) { return c.get() == node; });
        std::unique_ptr<RefNode> taken = std::move(*it);
        siblings.erase(it);
        taken->parent = nullptr;
        return taken;
    }
    void put(std::unique_ptr<RefNode> node, int32_t parentId)
    {
        RefNode* parent = find(root, parentId);
        node->parent = parent;
        parent->children.push_back(std::move(node));
    }
    void sortChildren(int32_t id)
    {
        auto& c = find(root, id)->children;
        std::stable_sort(c.begin(), c.end(), [](auto& a, auto& b) { return a->name < b->name; });
    }
    void lines(const RefNode& at, int depth, std::vector<std::string>& out) const
    {
        out.push_back(std::to_string(depth) + ":" + std::to_string(at.id) + ":" + at.name);
        for (auto& c : at.children)
            lines(*c, depth + 1, out);
    }
};

std::vector<std::string> treeLines(GTree& tree)
{
    std::vector<std::string> out;
    for (GTreeIterator it(&tree, 9); !it.isDone();) {
        const int32_t depth = it.getDepth();
        GTreeEntry* e = it.next();
        out.push_back(std::to_string(depth) + ":" + std::to_string(e->getId()) + ":" + e->getName()->getText());
    }
    return out;
}

// What an undo or redo does to the reference.
struct Step {
    enum Kind { kAdd, kRemove, kMove } kind;
    int32_t id;
    int32_t from;
    int32_t to;
    std::unique_ptr<RefNode> aside; // the node while it is out of the tree
};

} // namespace

TEST(TreeRandomEdits, MatchAPlainReferenceAfterEveryStep)
{
    History history;
    auto tree = IPtr<GTree>::adopt(new GTree("", nullptr, 0));
    Reference ref;
    std::vector<Step> done;
    std::vector<Step> undone;
    std::mt19937 random(52);
    std::vector<int32_t> ids{0};
    auto pick = [&]() { return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)]; };
    auto refreshIds = [&]() {
        ids.clear();
        for (GTreeIterator it(tree.get(), 9); !it.isDone();)
            ids.push_back(it.next()->getId());
    };

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int op = std::uniform_int_distribution<int>(0, 9)(random);
        if (op <= 3) {
            const int32_t parentId = pick();
            const std::string name = "n" + std::to_string(std::uniform_int_distribution<int>(0, 20)(random));
            auto* insert = perform<GTreeInsertCommand>(history, tree.get(), tree->findEntryById(parentId), nullptr,
                                                       name.c_str(), false);
            auto node = std::make_unique<RefNode>();
            node->id = insert->getInsertedEntry()->getId();
            node->name = name;
            ref.put(std::move(node), parentId);
            done.push_back({Step::kAdd, insert->getInsertedEntry()->getId(), parentId, 0, nullptr});
            undone.clear();
        } else if (op == 4 && ids.size() > 1) {
            const int32_t id = pick();
            if (id == 0)
                continue;
            const int32_t parentId = ref.find(ref.root, id)->parent->id;
            (void)perform<GTreeRemoveCommand>(history, tree.get(), tree->findEntryById(id), false);
            done.push_back({Step::kRemove, id, parentId, 0, ref.take(id)});
            undone.clear();
        } else if (op == 5) {
            const int32_t id = pick();
            const int32_t target = pick();
            GTreeEntry* e = tree->findEntryById(id);
            GTreeEntry* t = tree->findEntryById(target);
            if (!tree->canMoveEntry(e, t))
                continue;
            const int32_t from = e->getParentEntry()->getId();
            (void)perform<GTreeMoveCommand>(history, tree.get(), e, t, false);
            ref.put(ref.take(id), target);
            done.push_back({Step::kMove, id, from, target, nullptr});
            undone.clear();
        } else if (op == 6) {
            const int32_t id = pick();
            GTreeEntry* e = tree->findEntryById(id);
            e->setFlag(GTreeEntry::kSorted, true);
            e->sortSubEntries(tree.get());
            e->setFlag(GTreeEntry::kSorted, false);
            ref.sortChildren(id);
        } else if (op <= 8 && !done.empty()) {
            history.processor->undo();
            Step s = std::move(done.back());
            done.pop_back();
            if (s.kind == Step::kAdd)
                s.aside = ref.take(s.id);
            else if (s.kind == Step::kRemove)
                ref.put(std::move(s.aside), s.from);
            else
                ref.put(ref.take(s.id), s.from);
            undone.push_back(std::move(s));
        } else if (!undone.empty()) {
            history.processor->redo();
            Step s = std::move(undone.back());
            undone.pop_back();
            if (s.kind == Step::kAdd)
                ref.put(std::move(s.aside), s.from);
            else if (s.kind == Step::kRemove)
                s.aside = ref.take(s.id);
            else
                ref.put(ref.take(s.id), s.to);
            done.push_back(std::move(s));
        }
        std::vector<std::string> expected;
        ref.lines(ref.root, 0, expected);
        ASSERT_EQ(treeLines(*tree), expected);
        refreshIds();
    }
}

} // namespace treecommands_test
