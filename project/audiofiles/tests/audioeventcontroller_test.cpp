#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/ustringvalue.h"
#include "project/audio/audiomemorystream.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioeventcontroller.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcommand.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mrelativetimevalue.h"
#include "project/pdbvalue.h"

namespace audioeventcontroller_test {

namespace {

using Orvantide::IPtr;

class AudioEventControllers : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
        ASSERT_TRUE(memory->setFrameCount(10000));
        clip = IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
        clip->setName("Take 1");
        context = IPtr<MContext>::adopt(new MContext(nullptr, track.get()));
    }

    MAudioEvent* add(double start, float volume, double fadeIn = 0.0)
    {
        auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
        event->setStart(start);
        event->setLength(4000.0);
        EXPECT_TRUE(event->setVolume(volume));
        EXPECT_TRUE(event->setFadeInLength(fadeIn));
        MAudioEvent* raw = event.get();
        EXPECT_TRUE(track->insert(event.take()));
        return raw;
    }

    // The edit of one value across the selection as the controller does it: every command made
    // first, then all run.
    void applyToSelection(MAudioEventController& controller, int32_t tag, MAudioEvent* master,
                          std::initializer_list<MAudioEvent*> events)
    {
        std::vector<IPtr<MCommand>> commands;
        for (MAudioEvent* event : events) {
            bool error = true;
            commands.push_back(controller.makeEditCommand(tag, event, context.get(), error, master, context.get()));
            EXPECT_FALSE(error);
        }
        for (auto& command : commands)
            if (command)
                command->execute();
    }

    IPtr<MListNode> track = IPtr<MListNode>::adopt(new MListNode("Track"));
    IPtr<PAudioClip> clip;
    IPtr<MContext> context;
};

} // namespace

TEST_F(AudioEventControllers, RegisterForAudioEventsOnly)
{
    FComponentRegistry registry;
    MAudioEventController::registerController(registry);
    MAudioEvent* event = add(0.0, 1.0f);
    CmObject other;
    for (const char* category : {"EventController", "MultiEventController"}) {
        auto made = registry.createInstance(event, category, "MAudioEvent");
        ASSERT_TRUE(made) << category;
        EXPECT_STREQ(made->getClassName(), "MAudioEventController");
        EXPECT_FALSE(registry.createInstance(&other, category, "MAudioEvent")) << category;
    }
}

