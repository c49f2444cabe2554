// The text display: field geometry (title, width, label side, width following the frame, LED look,
// border), sizing, the text drawn (suffix, disabled, shortened), colours, clicks reported to the
// target, the wheel refused, and dropped text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/text/udatapackage.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/draw.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/utextdisplay.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"

namespace textdisplay_test {

namespace {

using Orvantide::Point;
using D = UTextDisplay;

// Records the texts drawn in rectangles, and draws them.
class RecordingDevice : public UPhysicalDrawDevice {
public:
    explicit RecordingDevice(platform::Surface& surface) : UPhysicalDrawDevice(platform::PixelView(surface))
    {
    }
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                          int32_t margin) override
    {
        texts.emplace_back(text);
        UPhysicalDrawDevice::drawStringInRect(text, rect, alignment, margin);
    }
    std::vector<std::string> texts;
};

// A root with a scheme of its own, so that a test may give it skin colours.
class SchemeRoot : public UView {
public:
    SchemeRoot(const URect& frame, UScheme& scheme) : UView(frame, "root"), m_scheme(scheme) {}
    UScheme& getScheme() const override { return m_scheme; }

private:
    UScheme& m_scheme;
};

class Answering : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        names.push_back(message.getName().getText());
        tag = message.getInt64Arg("Tag");
        control = message.getObjectArg("Control");
        return answer;
    }
    std::vector<std::string> names;
    int64_t tag = 0;
    CmObject* control = nullptr;
    int32_t answer = 1;
};

int32_t labelWidth(const char* title, bool led)
{
    const UScheme& scheme = UScheme::currentScheme();
    return measureControlText(scheme.getFont(UScheme::findFontItem(led ? "smalllabel" : "label")), title);
}

int32_t border()
{
    return UScheme::currentScheme().getMetric(UScheme::findMetricItem("datafieldborder"));
}

std::string drawnText(UTextDisplay& display, int32_t width, int32_t height)
{
    platform::Surface surface(width, height);
    auto device = Orvantide::IPtr<RecordingDevice>::adopt(new RecordingDevice(surface));
    display.drawText(*device, URect(width, height));
    return device->texts.empty() ? std::string("(nothing)") : device->texts.back();
}

} // namespace

// Each row: title, given field width, flags and frame width; the expected field width and the
// content rectangle, from the label's measured width.
TEST(TextDisplay, FieldGeometry)
{
    const char* title = "Level";
    const int32_t label = labelWidth(title, false);
    const int32_t ledLabel = labelWidth(title, true);
    const int32_t b = border();
    ASSERT_GT(label, 10);
    ASSERT_GT(b, 0);
    struct Case {
        const char* name;
        const char* title;
        int32_t width;
        uint32_t flags;
        int32_t frameWidth;
        int32_t field;
        URect bounds;
        int32_t alignment;
    };
    const int32_t follow = 300 - (label + 6);
    const int32_t followBordered = 300 - (label + 6 + 2 * b);
    const int32_t followLed = 300 - (ledLabel + 6 + 1);
    const Case cases[] = {
        {"no title", nullptr, -1, 0, 300, -1, URect(0, 0, 300, 20), 0},
        {"title: 100 wide", title, -1, 0, 300, 100, URect(0, 0, 100, 20), 1},
        {"title, narrow frame: frame - 20", title, -1, 0, 110, 90, URect(0, 0, 90, 20), 1},
        {"width follows the frame", title, -1, D::kWidthFollowsFrame, 300, follow, URect(0, 0, follow, 20),
         1},
        {"follows, bordered", title, -1, D::kWidthFollowsFrame | D::kBordered, 300, followBordered,
         URect(b, b, b + followBordered, 20 - b), 1},
        {"follows, LED, bordered", title, -1, D::kWidthFollowsFrame | D::kLedLook | D::kBordered, 300,
         followLed, URect(0, 0, followLed, 19), 1},
        {"field at the right", title, -1, D::kFieldRight, 300, 100, URect(200, 0, 300, 20), 1},
        {"field at the right, bordered", title, -1, D::kFieldRight | D::kBordered, 300, 100,
         URect(300 - b - 100, b, 300 - b, 20 - b), 1},
        {"width 0 at the right: after the label", title, 0, D::kFieldRight, 300, 0,
         URect(label + 6, 0, 300, 20), 0},
        {"given width", title, 40, 0, 300, 40, URect(0, 0, 40, 20), 0},
        {"never computed", title, -1, D::kNoComputedWidth, 300, -1, URect(0, 0, 300, 20), 0},
    };
    for (const Case& c : cases) {
        UTextDisplay display(URect(0, 0, c.frameWidth, 20), c.flags, nullptr, c.title, c.width);
        EXPECT_EQ(display.getFieldWidth(), c.field) << c.name;
        EXPECT_EQ(display.getBounds(), c.bounds) << c.name;
        EXPECT_EQ(display.getAlignment(), c.alignment) << c.name;
    }
}

