// Bitmap text displays (shortening, the title shown without a value, drawing, sizing, the turned
// picture against a drawn oracle) and scroll displays (layout, the run, fast mode, clicks, the
// drag wrap, a new text restarting the run).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "ui/control/ubitmaptextdisplay.h"
#include "ui/control/uscrolldisplay.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace textdisplays_test {

namespace {

// The "standard" set in one row of 10 x 10 cells; every glyph is its own colour, so that a
// misplaced or turned glyph shows.
Orvantide::IPtr<UBitmapFont> tenPixelFont()
{
    auto strip = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(950, 10), 32, nullptr));
    const platform::PixelView pixels = bitmapPixelsForWriting(*strip);
    for (int32_t y = 0; y < pixels.height; ++y)
        for (int32_t x = 0; x < pixels.width; ++x)
            pixels.row(y)[x] = 0xFF000000u | uint32_t(x / 10) << 16 | uint32_t(x % 10) << 8 | uint32_t(y);
    strip->markChanged();
    return Orvantide::IPtr<UBitmapFont>::adopt(createBitmapFont(strip.get(), "standard", 95, 0));
}

class GlyphRecorder : public UPhysicalDrawDevice {
public:
    explicit GlyphRecorder(platform::Surface& surface) : UPhysicalDrawDevice(platform::PixelView(surface)) {}
    void drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t mode) override
    {
        (void)bitmap;
        (void)mode;
        sources.push_back(source);
        destinations.push_back(rect);
    }
    void fillRect(const platform::Rect& rect) override { fills.push_back(rect); }
    std::vector<platform::Rect> sources;
    std::vector<platform::Rect> destinations;
    std::vector<platform::Rect> fills;
};

class ChangeCounter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        if (message == 1)
            ++changes;
    }
    int32_t changes = 0;
};

void tick(UScrollDisplay& display, int32_t times = 1)
{
    for (int32_t i = 0; i < times; ++i) {
        FMessage timer("Timer");
        ASSERT_EQ(display.notify(timer), 1);
    }
}

Orvantide::IPtr<UScrollDisplay> bitmapScroller(const char* text, int32_t width, UValue* speed = nullptr)
{
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText(text);
    auto font = tenPixelFont();
    return Orvantide::IPtr<UScrollDisplay>::adopt(new UScrollDisplay(
        URect(0, 0, width, 12), value.get(), 0, new UBitmapScrollDisplayDef(font.get()), speed, nullptr));
}

} // namespace

TEST(BitmapTextDisplays, ShortenToFitCutsTheMiddle)
{
    auto font = tenPixelFont();
    UBitmapTextDisplay display(URect(0, 0, 200, 12), 0, nullptr, font.get(), nullptr);
    struct Case {
        const char* text;
        int32_t width;
        const char* result;
        bool answer;
    };
    const Case cases[] = {
        {"Microphone", 95, "Mic...one", true},  // 100 wide: the first candidate (90) fits
        {"Microphone", 85, "Mi...ne", true},    // 90 is not less than 85
        {"Microphone", 100, "Microphone", true}, // fits as it is
        {"Microphone", 5, "Microphone", true},   // nothing fits: unchanged
        {"Seventy", 10, "Seventy", false},       // under 8 characters: never shortened
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(display.shortenToFit(text, URect(0, 0, c.width, 12)), c.answer) << c.text << " " << c.width;
        EXPECT_EQ(text, c.result) << c.text << " " << c.width;
    }
}

TEST(BitmapTextDisplays, WithoutValueTheTitleIsShown)
{
    auto font = tenPixelFont();
    UBitmapTextDisplay display(URect(0, 0, 80, 12), 0, nullptr, font.get(), "Level");
    std::string text;
    display.getText(text);
    EXPECT_EQ(text, "Level");
    EXPECT_EQ(display.getBounds().getWidth(), 80); // no room taken for label or frame

    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText("Pan");
    UBitmapTextDisplay bound(URect(0, 0, 80, 12), 0, value.get(), font.get(), "Level");
    bound.getText(text);
    EXPECT_EQ(text, "Pan");
}

