// The info line's event controller: values made on request (through the installed factory or as
// plain values), shown from the event and enabled as its locks allow; edits become one undo step,
// for one event or a whole selection; values that cannot be taken show the event's value again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/ustringvalue.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mcontext.h"
#include "project/meventinfocontroller.h"
#include "project/mreplacecommand.h"
#include "project/tests/listsfixture.h"

namespace eventcontrollers_test {
namespace {

using Orvantide::IPtr;

// A track of seconds with notes [start, start + 1].
struct InfoProject {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MContext rootContext{root.get()};
    IPtr<MContext> context = IPtr<MContext>::adopt(new MContext(rootContext, track));
    std::vector<ListsNote*> notes;

    explicit InfoProject(const std::vector<double>& starts)
    {
        for (double start : starts)
            notes.push_back(addListsNote(track->getNode(), start, 1.0));
    }
    ~InfoProject() { MReplaceCommand::finishPending(); }

    GActionProcessor& history() { return root->getActionProcessor(); }
    std::string lastStep()
    {
        return history().topUndo() ? history().topUndo()->getDescription().getText() : "";
    }
};

void editFloat(UValue* value, float number)
{
    auto* floating = dynamic_cast<UFloatValue*>(value);
    ASSERT_NE(floating, nullptr);
    floating->setFloat(number);
    floating->sendChange();
}

} // namespace

TEST(EventInfoController, ValuesShowTheEventAndItsLocks)
{
    InfoProject project({});
    MPartEvent* note = addListsPart(project.track->getNode(), 2.0, 1.0);
    note->setName("Lead");
    note->addFlags(MEvent::kPositionLocked);
    MEventInfoController controller(note, project.context.get());
    EXPECT_EQ(controller.findValue("volume"), nullptr);
    auto* name = dynamic_cast<UStringValue*>(controller.findValue("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getText().getText(), "Lead");
    EXPECT_EQ(controller.findValue("name"), name) << "made once";
    auto* start = dynamic_cast<UFloatValue*>(controller.findValue("start"));
    auto* end = dynamic_cast<UFloatValue*>(controller.findValue(MEventInfoController::kEndName));
    ASSERT_TRUE(start && end);
    EXPECT_FLOAT_EQ(start->getFloat(), 2.0f);
    EXPECT_FLOAT_EQ(end->getFloat(), 3.0f);
    EXPECT_FALSE(start->isEnabled()) << "position locked";
    EXPECT_TRUE(end->isEnabled());
    EXPECT_EQ(controller.findValue("locked")->getValue(), 1);
    EXPECT_STREQ(MEventInfoController::getEditDescription(MEventInfoController::kLength), "Size Events");

    MEventInfoController empty;
    EXPECT_EQ(empty.findValue("name"), nullptr) << "no event, no values";
}

TEST(EventInfoController, EditsBecomeOneUndoStepOrShowTheOldValue)
{
    struct Case {
        const char* what;
        const char* value;
        float edited;
        bool positionLocked;
        double start; // afterwards
        double length;
        const char* step; // "" when no step is recorded
    };
    const Case cases[] = {
        {"a move", "start", 5.0f, false, 5.0, 1.0, "Move Events"},
        {"a new length", "length", 2.5f, false, 2.0, 2.5, "Size Events"},
        {"too short a length shows the old one", "length", 0.0001f, false, 2.0, 1.0, ""},
        {"a position lock refuses a move", "start", 5.0f, true, 2.0, 1.0, ""},
        {"a position lock takes a length", "length", 1.5f, true, 2.0, 1.5, "Size Events"},
    };
    for (const Case& row : cases) {
        InfoProject project({2.0});
        ListsNote* note = project.notes[0];
        if (row.positionLocked)
            note->addFlags(MEvent::kPositionLocked);
        MEventInfoController controller(note, project.context.get());
        UValue* value = controller.findValue(row.value);
        editFloat(value, row.edited);
        EXPECT_DOUBLE_EQ(note->getStart(), row.start) << row.what;
        EXPECT_NEAR(note->getLength(), row.length, 1e-6) << row.what;
        EXPECT_EQ(project.lastStep(), row.step) << row.what;
        EXPECT_NEAR(dynamic_cast<UFloatValue*>(value)->getFloat(),
                    std::string(row.value) == "start" ? row.start : row.length, 1e-6)
            << row.what << ": the value shows the event";
        if (*row.step) {
            project.history().undo();
            EXPECT_DOUBLE_EQ(note->getStart(), 2.0) << row.what;
            EXPECT_DOUBLE_EQ(note->getLength(), 1.0) << row.what;
        }
    }
}

TEST(EventInfoController, ASelectionMovesTogetherOrTakesOneValue)
{
    for (bool sameValue : {false, true}) {
        InfoProject project({2.0, 4.0, 7.0});
        MEventInfoController controller;
        std::vector<std::pair<MEvent*, MContext*>> selection;
        for (ListsNote* note : project.notes)
            selection.emplace_back(note, project.context.get());
        controller.setSelection(selection);
        MEventInfoController::setAllEventsSameValue(sameValue);
        editFloat(controller.findValue("start"), 3.0f);
        MEventInfoController::setAllEventsSameValue(false);
        const std::vector<double> expected =
            sameValue ? std::vector<double>{3, 3, 3} : std::vector<double>{3, 5, 8};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_DOUBLE_EQ(project.notes[i]->getStart(), expected[i])
                << "same value " << sameValue << " #" << i;
        EXPECT_EQ(project.history().countUndo(), 1);
    }
}

TEST(EventInfoController, AnEndOutsideTheSelectionsCommonRangeChangesNothing)
{
    InfoProject project({2.0, 4.0});
    MEventInfoController controller;
    controller.setSelection(
        {{project.notes[0], project.context.get()}, {project.notes[1], project.context.get()}});
    UValue* end = controller.findValue(MEventInfoController::kEndName);
    editFloat(end, 1.5f);
    EXPECT_DOUBLE_EQ(project.notes[0]->getLength(), 1.0) << "the shown note would end before its start";
    EXPECT_DOUBLE_EQ(project.notes[1]->getLength(), 1.0);
    EXPECT_EQ(project.history().countUndo(), 0);
    EXPECT_FLOAT_EQ(dynamic_cast<UFloatValue*>(end)->getFloat(), 3.0f) << "the old end shows again";
    editFloat(end, 2.5f);
    EXPECT_NEAR(project.notes[0]->getLength(), 0.5, 1e-9);
    EXPECT_NEAR(project.notes[1]->getLength(), 0.5, 1e-9) << "both ends move by the same difference";
    EXPECT_EQ(project.history().countUndo(), 1);
}

TEST(EventInfoController, MuteLockAndRenameNameTheirSteps)
{
    InfoProject project({});
    MPartEvent* note = addListsPart(project.track->getNode(), 1.0, 1.0);
    MEventInfoController controller(note, project.context.get());
    UValue* muted = controller.findValue("muted");
    muted->setValue(1);
    muted->sendChange();
    EXPECT_TRUE(note->hasFlag(MEvent::kMuted));
    EXPECT_EQ(project.lastStep(), "Mute Events");
    muted->setValue(0);
    muted->sendChange();
    EXPECT_FALSE(note->hasFlag(MEvent::kMuted));
    EXPECT_EQ(project.lastStep(), "Unmute Events");

    UValue* locked = controller.findValue("locked");
    locked->setValue(4);
    locked->sendChange();
    EXPECT_TRUE(note->hasFlag(MEvent::kOtherLocked));
    EXPECT_EQ(project.lastStep(), "Lock Event");
    auto* name = dynamic_cast<UStringValue*>(controller.findValue("name"));
    name->setText("Refused");
    name->sendChange();
    EXPECT_STRNE(note->getName() ? note->getName() : "", "Refused") << "the lock \"Other\" keeps the name";
    EXPECT_FALSE(name->isEnabled());

    locked->setValue(0);
    locked->sendChange();
    EXPECT_EQ(project.lastStep(), "Unlock Event");
    name->setText("Lead");
    name->sendChange();
    EXPECT_STREQ(note->getName(), "Lead");
    EXPECT_EQ(project.lastStep(), "Rename Events");
}

namespace {

int32_t s_made = 0;

IPtr<UValue> factory(int32_t tag)
{
    ++s_made;
    if (tag != MEventInfoController::kStart)
        return {};
    return IPtr<UValue>::adopt(new UFloatValue(0.0f, 100.0f));
}

} // namespace

TEST(EventInfoController, ValuesComeFromTheInstalledFactory)
{
    InfoProject project({1.0});
    MEventInfoController controller(project.notes[0], project.context.get());
    MEventInfoController::installValueFactory(factory);
    UValue* start = controller.findValue("start");
    UValue* name = controller.findValue("name");
    MEventInfoController::installValueFactory(nullptr);
    EXPECT_EQ(s_made, 2);
    ASSERT_NE(start, nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<UFloatValue*>(start)->getMaxFloat(), 100.0f);
    EXPECT_NE(name, nullptr) << "a plain value where the factory gives none";
    EXPECT_EQ(start->getTarget(), &controller);

    project.notes[0]->setStart(4.0);
    FMessage invalid("invalid");
    EXPECT_EQ(controller.notify(invalid), 1);
    EXPECT_FLOAT_EQ(dynamic_cast<UFloatValue*>(start)->getFloat(), 4.0f);
}

TEST(EventInfoController, TheLastHolderLetsTheEventDropItsController)
{
    InfoProject project({1.0});
    ListsNote* note = project.notes[0];
    auto* controller = new MEventInfoController(note, project.context.get());
    ASSERT_TRUE(note->attributes().setObject(MEvent::kControllerKey, controller, 1));
    controller->retain();
    controller->retain();
    controller->releaseController();
    EXPECT_EQ(note->getAttributes()->getObject(MEvent::kControllerKey), controller) << "one holder left";
    controller->releaseController();
    EXPECT_EQ(note->getAttributes()->getObject(MEvent::kControllerKey), nullptr);
}

} // namespace eventcontrollers_test
