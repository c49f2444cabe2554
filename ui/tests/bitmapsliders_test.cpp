// Sliders drawn from pictures (bitmap and ribbon sliders) and the relation slider view: handle
// lengths from the pictures, what each background style paints where, the light strips, shared
// pictures in copies, and the ratio edited through the slider.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "foundation/object/fstring.h"
#include "ui/control/ubitmapslider.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/urelationsliderview.h"
#include "ui/control/uribbonslider.h"
#include "ui/control/utextdisplay.h"
#include "ui/draw/udrawport.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"

namespace bitmapsliders_test {

using platform::Color;

constexpr Color kWhite = platform::rgb(255, 255, 255);
constexpr Color kUnlit = platform::rgb(0, 0, 200);
constexpr Color kLit = platform::rgb(250, 200, 0);
constexpr Color kHandle = platform::rgb(0, 160, 0);

// A picture whose pixel (x, y) is `paint(x, y)`.
template <typename Paint>
Orvantide::IPtr<UBitmap> picture(int32_t width, int32_t height, Paint paint)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{width, height}));
    platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.row(y)[x] = paint(x, y);
    return bitmap;
}

Orvantide::IPtr<UBitmap> plain(int32_t width, int32_t height, Color colour)
{
    return picture(width, height, [colour](int32_t, int32_t) { return colour; });
}

int32_t references(CmObject* object)
{
    const int32_t count = object->addReference();
    object->releaseReference();
    return count - 1;
}

// The view drawn whole onto white.
platform::Surface render(USlider& slider)
{
    platform::Surface surface(std::max(1, slider.getWidth()), std::max(1, slider.getHeight()));
    platform::fillRect(surface, surface.bounds(), kWhite);
    UDrawPort port(surface);
    slider.draw(port, platform::Rect{0, 0, slider.getWidth(), slider.getHeight()});
    return surface;
}

// Column x of row y, for a row read as text: one character per pixel (U unlit, L lit, H handle,
// . white, ? other).
std::string rowText(const platform::Surface& surface, int32_t y, int32_t from, int32_t to)
{
    std::string text;
    for (int32_t x = from; x < to; ++x) {
        const Color c = surface.pixel(x, y) & 0xffffff;
        text += c == (kUnlit & 0xffffff) ? 'U' : c == (kLit & 0xffffff) ? 'L' : c == (kHandle & 0xffffff) ? 'H'
                : c == (kWhite & 0xffffff) ? '.' : '?';
    }
    return text;
}

class BitmapSliders : public ::testing::Test {
protected:
    void SetUp() override { UIEventCollection::instance().setEnabled(false); }

    UValue* floatValue(float x)
    {
        auto* value = new UFloatValue(0.0f, 1.0f);
        value->setNormalizedAndSend(x, false);
        m_values.push_back(Orvantide::IPtr<UValue>::adopt(value));
        return value;
    }
    UBitmapSlider& make(const URect& frame, uint32_t style, float x, UBitmap* handle, UBitmap* background,
                        UPoint offset = {})
    {
        m_slider = Orvantide::IPtr<UBitmapSlider>::adopt(
            new UBitmapSlider(frame, style, floatValue(x), handle, background, offset));
        return *m_slider;
    }

    std::vector<Orvantide::IPtr<UValue>> m_values;
    Orvantide::IPtr<UBitmapSlider> m_slider;
};

