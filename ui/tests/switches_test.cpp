// Switches: what each kind sends for each gesture, the repeat and Return timings on the window
// system's clock, blinking, rollover frames (drawn and read back), the alpha hit test, the
// modifier handler and UI events, and hostile geometry.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/value/imodifierhandler.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "project/gaction.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/ublinkswitch.h"
#include "ui/control/ucustomswitch.h"
#include "ui/control/uiconswitch.h"
#include "ui/control/ustatetextswitch.h"
#include "ui/control/uswitch.h"
#include "ui/control/utransparentbutton.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/window/ucontroller.h"

namespace switches_test {

using Orvantide::Point;

// The mouse follows `path` in root coordinates; switches keep the focus they are given.
class ScriptHost : public viewhostscript::ScriptedViewHost {
public:
    ScriptHost() : ScriptedViewHost(Focus::kept) {}
};

// The value's target: every send with the clock, every message, and the click modifiers it was told.
class Recorder : public CmObject, public IModifierHandler {
public:
    explicit Recorder(const ScriptHost& host) : m_host(host) {}

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IModifierHandler::iid, static_cast<IModifierHandler*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    void update(CmObject* sender, int32_t message) override
    {
        if (message != 1)
            return;
        const int32_t v = static_cast<UValue*>(sender)->getValue();
        sends += (sends.empty() ? "" : " ") + std::to_string(v);
        times.push_back(m_host.now);
        events.push_back("send " + std::to_string(v));
    }
    int32_t notify(FMessage& message) override
    {
        events.push_back(message.getName().getText());
        if (message.hasName("Switch Mouse Down"))
            tag = message.getInt64Arg("Tag");
        return 1;
    }
    void setClickModifiers(UValue*, int32_t modifiers) override
    {
        events.push_back("modifiers " + std::to_string(modifiers));
    }

    std::string sends;
    std::vector<int64_t> times;
    std::vector<std::string> events;
    int64_t tag = -1;

private:
    const ScriptHost& m_host;
};

// A 32-bit picture of `frames` frames of width x height, frame k filled with colour k (alpha 255),
// rows stored bottom-up.
Orvantide::IPtr<UDIBitmap> makeFrames(int32_t width, int32_t height, int32_t frames)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_TRUE(bitmap->setSizeAndCreateBlock({width, height * frames}, 32, nullptr));
    for (int32_t y = 0; y < height * frames; ++y) {
        uint8_t* row = bitmap->getMemoryRow(height * frames - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            row[x * 4 + 0] = static_cast<uint8_t>(10 * (y / height + 1)); // blue marks the frame
            row[x * 4 + 1] = 0;
            row[x * 4 + 2] = 0;
            row[x * 4 + 3] = 255;
        }
    }
    return bitmap;
}

// The frame a drawn switch shows, read back from the pixel at its centre; -1 for none.
int32_t drawnFrame(USwitch& view)
{
    platform::Surface surface(view.getWidth(), view.getHeight());
    platform::fillRect(surface, surface.bounds(), platform::rgb(255, 255, 255));
    {
        UDrawPort port(surface);
        view.draw(port, surface.bounds());
    }
    const platform::Color pixel = surface.pixel(view.getWidth() / 2, view.getHeight() / 2);
    const int32_t b = static_cast<int32_t>(pixel & 0xff);
    if ((pixel & 0xffffff) == 0xffffff || b % 10 != 0)
        return -1;
    return b / 10 - 1;
}

class Switches : public ::testing::Test {
protected:
    void SetUp() override { UIEventCollection::instance().setEnabled(false); }

    // A switch over a fresh integer value that tells the recorder.
    UIntValue& value(int32_t minimum, int32_t maximum, int32_t initial)
    {
        m_value.emplace(minimum, maximum);
        m_value->setValue(initial);
        m_value->setFlagBit12(true);
        m_value->setTarget(&recorder, 7, false);
        return *m_value;
    }

    ScriptHost host;
    Recorder recorder{host};
    std::optional<UIntValue> m_value;
};

enum class Gesture { Click, ReleaseOutside, Return, OtherKey };

