// Check boxes and radio buttons (sizes, clicks, Space in modal dialogs, marks), radio groups of
// controls, radio groups built from string lists, the separator, and controls smaller than their
// marks.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/graphics/upoint.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "platform/draw.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/uradiobutton.h"
#include "ui/control/uradiogroup.h"
#include "ui/control/uradiogroupcontrol.h"
#include "ui/control/useparator.h"
#include "ui/control/uswitch.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"

namespace checkboxes_test {

namespace {

using Orvantide::Point;
using Value = Orvantide::IPtr<UIntValue>;

// Keeps the focus it is given; no button is down before the first press.
class ScriptedHost : public viewhostscript::ScriptedViewHost {
public:
    ScriptedHost() : ScriptedViewHost(Focus::kept) { buttons = 0; }
};

// Press at a window point and let go at another.
void clickBoxAt(ScriptedHost& host, Point at, Point release)
{
    host.play(at, {{release, 1}, {release, 0}});
}

class Target : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == UValue::kMessageChanged)
            sent.push_back(static_cast<UValue*>(sender)->getValue());
    }
    std::vector<int32_t> sent;
};

// A window root that answers as a modal dialog.
class DialogRoot : public UView {
public:
    using UView::UView;
    bool isA(const char* name) const override
    {
        return std::string(name) == "UModalDialog" || UView::isA(name);
    }
};

Value twoState()
{
    return Value::adopt(new UIntValue(0, 1));
}

void deliver()
{
    FDependencies::instance()->deliverDeferredChanges();
}

platform::Surface drawn(UView& root)
{
    platform::Surface surface(root.getWidth(), root.getHeight());
    UDrawPort port(surface);
    root.drawTree(port, {0, 0, root.getWidth(), root.getHeight()});
    return surface;
}

int32_t countColor(const platform::Surface& s, const platform::Rect& r, platform::Color color)
{
    int32_t n = 0;
    for (int32_t y = r.y; y < r.bottom(); ++y)
        for (int32_t x = r.x; x < r.right(); ++x)
            n += s.pixel(x, y) == color ? 1 : 0;
    return n;
}

} // namespace

TEST(CheckBox, SizesToMarkAndTitle)
{
    UCheckBox bare(URect(4, 4, 100, 24), nullptr, nullptr);
    EXPECT_EQ(bare.getFrame(), URect(4, 4, 18, 24)) << "13 + 1";
    const char* title = "Snap to grid";
    UCheckBox titled(URect(4, 4, 10, 24), nullptr, title);
    const int32_t wanted = measureControlText(UScheme::defaultScheme().getFont(1), title) + 13 + 26;
    EXPECT_EQ(titled.getFrame(), URect(4, 4, 4 + wanted, 24)) << "only the right edge moves";
    URadioButton radio(URect(0, 0, 5, 20), nullptr, title);
    EXPECT_EQ(radio.getFrame().getWidth(), wanted);
    EXPECT_EQ(radio.getOptions() & UCheckBoxBase::kRadio, UCheckBoxBase::kRadio);
    EXPECT_TRUE(radio.isA("UCheckBoxBase"));
    EXPECT_TRUE(titled.isA("UCustomCheckBox"));
    EXPECT_TRUE(titled.wantsFocus());
}

// Each row: the kind, the value's start, where the mouse is let go, what the target hears.
TEST(CheckBox, ClicksActOnlyWhenLetGoInside)
{
    ScriptedHost host;
    struct Case {
        const char* name;
        bool radio;
        int32_t options;
        int32_t start;
        bool inside;
        std::vector<int32_t> sent;
        int32_t end;
    };
    const Case cases[] = {
        {"check box turns on", false, 0, 0, true, {1}, 1},
        {"check box turns off", false, 0, 1, true, {0}, 0},
        {"released outside", false, 0, 0, false, {}, 0},
        {"radio button turns on", true, 0, 0, true, {1}, 1},
        {"radio button that is on stays on", true, 0, 1, true, {}, 1},
        {"push box sends maximum then minimum", false, UCheckBoxBase::kPush, 0, true, {1, 0}, 0},
    };
    for (const Case& c : cases) {
        UView root(URect(0, 0, 200, 40), "root");
        host.window = &root;
        Target target;
        Value value = twoState();
        value->setValue(c.start);
        value->setTarget(&target, 1, false);
        UCheckBoxBase* box =
            c.radio
                ? static_cast<UCheckBoxBase*>(new URadioButton(URect(10, 10, 100, 30), value.get(), "Loop"))
                : static_cast<UCheckBoxBase*>(new UCheckBox(URect(10, 10, 100, 30), value.get(), "Loop"));
        box->setOptions(box->getOptions() | c.options);
        ASSERT_TRUE(root.addView(box));
        clickBoxAt(host, {15, 15}, c.inside ? Point{16, 16} : Point{190, 38});
        EXPECT_TRUE(root.onMouseDown({15, 15})) << c.name;
        EXPECT_EQ(target.sent, c.sent) << c.name;
        EXPECT_EQ(value->getValue(), c.end) << c.name;
        EXPECT_FALSE(box->isPressed()) << c.name;
        EXPECT_EQ(host.focus, box) << c.name << ": a click gives the focus";
        host.focus = nullptr;
        value->setTarget(nullptr, 0, false);
    }
}

