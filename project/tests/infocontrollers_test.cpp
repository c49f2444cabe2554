#include <gtest/gtest.h>

#include <string>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "project/mcommand.h"
#include "project/mcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkereventcontroller.h"
#include "project/mmarkeridcommand.h"
#include "project/msettempocommand.h"
#include "project/mtempoevent.h"
#include "project/mtempoeventcontroller.h"
#include "project/mtempotypecommand.h"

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
    controller.refreshValue(MTempoEventController::kTagTempo, other.get(), nullptr);
    EXPECT_FLOAT_EQ(tempo->getFloat(), 140.0f);
    EXPECT_EQ(function->getValue(), 1) << "the tempo tag refreshes the tempo alone";
    controller.refreshValue(MEventInfoController::kAll, other.get(), nullptr);
    EXPECT_EQ(function->getValue(), 0);
}

TEST(TempoEventController, TempoEditsAreRangeCheckedAndFollowTheReference)
{
    auto event = tempoEvent(120.0f);
    MTempoEventController controller(event.get(), nullptr);
    auto* tempo = castTo<UFloatValue>(controller.findValue("tempo"));
    bool refused = false;

    tempo->setFloat(300.0f);
    EXPECT_FALSE(controller.makeCommand(MTempoEventController::kTagTempo, event.get(), nullptr, refused, nullptr,
                                        nullptr));
    EXPECT_TRUE(refused) << "300 and more is refused";

    refused = false;
    tempo->setFloat(0.5f);
    auto command = controller.makeCommand(MTempoEventController::kTagTempo, event.get(), nullptr, refused, nullptr,
                                          nullptr);
    ASSERT_TRUE(castTo<MSetTempoCommand>(command.get()));
    EXPECT_FALSE(refused);
    command->executeWithoutHistory();
    EXPECT_FLOAT_EQ(event->getTempo(), 1.0f) << "the command clamps to 1 BPM";

    // Several selected: +10 on the reference raises every event by 10.
    auto reference = tempoEvent(100.0f);
    auto follower = tempoEvent(80.0f);
    tempo->setFloat(110.0f);
    auto follow = controller.makeCommand(MTempoEventController::kTagTempo, follower.get(), nullptr, refused,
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
    EXPECT_FALSE(controller.makeCommand(MTempoEventController::kTagFunction, ramp.get(), nullptr, refused,
                                        reference.get(), nullptr));
    EXPECT_TRUE(refused);
    refused = false;
    auto command = controller.makeCommand(MTempoEventController::kTagFunction, reference.get(), nullptr, refused,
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

    EXPECT_STREQ(MMarkerEventController::getValueDescription(MMarkerEventController::kTagId), "Set ID");
    EXPECT_TRUE(MMarkerEventController::appliesToCurrentOnly(MMarkerEventController::kTagId));
    EXPECT_FALSE(MMarkerEventController::appliesToCurrentOnly(MEventInfoController::kAll));

    controller.refreshValue(MEventInfoController::kAll, range.get(), nullptr);
    EXPECT_EQ(id->getValue(), 3);
}

TEST(MarkerEventController, AnIdEditMakesAnIdCommandUnlessTheContextIsLocked)
{
    auto marker = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(1.0, 2));
    MMarkerEventController controller(marker.get(), nullptr);
    auto* id = castTo<UIntValue>(controller.findValue("id"));
    id->setValue(5);
    bool refused = false;
    auto command = controller.makeCommand(MMarkerEventController::kTagId, marker.get(), nullptr, refused,
                                          nullptr, nullptr);
    ASSERT_TRUE(castTo<MMarkerIdCommand>(command.get()));

    auto lockedOwner = IPtr<MMarkerEvent>::adopt(new MMarkerEvent(0.0, 1));
    lockedOwner->addFlags(0x8);
    MContext root(nullptr);
    MContext locked(root, lockedOwner.get());
    EXPECT_FALSE(controller.makeCommand(MMarkerEventController::kTagId, marker.get(), &locked, refused, nullptr,
                                        nullptr));
    auto tempo = tempoEvent(120.0f);
    EXPECT_FALSE(controller.makeCommand(MMarkerEventController::kTagId + 1, tempo.get(), nullptr, refused,
                                        nullptr, nullptr));
}

} // namespace infocontrollers_test