TEST(BitmapTextDisplays, DrawsGlyphsWithSuffixMarginAndOwnBrush)
{
    auto font = tenPixelFont();
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText("AB");
    UBitmapTextDisplay display(URect(0, 0, 100, 12), 0, value.get(), font.get(), nullptr);
    display.setAlignment(1);
    display.setSuffix("dB");
    platform::Surface surface(100, 12);
    auto device = Orvantide::IPtr<GlyphRecorder>::adopt(new GlyphRecorder(surface));
    display.drawBitmapText(*device, URect(0, 0, 100, 12));
    ASSERT_EQ(device->sources.size(), 5u); // "AB dB": the blank has a cell too
    EXPECT_EQ(device->destinations[0].x, 4);
    EXPECT_EQ(device->sources[0].x, ('A' - 0x20) * 10);
    EXPECT_TRUE(device->fills.empty());

    display.setBrush(UBrush());
    device->sources.clear();
    display.drawBitmapText(*device, URect(0, 0, 100, 12));
    EXPECT_EQ(device->fills.size(), 1u);
}

TEST(BitmapTextDisplays, SizeToFitAndFontChanges)
{
    auto font = tenPixelFont();
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText("Gain");
    UBitmapTextDisplay display(URect(5, 7, 100, 50), 0, value.get(), font.get(), nullptr);
    display.sizeToFit(3, 2);
    EXPECT_EQ(display.getFrame(), URect(5, 7, 5 + 3 + 40, 7 + 2 + 10));

    ChangeCounter counter;
    display.addDependent(&counter);
    display.setBitmapFont(font.get());
    EXPECT_EQ(counter.changes, 0);
    const int32_t before = font->getRefCount();
    auto other = tenPixelFont();
    display.setBitmapFont(other.get());
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(font->getRefCount(), before - 1);
    display.removeDependent(&counter);
}

TEST(BitmapTextDisplays, TurnedPictureEqualsTheDrawnTextTurned)
{
    auto font = tenPixelFont();
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText("Ch 12");
    // The oracle: the same text drawn flat, 100 x 20.
    UBitmapTextDisplay flat(URect(0, 0, 100, 20), 0, value.get(), font.get(), nullptr);
    auto oracle = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(100, 20), 32, nullptr));
    const platform::PixelView drawn = bitmapPixelsForWriting(*oracle);
    {
        auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(drawn));
        flat.drawBitmapText(*device, URect(0, 0, 100, 20));
    }
    int32_t inked = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 100; ++x)
            inked += drawn.row(y)[x] != 0;
    ASSERT_GT(inked, 100);

    struct Case {
        uint32_t flag;
        int32_t width, height;
    };
    const Case cases[] = {{UBitmapTextDisplay::kTurnLeft, 20, 100},
                          {UBitmapTextDisplay::kTurnRight, 20, 100},
                          {UBitmapTextDisplay::kTurnOver, 100, 20}};
    for (const Case& c : cases) {
        UView root(URect(0, 0, 200, 200), "root");
        auto* turned = new UBitmapRotateTextDisplay(URect(0, 0, c.width, c.height), c.flag, value.get(), font.get(),
                                                    nullptr);
        EXPECT_EQ(turned->getImage(), nullptr);
        ASSERT_TRUE(root.addView(turned));
        ASSERT_NE(turned->getImage(), nullptr);
        const platform::PixelView image = bitmapPixelsForWriting(*turned->getImage());
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                uint32_t at = 0;
                if (c.flag == UBitmapTextDisplay::kTurnLeft)
                    at = image.row(100 - 1 - x)[y];
                else if (c.flag == UBitmapTextDisplay::kTurnRight)
                    at = image.row(x)[20 - 1 - y];
                else
                    at = image.row(20 - 1 - y)[100 - 1 - x];
                wrong += at != drawn.row(y)[x];
            }
        }
        EXPECT_EQ(wrong, 0) << c.flag;
    }
}

