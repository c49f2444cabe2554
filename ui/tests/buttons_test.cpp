// The push button: the press is tracked and fires only on a release inside; Return fires on the
// press and Space on the release, and both stay with the focused button; the default frame, the
// disabled look and focus; sizes; controls smaller than their drawing.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "ui/app/uapplication.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextswitch.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"

namespace buttons_test {

namespace {

using Orvantide::Point;

// Buttons are told when the focus comes and goes; each step of a played script may look at the views.
class ScriptedHost : public viewhostscript::ScriptedViewHost {
public:
    ScriptedHost() : ScriptedViewHost(Focus::told) { buttons = 0; }
};

// Hears what the value sends to its target.
class Target : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == UValue::kMessageChanged)
            sent.push_back(static_cast<UValue*>(sender)->getValue());
    }
    std::vector<int32_t> sent;
};

class PushButton : public ::testing::Test {
protected:
    PushButton()
    {
        host.window = &root;
        value->setTarget(&target, 7, false);
        button = new UTextButton(URect(10, 10, 90, 32), 0, value.get(), "OK");
        EXPECT_TRUE(root.addView(button));
    }
    ~PushButton() override { value->setTarget(nullptr, 0, false); }

    ScriptedHost host;
    UView root{URect(0, 0, 200, 100), "root"};
    Target target;
    Orvantide::IPtr<UIntValue> value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    UTextButton* button = nullptr; // the root's
};

platform::Color pixelOf(UView& root, int32_t width, int32_t height, Point at)
{
    platform::Surface surface(width, height);
    UDrawPort port(surface);
    root.drawTree(port, {0, 0, width, height});
    return surface.pixel(at.x, at.y);
}

} // namespace

// Each row: a path of the held mouse after a press inside at (20, 20) and where it is let go.
TEST_F(PushButton, FiresOnlyWhenLetGoInside)
{
    struct Case {
        const char* name;
        std::deque<ScriptedHost::Step> path;
        std::vector<int32_t> sent;
    };
    const Point inside{40, 20};
    const Point outside{150, 80};
    const Case cases[] = {
        {"release where pressed", {{inside, 0}}, {1}},
        {"press, leave, release outside", {{outside, 1}, {outside, 0}}, {}},
        {"leave and come back", {{outside, 1}, {inside, 1}, {inside, 0}}, {1}},
        {"release just past the right edge", {{{90, 20}, 0}}, {}},
    };
    for (const Case& c : cases) {
        target.sent.clear();
        std::vector<bool> pressedWhileHeld;
        host.onStep = [&] { pressedWhileHeld.push_back(button->isPressed()); };
        host.play({20, 20}, c.path);
        EXPECT_TRUE(root.onMouseDown({20, 20})) << c.name;
        EXPECT_EQ(target.sent, c.sent) << c.name;
        EXPECT_FALSE(button->isPressed()) << c.name << ": every gesture ends unpressed";
        ASSERT_FALSE(pressedWhileHeld.empty()) << c.name;
        EXPECT_TRUE(pressedWhileHeld.front()) << c.name << ": pressed while held inside";
    }
    // Leaving shows the button released while the mouse is away.
    std::vector<bool> pressedWhileHeld;
    host.onStep = [&] { pressedWhileHeld.push_back(button->isPressed()); };
    host.play({20, 20}, {{outside, 1}, {outside, 1}, {inside, 1}, {inside, 0}});
    (void)root.onMouseDown({20, 20});
    EXPECT_EQ(pressedWhileHeld, (std::vector<bool>{true, false, false, true}));
}

TEST_F(PushButton, ReleaseInsideSendsTheMaximumEveryTime)
{
    auto wide = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 5));
    wide->setTarget(&target, 3, false);
    button->setValueObject(wide.get());
    for (int32_t click = 0; click < 2; ++click) {
        host.play({20, 20}, {{{21, 21}, 0}});
        (void)root.onMouseDown({20, 20});
    }
    EXPECT_EQ(target.sent, (std::vector<int32_t>{5, 5})) << "a second click sends the maximum again";
    wide->setTarget(nullptr, 0, false);
}

