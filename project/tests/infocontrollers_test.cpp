#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mcommand.h"
#include "project/mcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkereventcontroller.h"
#include "project/mmarkeridcommand.h"
#include "project/mmarkertrackevent.h"
#include "project/mroot.h"
#include "project/msettempocommand.h"
#include "project/mtempoevent.h"
#include "project/mtempoeventcontroller.h"
#include "project/mtempotypecommand.h"
#include "project/tests/listsfixture.h"

namespace infocontrollers_test {

using Orvantide::IPtr;

IPtr<MTempoEvent> tempoEvent(float bpm, int32_t type = 0)
{
    return IPtr<MTempoEvent>::adopt(new MTempoEvent(0.0, bpm, type));
}

TEST(TempoEventController, ValuesAreMadeOnRequestAndFilledFromTheEvent)
{
    auto event = tempoEvent(96.0f, 1);
    MTempoEventController controller(event.get(), nullptr);
    auto* tempo = castTo<UFloatValue>(controller.findValue("tempo"));
    auto* function = castTo<UIntValue>(controller.findValue("function"));
    ASSERT_NE(tempo, nullptr);
    ASSERT_NE(function, nullptr);
    EXPECT_FLOAT_EQ(tempo->getFloat(), 96.0f);
    EXPECT_EQ(function->getValue(), 1);
    EXPECT_EQ(tempo->getTag(), MTempoEventController::kTagTempo);
    EXPECT_EQ(tempo->getTarget(), &controller);
    EXPECT_EQ(controller.findValue("tempo"), tempo) << "made once";
    EXPECT_EQ(controller.findValue("volume"), nullptr);

    auto other = tempoEvent(140.0f, 0);
    controller.showValue(MTempoEventController::kTagTempo, other.get(), nullptr);
    EXPECT_FLOAT_EQ(tempo->getFloat(), 140.0f);
    EXPECT_EQ(function->getValue(), 1) << "the tempo tag refreshes the tempo alone";
    controller.showValue(MEventInfoController::kAll, other.get(), nullptr);
    EXPECT_EQ(function->getValue(), 0);
}

TEST(TempoEventController, TempoEditsAreRangeCheckedAndFollowTheReference)
{
    auto event = tempoEvent(120.0f);
    MTempoEventController controller(event.get(), nullptr);
    auto* tempo = castTo<UFloatValue>(controller.findValue("tempo"));
    bool refused = false;

    tempo->setFloat(300.0f);
    EXPECT_FALSE(controller.makeEditCommand(MTempoEventController::kTagTempo, event.get(), nullptr, refused, nullptr,
                                        nullptr));
    EXPECT_TRUE(refused) << "300 and more is refused";

    refused = false;
    tempo->setFloat(0.5f);
    auto command = controller.makeEditCommand(MTempoEventController::kTagTempo, event.get(), nullptr, refused, nullptr,
                                          nullptr);
    ASSERT_TRUE(castTo<MSetTempoCommand>(command.get()));
    EXPECT_FALSE(refused);
    command->executeWithoutHistory();
    EXPECT_FLOAT_EQ(event->getTempo(), 1.0f) << "the command clamps to 1 BPM";

    // Several selected: +10 on the reference raises every event by 10.
    auto reference = tempoEvent(100.0f);
    auto follower = tempoEvent(80.0f);
    tempo->setFloat(110.0f);
    auto follow = controller.makeEditCommand(MTempoEventController::kTagTempo, follower.get(), nullptr, refused,
                                         reference.get(), nullptr);
    ASSERT_TRUE(follow);
    follow->executeWithoutHistory();
    EXPECT_FLOAT_EQ(follower->getTempo(), 90.0f);
}

TEST(TempoEventController, ATypeOutsideJumpAndRampIsRefused)
{
    auto reference = tempoEvent(100.0f, 0);
    auto ramp = tempoEvent(100.0f, 1);
    MTempoEventController controller(reference.get(), nullptr);
    auto* function = castTo<UIntValue>(controller.findValue("function"));
    function->setValue(1);
    bool refused = false;
    EXPECT_FALSE(controller.makeEditCommand(MTempoEventController::kTagFunction, ramp.get(), nullptr, refused,
                                        reference.get(), nullptr));
    EXPECT_TRUE(refused);
    refused = false;
    auto command = controller.makeEditCommand(MTempoEventController::kTagFunction, reference.get(), nullptr, refused,
                                          reference.get(), nullptr);
    ASSERT_TRUE(castTo<MTempoTypeCommand>(command.get()));
    command->executeWithoutHistory();
    EXPECT_EQ(reference->getType(), 1);
}

TEST(InfoControllers, RegisterForTheirEventClassesOnly)
{
    FComponentRegistry registry;
    MTempoEventController::registerController(registry);
    MMarkerEventController::registerController(registry);
    auto tempo = tempoEvent(120.0f);
    auto marker = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(1.0, 1));
    struct Case {
        const char* category;
        const char* name;
        CmObject* context;
        const char* made;
    };
    const Case cases[] = {
        {"EventController", "MTempoEvent", tempo.get(), "MTempoEventController"},
        {"MultiEventController", "MTempoEvent", tempo.get(), "MTempoEventController"},
        {"EventController", "MTempoEvent", marker.get(), nullptr},
        {"EventController", "MMarkerEvent", marker.get(), "MMarkerEventController"},
        {"MultiEventController", "MMarkerEvent", marker.get(), "MMarkerEventController"},
        {"MultiEventController", "MMarkerEvent", tempo.get(), nullptr},
    };
    for (const Case& c : cases) {
        auto made = registry.createInstance(c.context, c.category, c.name);
        if (c.made) {
            ASSERT_TRUE(made) << c.category << " " << c.name;
            EXPECT_STREQ(made->getClassName(), c.made);
        } else {
            EXPECT_FALSE(made) << c.category << " " << c.name;
        }
    }
}