TEST(CheckBox, DisabledSwallowsClicksAndSpaceTogglesOnlyInModalDialogs)
{
    ScriptedHost host;
    Target target;
    Value value = twoState();
    value->setTarget(&target, 1, false);
    const UKey space{' ', UKeyCode::kSpace, 0};

    UView plain(URect(0, 0, 200, 40), "plain");
    host.window = &plain;
    auto* box = new UCheckBox(URect(0, 0, 100, 20), value.get(), "Loop");
    ASSERT_TRUE(plain.addView(box));
    EXPECT_FALSE(box->keyDown(space)) << "outside a modal dialog Space is not the box's";
    EXPECT_TRUE(target.sent.empty());
    (void)plain.removeView(box);

    DialogRoot dialog(URect(0, 0, 200, 40), "dialog");
    host.window = &dialog;
    ASSERT_TRUE(dialog.addView(box));
    EXPECT_TRUE(box->keyDown(space));
    EXPECT_TRUE(box->keyDown(space));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(box->keyDown(UKey{' ', UKeyCode::kSpace, UKeyCode::kCtrl}));

    target.sent.clear();
    box->setEnabled(false);
    clickBoxAt(host, {5, 5}, {5, 5});
    EXPECT_TRUE(box->onMouseDown({5, 5}));
    EXPECT_TRUE(box->keyDown(space));
    EXPECT_TRUE(target.sent.empty());
    value->setTarget(nullptr, 0, false);
}

TEST(CheckBox, MarksShowTheState)
{
    ScriptedHost host;
    UView root(URect(0, 0, 60, 30), "root");
    host.window = &root;
    const UScheme& scheme = root.getScheme();
    Value checked = twoState();
    Value chosen = twoState();
    auto* box = new UCheckBox(URect(0, 0, 20, 20), checked.get(), nullptr);
    auto* radio = new URadioButton(URect(30, 0, 50, 20), chosen.get(), nullptr);
    ASSERT_TRUE(root.addView(box));
    ASSERT_TRUE(root.addView(radio));
    // The box: field frame around a face of brush 12; the tick in pen 13.
    const platform::Rect boxInside{3, 7, 7, 7};
    const platform::Rect dot{30 + 4, 7, 5, 5};
    const platform::Color tick = udraw::toPlatform(scheme.getPen(13).color);
    const platform::Color face = udraw::toPlatform(scheme.getBrush(12).color);
    const platform::Color dotColor = udraw::toPlatform(scheme.getBrush(13).color);
    ASSERT_NE(tick, face);
    platform::Surface off = drawn(root);
    EXPECT_EQ(countColor(off, boxInside, tick), 0);
    EXPECT_EQ(countColor(off, dot, dotColor), 0);
    EXPECT_GT(countColor(off, dot, face), 0);

    checked->setValue(1);
    chosen->setValue(1);
    platform::Surface on = drawn(root);
    EXPECT_GE(countColor(on, boxInside, tick), 9) << "three strokes";
    EXPECT_GT(countColor(on, dot, dotColor), 0);

    // Disabled: the field takes the dialog look.
    checked->setEnabled(false);
    box->update(checked.get(), UValue::kMessageChanged);
    platform::Surface disabled = drawn(root);
    const platform::Color dialogFace = udraw::toPlatform(scheme.getBrush(18).color);
    EXPECT_GT(countColor(disabled, {2, 5, 9, 2}, dialogFace), countColor(on, {2, 5, 9, 2}, dialogFace));
}

// --- radio groups of controls