TEST_F(PushButton, ReturnFiresOnThePressSpaceOnTheRelease)
{
    const UKey ret{'\r', UKeyCode::kReturn, 0};
    const UKey space{' ', UKeyCode::kSpace, 0};
    const UKey letter{'a', UKeyCode::kLetterA, 0};
    const UKey ctrlSpace{' ', UKeyCode::kSpace, UKeyCode::kCtrl};

    EXPECT_TRUE(button->keyDown(ret));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1}));
    EXPECT_FALSE(button->keyUp(ret));

    target.sent.clear();
    EXPECT_TRUE(button->keyDown(space));
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(button->keyDown(space)) << "auto-repeat";
    EXPECT_TRUE(target.sent.empty()) << "Space fires on the release";
    EXPECT_TRUE(button->keyUp(space));
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1})) << "once, whatever the repeats";

    target.sent.clear();
    EXPECT_FALSE(button->keyDown(letter));
    EXPECT_FALSE(button->keyDown(ctrlSpace)) << "a modified Space is a key command's";
    EXPECT_TRUE(target.sent.empty());

    // A Space press that loses the focus is cancelled.
    host.setFocusView(button);
    EXPECT_TRUE(button->keyDown(space));
    host.setFocusView(nullptr);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(button->keyUp(space));
    EXPECT_TRUE(target.sent.empty());
}

TEST_F(PushButton, DisabledButtonTakesNoFocusAndNeverFires)
{
    value->setEnabled(false);
    button->update(value.get(), UValue::kMessageChanged);
    EXPECT_FALSE(button->wantsFocus());
    host.play({20, 20}, {{{20, 20}, 0}});
    EXPECT_FALSE(root.onMouseDown({20, 20})) << "the tree passes disabled views by";
    EXPECT_EQ(host.focus, nullptr);
    host.play({20, 20}, {{{20, 20}, 0}});
    EXPECT_TRUE(button->onMouseDown({10, 10})) << "a click that reaches it is swallowed";
    EXPECT_EQ(host.focus, nullptr);
    EXPECT_TRUE(button->keyDown(UKey{'\r', UKeyCode::kReturn, 0}));
    EXPECT_TRUE(button->keyDown(UKey{' ', UKeyCode::kSpace, 0}));
    EXPECT_TRUE(button->keyUp(UKey{' ', UKeyCode::kSpace, 0}));
    EXPECT_TRUE(target.sent.empty());

    button->setEnabled(true);
    EXPECT_TRUE(button->wantsFocus());
    host.play({20, 20}, {{{20, 20}, 0}});
    (void)root.onMouseDown({20, 20});
    EXPECT_EQ(host.focus, button) << "an enabled button takes the focus when clicked";
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1}));
}

TEST_F(PushButton, DefaultFrameIsOnePixelOfTheFrameColour)
{
    const UScheme& scheme = root.getScheme();
    const platform::Color frame = scheme.getColor(6);
    // The plain button's outer ring: light at the top left, dark at the bottom right.
    const platform::Color light = scheme.getColor(4);
    const platform::Color dark = scheme.getColor(5);
    ASSERT_NE(frame, light);

    EXPECT_EQ(pixelOf(root, 200, 100, {10, 10}), light);
    EXPECT_EQ(pixelOf(root, 200, 100, {89, 31}), dark);
    button->setDefaultButton(true);
    EXPECT_TRUE(button->isDefaultButton());
    for (const Point p :
         {Point{10, 10}, Point{89, 10}, Point{10, 31}, Point{89, 31}, Point{50, 10}, Point{10, 20}})
        EXPECT_EQ(pixelOf(root, 200, 100, p), frame) << p.x << "," << p.y;
    EXPECT_EQ(pixelOf(root, 200, 100, {11, 11}), light) << "the button face moves in by one pixel";
    EXPECT_EQ(pixelOf(root, 200, 100, {9, 9}), 0u) << "nothing outside the frame";
}