TEST_F(Switches, KindsAnswerGestures)
{
    struct Case {
        const char* name;
        uint32_t style;
        int32_t maximum;
        int32_t initial;
        Gesture gesture;
        bool enabled;
        uint32_t modifiers;
        const char* sends;
        int32_t after;
        bool answer;
    };
    const Case cases[] = {
        {"momentary", 0, 1, 0, Gesture::Click, true, 0, "1 0", 0, true},
        {"momentary outside", 0, 1, 0, Gesture::ReleaseOutside, true, 0, "", 0, true},
        {"stepping", 0, 3, 2, Gesture::Click, true, 0, "3", 3, true},
        {"stepping wraps", 0, 3, 3, Gesture::Click, true, 0, "0", 0, true},
        {"toggle on", 1, 1, 0, Gesture::Click, true, 0, "1", 1, true},
        {"toggle off", 1, 1, 1, Gesture::Click, true, 0, "0", 0, true},
        {"toggle outside", 1, 1, 0, Gesture::ReleaseOutside, true, 0, "", 0, true},
        {"set on", 2, 1, 0, Gesture::Click, true, 0, "1", 1, true},
        {"set off", 3, 1, 1, Gesture::Click, true, 0, "0", 0, true},
        {"set off has no tracking", 3, 1, 1, Gesture::ReleaseOutside, true, 0, "0", 0, true},
        {"quiet release", 4, 1, 0, Gesture::Click, true, 0, "1", 0, true},
        {"repeat short", 7, 1, 0, Gesture::Click, true, 0, "1 0", 0, true},
        {"multi-state steps", 8, 3, 1, Gesture::Click, true, 0, "2", 2, true},
        {"mouse-down message", 9, 1, 0, Gesture::Click, true, 0, "", 0, true},
        {"disabled", 1, 1, 0, Gesture::Click, false, 0, "", 0, true},
        {"needs modifier, none", 0x1001, 1, 0, Gesture::Click, true, 0, "", 0, false},
        {"needs modifier, Shift", 0x1001, 1, 0, Gesture::Click, true, 1, "1", 1, true},
        {"passes the click on", 0x2001, 1, 0, Gesture::Click, true, 0, "1", 1, false},
        {"Return on set on", 2, 1, 0, Gesture::Return, true, 0, "1 0", 0, true},
        {"Return on toggle", 1, 1, 0, Gesture::Return, true, 0, "1", 1, true},
        {"Return on quiet", 4, 1, 0, Gesture::Return, true, 0, "1", 0, true},
        {"Return on stepping", 0, 3, 1, Gesture::Return, true, 0, "2", 2, true},
        {"Return on set off", 3, 1, 1, Gesture::Return, true, 0, "", 1, true},
        {"Return disabled", 2, 1, 0, Gesture::Return, false, 0, "", 0, true},
        {"other key", 2, 1, 0, Gesture::OtherKey, true, 0, "", 0, false},
    };
    for (const Case& c : cases) {
        recorder.sends.clear();
        UIntValue& v = value(0, c.maximum, c.initial);
        v.setEnabled(c.enabled);
        USwitch sw(URect{0, 0, 20, 10}, &v, nullptr, c.style);
        host.mods = c.modifiers;
        bool answer = false;
        switch (c.gesture) {
        case Gesture::Click:
            host.click({5, 5}, 40);
            answer = sw.onMouseDown({5, 5});
            break;
        case Gesture::ReleaseOutside:
            host.click({5, 5}, 40);
            host.path = {{host.now + 10, {30, 5}}};
            answer = sw.onMouseDown({5, 5});
            break;
        case Gesture::Return:
            answer = sw.keyDown(UKeyCode{'\r', UKeyCode::kReturn, 0});
            break;
        case Gesture::OtherKey:
            answer = sw.keyDown(UKeyCode{' ', UKeyCode::kSpace, 0});
            break;
        }
        EXPECT_EQ(recorder.sends, c.sends) << c.name;
        EXPECT_EQ(v.getValue(), c.after) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_FALSE(sw.isPressed()) << c.name;
        host.now = host.releaseAt + 100;
    }
}

TEST_F(Switches, MouseDownMessageCarriesTheTag)
{
    UIntValue& v = value(0, 1, 0);
    USwitch sw(URect{0, 0, 20, 10}, &v, nullptr, USwitchBase::kMouseDownMessage);
    host.click({5, 5}, 20);
    EXPECT_TRUE(sw.onMouseDown({5, 5}));
    EXPECT_EQ(recorder.tag, 7);
    EXPECT_EQ(v.getValue(), 0);
}

TEST_F(Switches, RepeatSendsAtThePressAfter650AndEvery50)
{
    UIntValue& v = value(0, 1, 0);
    USwitch sw(URect{0, 0, 20, 10}, &v, nullptr, USwitchBase::kRepeat);
    const int64_t press = host.now;
    host.click({5, 5}, 1000);
    (void)sw.onMouseDown({5, 5});
    std::vector<int64_t> relative;
    for (int64_t t : recorder.times)
        relative.push_back(t - press);
    const std::vector<int64_t> expected{0, 650, 700, 750, 800, 850, 900, 950, 1000};
    EXPECT_EQ(relative, expected);
    EXPECT_EQ(recorder.sends, "1 1 1 1 1 1 1 1 0");
}