TEST(TextDisplay, FrameChangesAndSizing)
{
    const char* title = "Level";
    const int32_t label = labelWidth(title, false);
    // Flag 0x10: the field grows with the frame.
    UTextDisplay follow(URect(0, 0, 300, 20), D::kWidthFollowsFrame, nullptr, title);
    const int32_t before = follow.getFieldWidth();
    (void)follow.setFrame(URect(0, 0, 350, 20), false);
    EXPECT_EQ(follow.getFieldWidth(), before + 50);
    EXPECT_EQ(follow.getBounds().getWidth(), before + 50);

    // sizeToFit: label + field + 6; the field's side keeps its edge.
    UTextDisplay left(URect(10, 0, 400, 20), 0, nullptr, title);
    left.sizeToFit(0, 0);
    EXPECT_EQ(left.getFrame(), URect(10, 0, 10 + label + 100 + 6, 20));
    UTextDisplay right(URect(10, 0, 400, 20), D::kFieldRight, nullptr, title);
    right.sizeToFit(0, 0);
    EXPECT_EQ(right.getFrame(), URect(400 - (label + 100 + 6), 0, 400, 20));
    EXPECT_EQ(right.getBounds(), URect(label + 6, 0, label + 106, 20));

    UTextDisplay untitled(URect(10, 0, 400, 20), 0, nullptr, nullptr);
    untitled.sizeToFit(0, 0);
    EXPECT_EQ(untitled.getFrame(), URect(10, 0, 400, 20)) << "without a title nothing changes";

    UTextDisplay narrowed(URect(0, 0, 300, 20), 0, nullptr, title);
    narrowed.setFieldWidth(1000);
    EXPECT_EQ(narrowed.getFieldWidth(), 300) << "at most the frame";
}

TEST(TextDisplay, TextSuffixDisabledAndShortening)
{
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue("Piano"));
    UTextDisplay display(URect(0, 0, 200, 20), 0, value.get(), nullptr);
    display.setSuffix("dB");
    EXPECT_EQ(drawnText(display, 200, 20), "Piano dB");

    value->setEnabled(false);
    EXPECT_EQ(drawnText(display, 200, 20), "Piano dB") << "without 0x8 a disabled value still shows";
    EXPECT_EQ(udraw::toPlatform(display.getDrawFont().getColor()),
              UScheme::currentScheme().getColor(UScheme::findColorItem("datafieldforeinactive")));
    display.setDisplayFlags(D::kNoTextWhenDisabled);
    EXPECT_EQ(drawnText(display, 200, 20), "") << "0x8: no text and no suffix";
    display.setText("Organ");
    value->setEnabled(true);
    EXPECT_EQ(drawnText(display, 200, 20), "Piano dB") << "setText left the disabled value alone";
    display.setText("Organ");
    EXPECT_EQ(std::string(value->getText().getText()), "Organ");

    // Shortening (0x80) spares texts under 8 characters even when they do not fit.
    display.setSuffix(nullptr);
    display.setDisplayFlags(D::kShorten);
    platform::Surface probe(1, 1);
    UDrawPort measure(probe);
    measure.setFont(display.getDrawFont());
    const int32_t fits = measure.getStringWidth("12...78");
    ASSERT_LT(fits + 2, measure.getStringWidth("12345678"));
    const int32_t width = fits + 2; // the margin of 1 leaves fits + 1
    value->setText("1234567");
    EXPECT_EQ(drawnText(display, width, 20), "1234567");
    value->setText("12345678");
    EXPECT_EQ(drawnText(display, width, 20), "12...78");
    display.setDisplayFlags(0);
    EXPECT_EQ(drawnText(display, width, 20), "12345678") << "without 0x80 nothing is cut";
}