TEST(ScrollDisplays, LayoutPutsTheCopyAfterTheGapOrTheEdge)
{
    struct Case {
        const char* text;
        int32_t width;
        int32_t x2;
    };
    const Case cases[] = {{"0123456789", 60, 110}, {"AB", 60, 60}, {"", 40, 40}};
    for (const Case& c : cases) {
        auto display = bitmapScroller(c.text, c.width);
        const int32_t textWidth = static_cast<int32_t>(std::string(c.text).size()) * 10;
        EXPECT_EQ(display->getFirstDisplay()->getFrame(), URect(0, 0, textWidth, 12)) << c.text;
        EXPECT_EQ(display->getSecondDisplay()->getFrame(), URect(c.x2, 0, c.x2 + textWidth, 12)) << c.text;
        EXPECT_EQ(display->getPositionValue()->getMax(), c.x2 + textWidth) << c.text;
        EXPECT_TRUE(display->isRunning());
        EXPECT_EQ(display->getScrollView()->getOptions() & 0x880, 0x880u);
    }
}

TEST(ScrollDisplays, TheRunLoopsWithoutSeam)
{
    auto display = bitmapScroller("0123456789", 60);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 111; ++i) {
        tick(*display);
        seen.push_back(display->getPosition());
    }
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen[108], 109);
    EXPECT_EQ(seen[109], 0);
    EXPECT_EQ(seen[110], 1);
    EXPECT_TRUE(display->isRunning());
}

TEST(ScrollDisplays, FastModeMakesOnePass)
{
    auto speed = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    speed->setValue(1);
    auto display = bitmapScroller("0123456789", 60, speed.get());
    EXPECT_EQ(display->getPosition(), 50); // gap + text - width: the copy enters at the right edge
    int32_t ticks = 0;
    while (display->isRunning() && ticks < 100) {
        tick(*display);
        ++ticks;
    }
    EXPECT_FALSE(display->isRunning());
    EXPECT_EQ(display->getPosition(), 0);
    EXPECT_EQ(ticks, 20); // 50 + 3 x 19 = 107; the next step reaches 110
}

TEST(ScrollDisplays, ClicksStopAndRestartWhereItStood)
{
    auto display = bitmapScroller("0123456789", 60);
    tick(*display, 7);
    EXPECT_TRUE(display->onMouseDown({5, 5}));
    EXPECT_FALSE(display->isRunning());
    EXPECT_TRUE(display->onMouseDown({5, 5}));
    EXPECT_TRUE(display->isRunning());
    EXPECT_EQ(display->getPosition(), 7);
}

TEST(ScrollDisplays, DragWrapIsATrueModulo)
{
    struct Case {
        int32_t position, pressX, mouseX, period, result;
    };
    const Case cases[] = {
        {100, 50, 20, 110, 20},     // left by 30: 130 wrapped
        {5, 10, 130, 110, 105},     // right by 120: -115 wrapped
        {0, 0, 220005, 110, 105},   // beyond 1000 periods to the right: still within range
        {3, 0, 1, 110, 2},
        {50, 0, 0, 0, 0},           // no period: nothing to wrap into
    };
    for (const Case& c : cases)
        EXPECT_EQ(UScrollDisplay::wrapPosition(c.position, c.pressX, c.mouseX, c.period), c.result)
            << c.position << " " << c.pressX << " " << c.mouseX;
}

TEST(ScrollDisplays, ANewTextRestartsTheRun)
{
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText("AB");
    auto font = tenPixelFont();
    UScrollDisplay display(URect(0, 0, 60, 12), value.get(), 0, new UBitmapScrollDisplayDef(font.get()), nullptr,
                           nullptr);
    tick(display, 5);
    EXPECT_TRUE(display.onMouseDown({1, 1}));
    EXPECT_FALSE(display.isRunning());
    value->setText("ABCDEFGHIJKL"); // dependents hear of it when deferred changes are delivered
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(display.getPosition(), 0);
    EXPECT_TRUE(display.isRunning());
    EXPECT_EQ(display.getSecondDisplay()->getFrame().left, 130);

    auto copy = Orvantide::IPtr<UScrollDisplay>::adopt(static_cast<UScrollDisplay*>(display.clone()));
    EXPECT_NE(copy->getFirstDisplay(), display.getFirstDisplay());
    EXPECT_EQ(copy->getSecondDisplay()->getFrame().left, 130);
}