namespace {

// A group whose selection has a target, with three check boxes of their own values and targets.
class RadioGroupFixture : public ::testing::Test {
protected:
    RadioGroupFixture()
    {
        host.window = &root;
        selection->setTarget(&groupTarget, 5, false);
        group = new URadioGroup(URect(0, 0, 300, 100), "Mode", selection.get(), 0);
        EXPECT_TRUE(root.addView(group));
        for (int32_t i = 0; i < 3; ++i) {
            members.push_back(twoState());
            members.back()->setTarget(&memberTargets[i], i, false);
            boxes.push_back(new UCheckBox(URect(0, i * 30, 100, i * 30 + 20), members.back().get(), "Box"));
            EXPECT_TRUE(group->addView(boxes.back()));
        }
        deliver();
    }
    ~RadioGroupFixture() override
    {
        selection->setTarget(nullptr, 0, false);
        for (auto& member : members)
            member->setTarget(nullptr, 0, false);
        deliver();
    }

    ScriptedHost host;
    UView root{URect(0, 0, 300, 100), "root"};
    Target groupTarget;
    Target memberTargets[3];
    Value selection = Value::adopt(new UIntValue(0, 1));
    std::vector<Value> members;
    URadioGroup* group = nullptr;
    std::vector<UCheckBox*> boxes;
};

} // namespace

TEST_F(RadioGroupFixture, ClickingAMemberSendsItsIndexAndTurnsTheOthersOffQuietly)
{
    EXPECT_EQ(group->countMembers(), 3);
    EXPECT_EQ(selection->getMax(), 2) << "raised as members joined";
    EXPECT_EQ(members[0]->getValue(), 1) << "the selected member was turned on as it joined";
    EXPECT_EQ(members[1]->getValue(), 0);

    clickBoxAt(host, {5, 65}, {6, 66});
    EXPECT_TRUE(root.onMouseDown({5, 65}));
    deliver();
    EXPECT_EQ(memberTargets[2].sent, (std::vector<int32_t>{1}));
    EXPECT_EQ(groupTarget.sent, (std::vector<int32_t>{2}));
    EXPECT_EQ(selection->getValue(), 2);
    EXPECT_EQ(members[0]->getValue(), 0);
    EXPECT_EQ(members[1]->getValue(), 0);
    EXPECT_TRUE(memberTargets[0].sent.empty()) << "turned off without telling its target";
    EXPECT_TRUE(memberTargets[1].sent.empty());
}

TEST_F(RadioGroupFixture, AnnouncedSelectionTurnsItsMemberOn)
{
    members[2]->setValue(1);
    deliver();
    groupTarget.sent.clear();
    selection->setValue(0);
    deliver();
    EXPECT_EQ(memberTargets[0].sent, (std::vector<int32_t>{1})) << "sent";
    EXPECT_EQ(members[0]->getValue(), 1);
    EXPECT_EQ(members[2]->getValue(), 0);
    EXPECT_TRUE(memberTargets[2].sent.empty());

    // A selection without a member turns everything off and nothing on.
    selection->setMax(9);
    selection->setValue(7);
    deliver();
    for (const auto& member : members)
        EXPECT_EQ(member->getValue(), 0);
}

TEST_F(RadioGroupFixture, DisablingTheSelectionDisablesEveryMember)
{
    host.focus = group;
    selection->setEnabled(false);
    deliver();
    EXPECT_FALSE(group->UView::isEnabled());
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_FALSE(members[i]->isEnabled()) << i;
        EXPECT_FALSE(boxes[i]->UView::isEnabled()) << i;
    }
    EXPECT_EQ(host.focus, nullptr) << "a disabled group gives the focus up";
    auto* late = new UCheckBox(URect(0, 90, 100, 100), nullptr, "Late");
    EXPECT_TRUE(group->addView(late));
    EXPECT_FALSE(late->getValueObject()->isEnabled()) << "a member joining a disabled group is disabled";

    selection->setEnabled(true);
    deliver();
    for (const auto& member : members)
        EXPECT_TRUE(member->isEnabled());
}