TEST_F(Switches, ReturnHolds130MsOnTheClockInTrackingSteps)
{
    UIntValue& v = value(0, 1, 0);
    USwitch sw(URect{0, 0, 20, 10}, &v, nullptr, USwitchBase::kSetOn);
    host.stepMs = 10;
    const int64_t start = host.now;
    ASSERT_TRUE(sw.keyDown(UKeyCode{'\r', UKeyCode::kReturn, 0}));
    ASSERT_EQ(recorder.times.size(), 2u);
    EXPECT_EQ(recorder.times[0], start);
    EXPECT_EQ(recorder.times[1], start + 130);
    // The wait let the window system paint: it ran as tracking steps.
    EXPECT_EQ(host.steps, 13);
}

TEST_F(Switches, ModifierHandlerHearsTheKeysBeforeTheChange)
{
    UIntValue& v = value(0, 1, 0);
    USwitch sw(URect{0, 0, 20, 10}, &v, nullptr, USwitchBase::kToggle);
    host.mods = 4 | 8; // Meta is not passed on
    host.click({5, 5}, 10);
    (void)sw.onMouseDown({5, 5});
    const std::vector<std::string> expected{"modifiers 4", "send 1"};
    EXPECT_EQ(recorder.events, expected);
}

// Counts its starts and stops.
class CountingHandler : public UIEventHandler {
public:
    void start() override { ++starts; }
    void stop(bool) override { ++stops; }
    int32_t starts = 0;
    int32_t stops = 0;
};

TEST_F(Switches, TogglesReportOnAndOffEvents)
{
    UIntValue& v = value(0, 1, 0);
    USwitch sw(URect{0, 0, 20, 10}, &v, nullptr, USwitchBase::kToggle);
    auto on = Orvantide::IPtr<CountingHandler>::adopt(new CountingHandler);
    auto off = Orvantide::IPtr<CountingHandler>::adopt(new CountingHandler);
    UIEventCollection& events = UIEventCollection::instance();
    ASSERT_TRUE(events.setHandler(&sw, UIEventCollection::kSwitchOn, on.get()));
    ASSERT_TRUE(events.setHandler(&sw, UIEventCollection::kSwitchOff, off.get()));

    host.click({5, 5}, 10);
    (void)sw.onMouseDown({5, 5});
    EXPECT_EQ(on->starts, 0) << "the collection starts disabled";

    events.setEnabled(true);
    host.click({5, 5}, 10);
    (void)sw.onMouseDown({5, 5}); // off
    host.click({5, 5}, 10);
    (void)sw.onMouseDown({5, 5}); // on
    EXPECT_EQ(off->starts, 1);
    EXPECT_EQ(on->starts, 1);
    EXPECT_EQ(off->stops, 1) << "the on handler stopped the running off handler";
    events.setEnabled(false);
    // The switch takes its entry with it; the handlers are ours again.
}

TEST_F(Switches, BlinksEvery250MsWhileOnAndBlinkValueOff)
{
    UIntValue& v = value(0, 1, 1);
    UIntValue blink(0, 1);
    blink.setFlagBit12(true);
    UBlinkSwitch sw(URect{0, 0, 20, 10}, nullptr, &v, &blink);
    ASSERT_TRUE(sw.isBlinking());
    EXPECT_EQ(host.idleView, &sw);
    int32_t changes = 0;
    bool last = sw.isPressed();
    for (host.now = 0; host.now <= 1000; host.now += 10) {
        sw.idle();
        EXPECT_EQ(sw.isPressed(), host.now % 500 > 250) << host.now;
        changes += sw.isPressed() != last;
        last = sw.isPressed();
    }
    EXPECT_EQ(changes, 4);

    blink.setValue(1);
    EXPECT_FALSE(sw.isBlinking());
    EXPECT_FALSE(sw.isPressed());
    EXPECT_EQ(host.idleView, nullptr);
    blink.setValue(0);
    EXPECT_TRUE(sw.isBlinking());
    v.setValue(0);
    EXPECT_FALSE(sw.isBlinking());
}

TEST_F(Switches, BlinkValueDestroyedStopsBlinking)
{
    UIntValue& v = value(0, 1, 1);
    std::optional<UIntValue> blink(std::in_place, 0, 1);
    UBlinkSwitch sw(URect{0, 0, 20, 10}, nullptr, &v, &*blink);
    ASSERT_TRUE(sw.isBlinking());
    blink.reset();
    EXPECT_FALSE(sw.isBlinking());
    EXPECT_EQ(sw.getBlinkValue(), nullptr);
}