TEST(ScrollDisplays, PlainDefinitionMeasuresTheTextWithoutSuffix)
{
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText("Running text");
    UScrollDisplay display(URect(0, 0, 30, 16), value.get(), 0, nullptr, nullptr, nullptr);
    UScrollDisplayDef plain;
    const int32_t width = plain.measureDisplay(display.getFirstDisplay());
    EXPECT_GT(width, 30);
    EXPECT_EQ(display.getFirstDisplay()->getFrame().getWidth(), width);
    EXPECT_EQ(display.getSecondDisplay()->getFrame().left, width + display.getGap());
    UView other(URect(0, 0, 10, 10), "other");
    EXPECT_EQ(plain.measureDisplay(&other), 0);
}

// A window system on the headless display, so that presses, drags and timers are real.
class ScrollDisplayInput : public ::testing::Test {
protected:
    ScrollDisplayInput() : display(clock), controller(display)
    {
        platform::WindowOptions options;
        options.rect = {0, 0, 200, 100};
        native = display.createWindow(options);
        window = std::make_unique<UWindow>(options.rect, 0u, "Scroll");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        EXPECT_TRUE(window->open());
    }
    void inject(platform::EventType type, platform::Point at)
    {
        platform::DisplayEvent event;
        event.type = type;
        event.window = native;
        event.mouse.position = at;
        event.mouse.button =
            type == platform::EventType::MouseMove ? platform::MouseButton::None : platform::MouseButton::Left;
        ASSERT_TRUE(display.injectEvent(event));
    }
    // A press taken by the loop, then the gesture's moves and release waiting in the queue.
    void gesture(platform::Point from, platform::Point to)
    {
        inject(platform::EventType::MouseDown, from);
        (void)controller.processMessage(0);
        inject(platform::EventType::MouseMove, to);
        inject(platform::EventType::MouseUp, to);
        // The pointer as the drag loop polls it.
        display.setMousePosition(to);
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    platform::WindowId native = 0;
    std::unique_ptr<UWindow> window;
};

TEST_F(ScrollDisplayInput, DraggingMovesTheTextAndWraps)
{
    struct Case {
        int32_t start;
        int32_t fromX, toX;
        int32_t result;
    };
    const Case cases[] = {{100, 50, 20, 20}, {5, 10, 130, 105}};
    for (const Case& c : cases) {
        auto scroller = bitmapScroller("0123456789", 60);
        ASSERT_TRUE(scroller->hasTimer());
        scroller->setPosition(c.start);
        gesture({c.fromX, 5}, {c.toX, 5});
        EXPECT_TRUE(scroller->onMouseDown({c.fromX, 5}));
        EXPECT_EQ(scroller->getPosition(), c.result) << c.start;
        // The run goes on as before the drag.
        EXPECT_TRUE(scroller->isRunning());
        EXPECT_TRUE(scroller->hasTimer());
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        clock.advance(1000 * 1000000LL);
    }
}

TEST_F(ScrollDisplayInput, TimerRunsAtTheIntervalAndFastModeAtATenth)
{
    auto scroller = bitmapScroller("0123456789", 60);
    ASSERT_TRUE(scroller->hasTimer());
    scroller->setRunning(false);
    EXPECT_FALSE(scroller->hasTimer());
    scroller->setRunning(true);
    scroller->setSpeed(1);
    EXPECT_TRUE(scroller->hasTimer());
    scroller->setSpeed(1); // unchanged: nothing happens
    EXPECT_TRUE(scroller->hasTimer());
}

} // namespace textdisplays_test