TEST(RadioGroup, MaximumGrowsWithMembersOrIsFixedOnAttach)
{
    ScriptedHost host;
    Target target;
    // With a target the maximum starts where the value has it and grows with a fourth member.
    Value selection = Value::adopt(new UIntValue(0, 1));
    selection->setTarget(&target, 1, false);
    URadioGroup growing(URect(0, 0, 100, 100), nullptr, selection.get(), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(growing.addView(new UCheckBox(URect(0, i * 20, 50, i * 20 + 20), nullptr, nullptr)));
        EXPECT_EQ(selection->getMax(), std::max(1, i)) << i;
    }
    selection->setTarget(nullptr, 0, false);

    // Without a target the selection follows a member that joins already on.
    Value loose = Value::adopt(new UIntValue(0, 9));
    URadioGroup follower(URect(0, 0, 100, 100), nullptr, loose.get(), 0);
    EXPECT_EQ(loose->getMax(), 0) << "no target: the maximum starts at 0";
    Value on = twoState();
    on->setValue(1);
    EXPECT_TRUE(follower.addView(new UCheckBox(URect(0, 0, 50, 20), nullptr, nullptr)));
    EXPECT_TRUE(follower.addView(new UCheckBox(URect(0, 20, 50, 40), on.get(), nullptr)));
    EXPECT_EQ(loose->getValue(), 1);

    // Option 1: the maximum is set when the group is attached.
    Value fixed = Value::adopt(new UIntValue(0, 9));
    URadioGroup attachedGroup(URect(0, 0, 100, 100), nullptr, fixed.get(), URadioGroup::kFixMaximumOnAttach);
    EXPECT_EQ(fixed->getMax(), 9);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(
            attachedGroup.addView(new UCheckBox(URect(0, i * 20, 50, i * 20 + 20), nullptr, nullptr)));
    EXPECT_EQ(fixed->getMax(), 9);
    attachedGroup.attached(nullptr);
    EXPECT_EQ(fixed->getMax(), 2);

    // A view that is not a control, or a value already a member, does not join.
    auto* again = new UCheckBox(URect(0, 60, 50, 80), on.get(), nullptr);
    EXPECT_TRUE(follower.addView(again));
    EXPECT_TRUE(follower.addView(new UView(URect(0, 0, 5, 5), "plain")));
    EXPECT_EQ(follower.countMembers(), 2);
    EXPECT_EQ(findNthControl(follower, 2), again);
    EXPECT_EQ(findNthControl(follower, 3), nullptr);
}

TEST(RadioGroup, LookupsFindControlsByPositionAndTag)
{
    UView parent(URect(0, 0, 100, 100), "parent");
    (void)parent.addView(new UView(URect(0, 0, 5, 5), "plain"));
    auto* first = new UCheckBox(URect(0, 0, 50, 20), nullptr, nullptr);
    auto* second = new UCheckBox(URect(0, 20, 50, 40), nullptr, nullptr);
    (void)parent.addView(first);
    (void)parent.addView(second);
    second->setTag(12);
    EXPECT_EQ(findNthControl(parent, 0), first);
    EXPECT_EQ(findNthControl(parent, 1), second);
    EXPECT_EQ(findNthControl(parent, -1), nullptr);
    EXPECT_EQ(findControlByTag(parent, 12), second);
    EXPECT_EQ(findControlByTag(parent, 13), nullptr);
}

// --- radio groups built from string lists

TEST(RadioGroupControl, BuildsOneButtonPerEntryInItsCell)
{
    ScriptedHost host;
    UView root(URect(0, 0, 300, 90), "root");
    host.window = &root;
    const char* const entries[] = {"Off", "Slow", "Fast", nullptr};
    auto speed = Orvantide::IPtr<UStringListValue>::adopt(new UStringListValue(entries));
    Target target;
    speed->setValue(0);
    speed->setTarget(&target, 4, false);
    auto* control =
        new URadioGroupControl(URect(0, 0, 300, 30), URadioGroupControl::kSideBySide, speed.get());
    ASSERT_TRUE(root.addView(control));
    ASSERT_EQ(control->countSubviews(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const UView* button = control->subviews()[static_cast<size_t>(i)];
        EXPECT_EQ(button->getFrame(), URect(100 * i, 0, 100 * (i + 1), 30)) << i;
        EXPECT_EQ(button->getTitle(), entries[i]);
        EXPECT_TRUE(button->isA("URadioButton"));
    }
    EXPECT_EQ(speed->getValue(), 0) << "set back after building";
    deliver();
    EXPECT_EQ(static_cast<UControl*>(control->subviews()[0])->getValue(), 1)
        << "the selected entry's button is on";

    clickBoxAt(host, {150, 15}, {151, 15});
    EXPECT_TRUE(root.onMouseDown({150, 15}));
    deliver();
    EXPECT_EQ(speed->getValue(), 1);
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1}));
    EXPECT_EQ(static_cast<UControl*>(control->subviews()[0])->getValue(), 0);

    EXPECT_TRUE(control->isA("URadioGroupControl"));
    EXPECT_TRUE(control->isA("UView"));
    EXPECT_FALSE(control->isA("UControl")) << "not counted among a parent's controls";
    speed->setTarget(nullptr, 0, false);
    deliver();
}