TEST_F(PushButton, PressedAndFocusedLooksDiffer)
{
    const UScheme& scheme = root.getScheme();
    // The pressed face swaps the outer ring: its top-left pixel is the dark pen.
    host.onStep = [&] { EXPECT_EQ(pixelOf(root, 200, 100, {10, 10}), scheme.getColor(3)); };
    host.play({20, 20}, {{{20, 20}, 1}, {{20, 20}, 0}});
    (void)root.onMouseDown({20, 20});
    host.onStep = nullptr;

    // The focus mark is a dotted outline 3 pixels inside.
    const platform::Color face = pixelOf(root, 200, 100, {13, 14});
    host.setFocusView(button);
    platform::Surface surface(200, 100);
    UDrawPort port(surface);
    root.drawTree(port, {0, 0, 200, 100});
    int32_t marked = 0;
    for (int32_t x = 13; x < 86; ++x)
        marked += surface.pixel(x, 13) != face ? 1 : 0;
    EXPECT_GT(marked, 20);
    EXPECT_LT(marked, 73) << "dotted, not solid";
}

TEST_F(PushButton, DisabledTitleIsGreyed)
{
    // The title's pixels take the scheme's colour 21 once the value is disabled.
    const UScheme& scheme = root.getScheme();
    const auto count = [&](platform::Color color) {
        platform::Surface surface(200, 100);
        UDrawPort port(surface);
        root.drawTree(port, {0, 0, 200, 100});
        int32_t n = 0;
        for (int32_t y = 12; y < 30; ++y)
            for (int32_t x = 12; x < 88; ++x)
                n += surface.pixel(x, y) == color ? 1 : 0;
        return n;
    };
    const int32_t greyBefore = count(scheme.getColor(21));
    value->setEnabled(false);
    button->update(value.get(), UValue::kMessageChanged);
    EXPECT_GT(count(scheme.getColor(21)), greyBefore);
}

TEST(PushButtonSize, EmptyFrameTakesTheSchemeSizeAndTitlesWidenByAttachment)
{
    const UScheme& scheme = UScheme::currentScheme();
    UTextButton plain(URect(), 0, nullptr, "OK");
    EXPECT_EQ(plain.getFrame(), URect(0, 0, scheme.getMetric(2), scheme.getMetric(1)));
    EXPECT_EQ(plain.getValueObject()->getMax(), 100) << "no value: the control's own 0..100";
    EXPECT_TRUE(plain.isA("UTextButton"));
    EXPECT_TRUE(plain.isA("UControl"));

    const char* title = "A rather long button title";
    const int32_t wanted = measureControlText(scheme.getFont(1), title) + UTextButton::kTitlePadding;
    ASSERT_GT(wanted, 40);
    struct Case {
        int16_t attach;
        URect expected;
    };
    const Case cases[] = {
        {0x100, URect(100, 0, 100 + wanted, 20)},
        {0x400, URect(140 - wanted, 0, 140, 20)},
        {0x500, URect((240 - wanted) / 2, 0, (240 - wanted) / 2 + wanted, 20)},
        {0, URect((240 - wanted) / 2, 0, (240 - wanted) / 2 + wanted, 20)},
    };
    for (const Case& c : cases) {
        UTextButton button(URect(100, 0, 140, 20), 0, nullptr, title);
        button.setAutosizeFlags(c.attach);
        button.sizeToFit(0, 0);
        EXPECT_EQ(button.getFrame(), c.expected) << std::hex << c.attach;
    }
    UTextButton wide(URect(0, 0, 400, 20), 0, nullptr, title);
    wide.sizeToFit(0, 0);
    EXPECT_EQ(wide.getFrame().getWidth(), 400) << "never narrowed";
}

// The window system's loop hands Return and Space to the focused button before key commands; other
// keys travel on as usual.
class ButtonKeys : public ::testing::Test {
protected:
    class KeyApplication : public UApplication {
    public:
        KeyApplication(platform::Display& display, std::vector<std::string>* log)
            : UApplication(display, setup()), m_log(log)
        {
        }
        bool handleKeyCommand(const UKey&) override
        {
            m_log->push_back("key commands");
            return true;
        }

