// Multi-pane and tab views: tab widths and rows per style, Ctrl+Tab and Ctrl+Shift+Tab, clicks on
// tab edges and with a disabled value, the bound value both ways, removal of shown and hidden panes,
// hidden panes resized with the view, fitting, drawing of the active tab, references, and panes
// far too many for the row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/umultipane.h"
#include "ui/control/utabview.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace tabviews_test {

using Orvantide::IPtr;

// A pane that logs the "SetActivePane" messages it hears.
class Pane : public UView {
public:
    Pane(const char* title, const URect& frame = URect(0, 0, 50, 40)) : UView(frame, title) {}
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("SetActivePane"))
            heard.push_back({message.getInt64Arg("Index"), message.getInt64Arg("onAttach"),
                             message.getObjectArg("View")});
        return 0;
    }
    struct Heard {
        int64_t index;
        int64_t onAttach;
        CmObject* view;
    };
    std::vector<Heard> heard;
};

// A scheme that logs the elements it draws.
class RecordingScheme : public UScheme {
public:
    bool drawElement(UDrawDevice& device, const platform::Rect& rect, int32_t kind, const char* extra) override
    {
        elements.push_back({rect, kind});
        return UScheme::drawElement(device, rect, kind, extra);
    }
    struct Element {
        platform::Rect rect;
        int32_t kind;
    };
    std::vector<Element> elements;
};

// Logs every text drawn in a rectangle with whether its font was bold.
class RecordingDevice : public UPhysicalDrawDevice {
public:
    explicit RecordingDevice(platform::Surface& surface) : UPhysicalDrawDevice(platform::PixelView(surface)) {}
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment, int32_t margin) override
    {
        texts.push_back({std::string(text), rect, alignment, (getFont().getStyle() & UFont::kBold) != 0});
        UPhysicalDrawDevice::drawStringInRect(text, rect, alignment, margin);
    }
    struct Text {
        std::string text;
        platform::Rect rect;
        int32_t alignment;
        bool bold;
    };
    std::vector<Text> texts;
};

// Lends its own scheme to the views below it.
class SchemeRoot : public UView {
public:
    SchemeRoot(UScheme& scheme, const URect& frame) : UView(frame, nullptr), m_scheme(scheme) {}
    UScheme& getScheme() const override { return m_scheme; }

private:
    UScheme& m_scheme;
};

int32_t tabHeight() { return UScheme::currentScheme().getMetric(12); }

// The widest title in the scheme's bold tab font, plus the tab's padding.
int32_t titledWidth(const std::vector<const char*>& titles)
{
    UFont font = UScheme::currentScheme().getFont(10);
    font.addStyle(UFont::kBold);
    int32_t widest = 0;
    for (const char* title : titles)
        widest = std::max(widest, measureControlText(font, title));
    return widest + 18;
}

UKeyCode ctrlTab(bool shift)
{
    return UKeyCode{0, UKeyCode::kTab, uint8_t(UKeyCode::kCtrl | (shift ? UKeyCode::kShift : 0))};
}

IPtr<UIntValue> immediateValue(int32_t minimum, int32_t maximum)
{
    auto value = IPtr<UIntValue>::adopt(new UIntValue(minimum, maximum));
    value->setFlagBit12(true);
    return value;
}

// A multi-pane with panes of these titles; the test keeps a reference to each pane.
struct MultiPaneWith {
    MultiPaneWith(const std::vector<const char*>& titles, uint32_t style, const URect& frame = URect(0, 0, 100, 80))
        : view(IPtr<UMultiPane>::adopt(new UMultiPane(frame, style)))
    {
        for (const char* title : titles) {
            auto pane = IPtr<Pane>::adopt(new Pane(title));
            pane->addReference();
            EXPECT_TRUE(view->addView(pane.get()));
            panes.push_back(pane);
        }
    }
    UView* shown() const { return view->soleSubview(); }

    IPtr<UMultiPane> view;
    std::vector<IPtr<Pane>> panes;
};

// --- multi-pane views