TEST_F(Switches, RolloverShowsSixFrames)
{
    UIntValue& v = value(0, 1, 0);
    auto bitmap = makeFrames(8, 6, 6);
    USwitch sw(URect{0, 0, 1, 1}, &v, bitmap.get(), USwitchBase::kToggle | USwitchBase::kRollover);
    EXPECT_EQ(sw.getWidth(), 8);
    EXPECT_EQ(sw.getHeight(), 6);
    struct Case {
        int32_t value;
        bool pressed;
        bool hovered;
        int32_t frame;
    };
    const Case cases[] = {
        {0, false, false, 0}, {0, true, false, 1}, {0, false, true, 2},
        {1, false, false, 3}, {1, true, false, 4}, {1, false, true, 5},
    };
    for (const Case& c : cases) {
        v.setValue(c.value);
        (void)sw.setActiveState(c.pressed);
        sw.setHighlight(c.hovered);
        EXPECT_EQ(sw.currentFrame(), c.frame);
        EXPECT_EQ(drawnFrame(sw), c.frame) << "value " << c.value << " pressed " << c.pressed;
    }
}

TEST_F(Switches, MultiStateAtItsMaximumStaysInsideTheBitmap)
{
    UIntValue& v = value(0, 3, 0);
    auto bitmap = makeFrames(4, 5, 6); // 3 states of 2 frames
    USwitch sw(URect{0, 0, 1, 1}, &v, bitmap.get(), USwitchBase::kMultiState);
    ASSERT_EQ(sw.frameHeight(), 5);
    for (int32_t value : {0, 1, 2, 3}) {
        v.setValue(value);
        EXPECT_LT(sw.currentFrame(), 6) << value;
        EXPECT_EQ(drawnFrame(sw), std::min(value, 2) * 2) << value;
    }
}

TEST_F(Switches, TransparentPixelLetsTheClickFallThrough)
{
    UIntValue& v = value(0, 1, 0);
    auto bitmap = makeFrames(10, 10, 4);
    // The left half of every frame is transparent.
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t x = 0; x < 5; ++x)
            bitmap->getMemoryRow(row)[x * 4 + 3] = 0;

    // Behind the switch, a toggle of its own.
    UIntValue behindValue(0, 1);
    auto parent = Orvantide::IPtr<UView>::adopt(new UView(URect{0, 0, 40, 40}, "parent"));
    auto* behind = new USwitch(URect{0, 0, 20, 20}, &behindValue, nullptr, USwitchBase::kToggle);
    auto* front = new USwitch(URect{0, 0, 1, 1}, &v, bitmap.get(),
                              USwitchBase::kToggle | USwitchBase::kAlphaHitTest);
    ASSERT_TRUE(parent->addView(behind));
    ASSERT_TRUE(parent->addView(front));
    ASSERT_TRUE(front->usesAlphaHitTest());

    host.click({2, 2}, 10);
    EXPECT_TRUE(parent->onMouseDown({2, 2}));
    EXPECT_EQ(v.getValue(), 0);
    EXPECT_EQ(behindValue.getValue(), 1);

    host.click({7, 2}, 10);
    EXPECT_TRUE(parent->onMouseDown({7, 2}));
    EXPECT_EQ(v.getValue(), 1);
    EXPECT_EQ(behindValue.getValue(), 1);
    // Hover over a transparent pixel is no hover.
    EXPECT_FALSE(front->onMouseEnter({2, 2}));
}

TEST_F(Switches, ActionDispatchRenamesInPlace)
{
    USwitch sw(URect{0, 0, 20, 10}, nullptr, USwitchBase::kToggle);
    sw.setAction("Edit", "Undo");
    GAction* first = sw.getAction();
    ASSERT_NE(first, nullptr);
    sw.setAction("Transport", "Start");
    EXPECT_EQ(sw.getAction(), first);
    EXPECT_STREQ(sw.getAction()->getCategory().getText(), "Transport");
    EXPECT_STREQ(sw.getAction()->getName().getText(), "Start");
    // Made without a value: a plain two-state value of its own.
    EXPECT_EQ(sw.getValueObject()->getMin(), 0);
    EXPECT_EQ(sw.getValueObject()->getMax(), 1);
}