    private:
        static Setup setup()
        {
            Setup s;
            s.displayName = "Buttons";
            return s;
        }
        std::vector<std::string>* m_log;
    };

    ButtonKeys()
        : savedCompany(FApplicationIdentity::companyName()),
          savedProduct(FApplicationIdentity::productName()), display(clock), application(display, &log)
    {
    }
    ~ButtonKeys() override
    {
        FApplicationIdentity::setCompanyName(savedCompany);
        FApplicationIdentity::setProductName(savedProduct);
    }

    std::string savedCompany;
    std::string savedProduct;
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    std::vector<std::string> log;
    KeyApplication application;
};

TEST_F(ButtonKeys, ReturnAndSpaceStayWithTheFocusedButton)
{
    UController& controller = application.controller();
    Target target;
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    value->setTarget(&target, 1, false);
    UTextButton button(URect(0, 0, 80, 22), 0, value.get(), "OK");
    controller.setFocusView(&button);

    EXPECT_TRUE(controller.keyDown(UKey{'\r', UKeyCode::kReturn, 0}));
    EXPECT_TRUE(controller.keyDown(UKey{' ', UKeyCode::kSpace, 0}));
    EXPECT_TRUE(controller.keyUp(UKey{' ', UKeyCode::kSpace, 0}));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(log.empty()) << "neither key reached the key commands";

    EXPECT_TRUE(controller.keyDown(UKey{'s', UKeyCode::kLetterA + 18, UKeyCode::kCtrl}));
    EXPECT_EQ(log, (std::vector<std::string>{"key commands"}));
    EXPECT_EQ(target.sent.size(), 2u);
    controller.setFocusView(nullptr);
    value->setTarget(nullptr, 0, false);
}

// --- the text switch

TEST(TextSwitch, GrowsAroundItsCentreAndDrawsTheSchemeFace)
{
    const char* title = "A rather long switch title";
    UTextSwitch grown(URect(100, 0, 140, 20), nullptr, title, USwitchBase::kToggle);
    const int32_t wanted = measureControlText(grown.getFont(), title) + UTextSwitch::kTitlePadding;
    grown.sizeToFit(0, 0);
    EXPECT_EQ(grown.getFrame(), URect((240 - wanted) / 2, 0, (240 - wanted) / 2 + wanted, 20));
    EXPECT_EQ(grown.getTitle(), title);
    EXPECT_TRUE(grown.isA("USwitch"));

    // A toggle that is on shows the highlighted pressed face (brush 1), off the plain one (brush 0).
    ScriptedHost host;
    UView root(URect(0, 0, 60, 30), "root");
    host.window = &root;
    auto* toggle = new UTextSwitch(URect(0, 0, 60, 30), nullptr, nullptr, USwitchBase::kToggle);
    ASSERT_TRUE(root.addView(toggle));
    const UScheme& scheme = root.getScheme();
    ASSERT_NE(scheme.getColor(0), scheme.getColor(1));
    EXPECT_EQ(pixelOf(root, 60, 30, {30, 15}), scheme.getColor(0));
    toggle->getValueObject()->setValue(1);
    EXPECT_EQ(pixelOf(root, 60, 30, {30, 15}), scheme.getColor(1));
    FMessage wheel("Wheel");
    EXPECT_EQ(toggle->notify(wheel), 0);
}

namespace {

// Stands in for the text-editing control: a view bound to the text value.
class FakeEditField : public UView {
public:
    FakeEditField(const URect& rect, UValue* text) : UView(rect, "editor"), value(text) {}
    // Typing and confirming: the text goes into the value and the field announces its change.
    void confirm(const char* text)
    {
        static_cast<UStringValue*>(value)->setText(text);
        changed(1);
    }
    UValue* value;
};

FakeEditField* s_lastField = nullptr;

UView* makeFakeField(const URect& rect, UValue* text, const UFont&)
{
    s_lastField = new FakeEditField(rect, text);
    return s_lastField;
}

} // namespace

