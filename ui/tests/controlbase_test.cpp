// The control base: binding and rebinding values (also when a value dies under its controls), the
// enabled state and the focus, the wheel rules, reset to default through the edit-modifier pool,
// and how a control is named for the user.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/uintvalue.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/control/ucontrol.h"

namespace controlbase_test {

using Orvantide::Point;

// Focus, buttons and modifiers as a test sets them; no window.
class FakeHost : public UViewHost {
public:
    FakeHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~FakeHost() override { UView::setHost(m_previous); }

    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override { focus = view; }
    uint32_t lastButtons() const override { return buttons; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return false; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return false; }
    uint32_t modifiers() const override { return mods; }

    UView* focus = nullptr;
    uint32_t buttons = 1;
    uint32_t mods = 0;

private:
    UViewHost* m_previous;
};

// Counts what the value sends and answers "Get Value Name".
class Target : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == 1)
            sent.push_back(static_cast<UValue*>(sender)->getValue());
    }
    int32_t notify(FMessage& message) override
    {
        if (!message.hasName("Get Value Name") || name.empty())
            return 0;
        *static_cast<CmString*>(message.getObjectArg("String")) = name.c_str();
        return 1;
    }
    std::vector<int32_t> sent;
    std::string name;
};

TEST(ControlBase, BindsAFreshValueWhenGivenNone)
{
    FakeHost host;
    UControl control(URect{0, 0, 10, 10}, "c", nullptr);
    EXPECT_EQ(control.getValue(), 0);
    EXPECT_EQ(control.getMin(), 0);
    EXPECT_EQ(control.getMax(), 100);
    EXPECT_TRUE(control.isEnabled());

    UControl ranged(URect{0, 0, 10, 10}, "r", 7, 5, 9);
    EXPECT_EQ(ranged.getValue(), 7);
    ranged.setValueObject(nullptr);
    EXPECT_EQ(ranged.getMax(), 100);
}

TEST(ControlBase, ValueDestroyedUnderTwoControlsRebindsBoth)
{
    FakeHost host;
    std::optional<UIntValue> value(std::in_place, 0, 10);
    value->setValue(4);
    UControl a(URect{0, 0, 10, 10}, "a", &*value);
    UControl b(URect{0, 0, 10, 10}, "b", &*value);
    ASSERT_EQ(a.getValueObject(), &*value);
    value.reset();
    for (UControl* control : {&a, &b}) {
        ASSERT_NE(control->getValueObject(), nullptr);
        EXPECT_EQ(control->getValue(), 0);
        EXPECT_EQ(control->getMax(), 100);
    }
    EXPECT_NE(a.getValueObject(), b.getValueObject());
    // Each new value is the control's own: changing one leaves the other.
    a.setValue(9);
    EXPECT_EQ(b.getValue(), 0);
}

TEST(ControlBase, DisablingTheFocusedControlsValueTakesTheFocus)
{
    FakeHost host;
    UIntValue value(0, 10);
    value.setFlagBit12(true);
    UControl focused(URect{0, 0, 10, 10}, "f", &value);
    UControl other(URect{0, 0, 10, 10}, "o", nullptr);
    host.focus = &focused;

    value.setEnabled(false);
    EXPECT_EQ(host.focus, nullptr);
    EXPECT_FALSE(focused.isEnabled());
    EXPECT_FALSE(focused.UView::isEnabled()) << "the view mirrors its value";

    host.focus = &other;
    value.setEnabled(true);
    EXPECT_EQ(host.focus, &other);
    EXPECT_TRUE(focused.UView::isEnabled());
}