TEST(TextDisplay, ColoursOfDefaultLedAndLabel)
{
    UScheme scheme;
    const UColor mark = UColor::UColorWithRGB(0x0000c0);
    scheme.setSkinColor("datafielddefault", mark);
    SchemeRoot root(URect(0, 0, 300, 40), scheme);
    auto value = Orvantide::IPtr<UIntDefValue>::adopt(new UIntDefValue(0, 10, 5));
    value->setValue(5);
    auto* display = new UTextDisplay(URect(0, 0, 100, 20), D::kMarkDefault, value.get(), nullptr);
    ASSERT_TRUE(root.addView(display));
    EXPECT_EQ(display->getDrawFont().getColor().getRGB(), mark.getRGB()) << "at its default";
    value->setValue(6);
    EXPECT_EQ(udraw::toPlatform(display->getDrawFont().getColor()),
              scheme.getColor(UScheme::findColorItem("datafieldfore")));
    value->setValue(5);
    display->setDisplayFlags(0);
    EXPECT_NE(display->getDrawFont().getColor().getRGB(), mark.getRGB()) << "0x400 off: no mark";

    // The LED label takes the skin's "ledLabelColor", else standard colour 3.
    const UColor led = UColor::UColorWithRGB(0xff0000);
    auto* ledDisplay = new UTextDisplay(URect(0, 20, 200, 40), D::kLedLook, nullptr, "Level");
    ASSERT_TRUE(root.addView(ledDisplay));
    const auto labelPixels = [&](platform::Color color) {
        platform::Surface surface(300, 40);
        UDrawPort port(surface);
        root.drawTree(port, {0, 0, 300, 40});
        int32_t n = 0;
        for (int32_t y = 20; y < 40; ++y)
            for (int32_t x = 100; x < 200; ++x)
                n += surface.pixel(x, y) == color ? 1 : 0;
        return n;
    };
    EXPECT_EQ(labelPixels(udraw::toPlatform(led)), 0);
    scheme.setSkinColor("ledLabelColor", led);
    EXPECT_GT(labelPixels(udraw::toPlatform(led)), 0);
    EXPECT_EQ(ledDisplay->getBackgroundBrush().getColor().getRGB(),
              scheme.getBrush(UScheme::findColorItem("datafieldledback")).getColor().getRGB());
}

TEST(TextDisplay, ClicksGoToTheTargetAndTheWheelIsRefused)
{
    Answering target;
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 10));
    value->setTarget(&target, 42, false);
    UTextDisplay display(URect(0, 0, 100, 20), 0, value.get(), nullptr);
    EXPECT_TRUE(display.onMouseDown({5, 5}));
    EXPECT_EQ(target.names, (std::vector<std::string>{"TD Mouse Down"}));
    EXPECT_EQ(target.tag, 42);
    EXPECT_EQ(target.control, &display);
    target.answer = 0;
    EXPECT_FALSE(display.onMouseDown({5, 5})) << "not handled when the target answers 0";
    value->setEnabled(false);
    EXPECT_FALSE(display.onMouseDown({5, 5}));
    EXPECT_EQ(target.names.size(), 2u) << "a disabled value's target hears nothing";
    value->setEnabled(true);

    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", 3);
    EXPECT_EQ(display.notify(wheel), 0);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_FALSE(display.isInteractive());
    value->setTarget(nullptr, 0, false);

    // 0x1000: the tooltip is the current text.
    UTextDisplay tipped(URect(0, 0, 100, 20), D::kTextTooltip, value.get(), nullptr);
    value->setValue(7);
    (void)tipped.updateCursor({3, 3});
    std::string tip;
    tipped.UView::getTooltip(tip);
    EXPECT_EQ(tip, "7");
}