TEST_F(BitmapSliders, HandleLengthComesFromTheHandlePicture)
{
    auto handle = plain(12, 7, kHandle);
    auto background = plain(40, 40, kUnlit);
    struct Case {
        uint32_t style;
        bool withHandle;
        int32_t handleSize;
    };
    const Case cases[] = {
        {USlider::kVertical, true, 7},
        {USlider::kVerticalSmall, true, 7},
        {USlider::kHorizontal, true, 12},
        {USlider::kHorizontalSmall | USlider::kRamp, true, 12},
        {USlider::kVertical, false, 1},
        {USlider::kHorizontal, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        UBitmapSlider& slider =
            make({0, 0, 40, 40}, c.style | UBitmapSlider::kNoBackgroundMark, 0.5f, c.withHandle ? handle.get() : nullptr,
                 background.get());
        EXPECT_EQ(slider.getHandleSize(), c.handleSize);
        EXPECT_EQ(slider.getStyle() & UBitmapSlider::kNoBackgroundMark, 0u);
    }
    // The other constructor forms make their own value and take the pictures the same way.
    auto own = Orvantide::IPtr<UBitmapSlider>::adopt(
        new UBitmapSlider({0, 0, 20, 100}, USlider::kVertical, 5, 0, 10, 3, handle.get(), nullptr, {}));
    EXPECT_EQ(own->getHandleSize(), 7);
    EXPECT_EQ(own->getValueObject()->getValue(), 5);
    EXPECT_TRUE(own->getValueObject()->resetToDefault());
    EXPECT_EQ(own->getValueObject()->getValue(), 3);

    // A new handle picture brings its length.
    auto longer = plain(12, 11, kHandle);
    own->setHandleBitmap(longer.get());
    EXPECT_EQ(own->getHandleSize(), 11);
    EXPECT_EQ(references(handle.get()), 1);
    EXPECT_EQ(references(longer.get()), 2);
}

TEST_F(BitmapSliders, ShowValueHandleAddsTheRemainderOfEight)
{
    struct Case {
        int32_t textWidth;
        int32_t handle;
    };
    // w = text + 12; handle = w + w mod 8 (20 gives 24, 21 gives 26, 24 stays).
    const Case cases[] = {{8, 24}, {9, 26}, {12, 24}, {13, 26}, {0, 16}, {20, 32}, {21, 34}};
    for (const Case& c : cases)
        EXPECT_EQ(UBitmapSlider::showValueHandleSize(c.textWidth), c.handle) << c.textWidth;

    // A horizontal slider measures its value's texts; a vertical one keeps the picture's length.
    auto handle = plain(10, 8, kHandle);
    UBitmapSlider& wide = make({0, 0, 120, 20}, USlider::kHorizontal | USlider::kShowValue, 0.5f, handle.get(), nullptr);
    Orvantide::String low;
    Orvantide::String high;
    wide.getValueObject()->stringForNormalized(0.0f, low);
    wide.getValueObject()->stringForNormalized(1.0f, high);
    const UFont font = UScheme::defaultScheme().getFont(5);
    const int32_t widest = std::max(measureControlText(font, low.getText() ? low.getText() : ""),
                                    measureControlText(font, high.getText() ? high.getText() : ""));
    EXPECT_GT(widest, 0);
    EXPECT_EQ(wide.getHandleSize(), UBitmapSlider::showValueHandleSize(widest));
    UBitmapSlider& tall = make({0, 0, 20, 120}, USlider::kVertical | USlider::kShowValue, 0.5f, handle.get(), nullptr);
    EXPECT_EQ(tall.getHandleSize(), 8);
}

TEST_F(BitmapSliders, LightStripColourIsTheSkinsOrStandardFifteen)
{
    UBitmapSlider& slider = make({0, 0, 100, 20}, USlider::kHorizontal, 0.5f, nullptr, nullptr);
    EXPECT_EQ(slider.getLightStripColor(), UScheme::defaultScheme().getNamedColorOrStandard("lightstrip", 15));
    const UColor red = UColor::fromRgb8(255, 0, 0);
    slider.setLightStripColor(red);
    EXPECT_EQ(slider.getLightStripColor(), red);
}

TEST_F(BitmapSliders, BackgroundStylesPaintTheirParts)
{
    // Horizontal pictures 40 wide: split and segments hold the unlit image above the lit one.
    auto stacked = picture(40, 20, [](int32_t, int32_t y) { return y < 10 ? kUnlit : kLit; });
    struct Case {
        const char* what;
        uint32_t style;
        float x;
        const char* row2;   // row 2 of the 40 x 10 view, columns 0..39
    };
    const Case cases[] = {
        // Split: lit from the left up to v = x * W (no handle picture: h = 0).
        {"split half", USlider::kSplit, 0.5f, "LLLLLLLLLLLLLLLLLLLLUUUUUUUUUUUUUUUUUUUU"},
        {"split empty", USlider::kSplit, 0.0f, "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU"},
        {"split reversed", USlider::kSplit | USlider::kSplitReversed, 0.25f,
         "UUUUUUUUUULLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
        // Centred: between v and the centre, 3 more on each side.
        {"split centred", USlider::kSplit | USlider::kSplitCentered, 0.75f,
         "UUUUUUUUUUUUUUUUULLLLLLLLLLLLLLLLUUUUUUU"},
        // Segments: the lit image's first trunc(W x) columns.
        {"segments", USlider::kSegments, 0.25f, "LLLLLLLLLLUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UBitmapSlider& slider = make({0, 0, 40, 10}, USlider::kHorizontal | c.style, c.x, nullptr, stacked.get());
        const platform::Surface surface = render(slider);
        EXPECT_EQ(rowText(surface, 2, 0, 40), c.row2);
    }
}

TEST_F(BitmapSliders, PlainBackgroundLiesAtItsOffsetAndScaleFillsTheView)
{
    auto background = plain(10, 4, kUnlit);
    UBitmapSlider& placed = make({0, 0, 20, 8}, USlider::kHorizontal, 0.0f, nullptr, background.get(), {5, 2});
    platform::Surface surface = render(placed);
    EXPECT_EQ(rowText(surface, 1, 0, 20), "....................");
    EXPECT_EQ(rowText(surface, 2, 0, 20), ".....UUUUUUUUUU.....");
    EXPECT_EQ(rowText(surface, 6, 0, 20), "....................");

    UBitmapSlider& scaled = make({0, 0, 20, 8}, USlider::kHorizontal | USlider::kScale, 0.0f, nullptr, background.get());
    surface = render(scaled);
    EXPECT_EQ(rowText(surface, 0, 0, 20), "UUUUUUUUUUUUUUUUUUUU");
    EXPECT_EQ(rowText(surface, 7, 0, 20), "UUUUUUUUUUUUUUUUUUUU");
}

TEST_F(BitmapSliders, TiledBackgroundRepeatsItsMiddle)
{
    // Ends of half the handle's length (4) in their own colours, a middle of 2 repeated.
    auto background = picture(10, 4, [](int32_t x, int32_t) {
        return x < 4 ? kLit : x >= 6 ? kHandle : kUnlit;
    });
    auto handle = plain(8, 4, platform::rgb(1, 1, 1));
    UBitmapSlider& slider =
        make({0, 0, 21, 4}, USlider::kHorizontal | USlider::kTiled, 0.0f, handle.get(), background.get());
    // Only the background: the handle covers columns 0..7 at value 0, so read row 2 past it too.
    platform::Surface surface(21, 4);
    platform::fillRect(surface, surface.bounds(), kWhite);
    UDrawPort port(surface);
    slider.drawBackground(port, slider.getSizeRect(), false);
    EXPECT_EQ(rowText(surface, 2, 0, 21), "LLLLUUUUUUUUUUUUUHHHH");
}

TEST_F(BitmapSliders, HandleAndLightStripFollowTheValue)
{
    auto handle = plain(10, 20, kHandle);
    UBitmapSlider& slider = make({0, 0, 50, 20}, USlider::kHorizontal | USlider::kLightStripLinear, 0.5f,
                                 handle.get(), nullptr);
    slider.setLightStripColor(UColor::fromRgb8(250, 200, 0));
    // Travel 40: the handle at 20..30; the strip from the left to the handle, 2 off top and bottom.
    const platform::Surface surface = render(slider);
    EXPECT_EQ(rowText(surface, 5, 0, 50), "LLLLLLLLLLLLLLLLLLLLHHHHHHHHHH....................");
    EXPECT_EQ(rowText(surface, 1, 0, 50), "....................HHHHHHHHHH....................");

    struct Case {
        const char* what;
        uint32_t style;
        float x;
        const char* row5;
    };
    const Case cases[] = {
        {"to the maximum", USlider::kLightStripLinearMax, 0.5f,
         "....................HHHHHHHHHHLLLLLLLLLLLLLLLLLLLL"},
        // Left of the centre: from the handle's far side to the centre.
        {"from the centre, left", USlider::kLightStripBilinear, 0.25f,
         "..........HHHHHHHHHHLLLLL........................."},
        {"from the centre, right", USlider::kLightStripBilinear, 0.75f,
         ".........................LLLLLHHHHHHHHHH.........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UBitmapSlider& other = make({0, 0, 50, 20}, USlider::kHorizontal | c.style, c.x, handle.get(), nullptr);
        other.setLightStripColor(UColor::fromRgb8(250, 200, 0));
        EXPECT_EQ(rowText(render(other), 5, 0, 50), c.row5);
    }
}

TEST_F(BitmapSliders, CopiesShareThePicturesWithReferencesOfTheirOwn)
{
    auto handle = plain(10, 20, kHandle);
    auto background = plain(50, 20, kUnlit);
    UBitmapSlider& slider = make({0, 0, 50, 20}, USlider::kHorizontal, 0.5f, handle.get(), background.get(), {3, 4});
    EXPECT_EQ(references(handle.get()), 2);
    {
        auto copy = Orvantide::IPtr<CmObject>::adopt(slider.clone());
        auto* bitmapSlider = castTo<UBitmapSlider>(copy.get());
        ASSERT_NE(bitmapSlider, nullptr);
        EXPECT_STREQ(bitmapSlider->getClassName(), "UBitmapSlider");
        EXPECT_TRUE(bitmapSlider->isA("USlider"));
        EXPECT_EQ(bitmapSlider->getHandleBitmap(), handle.get());
        EXPECT_EQ(bitmapSlider->getBackgroundBitmap(), background.get());
        EXPECT_EQ(bitmapSlider->getBackgroundOffset(), UPoint(3, 4));
        EXPECT_EQ(references(handle.get()), 3);
        EXPECT_EQ(references(background.get()), 3);
    }
    EXPECT_EQ(references(handle.get()), 2);
    m_slider = nullptr;
    EXPECT_EQ(references(handle.get()), 1);
    EXPECT_EQ(references(background.get()), 1);
}

TEST_F(BitmapSliders, ShortSlidersInEveryStyleDrawAndDragSafely)
{
    auto handle = plain(12, 12, kHandle);
    auto background = picture(30, 30, [](int32_t, int32_t y) { return y < 15 ? kUnlit : kLit; });
    const uint32_t looks[] = {0,
                              USlider::kScale,
                              USlider::kTiled,
                              USlider::kSplit,
                              USlider::kSplit | USlider::kSplitCentered,
                              USlider::kSplit | USlider::kSplitReversed,
                              USlider::kSegments,
                              USlider::kShowValue | USlider::kLightStripBilinear,
                              USlider::kLightStripLinear | USlider::kRamp | USlider::kBorder};
    for (const uint32_t orientation : {USlider::kVertical, USlider::kHorizontalSmall}) {
        for (const uint32_t look : looks) {
            for (int32_t length = 0; length <= 30; length += 3) {
                SCOPED_TRACE(std::to_string(orientation | look) + " length " + std::to_string(length));
                const bool vertical = orientation == USlider::kVertical;
                const URect frame = vertical ? URect{0, 0, 20, length} : URect{0, 0, length, 20};
                for (UBitmap* h : {handle.get(), static_cast<UBitmap*>(nullptr)}) {
                    UBitmapSlider& slider = make(frame, orientation | look, 0.7f, h, background.get());
                    (void)render(slider);
                    URect rect;
                    int32_t travel = 0;
                    slider.getHandleRect(rect, 0.7f, &travel);
                    const float x = slider.pointToNormalized({length, length}, travel, false, 0.7f, 0);
                    EXPECT_TRUE(std::isfinite(x));
                    if (travel <= 0) {
                        EXPECT_FLOAT_EQ(x, 0.7f);
                    }
                }
            }
        }
    }
}

// --- ribbon sliders

TEST_F(BitmapSliders, RibbonShowsTheFrameOfTheValueRepeated)
{
    struct Case {
        int32_t repeat;
        float x;
        float position;
    };
    const Case cases[] = {{0, 0.3f, 0.3f}, {1, 0.3f, 0.3f}, {16, 0.25f, 0.0f}, {16, 0.53125f, 0.5f}, {4, 0.3f, 0.2f}};
    // Ten frames of 8 x 8 side by side, frame k painted (20k, 0, 0).
    auto source = picture(80, 8, [](int32_t x, int32_t) { return platform::rgb(uint8_t(20 * (x / 8)), 0, 0); });
    auto strip = Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(source.get(), 10, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.repeat) + " at " + std::to_string(c.x));
        auto slider = Orvantide::IPtr<URibbonSlider>::adopt(
            new URibbonSlider({0, 0, 8, 8}, USlider::kHorizontal, floatValue(c.x), strip.get(), c.repeat, nullptr));
        EXPECT_NEAR(slider->stripPosition(c.x), c.position, 1e-5);
        const platform::Surface surface = render(*slider);
        const int32_t frame = static_cast<int32_t>(std::trunc(9.0f * c.position + 0.5f));
        EXPECT_EQ(surface.pixel(4, 4) & 0xffffff, platform::rgb(uint8_t(20 * frame), 0, 0) & 0xffffff);
    }
}

TEST_F(BitmapSliders, RibbonDrawsItsHandleAndCopiesShareThePictures)
{
    auto source = plain(80, 8, kUnlit);
    auto strip = Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(source.get(), 10, true));
    auto handle = plain(4, 8, kHandle);
    auto slider = Orvantide::IPtr<URibbonSlider>::adopt(
        new URibbonSlider({0, 0, 36, 8}, USlider::kHorizontalSmall, floatValue(1.0f), strip.get(), 16, handle.get()));
    EXPECT_STREQ(slider->getClassName(), "URibbonSlider");
    EXPECT_TRUE(slider->isA("USlider"));
    // Handle 10 (small), travel 26: at the far end 26..36; the picture is 4 wide. The strip's frame
    // covers only 0..8.
    EXPECT_EQ(rowText(render(*slider), 3, 0, 36), "UUUUUUUU..................HHHH......");

    const int32_t before = references(strip.get());
    {
        auto copy = Orvantide::IPtr<CmObject>::adopt(slider->clone());
        auto* ribbon = castTo<URibbonSlider>(copy.get());
        ASSERT_NE(ribbon, nullptr);
        EXPECT_EQ(ribbon->getFilmStrip(), strip.get());
        EXPECT_EQ(ribbon->getHandleBitmap(), handle.get());
        EXPECT_EQ(ribbon->getRepeatCount(), 16);
        EXPECT_EQ(references(strip.get()), before + 1);
        EXPECT_EQ(references(handle.get()), 3);
    }
    EXPECT_EQ(references(strip.get()), before);

    // Without pictures nothing is drawn.
    auto bare = Orvantide::IPtr<URibbonSlider>::adopt(
        new URibbonSlider({0, 0, 36, 8}, USlider::kHorizontal, floatValue(0.5f), nullptr, 16, nullptr));
    EXPECT_EQ(rowText(render(*bare), 3, 0, 36), std::string(36, '.'));
}

// --- the relation slider view

class Dependent : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        messages.push_back(message);
    }
    std::vector<int32_t> messages;
};