TEST(ControlBase, WheelFollowsAxisModeRangeAndShift)
{
    FakeHost host;
    struct Case {
        const char* name;
        int64_t axis;
        int32_t mode;
        int32_t maximum;
        int32_t initial;
        int64_t distance;
        uint32_t modifiers;
        bool enabled;
        bool steps;
        int32_t answer;
        int32_t after;
    };
    const Case cases[] = {
        {"axis 2 consumed", 2, UValue::kModeNumeric, 10, 5, 3, 0, true, false, 1, 5},
        {"small range steps up", 0, UValue::kModeNumeric, 10, 5, 3, 0, true, false, 1, 6},
        {"small range steps down", 0, UValue::kModeNumeric, 10, 5, -3, 0, true, false, 1, 4},
        {"small range stops at the end", 0, UValue::kModeNumeric, 10, 10, 3, 0, true, false, 1, 10},
        {"large range moves 0.03", 0, UValue::kModeNumeric, 1000, 500, 3, 0, true, false, 1, 530},
        {"Shift moves 0.006", 0, UValue::kModeNumeric, 1000, 500, 3, 1, true, false, 1, 506},
        {"clamped at the top", 0, UValue::kModeNumeric, 1000, 990, 3, 0, true, false, 1, 1000},
        {"clamped at the bottom", 0, UValue::kModeNumeric, 1000, 10, -3, 0, true, false, 1, 0},
        {"mode 4 inverts", 0, UValue::kModeNumericParameter, 1000, 500, 3, 0, true, false, 1, 470},
        {"step flag steps", 0, UValue::kModeNumeric, 1000, 500, 3, 0, true, true, 1, 501},
        {"mode 1 not handled", 0, UValue::kModeTwoState, 1000, 500, 3, 0, true, false, 0, 500},
        {"disabled not handled", 0, UValue::kModeNumeric, 1000, 500, 3, 0, false, false, 0, 500},
    };
    for (const Case& c : cases) {
        UIntValue value(0, c.maximum);
        value.setValue(c.initial);
        value.setMode(c.mode);
        value.setEnabled(c.enabled);
        value.setFlagBit15(c.steps);
        Target target;
        value.setTarget(&target, 1, false);
        UControl control(URect{0, 0, 10, 10}, "w", &value);
        host.mods = c.modifiers;
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Distance", c.distance);
        if (c.axis)
            wheel.setInt64Arg("Axis", c.axis);
        EXPECT_EQ(control.notify(wheel), c.answer) << c.name;
        EXPECT_EQ(value.getValue(), c.after) << c.name;
        EXPECT_FALSE(value.isEditing()) << c.name;
        if (c.after != c.initial) {
            ASSERT_FALSE(target.sent.empty()) << c.name;
            EXPECT_EQ(target.sent.back(), c.after) << c.name;
        }
    }
    UControl control(URect{0, 0, 10, 10}, "m", nullptr);
    FMessage other("Timer");
    EXPECT_EQ(control.notify(other), 0);
}

// Saves and restores the live pool's word for the reset action.
class ResetToDefault : public ::testing::Test {
protected:
    void SetUp() override
    {
        UControl::registerEditModifiers();
        m_saved = pool().getModifiers("Controls", "Reset to Default Value");
    }
    void TearDown() override { pool().findGroup("Controls")->setModifiers("Reset to Default Value", m_saved); }
    static GEditModifierPool& pool() { return GEditModifierPool::live(); }

    FakeHost host;

private:
    int32_t m_saved = 0;
};

TEST_F(ResetToDefault, FollowsThePoolsModifiers)
{
    struct Case {
        const char* name;
        int32_t poolWord;
        uint32_t held;
        uint32_t buttons;
        bool resets;
    };
    const Case cases[] = {
        {"Ctrl by default", 4, 4, 1, true},
        {"Alt while the pool says Ctrl", 4, 2, 1, false},
        {"Ctrl+Shift is not Ctrl", 4, 5, 1, false},
        {"secondary button", 4, 4, 4, false},
        {"Alt once the pool says Alt", 2, 2, 1, true},
        {"Ctrl once the pool says Alt", 2, 4, 1, false},
        {"no modifier assigned", 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        pool().findGroup("Controls")->setModifiers("Reset to Default Value", c.poolWord);
        host.mods = c.held;
        host.buttons = c.buttons;
        UControl control(URect{0, 0, 10, 10}, "k", 80, 0, 100, 25);
        Target target;
        control.setTarget(&target, 3);
        EXPECT_EQ(control.checkResetToDefault(), c.resets) << c.name;
        EXPECT_EQ(control.getValue(), c.resets ? 25 : 80) << c.name;
        EXPECT_EQ(target.sent, c.resets ? std::vector<int32_t>{25} : std::vector<int32_t>{}) << c.name;
    }
}

TEST_F(ResetToDefault, ValueWithoutDefaultGoesOnWithTheClick)
{
    host.mods = 4;
    UControl control(URect{0, 0, 10, 10}, "k", 80, 0, 100);
    EXPECT_FALSE(control.checkResetToDefault());
    EXPECT_EQ(control.getValue(), 80);
}

TEST(ControlBase, NamedByTitleThenTargetThenTooltip)
{
    FakeHost host;
    Target target;
    UIntValue value(0, 10);
    value.setTarget(&target, 1, false);
    UControl control(URect{0, 0, 10, 10}, nullptr, &value);
    control.setTooltip("tip");

    UValue* out = nullptr;
    std::string name;
    ASSERT_TRUE(control.describeControl({1, 1}, true, out, name));
    EXPECT_EQ(out, &value);
    EXPECT_EQ(name, "tip");

    target.name = "Volume";
    ASSERT_TRUE(control.describeControl({1, 1}, true, out, name));
    EXPECT_EQ(name, "Volume");

    control.setTitle("Gain");
    ASSERT_TRUE(control.describeControl({1, 1}, true, out, name));
    EXPECT_EQ(name, "Gain");
}

} // namespace controlbase_test
