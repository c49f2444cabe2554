// Colour-set pop-ups and sub-rectangle grids: the cell strip's size and hit test, what the option
// shows for the default value, the arrow's contrast and the grid orientations.

#include <gtest/gtest.h>

#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "ui/colour/ucolorset.h"
#include "ui/colour/ucolorsetpopup.h"
#include "ui/view/uview.h"

#include <utility>
#include <vector>

namespace colourpopup_test {

Orvantide::IPtr<UColorSet> makeSet(int32_t count)
{
    auto set = Orvantide::IPtr<UColorSet>::adopt(new UColorSet("colourpopup_test"));
    for (int32_t i = 0; i < count; ++i) {
        const UColor color = UColor::UColorWithRGB(uint32_t(0x100000 * i + 0x20));
        set->addColor(("c" + std::to_string(i)).c_str(), &color, -1);
    }
    return set;
}

TEST(ColourSetPopup, EightEntriesGiveNineCellsOf22Pixels)
{
    auto set = makeSet(8);
    UColorSetPopupView view(UColorSetPopup::kCellWidth, 16, set.get(), UColor::UColorFromTable(7), true);
    EXPECT_EQ(view.getCellsRect(), URect(2, 2, 200, 18));
    EXPECT_EQ(view.getCellsRect().getWidth(), 198);
    EXPECT_EQ(view.getTextRect().top, 22) << "the text box sits 4 below the cells";
    const int32_t cell = view.getFrame().getWidth() / 9;
    EXPECT_EQ(view.itemAtPoint({0, 3}), 0);
    EXPECT_EQ(view.itemAtPoint({cell * 4 + 1, 3}), 4);
    EXPECT_EQ(view.itemAtPoint({-1, 3}), -1);
    EXPECT_EQ(view.itemAtPoint({3, view.getFrame().getHeight()}), -1);

    view.setHighlight(0, true);
    EXPECT_STREQ(view.highlightedText(), "Default Color");
    view.setHighlight(3, true);
    EXPECT_STREQ(view.highlightedText(), "c2");
    view.setHighlight(9, true);
    EXPECT_STREQ(view.highlightedText(), "No Change");
    const auto& region = view.getRegion();
    ASSERT_EQ(region.size(), 2u);
    EXPECT_EQ(region[0], URect(1, 1, 201, 19));
    EXPECT_EQ(&view.getRegion(), &region) << "made once, then kept";
}

TEST(ColourSetPopup, DefaultValueShowsDefaultIndexOrColour)
{
    auto set = makeSet(4);
    UIntValue value(-1, 3);
    value.setValue(-1);
    auto popup = Orvantide::IPtr<UColorSetPopup>::adopt(new UColorSetPopup(set.get(), URect(0, 0, 30, 16), 0, &value));
    EXPECT_EQ(popup->getDisplayFlags() & 0x8200u, 0x8200u);
    UColor shown;
    ASSERT_TRUE(popup->shownColor(shown));
    EXPECT_EQ(shown.getRGB(), UColor::UColorFromTable(7).getRGB());
    popup->setDefaultIndex(2);
    ASSERT_TRUE(popup->shownColor(shown));
    EXPECT_EQ(shown.getRGB(), 0x200020u);
    popup->setDefaultColor(UColor::UColorWithRGB(0xabcdef));
    ASSERT_TRUE(popup->shownColor(shown));
    EXPECT_EQ(shown.getRGB(), 0xabcdefu);
    value.setValue(1);
    ASSERT_TRUE(popup->shownColor(shown));
    EXPECT_EQ(shown.getRGB(), 0x100020u);

    auto hiding = Orvantide::IPtr<UColorSetPopup>::adopt(
        new UColorSetPopup(set.get(), URect(0, 0, 30, 16), UColorSetPopup::kHideDefault | UColorSetPopup::kNeverOpen, &value));
    value.setValue(-1);
    EXPECT_FALSE(hiding->shownColor(shown));
    EXPECT_FALSE(hiding->showPopup());
}

TEST(ColourSetPopup, ArrowContrastAndWheel)
{
    const struct {
        uint32_t rgb;
        bool white;
    } cases[] = {{0x000000, true}, {0x202080, true}, {0xffffff, false}, {0xffff00, false}, {0x6e6e6e, false}, {0x6d6d6d, true}};
    for (const auto& c : cases)
        EXPECT_EQ(UColorSetPopup::arrowIsWhite(UColor::UColorWithRGB(c.rgb)), c.white) << std::hex << c.rgb;

    auto set = makeSet(2);
    UIntValue value(-1, 1);
    value.setValue(0);
    auto popup = Orvantide::IPtr<UColorSetPopup>::adopt(new UColorSetPopup(set.get(), URect(0, 0, 30, 16), UColorSetPopup::kNoWheel, &value));
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", 1);
    EXPECT_EQ(popup->notify(wheel), 0);
    EXPECT_EQ(value.getValue(), 0);
}

TEST(SubRects, OrientationTable)
{
    const struct {
        int16_t orientation;
        int32_t index;
        URect cell;
    } cases[] = {
        {1, 4, URect(10, 8, 20, 16)}, {0, 4, URect(10, 8, 20, 16)},
        {1, 5, URect(10, 16, 20, 24)}, {0, 5, URect(20, 8, 30, 16)},
        {1, 0, URect(0, 0, 10, 8)},
    };
    for (const auto& c : cases) {
        USubRects grid(3, 7, 10, 8, c.orientation);
        URect cell;
        grid.getSubRect(cell, c.index);
        EXPECT_EQ(cell, c.cell) << c.orientation << " " << c.index;
    }
    USubRects across(3, 7, 10, 8, 0);
    URect bounds;
    across.getBounds(bounds);
    EXPECT_EQ(bounds, URect(0, 0, 30, 24));
    auto view = Orvantide::IPtr<USubRectView>::adopt(new USubRectView(3, 7, 10, 8, 1));
    EXPECT_EQ(view->getFrame(), URect(0, 0, 30, 24));
    EXPECT_EQ(view->cellAt({15, 20}), 5);
    EXPECT_EQ(view->cellAt({25, 20}), -1) << "column 2 holds only cell 6";
}

// Plays back the mouse: each tracking step takes the next (buttons, screen point).
class ScriptedMouse : public UViewHost {
public:
    explicit ScriptedMouse(std::vector<std::pair<uint32_t, Orvantide::Point>> steps)
        : m_steps(std::move(steps)), m_previous(UView::host())
    {
        UView::setHost(this);
    }
    ~ScriptedMouse() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 1; }
    uint32_t mouseButtons() const override { return m_at < m_steps.size() ? m_steps[m_at].first : 0; }
    Orvantide::Point mousePosition() const override { return m_at < m_steps.size() ? m_steps[m_at].second : Orvantide::Point{}; }
    bool trackingStep() override
    {
        if (m_started)
            ++m_at;
        m_started = true;
        return true;
    }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }

private:
    std::vector<std::pair<uint32_t, Orvantide::Point>> m_steps;
    size_t m_at = 0;
    bool m_started = false;
    UViewHost* m_previous;
};

TEST(SubRects, OptionMenuTakesTheCellUnderTheMouseAtRelease)
{
    auto grid = Orvantide::IPtr<USubRectView>::adopt(new USubRectView(3, 7, 10, 8, 0));
    UIntValue value(0, 100);
    value.setValue(1);
    auto menu = Orvantide::IPtr<USubRectOptionMenu>::adopt(new USubRectOptionMenu(URect(0, 0, 40, 18), "grid", grid.get(), &value));
    EXPECT_EQ(value.getMax(), 6);
    {
        ScriptedMouse mouse({{1, {5, 5}}, {1, {25, 12}}, {0, {25, 12}}});
        menu->onMouseDown({1, 1});
    }
    EXPECT_EQ(value.getValue(), 5) << "row 1, column 2";
    {
        ScriptedMouse mouse({{1, {5, 5}}, {1, {200, 200}}, {0, {200, 200}}});
        menu->onMouseDown({1, 1});
    }
    EXPECT_EQ(value.getValue(), 5) << "released outside: unchanged";
    EXPECT_EQ(grid->getHighlighted(), -1);
}

} // namespace colourpopup_test