std::string displayed(UTextDisplay* display)
{
    std::string text;
    display->getText(text);
    return text;
}

TEST_F(BitmapSliders, RelationViewLaysOutAndFollowsTheSlider)
{
    double ratio = 0.305;
    auto view = Orvantide::IPtr<URelationSliderView>::adopt(
        new URelationSliderView(UPoint(7, 9), &ratio, "Left", nullptr, "Right"));
    EXPECT_EQ(view->getFrame(), URect(7, 9, 227, 74));
    EXPECT_STREQ(view->getClassName(), "URelationSliderView");
    USlider* slider = view->getSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getFrame(), URect(60, 30, 160, 50));
    EXPECT_EQ(slider->getStyle(), 0x408u);
    EXPECT_EQ(slider->getValueObject()->getTag(), URelationSliderView::kSliderTag);
    EXPECT_EQ(slider->getValueObject()->getValue(), 69);
    EXPECT_EQ(displayed(view->getLeftDisplay()), "30");
    EXPECT_EQ(displayed(view->getRightDisplay()), "69");
    EXPECT_EQ(view->getLeftDisplay()->getFrame(), URect(10, 30, 40, 50));
    EXPECT_EQ(view->getRightDisplay()->getFrame(), URect(180, 30, 210, 50));

    std::vector<std::string> labels;
    for (UView* sub : view->subviews())
        if (auto* label = castTo<ULabel>(sub))
            labels.push_back(label->getTitle());
    EXPECT_EQ(labels, (std::vector<std::string>{"Left", "Right", "Relation"}));

    Dependent dependent;
    view->addDependent(&dependent);
    slider->getValueObject()->setValueNotify(80, true);
    EXPECT_DOUBLE_EQ(ratio, 0.2);
    EXPECT_EQ(displayed(view->getLeftDisplay()), "20");
    EXPECT_EQ(displayed(view->getRightDisplay()), "80");
    EXPECT_EQ(dependent.messages, std::vector<int32_t>{1});
    view->removeDependent(&dependent);
}