TEST(MultiPane, TabWidthAndRowFollowTitlesStyleAndWidth)
{
    const std::vector<const char*> narrow = {"A", "B", "C"};
    const std::vector<const char*> wide(6, "A rather long pane title");
    const int32_t m = tabHeight();
    ASSERT_LE(3 * titledWidth(narrow), 100) << "the narrow titles must fit the row for this table";
    ASSERT_GT(6 * titledWidth(wide), 100);
    struct Case {
        const char* name;
        std::vector<const char*> titles;
        uint32_t style;
        int32_t fixed;
        int32_t tabWidth;
        URect row;
    };
    const Case cases[] = {
        {"narrow titles at the top", narrow, 0x01, 0, titledWidth(narrow), URect(6, 0, 88, m)},
        {"long titles share the width", wide, 0x01, 0, 100 / 6, URect(6, 0, 88, m)},
        {"a preset width wins", wide, 0x01, 0, 0, URect(6, 0, 88, m)},
        {"no frame: the full width", narrow, 0x01 | 0x08, 0, titledWidth(narrow), URect(0, 0, 100, m)},
        {"tabs at the bottom", narrow, 0x02, 0, titledWidth(narrow), URect(6, 80 - m, 88, 80)},
        {"empty titles", {"", ""}, 0x01, 0, 0, URect(6, 0, 88, m)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = IPtr<UMultiPane>::adopt(new UMultiPane(URect(0, 0, 100, 80), c.style));
        const bool preset = std::string(c.name) == "a preset width wins";
        if (preset)
            view->setFixedTabWidth(25);
        std::vector<IPtr<Pane>> panes;
        for (const char* title : c.titles) {
            panes.push_back(IPtr<Pane>::adopt(new Pane(title)));
            panes.back()->addReference();
            ASSERT_TRUE(view->addView(panes.back().get()));
        }
        EXPECT_EQ(view->getTabWidth(), preset ? 25 : c.tabWidth);
        EXPECT_EQ(view->getTabRow(), c.row);
        const URect second = view->getTabRect(1);
        EXPECT_EQ(second.left, c.row.left + view->getTabWidth());
        EXPECT_EQ(second.getWidth(), view->getTabWidth());
    }
}

TEST(MultiPane, BoundsLeaveRoomForTheTabRow)
{
    const int32_t m = tabHeight();
    struct Case {
        uint32_t style;
        URect bounds;
    };
    for (const Case& c : {Case{0x01, URect(0, m, 100, 80)}, Case{0x02, URect(0, 0, 100, 80 - m)},
                          Case{0x03, URect(0, m, 100, 80)}, Case{0x00, URect(0, 0, 100, 80)}}) {
        SCOPED_TRACE(c.style);
        UMultiPane view(URect(10, 10, 110, 90), c.style);
        EXPECT_EQ(view.getBounds(), c.bounds);
    }
}

TEST(MultiPane, CtrlTabAndCtrlShiftTabWrapAround)
{
    struct Case {
        int32_t from;
        UKeyCode key;
        bool handled;
        int32_t to;
    };
    const Case cases[] = {
        {0, ctrlTab(true), true, 2},
        {2, ctrlTab(false), true, 0},
        {1, ctrlTab(false), true, 2},
        {1, UKeyCode{0, UKeyCode::kTab, 0}, false, 1},
        {1, UKeyCode{0, UKeyCode::kTab, UKeyCode::kShift}, false, 1},
        {1, UKeyCode{0, UKeyCode::kTab, UKeyCode::kAlt | UKeyCode::kCtrl}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " modifiers " << int(c.key.modifiers));
        MultiPaneWith m({"A", "B", "C"}, 0x01);
        m.view->setActivePane(c.from);
        EXPECT_EQ(m.view->keyDown(c.key), c.handled);
        EXPECT_EQ(m.view->getActiveIndex(), c.to);
        EXPECT_EQ(m.shown(), m.panes[size_t(c.to)].get());
    }
    MultiPaneWith empty({}, 0x01);
    EXPECT_FALSE(empty.view->keyDown(ctrlTab(false))) << "no pane to switch to";
    EXPECT_FALSE(empty.view->keyDown(ctrlTab(true)));
}

TEST(MultiPane, TheBoundValueAndTheShownPaneFollowEachOther)
{
    RecordingScheme scheme;
    auto root = IPtr<SchemeRoot>::adopt(new SchemeRoot(scheme, URect(0, 0, 200, 200)));
    MultiPaneWith m({"A", "B", "C"}, 0x01);
    m.view->addReference();
    ASSERT_TRUE(root->addView(m.view.get()));
    auto value = immediateValue(0, 1);
    m.view->bindValue(value.get());
    EXPECT_EQ(value->getMax(), 2) << "the range grows to the panes";
    EXPECT_EQ(value->getValue(), 0) << "the value takes the shown pane";

    value->setValue(2);
    EXPECT_EQ(m.view->getActiveIndex(), 2);
    EXPECT_EQ(m.shown(), m.panes[2].get());
    EXPECT_EQ(m.view->countSubviews(), 1) << "only the shown pane is a subview";
    ASSERT_FALSE(m.panes[2]->heard.empty());
    EXPECT_EQ(m.panes[2]->heard.back().index, 2);
    EXPECT_EQ(m.panes[2]->heard.back().view, m.panes[2].get());

    // Tab 2 is drawn as the active tab, with a bold title; the others plain.
    platform::Surface surface(100, 80);
    auto device = IPtr<RecordingDevice>::adopt(new RecordingDevice(surface));
    UDrawPort port(device.get(), {0, 0}, {0, 0, 100, 80});
    scheme.elements.clear();
    m.view->drawBefore(port, URect(100, 80));
    std::vector<int32_t> kinds;
    for (const auto& element : scheme.elements)
        kinds.push_back(element.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{11, 14, 14, 13}));
    ASSERT_EQ(device->texts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(device->texts[i].text, std::string(1, char('A' + i)));
        EXPECT_EQ(device->texts[i].bold, i == 2);
    }

    m.view->keyDown(ctrlTab(false));
    EXPECT_EQ(value->getValue(), 0) << "a key sets the value";
    ASSERT_TRUE(root->removeView(m.view.get()));
    m.view->releaseReference();
}