TEST_F(ButtonKeys, DoubleClickEditsATextSwitchTitleInPlace)
{
    UController& controller = application.controller();
    UTextSwitch::setEditFieldMaker(&makeFakeField);
    UTextSwitch editable(URect(0, 0, 80, 22), nullptr, "Old",
                         USwitchBase::kToggle | USwitchBase::kPassClickOn);

    platform::DisplayEvent press;
    press.type = platform::EventType::MouseDown;
    press.window = controller.getFrameWindow();
    press.mouse.button = platform::MouseButton::Left;
    press.mouse.clicks = 1;
    press.mouse.buttons = 1;
    press.mouse.position = {300, 300};
    press.mouse.screen = {300, 300};
    platform::DisplayEvent release = press;
    release.type = platform::EventType::MouseUp;
    release.mouse.buttons = 0;
    ASSERT_TRUE(display.injectEvent(press));
    (void)controller.processMessage(0);
    ASSERT_TRUE(display.injectEvent(release));
    (void)controller.processMessage(0);
    platform::DisplayEvent second = press;
    second.mouse.clicks = 2;
    ASSERT_TRUE(display.injectEvent(second));

    EXPECT_TRUE(editable.onMouseDown({5, 5}));
    ASSERT_NE(editable.getEditField(), nullptr);
    EXPECT_EQ(editable.getEditField(), s_lastField);
    EXPECT_EQ(editable.getEditField()->getFrame(), URect(0, 0, 80, 22)) << "over the whole switch";
    EXPECT_EQ(editable.countSubviews(), 1);

    s_lastField->confirm("New");
    EXPECT_NE(editable.getEditField(), nullptr) << "removed later, not inside the field's own notice";
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(editable.getEditField(), nullptr);
    EXPECT_EQ(editable.countSubviews(), 0);
    EXPECT_EQ(editable.getTitle(), "New");
    controller.setFocusView(nullptr);
    UTextSwitch::setEditFieldMaker(nullptr);
}

// Frames smaller than the button's drawing, down to an empty one, take clicks, drags and the wheel
// without harm; a press is still decided by where the mouse is let go.
TEST(PushButtonBadInput, TinyAndEmptyFramesTakeEveryGesture)
{
    ScriptedHost host;
    for (const URect& frame : {URect(0, 0, 1, 1), URect(0, 0, 3, 2), URect(5, 5, 5, 5), URect(5, 5, 4, 3)}) {
        UView root(URect(0, 0, 20, 20), "root");
        host.window = &root;
        Target target;
        auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
        value->setTarget(&target, 1, false);
        auto* button = new UTextButton(frame, 0, value.get(), "A long title for a tiny button");
        if (frame.isEmpty())
            (void)button->setFrame(frame, false); // an empty frame given later stays empty
        ASSERT_TRUE(root.addView(button));
        button->setDefaultButton(true);
        host.setFocusView(button);

        host.play({0, 0}, {{{15, 15}, 1}, {{-3, -3}, 1}, {{0, 0}, 0}});
        EXPECT_TRUE(button->onMouseDown({0, 0}));
        const bool hit = button->containsPoint(Point{-frame.left, -frame.top});
        EXPECT_EQ(target.sent.size(), hit ? 1u : 0u);

        FMessage wheel("Wheel");
        wheel.setInt64Arg("Distance", 3);
        EXPECT_EQ(button->notify(wheel), 0);
        platform::Surface surface(20, 20);
        UDrawPort port(surface);
        root.drawTree(port, {0, 0, 20, 20});
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                if (!button->getFrame().pointInside(Point{x, y})) {
                    ASSERT_EQ(surface.pixel(x, y), 0u) << "drawn outside its frame at " << x << "," << y;
                }
        host.setFocusView(nullptr);
        value->setTarget(nullptr, 0, false);
        host.window = nullptr;
    }
}

} // namespace buttons_test
