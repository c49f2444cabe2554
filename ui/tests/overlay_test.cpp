#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uoverlaydrawing.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace overlay_test {

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Color kWhite = platform::rgb(255, 255, 255);

// 40 pixels wide and 12 high for any text.
class FixedFontEngine : public UFontEngine {
public:
    platform::FontMetrics metrics(const platform::FontDescription&) override { return {9, 3, 12, 0}; }
    int32_t measure(const platform::FontDescription&, std::string_view) override { return 40; }
    void draw(platform::PixelView, const Rect&, const platform::FontDescription&, Point baseline, std::string_view, Color) override
    {
        drawn.push_back(baseline);
    }
    std::vector<Point> drawn;
};

// A view at (10, 20) in a white 200 x 200 window; records what erasing asks of it.
class FakeView : public UOverlayView {
public:
    FakeView() : surface(200, 200)
    {
        platform::fillRect(surface, surface.bounds(), kWhite);
        device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface), &fonts));
    }
    void invalidRect(const Rect& rect) override { invalidated.push_back(rect); }
    void paintWindowNow() override { calls.push_back("paint"); }
    void redrawNow(const Rect& rect) override { redrawn.push_back(rect); }
    Orvantide::IPtr<UDrawPort> newDrawPort() override
    {
        return Orvantide::IPtr<UDrawPort>::adopt(new UDrawPort(device.get(), {10, 20}, {0, 0, 150, 150}));
    }

    platform::Surface surface;
    FixedFontEngine fonts;
    Orvantide::IPtr<UPhysicalDrawDevice> device;
    std::vector<Rect> invalidated;
    std::vector<Rect> redrawn;
    std::vector<std::string> calls;
};

class RecordingTarget : public UOverlayTarget {
public:
    // Like any object that announces its end, it drops its dependents: an overlay that forgot it
    // must not be called, once gone, through the next object made at this address.
    ~RecordingTarget() override { removeDependent(nullptr); }
    void redrawOverlayArea(UDrawPort&, const Rect& rect) override { areas.push_back(rect); }
    std::vector<Rect> areas;
};

} // namespace

TEST(Overlay, InvertedFramesAreInvalidatedOnceAsOneArea)
{
    FakeView view;
    UOverlayDrawing overlay;
    EXPECT_EQ(overlay.getType(), 1);
    {
        auto port = view.newDrawPort();
        overlay.drawFrame(*port, {0, 0, 10, 10});
        overlay.drawFrame(*port, {20, 20, 10, 10});
    }
    EXPECT_NE(view.surface.pixel(10, 20), kWhite) << "inverted";
    overlay.erase(&view, false);
    EXPECT_EQ(view.invalidated, (std::vector<Rect>{{0, 0, 30, 30}}));
    EXPECT_TRUE(view.calls.empty());
    overlay.erase(&view, true);
    EXPECT_EQ(view.invalidated.size(), 1u) << "a second erase does nothing";
}

TEST(Overlay, EachKindErasesItsOwnWay)
{
    struct Case {
        int32_t kind;
        bool immediate;
        size_t invalidated;
        size_t redrawn;
        size_t painted;
        bool restored;
    };
    const Case cases[] = {
        {1, true, 1, 0, 1, false}, {2, true, 0, 1, 0, false}, {2, false, 1, 0, 0, false},
        {3, false, 0, 0, 0, true}, {4, true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        FakeView view;
        const platform::Surface before = view.surface;
        UOverlayDrawing overlay;
        overlay.setType(c.kind);
        {
            auto port = view.newDrawPort();
            overlay.drawFrame(*port, {5, 5, 20, 10});
        }
        overlay.erase(&view, c.immediate);
        EXPECT_EQ(view.invalidated.size(), c.invalidated) << c.kind;
        EXPECT_EQ(view.redrawn.size(), c.redrawn) << c.kind;
        EXPECT_EQ(view.calls.size(), c.painted) << c.kind;
        EXPECT_EQ(view.surface.pixel(15, 25) == before.pixel(15, 25), c.restored) << c.kind;
        EXPECT_TRUE(overlay.area().isEmpty());
    }
}

TEST(Overlay, NormalKindKeepsWindowCoordinatesAndLetsTheTargetRedraw)
{
    FakeView view;
    UOverlayDrawing overlay;
    overlay.setType(0);
    {
        auto port = view.newDrawPort();
        overlay.drawFrame(*port, {5, 5, 20, 10});
    }
    EXPECT_EQ(overlay.area(), (Rect{15, 25, 20, 10})) << "window coordinates";
    overlay.erase(&view, true);
    EXPECT_TRUE(view.invalidated.empty()) << "without a target nothing is erased";

    auto target = Orvantide::IPtr<RecordingTarget>::adopt(new RecordingTarget);
    overlay.setTarget(target.get());
    EXPECT_EQ(target->getRefCount(), 2);
    {
        auto port = view.newDrawPort();
        overlay.drawShadedRect(*port, {5, 5, 20, 10});
    }
    EXPECT_EQ(overlay.area(), (Rect{14, 25, 22, 10})) << "widened by a pixel on each side";
    overlay.erase(&view, false);
    EXPECT_EQ(target->areas, (std::vector<Rect>{{4, 5, 22, 10}})) << "back in the view's coordinates";

    overlay.setTarget(nullptr);
    EXPECT_EQ(target->getRefCount(), 1);

    // A target that announces its end is forgotten and never touched again.
    RecordingTarget going;
    {
        UOverlayDrawing watching;
        watching.setTarget(&going);
        watching.update(&going, 1);
        EXPECT_EQ(watching.getTarget(), &going);
        watching.update(&going, 2);
        EXPECT_EQ(watching.getTarget(), nullptr);
    }
    EXPECT_EQ(going.getRefCount(), 2) << "its count is left to its own end";
}

TEST(Overlay, LabelBoxBesideThePoint)
{
    FakeView view;
    platform::fillRect(view.surface, view.surface.bounds(), platform::rgb(90, 90, 90));
    UOverlayDrawing overlay;
    overlay.setType(4);
    {
        UDrawPort port(view.device.get(), {0, 0}, {0, 0, 200, 200});
        overlay.drawLabel(port, "label", {100, 100});
    }
    EXPECT_EQ(overlay.area(), (Rect{115, 114, 50, 12}));
    EXPECT_EQ(view.surface.pixel(115, 114), platform::rgb(0, 0, 0)) << "framed in entry 0";
    EXPECT_EQ(view.surface.pixel(120, 118), kWhite) << "filled with entry 1";
    ASSERT_EQ(view.fonts.drawn.size(), 1u);
    EXPECT_EQ(view.fonts.drawn[0], (Point{120, 123})) << "centred in the box";
}

} // namespace overlay_test
