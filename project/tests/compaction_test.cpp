// Compacting executed macros: insert/remove pairs of one object in one container cancel with what
// acts on the object between them, empty nested macros go, an edit without net effect leaves no undo
// step, and an object put back into the project outlives the commands taken out. Also the empty macro.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "project/gactionprocessor.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/tests/listsfixture.h"

namespace compaction_test {
namespace {

using Orvantide::IPtr;
using Names = std::vector<std::string>;

struct CompactProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MTrackEvent* other = addListsTrack(root->getNode(), root.get());
    MEvent* existing = addListsNote(track->getNode(), 10.0, 2.0);
    IPtr<ListsNote> fresh = IPtr<ListsNote>::adopt(new ListsNote(20.0, 2.0));
};

Names namesOf(const MMacroCommand& macro)
{
    Names names;
    for (int32_t i = 0; i < macro.count(); ++i) {
        MCommand* child = macro.at(i);
        if (child->isA(MMacroCommand::kClassName))
            for (const std::string& name : namesOf(*static_cast<MMacroCommand*>(child)))
                names.push_back("+" + name);
        else
            names.emplace_back(child->getClassName());
    }
    return names;
}

} // namespace

TEST(MacroCompaction, PairsCancelWithWhatActsOnTheirObject)
{
    struct Case {
        const char* what;
        std::function<void(CompactProject&, MMacroCommand&)> build;
        Names left;
        double existingStart;
    };
    const Case cases[] = {
        {"insert, move and remove of a new object leave nothing",
         [](CompactProject& p, MMacroCommand& m) {
             MDataNode* node = p.track->getNode();
             m.addCommand(new MInsertCommand(p.fresh.get(), node));
             m.addCommand(new MMoveInsideCommand(p.fresh.get(), node, 25.0, 0, -1));
             auto* nested = new MMacroCommand;
             nested->addCommand(new MRemoveCommand(p.fresh.get(), node));
             m.addCommand(nested);
         },
         {},
         10.0},
        {"remove then insert of an object in the project leaves nothing",
         [](CompactProject& p, MMacroCommand& m) {
             MDataNode* node = p.track->getNode();
             m.addCommand(new MRemoveCommand(p.existing, node));
             m.addCommand(new MInsertCommand(p.existing, node));
         },
         {},
         10.0},
        {"two containers do not pair",
         [](CompactProject& p, MMacroCommand& m) {
             m.addCommand(new MRemoveCommand(p.existing, p.track->getNode()));
             m.addCommand(new MInsertCommand(p.existing, p.other->getNode()));
         },
         {"MRemoveCommand", "MInsertCommand"},
         10.0},
        {"insert, remove, insert: the third stays",
         [](CompactProject& p, MMacroCommand& m) {
             MDataNode* node = p.track->getNode();
             m.addCommand(new MInsertCommand(p.fresh.get(), node));
             m.addCommand(new MRemoveCommand(p.fresh.get(), node));
             m.addCommand(new MInsertCommand(p.fresh.get(), node));
             m.addCommand(new MMoveInsideCommand(p.existing, node, 11.0, 0, -1));
         },
         {"MInsertCommand", "MMoveInsideCommand"},
         11.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CompactProject project;
        auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
        test.build(project, *macro);
        ASSERT_TRUE(macro->perform("Edit", project.root.get()));
        GActionProcessor& history = project.root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), 1);
        compactMacro(macro.get());
        EXPECT_EQ(namesOf(*macro), test.left);
        EXPECT_EQ(history.countUndo(), test.left.empty() ? 0 : 1) << "an edit without net effect leaves no step";
        macro = nullptr;
        history.clearHistory();
        // The object in the project is still whole once the commands are gone.
        EXPECT_EQ(project.existing->getStart(), test.existingStart);
    }
}

TEST(MacroCompaction, AnUndoneMacroKeepsItsStep)
{
    CompactProject project;
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    MDataNode* node = project.track->getNode();
    macro->addCommand(new MRemoveCommand(project.existing, node));
    macro->addCommand(new MInsertCommand(project.existing, node));
    ASSERT_TRUE(macro->perform("Edit", project.root.get()));
    GActionProcessor& history = project.root->getActionProcessor();
    history.undo();
    compactMacro(macro.get());
    EXPECT_EQ(macro->count(), 0);
    EXPECT_EQ(history.countRedo(), 1) << "no root is looked up for a macro that is not done";
}

TEST(MacroCompaction, AnEmptyMacroIsNotUndoable)
{
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    macro->execute();
    EXPECT_FALSE(macro->hasFlag(MCommand::kUndoable));
}

} // namespace compaction_test