TEST_F(AudioEventControllers, VolumeMovesEachEventFromItsOwnLevel)
{
    MAudioEvent* master = add(0.0, 1.0f);
    MAudioEvent* half = add(5.0, 0.5f);
    MAudioEvent* silent = add(10.0, 0.0f);
    MAudioEventController controller;
    controller.setSelection({{master, context.get()}, {half, context.get()}, {silent, context.get()}});
    auto* volume = dynamic_cast<PDbValue*>(controller.findValue("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getFloat(), 0.0f);
    EXPECT_STREQ(controller.getValueDescription(MAudioEventController::kVolume), "Set Volume");

    volume->setFloat(3.0f);
    applyToSelection(controller, MAudioEventController::kVolume, master, {master, half, silent});
    EXPECT_NEAR(PDbValue::gainToDb(master->getVolume()), 3.0, 1e-4);
    EXPECT_NEAR(PDbValue::gainToDb(half->getVolume()), PDbValue::gainToDb(0.5) + 3.0, 1e-4);
    EXPECT_EQ(silent->getVolume(), 0.0f);

    // A silent event shows -1000 dB, which the value's range limits to -60.
    MAudioEventController single(silent, context.get());
    auto* shown = dynamic_cast<PDbValue*>(single.findValue("volume"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getFloat(), -60.0f);
}

TEST_F(AudioEventControllers, FadesStayWithinTheEvent)
{
    MAudioEvent* master = add(0.0, 1.0f, 1000.0);
    MAudioEvent* other = add(5.0, 1.0f, 200.0);
    MAudioEventController controller(master, context.get());
    auto* fadeIn = dynamic_cast<MRelativeTimeValue*>(controller.findValue("fadeIn"));
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->getLength(), 1000.0);

    struct Case {
        double entered, shown;
    };
    for (const Case& c : {Case{9000.0, 4000.0}, Case{-5.0, 0.0}, Case{1200.0, 1200.0}}) {
        fadeIn->setLength(c.entered);
        applyToSelection(controller, MAudioEventController::kFadeIn, nullptr, {master});
        EXPECT_EQ(fadeIn->getLength(), c.shown) << c.entered;
        EXPECT_EQ(master->getFadeInLength(), c.shown) << c.entered;
    }

    // Relative: the other event's fade grows by the master's difference (1200 -> 1500).
    fadeIn->setLength(1500.0);
    applyToSelection(controller, MAudioEventController::kFadeIn, master, {other, master});
    EXPECT_EQ(other->getFadeInLength(), 500.0);
    EXPECT_EQ(master->getFadeInLength(), 1500.0);

    // A muted event's fades are left alone.
    other->addFlags(MEvent::kMuted);
    applyToSelection(controller, MAudioEventController::kFadeIn, nullptr, {other});
    EXPECT_EQ(other->getFadeInLength(), 500.0);
}

TEST_F(AudioEventControllers, FineTuneKeepsTheSemitonesAndMovesTheCents)
{
    MAudioEvent* master = add(0.0, 1.0f);
    MAudioEvent* other = add(5.0, 1.0f);
    ASSERT_TRUE(other->setPitchFactor(std::pow(2.0, 2.0 / 12.0) * std::pow(2.0, 10.0 / 1200.0)));
    MAudioEventController controller(master, context.get());
    auto* tune = dynamic_cast<UIntDefValue*>(controller.findValue("tune"));
    ASSERT_NE(tune, nullptr);
    tune->setValue(20);
    applyToSelection(controller, MAudioEventController::kTune, master, {master, other});
    EXPECT_NEAR(master->getPitchFactor(), std::pow(2.0, 20.0 / 1200.0), 1e-12);
    EXPECT_NEAR(other->getPitchFactor(), std::pow(2.0, 30.0 / 1200.0) * std::pow(2.0, 2.0 / 12.0), 1e-12);
}

TEST_F(AudioEventControllers, IndependentLocksTheClipsTranspositionAndFollowUnlocksIt)
{
    MAudioEvent* event = add(0.0, 1.0f);
    MAudioEventController controller(event, context.get());
    UValue* follow = controller.findValue("followGlobalTranspose");
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->getValue(), 1);
    follow->setValue(0);
    applyToSelection(controller, MAudioEventController::kFollowGlobalTranspose, nullptr, {event});
    EXPECT_TRUE(clip->isTransposeLocked());
    follow->setValue(1);
    applyToSelection(controller, MAudioEventController::kFollowGlobalTranspose, nullptr, {event});
    EXPECT_FALSE(clip->isTransposeLocked());
}

TEST_F(AudioEventControllers, TheClipsNameAsDescriptionClearsIt)
{
    MAudioEvent* event = add(0.0, 1.0f);
    event->setDescription("Verse");
    MAudioEventController controller(event, context.get());
    auto* name = dynamic_cast<UStringValue*>(controller.findValue("eventName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getText().getText(), "Verse");
    name->setText("Take 1");
    applyToSelection(controller, MAudioEventController::kEventName, nullptr, {event});
    EXPECT_EQ(event->getDescription(), nullptr);
    controller.showValue(MEventInfoController::kAll, event, context.get());
    EXPECT_STREQ(name->getText().getText(), "Take 1");

    // Nothing for an event of another kind or under a locked owner.
    event->addFlags(MEvent::kOtherLocked);
    name->setText("Chorus");
    applyToSelection(controller, MAudioEventController::kEventName, nullptr, {event});
    EXPECT_EQ(event->getDescription(), nullptr);
}

} // namespace audioeventcontroller_test
