// The project edit object's modes: what a submitted command does at once, what endEdit makes of the
// collected macro, and which mode switches are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/gactionprocessor.h"
#include "project/meditcontext.h"
#include "project/mtracklist.h"
#include "project/mmacrocommand.h"
#include "project/pprojectedit.h"
#include "project/tests/commandtestkit.h"
#include "project/tests/listsfixture.h"

namespace projectedit_test {
namespace {

using Log = std::vector<std::string>;

// What a plug-in holds: the object's own interface.
Orvantide::FUnknown* face(CmObject* object)
{
    return object;
}

} // namespace

TEST(ProjectEditModes, SubmitAndEndEditFollowTheMode)
{
    struct Case {
        int32_t mode;
        Log afterSubmit;
        Log afterEnd;
        int32_t steps;
    };
    const Case cases[] = {
        {PProjectEdit::kCollect, {}, {"x1", "x2"}, 1},
        {PProjectEdit::kExecuteAndCollect, {"x1", "x2"}, {"x1", "x2"}, 1},
        {PProjectEdit::kExecuteOnly, {"x1", "x2"}, {"x1", "x2"}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.mode);
        RootPtr root = makeListsRoot();
        Log log;
        PProjectEdit edit;
        ASSERT_EQ(edit.setMode(row.mode), Orvantide::kResultOk);
        EXPECT_EQ(edit.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
        EXPECT_EQ(edit.submit(new LogCommand(&log, 2)), Orvantide::kResultOk);
        EXPECT_EQ(log, row.afterSubmit);
        edit.endEdit(root.get(), "Edit");
        EXPECT_EQ(log, row.afterEnd) << "nothing runs twice";
        EXPECT_EQ(edit.getMacro(false), nullptr) << "the macro is gone after endEdit";
        GActionProcessor& history = root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), row.steps);
        if (row.steps > 0) {
            history.undo();
            EXPECT_EQ(log.back(), "u1") << "one step, undone last first";
        }
    }
}

TEST(ProjectEditModes, SwitchesAndBadArguments)
{
    struct Case {
        int32_t firstMode;
        int32_t nextMode;
        Orvantide::tresult expected;
    };
    const Case cases[] = {
        {PProjectEdit::kCollect, PProjectEdit::kExecuteAndCollect, Orvantide::kInvalidArgument},
        {PProjectEdit::kExecuteAndCollect, PProjectEdit::kCollect, Orvantide::kInvalidArgument},
        {PProjectEdit::kCollect, PProjectEdit::kExecuteOnly, Orvantide::kResultOk},
        {PProjectEdit::kCollect, PProjectEdit::kCollect, Orvantide::kResultOk},
        {PProjectEdit::kCollect, 3, Orvantide::kInvalidArgument},
        {PProjectEdit::kCollect, -1, Orvantide::kInvalidArgument},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.nextMode);
        Log log;
        PProjectEdit edit;
        ASSERT_EQ(edit.setMode(row.firstMode), Orvantide::kResultOk);
        ASSERT_EQ(edit.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
        EXPECT_EQ(edit.setMode(row.nextMode), row.expected);
    }
    PProjectEdit edit;
    EXPECT_EQ(edit.setMode(PProjectEdit::kExecuteAndCollect), Orvantide::kResultOk) << "free without a macro";
    EXPECT_EQ(edit.submit(nullptr), Orvantide::kInvalidArgument);
    RootPtr root = makeListsRoot();
    edit.endEdit(root.get(), "Nothing");
    EXPECT_EQ(root->getActionProcessor().countUndo(), 0) << "endEdit without an operation does nothing";

    // A macro left from the collecting mode is dropped, never run, once the mode is 2.
    Log log;
    PProjectEdit dropping;
    ASSERT_EQ(dropping.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
    ASSERT_EQ(dropping.setMode(PProjectEdit::kExecuteOnly), Orvantide::kResultOk);
    dropping.endEdit(root.get(), "Dropped");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root->getActionProcessor().countUndo(), 0);
}

TEST(ProjectEditObjects, RemoveAndMoveThroughContextsAndRefuseWrongArguments)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* first = addListsTrack(root->getNode(), root.get());
    MTrackEvent* second = addListsTrack(root->getNode(), root.get());
    MEvent* note = addListsNote(first->getNode(), 2.0);
    auto rootContext = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    auto trackContext = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(rootContext.get(), first));
    ASSERT_NE(dynamic_cast<MTrackList*>(rootContext->getNode()), nullptr);
    MDataNode* tracks = root->getNode();

    PProjectEdit edit;
    EXPECT_EQ(edit.removeObject(trackContext.get(), face(note)), Orvantide::kResultOk);
    EXPECT_EQ(edit.moveTrack(rootContext.get(), face(second), 0), Orvantide::kResultOk);
    // Wrong or missing arguments add nothing.
    EXPECT_EQ(edit.insertObject(trackContext.get(), face(second)), Orvantide::kInvalidArgument) << "not a track list";
    EXPECT_EQ(edit.removeObject(face(note), face(note)), Orvantide::kInvalidArgument) << "an event is no context";
    EXPECT_EQ(edit.removeObject(trackContext.get(), nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(edit.moveTrack(rootContext.get(), face(note), 0), Orvantide::kInvalidArgument) << "a note is no track";
    EXPECT_EQ(edit.moveTrack(trackContext.get(), face(second), 0), Orvantide::kInvalidArgument);
    EXPECT_EQ(edit.getMacro(false)->count(), 2);
    edit.endEdit(root.get(), "Edit");

    EXPECT_EQ(first->getNode()->getCount(), 0);
    EXPECT_EQ(tracks->getAt(0), second);
    root->getActionProcessor().undo();
    EXPECT_EQ(first->getNode()->getCount(), 1);
    EXPECT_EQ(tracks->getAt(0), first);

    PProjectEdit removal;
    EXPECT_EQ(removal.removeObject(rootContext.get(), face(second)), Orvantide::kResultOk);
    removal.endEdit(root.get(), "Remove Track");
    EXPECT_EQ(tracks->getCount(), 1);
    root->getActionProcessor().undo();
    EXPECT_EQ(tracks->getCount(), 2);
}

} // namespace projectedit_test