TEST(MultiPane, RemovingPanesKeepsAShownPane)
{
    {
        MultiPaneWith m({"A", "B", "C"}, 0x01);
        m.view->setActivePane(2);
        ASSERT_TRUE(m.view->removeView(m.panes[2].get()));
        m.panes[2]->releaseReference();
        EXPECT_EQ(m.view->getActiveIndex(), 0) << "the shown pane went: pane 0 is shown";
        EXPECT_EQ(m.shown(), m.panes[0].get());
        EXPECT_EQ(m.panes[2]->getParent(), nullptr);
    }
    {
        MultiPaneWith m({"A", "B", "C"}, 0x01);
        auto value = immediateValue(0, 2);
        m.view->bindValue(value.get());
        m.view->setActivePane(1);
        ASSERT_TRUE(m.view->removeView(m.panes[2].get()));
        m.panes[2]->releaseReference();
        EXPECT_EQ(m.shown(), m.panes[1].get()) << "a hidden pane after the shown one";
        ASSERT_TRUE(m.view->removeView(m.panes[0].get()));
        m.panes[0]->releaseReference();
        EXPECT_EQ(m.shown(), m.panes[1].get()) << "a hidden pane before the shown one";
        EXPECT_EQ(m.view->getActiveIndex(), 0);
        EXPECT_EQ(value->getValue(), 0) << "the value names the same pane";
        ASSERT_TRUE(m.view->removeView(m.panes[1].get()));
        m.panes[1]->releaseReference();
        EXPECT_EQ(m.view->countSubviews(), 0);
        EXPECT_EQ(m.view->getActiveIndex(), -1);
        EXPECT_FALSE(m.view->removeView(m.panes[1].get())) << "no longer a pane";
        EXPECT_FALSE(m.view->keyDown(ctrlTab(false)));
    }
}