TEST(RadioGroupControl, StacksVerticallyAndBuildsNothingWithoutAValue)
{
    const char* const entries[] = {"A", "B", nullptr};
    auto list = Orvantide::IPtr<UStringListValue>::adopt(new UStringListValue(entries));
    URadioGroupControl stacked(URect(0, 0, 80, 40), 0, list.get());
    ASSERT_EQ(stacked.countSubviews(), 2);
    EXPECT_EQ(stacked.subviews()[1]->getFrame(), URect(0, 20, 80, 40));

    // Given bitmaps, the buttons are toggle switches showing bitmap i, each sized to its bitmap.
    auto first = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(24, 48)));
    auto second = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(30, 40)));
    URadioGroupControl pictured(URect(0, 0, 200, 20), URadioGroupControl::kSideBySide, list.get(),
                                {first.get(), second.get()});
    ASSERT_EQ(pictured.countSubviews(), 2);
    const auto* toggle = static_cast<const USwitch*>(pictured.subviews()[1]);
    EXPECT_TRUE(toggle->isA("USwitch"));
    EXPECT_EQ(toggle->getKind(), USwitchBase::kToggle);
    EXPECT_EQ(toggle->getBitmap(), second.get());
    EXPECT_EQ(toggle->getFrame(), URect(100, 0, 130, 10)) << "two states of two frames each";

    URadioGroupControl empty(URect(0, 0, 80, 40), 0, nullptr);
    EXPECT_EQ(empty.countSubviews(), 0);
    EXPECT_TRUE(empty.getValueObject()->isA("UStringListValue"));
    URadioGroupControl bare(nullptr);
    EXPECT_EQ(bare.getValueObject()->getMax(), 1) << "a two-state value of its own";
    deliver();
}

// --- the separator

TEST(Separator, DrawsTheSchemesEtchedLine)
{
    ScriptedHost host;
    UView root(URect(0, 0, 40, 20), "root");
    host.window = &root;
    auto* line = new USeparator(URect(5, 10, 35, 12));
    ASSERT_TRUE(root.addView(line));
    const platform::Surface s = drawn(root);
    const UScheme& scheme = root.getScheme();
    EXPECT_EQ(s.pixel(5, 10), scheme.getColor(7));
    EXPECT_EQ(s.pixel(34, 11), scheme.getColor(8));
    EXPECT_EQ(s.pixel(5, 12), 0u);
    EXPECT_TRUE(line->isA("USeparator"));
    EXPECT_TRUE(line->getTitle().empty());
}

// --- controls smaller than their marks

TEST(CheckBoxBadInput, TinyAndEmptyFramesTakeEveryGesture)
{
    ScriptedHost host;
    for (const URect& frame : {URect(0, 0, 1, 1), URect(0, 0, 6, 4), URect(3, 3, 3, 3), URect(6, 6, 2, 2)}) {
        UView root(URect(0, 0, 30, 30), "root");
        host.window = &root;
        Value value = twoState();
        auto* box = new UCheckBox(frame, value.get(), nullptr);
        auto* radio = new URadioButton(frame, value.get(), "Radio");
        for (UCheckBoxBase* b : {static_cast<UCheckBoxBase*>(box), static_cast<UCheckBoxBase*>(radio)}) {
            ASSERT_TRUE(root.addView(b));
            (void)b->setFrame(frame, false);
        }
        for (UCheckBoxBase* b : {static_cast<UCheckBoxBase*>(box), static_cast<UCheckBoxBase*>(radio)}) {
            host.play({0, 0}, {{{25, 25}, 1}, {{-4, -4}, 1}, {{0, 0}, 0}});
            EXPECT_TRUE(b->onMouseDown({0, 0}));
            FMessage wheel("Wheel");
            wheel.setInt64Arg("Distance", -2);
            (void)b->notify(wheel);
            host.focus = b;
            const platform::Surface s = drawn(root);
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 30; ++x)
                    if (!frame.pointInside(Point{x, y})) {
                        ASSERT_EQ(s.pixel(x, y), 0u) << "drawn outside its frame at " << x << "," << y;
                    }
            host.focus = nullptr;
        }
        EXPECT_GE(value->getValue(), 0);
        host.window = nullptr;
        deliver();
    }
}

} // namespace checkboxes_test