TEST_F(BitmapSliders, RelationViewLeavesOutMissingLabelsAndCopiesOverTheSameRatio)
{
    double ratio = 1.0;
    auto view = Orvantide::IPtr<URelationSliderView>::adopt(
        new URelationSliderView(UPoint(0, 0), &ratio, nullptr, "Mix", nullptr));
    std::vector<std::string> labels;
    for (UView* sub : view->subviews())
        if (auto* label = castTo<ULabel>(sub))
            labels.push_back(label->getTitle());
    EXPECT_EQ(labels, std::vector<std::string>{"Mix"});
    EXPECT_EQ(view->getSlider()->getValueObject()->getValue(), 0);

    auto copy = Orvantide::IPtr<CmObject>::adopt(view->clone());
    auto* other = castTo<URelationSliderView>(copy.get());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->getSlider(), nullptr);
    EXPECT_NE(other->getSlider(), view->getSlider());
    EXPECT_EQ(other->getRatio(), &ratio);
    other->getSlider()->getValueObject()->setValueNotify(25, true);
    EXPECT_DOUBLE_EQ(ratio, 0.75);
    EXPECT_EQ(displayed(view->getLeftDisplay()), "100");   // the original's parts stay as they were
    EXPECT_EQ(displayed(other->getLeftDisplay()), "75");
}

} // namespace bitmapsliders_test