TEST(MultiPane, TabClicksHitHalfOpenRectanglesAndADisabledValueSwallowsThem)
{
    MultiPaneWith m({"A", "B", "C"}, 0x01 | 0x08);
    const URect tab0 = m.view->getTabRect(0);
    ASSERT_GT(tab0.getWidth(), 1);
    struct Case {
        const char* name;
        platform::Point at;
        bool handled;
        int32_t active;
    };
    const Case cases[] = {
        {"inside tab 1", {tab0.right + 2, 2}, true, 1},
        {"left edge of tab 0", {tab0.left, tab0.top}, true, 0},
        {"right edge of tab 0 is tab 1", {tab0.right - 1 + 1, 2}, true, 1},
        {"last pixel of tab 0", {tab0.right - 1, tab0.bottom - 1}, true, 0},
        {"below the row", {2, tab0.bottom}, false, 2},
        {"right of every tab", {tab0.left + 3 * tab0.getWidth(), 2}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.view->setActivePane(2);
        EXPECT_EQ(m.view->onFrameMouseDown(c.at), c.handled);
        EXPECT_EQ(m.view->getActiveIndex(), c.active);
    }
    auto value = immediateValue(0, 2);
    m.view->bindValue(value.get());
    m.view->setActivePane(2);
    value->setEnabled(false);
    EXPECT_TRUE(m.view->onFrameMouseDown({tab0.left + 1, 2})) << "consumed";
    EXPECT_EQ(m.view->getActiveIndex(), 2);
    EXPECT_EQ(value->getValue(), 2);
}

TEST(MultiPane, HiddenPanesAreResizedWithTheView)
{
    MultiPaneWith m({"A", "B"}, 0x01, URect(0, 0, 100, 80));
    for (auto& pane : m.panes) {
        (void)pane->setFrame(URect(0, 0, 100, 80 - tabHeight()), false);
        pane->setAutosizeFlags(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight | UView::kAttachBottom);
    }
    ASSERT_EQ(m.shown(), m.panes[0].get());
    ASSERT_TRUE(m.view->setFrame(URect(0, 0, 160, 120), false));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.panes[i]->getFrame(), URect(0, 0, 160, 120 - tabHeight()));
    }
    EXPECT_EQ(m.view->getTabRow(), URect(6, 0, 148, tabHeight()));
}

TEST(MultiPane, SizeToFitEnclosesEveryPane)
{
    MultiPaneWith m({"A", "B"}, 0x01, URect(10, 10, 60, 60));
    (void)m.panes[0]->setFrame(URect(0, 0, 120, 30), false);
    (void)m.panes[1]->setFrame(URect(0, 0, 40, 90), false);
    m.view->sizeToFit(5, 7);
    EXPECT_EQ(m.view->getFrame(), URect(10, 10, 10 + 120 + 5, 10 + tabHeight() + 90 + 7));
    m.view->sizeToFit(-1, 0);
    EXPECT_EQ(m.view->getFrame().getWidth(), 125) << "a negative margin keeps that dimension";

    MultiPaneWith plain({"A"}, 0x01 | 0x10, URect(10, 10, 60, 60));
    (void)plain.panes[0]->setFrame(URect(0, 0, 20, 20), false);
    plain.view->sizeToFit(0, 0);
    EXPECT_EQ(plain.view->getFrame(), URect(10, 10, 30, 30 + tabHeight())) << "the plain view's fitting";
}

TEST(MultiPane, FollowingTheValueShowsNothingUntilAttached)
{
    MultiPaneWith m({"A", "B", "C"}, 0x01 | 0x20);
    EXPECT_EQ(m.view->getActiveIndex(), -1) << "adding panes selects none";
    EXPECT_EQ(m.view->countSubviews(), 0);
    auto value = immediateValue(0, 2);
    value->setValue(1);
    m.view->bindValue(value.get());
    EXPECT_EQ(value->getValue(), 1) << "no active index to give the value";

    auto root = IPtr<UView>::adopt(new UView(URect(0, 0, 200, 200), nullptr));
    m.view->addReference();
    ASSERT_TRUE(root->addView(m.view.get()));
    EXPECT_EQ(m.view->getActiveIndex(), 1);
    EXPECT_EQ(m.shown(), m.panes[1].get());
    ASSERT_FALSE(m.panes[1]->heard.empty());
    EXPECT_EQ(m.panes[1]->heard.back().onAttach, 1) << "the shown pane hears of the attaching";
    EXPECT_EQ(m.panes[1]->heard.back().index, 1);
    (void)root->removeView(m.view.get());
    m.view->releaseReference();
}

TEST(MultiPane, PanesAndTheValueAreReleasedWithTheView)
{
    auto value = immediateValue(0, 5);
    std::vector<IPtr<Pane>> panes;
    {
        MultiPaneWith m({"A", "B", "C"}, 0x01);
        m.view->bindValue(value.get());
        m.view->setActivePane(1);
        panes = m.panes;
        EXPECT_EQ(value->getRefCount(), 2);
    }
    for (const auto& pane : panes) {
        EXPECT_EQ(pane->getRefCount(), 1) << "only the test holds the pane";
        EXPECT_EQ(pane->getParent(), nullptr);
    }
    EXPECT_EQ(value->getRefCount(), 1);
}