TEST(MarkerEventController, IdValueTemplateAndConditions)
{
    auto position = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(1.0, 7));
    auto range = IPtr<MRangeMarkerEvent>::adopt(new MRangeMarkerEvent(1.0, 2.0, 3));
    MMarkerEventController controller(position.get(), nullptr);
    EXPECT_EQ(controller.getViewTemplateName(), "MarkerInfoView");
    EXPECT_EQ(MMarkerEventController().getViewTemplateName(), "MarkerInfoView");
    auto* id = castTo<UIntValue>(controller.findValue("id"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->getValue(), 7);
    id->setValue(20000);
    EXPECT_EQ(id->getValue(), 10000) << "the value limits the ID";
    id->setValue(0);
    EXPECT_EQ(id->getValue(), 1);

    EXPECT_TRUE(controller.checkCondition("zerolength"));
    EXPECT_FALSE(controller.checkCondition("displayOnly"));
    EXPECT_FALSE(controller.checkCondition("other"));
    position->addFlags(MEvent::kRecord);
    EXPECT_TRUE(controller.checkCondition("displayOnly")) << "not free for editing";
    position->clearFlags(MEvent::kRecord);

    MMarkerEventController ranges(range.get(), nullptr);
    EXPECT_FALSE(ranges.checkCondition("zerolength"));

    EXPECT_STREQ(controller.getValueDescription(MMarkerEventController::kTagId), "Set ID");
    EXPECT_TRUE(controller.appliesToCurrentOnly(MMarkerEventController::kTagId));
    EXPECT_FALSE(controller.appliesToCurrentOnly(MEventInfoController::kAll));

    controller.showValue(MEventInfoController::kAll, range.get(), nullptr);
    EXPECT_EQ(id->getValue(), 3);
}

TEST(MarkerEventController, AnIdEditMakesAnIdCommandUnlessTheContextIsLocked)
{
    auto marker = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(1.0, 2));
    MMarkerEventController controller(marker.get(), nullptr);
    auto* id = castTo<UIntValue>(controller.findValue("id"));
    id->setValue(5);
    bool refused = false;
    auto command = controller.makeEditCommand(MMarkerEventController::kTagId, marker.get(), nullptr, refused,
                                          nullptr, nullptr);
    ASSERT_TRUE(castTo<MMarkerIdCommand>(command.get()));

    auto lockedOwner = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(0.0, 1));
    lockedOwner->addFlags(0x8);
    MContext root(nullptr);
    MContext locked(root, lockedOwner.get());
    EXPECT_FALSE(controller.makeEditCommand(MMarkerEventController::kTagId, marker.get(), &locked, refused, nullptr,
                                        nullptr));
    auto tempo = tempoEvent(120.0f);
    EXPECT_FALSE(controller.makeEditCommand(MMarkerEventController::kTagId + 1, tempo.get(), nullptr, refused,
                                        nullptr, nullptr));
}