TEST_F(Switches, KindsDrawWithoutFault)
{
    UIntValue& v = value(0, 1, 1);
    auto bitmap = makeFrames(12, 8, 4);
    auto icon = makeFrames(4, 4, 1);
    UIconSwitch iconSwitch(URect{0, 0, 1, 1}, bitmap.get(), icon.get(), USwitchBase::kToggle, &v);
    UStateTextSwitch text(URect{0, 0, 40, 12}, nullptr, "Off", "On", &v, USwitchBase::kToggle);
    int32_t customCalls = 0;
    bool customOn = true;
    UCustomSwitch custom(URect{0, 0, 12, 8}, &v,
                         [&](UDrawPort&, const URect& r, bool on, UValue* value) {
                             ++customCalls;
                             customOn = on;
                             EXPECT_EQ(r.getWidth(), 12);
                             EXPECT_EQ(value, &v);
                         },
                         USwitchBase::kToggle, nullptr);
    UTransparentButton flat(URect{0, 0, 30, 16}, &v, icon.get(), USwitchBase::kToggle, "Tool");
    platform::Surface surface(40, 16);
    for (UView* view : std::initializer_list<UView*>{&iconSwitch, &text, &custom, &flat}) {
        UDrawPort port(surface);
        view->draw(port, surface.bounds());
    }
    EXPECT_EQ(customCalls, 1);
    EXPECT_FALSE(customOn);
    EXPECT_TRUE(text.showsOnText());
    EXPECT_TRUE(flat.isShownOn());
    EXPECT_TRUE(flat.isShownActive());
    EXPECT_TRUE(iconSwitch.isA("USwitchBase"));
    EXPECT_STREQ(flat.getClassName(), "UTransparentButton");
}

TEST_F(Switches, HostileGeometryNeverFaults)
{
    UIntValue& v = value(0, 3, 3);
    auto tiny = makeFrames(1, 1, 1); // one pixel, asked for rollover frames
    struct Case {
        URect frame;
        UBitmap* bitmap;
        uint32_t style;
    };
    const Case cases[] = {
        {URect{0, 0, 0, 0}, nullptr, USwitchBase::kToggle},
        {URect{0, 0, 0, 0}, tiny.get(), USwitchBase::kMultiState | USwitchBase::kRollover | USwitchBase::kAlphaHitTest},
        {URect{0, 0, 2, 2}, tiny.get(), USwitchBase::kToggle | USwitchBase::kRollover},
    };
    for (const Case& c : cases) {
        USwitch sw(c.frame, &v, c.bitmap, c.style);
        sw.setHighlight(true);
        platform::Surface surface(4, 4);
        {
            UDrawPort port(surface);
            sw.draw(port, surface.bounds());
        }
        host.click({1, 1}, 20);
        host.path = {{host.now + 5, {-50, 90}}, {host.now + 10, {1, 1}}};
        (void)sw.onMouseDown({1, 1});
        (void)sw.onMouseMove({3, 3});
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Distance", 5);
        EXPECT_EQ(sw.notify(wheel), 0);
        EXPECT_GE(sw.currentFrame(), 0);
        EXPECT_FALSE(sw.isPressed());
    }
}

// The window system's own tracking: the press is taken, the release waits in the queue, and the
// switch's tracking steps take it; where the mouse is then decides.
TEST(SwitchesInTheWindowSystem, TrackingStepsTakeTheRelease)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    const platform::WindowId window = display.createWindow({});
    ASSERT_NE(window, 0u);
    struct Case {
        platform::Point mouse;
        int32_t after;
    };
    for (const Case& c : {Case{{5, 5}, 1}, Case{{60, 5}, 0}}) {
        UIntValue value(0, 1);
        USwitch sw(URect{0, 0, 20, 10}, &value, nullptr, USwitchBase::kToggle);
        platform::DisplayEvent press;
        press.type = platform::EventType::MouseDown;
        press.window = window;
        press.mouse.button = platform::MouseButton::Left;
        press.mouse.clicks = 1;
        press.mouse.position = press.mouse.screen = {5, 5};
        ASSERT_TRUE(display.injectEvent(press));
        (void)controller.processMessage(0);
        ASSERT_EQ(display.mouseButtons(), 1u);
        platform::DisplayEvent release = press;
        release.type = platform::EventType::MouseUp;
        ASSERT_TRUE(display.injectEvent(release));
        display.setMousePosition(c.mouse);

        EXPECT_TRUE(sw.onMouseDown({5, 5}));
        EXPECT_EQ(display.mouseButtons(), 0u);
        EXPECT_EQ(value.getValue(), c.after) << c.mouse.x;
        EXPECT_FALSE(sw.isPressed());
    }
    display.destroyWindow(window);
}

} // namespace switches_test
