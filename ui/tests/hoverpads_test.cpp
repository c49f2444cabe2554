// Hover pads: one hovered pad at a time, moving straight from pad to pad, the 75 ms delay, the
// modifier-only option, and the wheel left to others.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/funknown.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/uhoverpad.h"
#include "ui/window/ucontroller.h"

namespace hoverpads_test {

using Orvantide::IPtr;

constexpr int64_t kMs = 1000000;

// Records, at each change of the watched value, what another value holds.
class Witness : public CmObject {
public:
    Witness(UValue* watched, UValue* other) : m_watched(watched), m_other(other) { watched->addDependent(this); }
    ~Witness() override { m_watched->removeDependent(this); }
    void update(CmObject* sender, int32_t message) override
    {
        if (sender == m_watched && message == UValue::kMessageChanged)
            seen.push_back({m_watched->getValue(), m_other->getValue()});
    }
    std::vector<std::pair<int32_t, int32_t>> seen;

private:
    UValue* m_watched;
    UValue* m_other;
};

class HoverPads : public ::testing::Test {
protected:
    HoverPads() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "HoverPads";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        drain();
    }
    ~HoverPads() override { UHoverPad::setHoveredPad(nullptr); }

    IPtr<UHoverPad> pad(uint32_t options, const URect& frame = URect(0, 0, 50, 50))
    {
        auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
        value->setFlagBit12(true);
        return IPtr<UHoverPad>::adopt(new UHoverPad(frame, value.get(), options));
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    void wait(int32_t ms)
    {
        clock.advance(ms * kMs);
        drain();
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(HoverPads, PadToPadNeverShowsTwoHovered)
{
    auto a = pad(0);
    auto b = pad(0);
    Witness witness(b->getValueObject(), a->getValueObject());
    EXPECT_TRUE(a->updateCursor({5, 5}));
    EXPECT_EQ(a->getValue(), 1);
    EXPECT_EQ(UHoverPad::hoveredPad(), a.get());
    EXPECT_TRUE(b->updateCursor({5, 5}));
    EXPECT_EQ(a->getValue(), 0);
    EXPECT_EQ(b->getValue(), 1);
    ASSERT_EQ(witness.seen.size(), 1u);
    EXPECT_EQ(witness.seen[0], std::make_pair(1, 0)) << "A was already 0 when B turned 1";
    EXPECT_TRUE(b->onMouseLeave({60, 5}));
    EXPECT_EQ(b->getValue(), 0);
    EXPECT_EQ(UHoverPad::hoveredPad(), nullptr);
    EXPECT_FALSE(a->isInteractive());
}

TEST_F(HoverPads, DelayedPadsWaitSeventyFiveMilliseconds)
{
    struct Case {
        const char* what;
        platform::Point mouse;
        bool leaveEarly;
        int32_t expected;
    } cases[] = {
        {"resting inside hovers", {10, 10}, false, 1},
        {"left within 75 ms never hovers", {10, 10}, true, 0},
        {"mouse outside at the end: no hover", {80, 80}, false, 0},
    };
    for (const Case& c : cases) {
        auto delayed = pad(UHoverPad::kDelayed);
        display.setMousePosition(c.mouse);
        EXPECT_TRUE(delayed->updateCursor({10, 10}));
        EXPECT_TRUE(delayed->isWaiting()) << c.what;
        wait(74);
        EXPECT_EQ(delayed->getValue(), 0) << c.what;
        if (c.leaveEarly) {
            EXPECT_TRUE(delayed->onMouseLeave({80, 80}));
        }
        wait(1);
        wait(75);
        EXPECT_EQ(delayed->getValue(), c.expected) << c.what;
        EXPECT_FALSE(delayed->isWaiting()) << c.what;
        UHoverPad::setHoveredPad(nullptr);
    }
}

TEST_F(HoverPads, ModifierOnlyPadsFollowTheKeys)
{
    auto keyed = pad(UHoverPad::kModifierOnly);
    display.setModifiers(0);
    EXPECT_TRUE(keyed->updateCursor({5, 5}));
    EXPECT_EQ(keyed->getValue(), 0);
    for (uint32_t modifier : {platform::kModShift, platform::kModCtrl, platform::kModAlt}) {
        display.setModifiers(modifier);
        EXPECT_TRUE(keyed->updateCursor({5, 5}));
        EXPECT_EQ(keyed->getValue(), 1) << modifier;
        display.setModifiers(0);
        EXPECT_TRUE(keyed->onMouseMove({6, 6}));
        EXPECT_EQ(keyed->getValue(), 0) << modifier << ": dropped on the next move";
    }
    display.setModifiers(platform::kModShift);
    (void)keyed->onMouseDown({5, 5});
    EXPECT_EQ(keyed->getValue(), 1);
}

TEST_F(HoverPads, WheelIsNotHandledAndForeignTimersAreNotSteps)
{
    auto plain = pad(UHoverPad::kDelayed);
    FMessage wheel("Wheel");
    EXPECT_EQ(plain->notify(wheel), 0);
    FMessage foreign("Timer");
    foreign.setObjectArg("Timer", plain.get());
    EXPECT_EQ(plain->notify(foreign), 0);
    EXPECT_EQ(plain->getValue(), 0);
}

TEST_F(HoverPads, DestroyingAWaitingPadRemovesItsTimer)
{
    {
        auto delayed = pad(UHoverPad::kDelayed);
        display.setMousePosition({10, 10});
        EXPECT_TRUE(delayed->updateCursor({10, 10}));
    }
    wait(100);   // no timer may reach the freed pad (the sanitizer watches)
    EXPECT_EQ(UHoverPad::hoveredPad(), nullptr);
}

} // namespace hoverpads_test