// A track of a project holding the events the controllers edit, so that edits become undo steps.
struct EditedTrack {
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MContext rootContext{root.get()};
    IPtr<MContext> context = IPtr<MContext>::adopt(new MContext(rootContext, track));

    template <class Event> Event* add(Event* event)
    {
        EXPECT_TRUE(track->getNode()->insert(event));
        return event;
    }
    int32_t steps() { return root->getActionProcessor().countUndo(); }
};

// What the user types into a value reaches the controller of the event's kind through the info
// controller's update, as one edit.
TEST(TempoEventController, UserEditsOfTempoAndFunctionReachTheController)
{
    EditedTrack project;
    MTempoEvent* shown = project.add(new MTempoEvent(0.0, 100.0f, 0));
    MTempoEvent* other = project.add(new MTempoEvent(1920.0, 80.0f, 0));
    MTempoEventController controller;
    controller.setSelection({{shown, project.context.get()}, {other, project.context.get()}});
    auto* tempo = castTo<UFloatValue>(controller.findValue("tempo"));
    auto* function = castTo<UIntValue>(controller.findValue("function"));
    ASSERT_TRUE(tempo && function);

    tempo->setFloat(110.0f);
    tempo->sendChange();
    EXPECT_NEAR(shown->getTempo(), 110.0f, 1e-3);
    EXPECT_NEAR(other->getTempo(), 90.0f, 1e-3) << "the selection follows by the difference";
    EXPECT_EQ(project.steps(), 1);

    tempo->setFloat(400.0f);
    tempo->sendChange();
    EXPECT_NEAR(shown->getTempo(), 110.0f, 1e-3) << "refused";
    EXPECT_NEAR(tempo->getFloat(), 110.0f, 1e-3) << "the value shows the event again";
    EXPECT_EQ(project.steps(), 1);

    function->setValue(1);
    function->sendChange();
    EXPECT_EQ(shown->getType(), 1);
    EXPECT_EQ(other->getType(), 1);
    EXPECT_EQ(project.steps(), 2);
}

TEST(MarkerEventController, AUserEditOfTheIdChangesTheShownMarkerOnly)
{
    runStartupFunctions();
    const IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto* track = castTo<MMarkerTrackEvent>(root->getMarkerTrack());
    ASSERT_NE(track, nullptr);
    MContext rootContext(root.get());
    const auto context = IPtr<MContext>::adopt(new MContext(rootContext, track));
    auto* shown = new MMarkerEvent(1.0, 2);
    auto* other = new MMarkerEvent(2.0, 3);
    ASSERT_TRUE(track->getNode()->insert(shown));
    ASSERT_TRUE(track->getNode()->insert(other));
    MMarkerEventController controller;
    controller.setSelection({{shown, context.get()}, {other, context.get()}});
    auto* id = castTo<UIntValue>(controller.findValue("id"));
    ASSERT_NE(id, nullptr);
    id->setValue(7);
    id->sendChange();
    EXPECT_EQ(shown->getMarkerId(), 7);
    EXPECT_EQ(other->getMarkerId(), 3) << "an ID edit never spreads over the selection";
    ASSERT_NE(root->getActionProcessor().topUndo(), nullptr);
    EXPECT_STREQ(root->getActionProcessor().topUndo()->getDescription().getText(), "Set ID");
}

TEST(InfoControllers, TheStartUpHasAStepForEach)
{
    std::vector<std::string> names;
    if (const auto& list = FStartupList<FInitializer>::list())
        for (const FInitializer* record : *list)
            names.emplace_back(record->getName() ? record->getName() : "");
    for (const char* name : {"MTempoEventController", "MMarkerEventController"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace infocontrollers_test