TEST(TextDisplay, DroppedTextGoesThroughTheValue)
{
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue("old"));
    UTextDisplay accepting(URect(0, 0, 100, 20), D::kAcceptsText, value.get(), nullptr);
    UTextDisplay refusing(URect(0, 0, 100, 20), 0, value.get(), nullptr);

    auto number = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    auto noText = Orvantide::IPtr<UDataPackage>::adopt(new UDataPackage);
    noText->add(number.get());
    EXPECT_FALSE(accepting.dragEnter(noText.get())) << "only string objects";
    EXPECT_EQ(accepting.drop(noText.get()), 0);
    EXPECT_EQ(accepting.drop(nullptr), 0);

    auto text = Orvantide::IPtr<CmString>::adopt(new CmString("dropped"));
    auto package = Orvantide::IPtr<UDataPackage>::adopt(new UDataPackage);
    package->add(number.get());
    package->add(text.get());
    EXPECT_FALSE(refusing.dragEnter(package.get()));
    EXPECT_EQ(refusing.dragOver(package.get()), 0);
    EXPECT_EQ(refusing.drop(package.get()), 0);
    EXPECT_EQ(std::string(value->getText().getText()), "old");

    EXPECT_TRUE(accepting.dragEnter(package.get()));
    EXPECT_EQ(accepting.dragOver(package.get()), 1);
    EXPECT_EQ(accepting.drop(package.get()), 2);
    EXPECT_EQ(std::string(value->getText().getText()), "dropped");

    // A disabled value takes nothing, so the drop is refused rather than reported as a copy.
    value->setEnabled(false);
    auto other = Orvantide::IPtr<CmString>::adopt(new CmString("later"));
    auto second = Orvantide::IPtr<UDataPackage>::adopt(new UDataPackage);
    second->add(other.get());
    EXPECT_FALSE(accepting.dragEnter(second.get()));
    EXPECT_EQ(accepting.drop(second.get()), 0);
    EXPECT_EQ(std::string(value->getText().getText()), "dropped");
}

// Frames smaller than border and label, down to an empty one: the field is empty, never inverted,
// and clicks, drags, drawing and the wheel do no harm.
TEST(TextDisplayBadInput, TinyAndEmptyFrames)
{
    for (const URect& frame : {URect(0, 0, 3, 3), URect(0, 0, 1, 1), URect(2, 2, 2, 2), URect(5, 5, 1, 1)}) {
        for (uint32_t flags :
             {0u, D::kBordered | D::kFieldRight, D::kBordered | D::kLedLook | D::kWidthFollowsFrame,
              D::kShorten | D::kTransparentLook | D::kBordered}) {
            UView root(URect(0, 0, 30, 30), "root");
            auto* display = new UTextDisplay(frame, flags, nullptr, "A label wider than the frame", -1);
            ASSERT_TRUE(root.addView(display));
            const URect& b = display->getBounds();
            EXPECT_LE(b.left, b.right) << flags;
            EXPECT_LE(b.top, b.bottom) << flags;
            display->setText("A text far longer than any of these fields");
            EXPECT_FALSE(display->onMouseDown({0, 0}));
            FMessage wheel("Wheel");
            wheel.setInt64Arg("Distance", 2);
            EXPECT_EQ(display->notify(wheel), 0);
            display->sizeToFit(0, 0);
            (void)display->setFrame(frame, false);
            platform::Surface surface(30, 30);
            UDrawPort port(surface);
            root.drawTree(port, {0, 0, 30, 30});
            const URect& f = display->getFrame();
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 30; ++x)
                    if (!f.pointInside(Point{x, y})) {
                        ASSERT_EQ(surface.pixel(x, y), 0u)
                            << "drawn outside at " << x << "," << y << " flags " << flags;
                    }
        }
    }
}

} // namespace textdisplay_test