TEST(MultiPaneBadInput, FarTooManyPanesAndIndicesOutsideTheList)
{
    std::vector<const char*> titles(200, "A pane whose title is much too long for its tab");
    MultiPaneWith m(titles, 0x01, URect(0, 0, 60, 60));
    EXPECT_EQ(m.view->getTabWidth(), 0) << "60 / 200 pixels each";
    EXPECT_FALSE(m.view->onFrameMouseDown({10, 2})) << "no tab has room to be hit";
    for (int32_t index : {-5, 200, 1 << 30, INT32_MAX}) {
        m.view->setActivePane(index);
        EXPECT_EQ(m.view->countSubviews(), 0) << index;
    }
    EXPECT_TRUE(m.view->keyDown(ctrlTab(false)));
    EXPECT_EQ(m.view->countSubviews(), 1);
    platform::Surface surface(60, 60);
    auto device = IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface)));
    UDrawPort port(device.get(), {0, 0}, {0, 0, 60, 60});
    m.view->drawBefore(port, URect(60, 60));
    EXPECT_FALSE(m.view->addView(m.panes[0].get())) << "a pane is listed once";
    EXPECT_FALSE(m.view->addView(nullptr));
}

// --- tab views (tabs are laid out only in an open window)

class TabWindow : public ::testing::Test {
protected:
    TabWindow() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Tabs";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 400, 200}, 0, "Tabs");
        EXPECT_TRUE(window->open());
    }
    // A tab view in the window (or in `parent`) with panes of these titles (the test holds each
    // pane too).
    UTabView* addTabs(const std::vector<const char*>& titles, int32_t width, uint32_t style = 0,
                      UView* parent = nullptr)
    {
        auto* view = new UTabView(URect(10, 10, 10 + width, 60), style);
        for (const char* title : titles) {
            panes.push_back(IPtr<Pane>::adopt(new Pane(title)));
            panes.back()->addReference();
            EXPECT_TRUE(view->addView(panes.back().get()));
        }
        EXPECT_TRUE(parent ? parent->addView(view) : window->addView(view));
        return view;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    std::vector<IPtr<Pane>> panes;
};

TEST_F(TabWindow, TabsAreLaidOutOnAttachingByTitleOrWidth)
{
    const std::vector<const char*> titles = {"A", "Bee", "Cee"};
    UTabView* roomy = addTabs(titles, 3 * titledWidth(titles) + 10);
    EXPECT_EQ(roomy->getTabWidth(), titledWidth(titles));
    EXPECT_EQ(roomy->getTabRow(), URect(0, 0, 3 * titledWidth(titles) + 10, tabHeight()));
    ASSERT_GT(3 * titledWidth(titles), 90);
    UTabView* narrow = addTabs(titles, 90);
    EXPECT_EQ(narrow->getTabWidth(), 30);

    UTabView detached(URect(0, 0, 90, 40), 0);
    auto pane = IPtr<Pane>::adopt(new Pane("A"));
    pane->addReference();
    ASSERT_TRUE(detached.addView(pane.get()));
    EXPECT_EQ(detached.getTabWidth(), 0) << "no layout outside an open window";
}

TEST_F(TabWindow, AViewAddedBeforeItsWindowOpenedIsLaidOutWhenFirstDrawnOrClicked)
{
    for (const bool drawFirst : {true, false}) {
        SCOPED_TRACE(drawFirst ? "drawn first" : "clicked first");
        auto later = std::make_unique<UDocWindow>(platform::Rect{50, 50, 300, 150}, 0, "Later");
        auto* tabs = new UTabView(URect(10, 10, 100, 60), 0);
        for (const char* title : {"A", "Bee", "Cee"}) {
            panes.push_back(IPtr<Pane>::adopt(new Pane(title)));
            panes.back()->addReference();
            ASSERT_TRUE(tabs->addView(panes.back().get()));
        }
        ASSERT_TRUE(later->addView(tabs));
        EXPECT_EQ(tabs->getTabWidth(), 0) << "not laid out while the window is closed";
        ASSERT_TRUE(later->open());
        if (drawFirst) {
            platform::Surface surface(90, 50);
            auto device = IPtr<RecordingDevice>::adopt(new RecordingDevice(surface));
            UDrawPort port(device.get(), {0, 0}, {0, 0, 90, 50});
            tabs->draw(port, {0, 0, 90, 50});
            EXPECT_EQ(device->texts.size(), 3u) << "the tabs are drawn";
        } else {
            EXPECT_TRUE(tabs->onMouseDown({45, 3}));
            EXPECT_EQ(tabs->getActiveIndex(), 1);
        }
        EXPECT_EQ(tabs->getTabWidth(), 30);
    }
}

TEST_F(TabWindow, ClicksSelectByHalfOpenTabsUnlessTheValueIsDisabled)
{
    UTabView* tabs = addTabs({"A", "Bee", "Cee"}, 90);
    auto value = immediateValue(0, 2);
    tabs->bindValue(value.get());
    const URect tab0 = tabs->getTabRect(0);
    EXPECT_TRUE(tabs->onMouseDown({tab0.right - 1, 3}));
    EXPECT_EQ(tabs->getActiveIndex(), 0);
    EXPECT_TRUE(tabs->onMouseDown({tab0.right, 3})) << "the right edge belongs to tab 1";
    EXPECT_EQ(tabs->getActiveIndex(), 1);
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_FALSE(tabs->onMouseDown({tab0.right, tab0.bottom})) << "below the row";
    EXPECT_FALSE(tabs->onMouseDown({90, 3})) << "right of the last tab";
    value->setEnabled(false);
    EXPECT_TRUE(tabs->onMouseDown({tab0.left, 3})) << "consumed";
    EXPECT_EQ(tabs->getActiveIndex(), 1);
    EXPECT_EQ(value->getValue(), 1);
}

TEST_F(TabWindow, BindingValuesWithAndWithoutFollowing)
{
    UTabView* plain = addTabs({"A", "B", "C", "D"}, 200);
    EXPECT_EQ(plain->getActiveIndex(), 0) << "the first pane selects pane 0";
    auto narrowValue = immediateValue(0, 1);
    narrowValue->setValue(1);
    plain->bindValue(narrowValue.get());
    EXPECT_EQ(narrowValue->getMax(), 3);
    EXPECT_EQ(narrowValue->getValue(), 0) << "the value takes the selection";
    narrowValue->setValue(3);
    EXPECT_EQ(plain->getActiveIndex(), 3);

    auto* following = new UTabView(URect(10, 80, 210, 120), UTabView::kFollowValue);
    auto value = immediateValue(0, 4);
    value->setValue(2);
    following->bindValue(value.get());
    EXPECT_EQ(following->getActiveIndex(), 2) << "the selection takes the value";
    auto first = IPtr<Pane>::adopt(new Pane("first subview"));
    first->addReference();
    ASSERT_TRUE(following->UView::addView(first.get()));
    ASSERT_TRUE(window->addView(following));
    ASSERT_FALSE(first->heard.empty()) << "the first subview hears the selection on attaching";
    EXPECT_EQ(first->heard.back().index, 2);
    EXPECT_EQ(first->heard.back().onAttach, 1);
}

TEST_F(TabWindow, TheActiveTabIsDrawnRaisedAndBoldAndLongTitlesShortened)
{
    RecordingScheme scheme;
    auto* holder = new SchemeRoot(scheme, URect(0, 0, 300, 100));
    ASSERT_TRUE(window->addView(holder));
    UTabView* tabs = addTabs({"A", "Bee", "A title far too long for a tab of seventy pixels"}, 210, 0, holder);
    tabs->setActivePane(1);
    scheme.elements.clear();
    ASSERT_EQ(tabs->getTabWidth(), 70);
    platform::Surface surface(210, 50);
    auto device = IPtr<RecordingDevice>::adopt(new RecordingDevice(surface));
    UDrawPort port(device.get(), {0, 0}, {0, 0, 210, 50});
    tabs->draw(port, {0, 0, 210, 50});
    std::vector<int32_t> kinds;
    for (const auto& element : scheme.elements)
        kinds.push_back(element.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{14, 13, 14}));
    ASSERT_EQ(device->texts.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(device->texts[i].bold, i == 1) << i;
    EXPECT_EQ(device->texts[1].text, "Bee");
    EXPECT_EQ(device->texts[1].alignment, 0) << "a title that fits is centred";
    const auto& cut = device->texts[2];
    EXPECT_EQ(cut.alignment, UDrawDevice::kAlignLeft);
    EXPECT_TRUE(cut.text.starts_with("A t") && cut.text.ends_with("...ls")) << cut.text;
    EXPECT_EQ(cut.rect.x, 2 * 70 + 2) << "inset by 2";
    EXPECT_EQ(cut.rect.width, 70 - 4);
}

} // namespace tabviews_test
