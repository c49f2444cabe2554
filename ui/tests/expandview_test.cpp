// Expand views under an aware parent as an accordion (clicks into the header with each modifier),
// the expansion box (styles, sign, description creator) and the extensible view: placements in
// divide and grow mode, collapsing back, the remembered extension size and its stored form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "ui/composite/uexpansionbox.h"
#include "ui/composite/uextensibleview.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/uexpandview.h"
#include "ui/view/useparatorview.h"

namespace expandview_test {

// Only the modifier keys of a click matter here.
class ModifierHost : public UViewHost {
public:
    ModifierHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~ModifierHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return false; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return false; }
    uint32_t modifiers() const override { return mods; }

    uint32_t mods = 0;

private:
    UViewHost* m_previous;
};

class AwarePanel : public UView {
public:
    explicit AwarePanel(bool aware) : UView(URect(0, 0, 100, 300), nullptr), m_aware(aware) {}
    int32_t notify(FMessage& message) override
    {
        return m_aware && message.hasName("UExpandViewAware") ? 1 : UView::notify(message);
    }

private:
    bool m_aware;
};

// Counts the messages an extensible or expand view sends, and what "Reset State" named.
class RecordingController : public FController {
public:
    int32_t handleMessage(FMessage& message) override
    {
        if (message.hasName("Reset State")) {
            ++resets;
            resetParents.push_back(message.getObjectArg("Parent"));
        } else if (message.hasName("View Added")) {
            ++added;
        }
        return 1;
    }
    UValue* findValue(const char* name) override
    {
        return std::string(name ? name : "") == "open" ? &open : nullptr;
    }

    int32_t resets = 0;
    int32_t added = 0;
    std::vector<CmObject*> resetParents;
    UIntValue open{0, 1};
};

// Three sections with 40 px contents under one panel; states as "010" (a, b, c).
struct Accordion {
    explicit Accordion(bool aware) : panel(new AwarePanel(aware))
    {
        for (int32_t i = 0; i < 3; ++i) {
            auto* section = new UExpandView(URect(0, i * 100, 100, i * 100 + 12), UExpandView::kHeaderToggles,
                                            "Section", nullptr);
            auto* content = new UView(URect(0, 0, 100, 40), nullptr);
            section->setContentView(content);
            content->releaseReference();
            (void)panel->addView(section);
            sections.push_back(section);
        }
    }
    ~Accordion() { panel->releaseReference(); }
    void set(const std::string& states)
    {
        for (size_t i = 0; i < sections.size(); ++i)
            (void)sections[i]->setExpanded(states[i] == '1');
    }
    std::string states() const
    {
        std::string out;
        for (const UExpandView* s : sections)
            out += s->isExpanded() ? '1' : '0';
        return out;
    }

    UView* panel;
    std::vector<UExpandView*> sections;
};

TEST(ExpandViewAccordion, HeaderClickFollowsTheModifierTable)
{
    struct Case {
        bool aware;
        uint32_t mods;
        const char* before;
        int32_t clicked;
        const char* after;
    };
    const Case cases[] = {
        {true, UKeyCode::kCtrl, "010", 0, "110"},   // Ctrl: only the clicked one
        {true, UKeyCode::kCtrl, "111", 1, "101"},
        {true, UKeyCode::kAlt, "000", 0, "111"},    // Alt: all three take the new state
        {true, UKeyCode::kAlt, "110", 0, "000"},
        {true, 0, "011", 0, "100"},                 // none, expanding: exclusively
        {true, 0, "110", 0, "010"},                 // none, collapsing: this one alone
        {false, 0, "010", 0, "110"},                // no aware parent: this one alone
        {false, UKeyCode::kAlt, "000", 2, "001"},
    };
    ModifierHost host;
    for (const Case& c : cases) {
        Accordion accordion(c.aware);
        accordion.set(c.before);
        host.mods = c.mods;
        EXPECT_TRUE(accordion.sections[static_cast<size_t>(c.clicked)]->onMouseDown({5, 3}));
        EXPECT_EQ(accordion.states(), c.after) << c.before << " mods " << c.mods << " click " << c.clicked;
    }
}

TEST(ExpandViewAccordion, OnlyHeaderClicksOnTogglingViewsToggle)
{
    ModifierHost host;
    Accordion accordion(true);
    accordion.set("100");
    UExpandView& a = *accordion.sections[0];
    (void)a.onMouseDown({5, 20});   // in the content, below the header
    EXPECT_EQ(accordion.states(), "100");
    std::vector<UExpandView*> list;
    EXPECT_TRUE(a.hasSiblingExpandViews(list));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(a.findExpandAwareParent(), accordion.panel);

    auto* plain = new UExpandView(URect(0, 0, 100, 12), 0, "Plain", nullptr);
    auto* content = new UView(URect(0, 0, 100, 40), nullptr);
    plain->setContentView(content);
    content->releaseReference();
    (void)plain->onMouseDown({5, 3});
    EXPECT_FALSE(plain->isExpanded());
    plain->releaseReference();
}

// --- the expansion box

TEST(ExpansionBox, StyleTextsAndTheSignShown)
{
    struct Case {
        const char* text;
        uint32_t style;
    };
    const Case cases[] = {
        {"", UExpansionBox::kOpaque},
        {"transparent", UExpansionBox::kTransparent},
        {"plus", UExpansionBox::kOpaque | UExpansionBox::kAlwaysPlus},
        {"transparent minus", UExpansionBox::kTransparent | UExpansionBox::kAlwaysMinus},
        {"plus minus", UExpansionBox::kOpaque | UExpansionBox::kAlwaysPlus},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UExpansionBox::boxStyleFromText(c.text), c.style) << c.text;

    UIntValue value(0, 1);
    UExpansionBox follows(URect(0, 0, 15, 15), &value, UExpansionBox::kOpaque, 0);
    UExpansionBox plus(URect(0, 0, 15, 15), &value, UExpansionBox::kOpaque | UExpansionBox::kAlwaysPlus, 0);
    EXPECT_EQ(follows.getKind(), USwitchBase::kToggle);
    EXPECT_EQ(plus.getKind(), USwitchBase::kMomentary);   // a fixed sign does not toggle
    for (int32_t v : {0, 1}) {
        value.setValue(v);
        FDependencies::instance()->deliverDeferredChanges();
        EXPECT_EQ(follows.showsPlus(), v == 0);
        EXPECT_TRUE(plus.showsPlus());
    }
}

// Whether the drawn box shows the vertical stroke of a plus, read from the pixels.
bool drawnPlus(UExpansionBox& box)
{
    platform::Surface surface(box.getWidth(), box.getHeight());
    platform::fillRect(surface, surface.bounds(), platform::rgb(0, 0, 255));
    {
        UDrawPort port(surface);
        box.draw(port, surface.bounds());
    }
    // A 15 px control centres the 9 px box at 3; the vertical stroke runs at x 7 from y 5.
    EXPECT_EQ(surface.pixel(4, 4) & 0xffffff, 0xffffffu);   // the back colour inside the box
    return (surface.pixel(7, 6) & 0xffffff) == 0xff0000u;
}

TEST(ExpansionBox, DrawsItsSignInThePenColour)
{
    UIntValue value(0, 1);
    UExpansionBox box(URect(0, 0, 15, 15), &value, UExpansionBox::kOpaque, 0);
    box.setPenColor(UColor::fromRgb8(255, 0, 0));
    box.setBackColor(UColor::fromRgb8(255, 255, 255));
    EXPECT_TRUE(drawnPlus(box));
    value.setValue(1);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_FALSE(drawnPlus(box));
}

TEST(ExpansionBox, DescriptionCreatorBindsTheNamedValue)
{
    ASSERT_TRUE(registerExpansionBox());
    UDescriptionViewMaker make = findDescriptionView("ExpansionBox");
    ASSERT_NE(make, nullptr);
    RecordingController controller;
    UIDescriptionNode node(UIDescriptionNode::kElement, "view");
    node.setAttribute("name", "open");
    node.setAttribute("boxStyle", "transparent plus");
    node.setAttribute("backCol", "#00FF00");
    UView* made = make(URect(0, 0, 15, 15), node, &controller);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isA("UExpansionBox"));
    auto* box = static_cast<UExpansionBox*>(made);
    EXPECT_EQ(box->getValueObject(), &controller.open);
    EXPECT_EQ(box->getBoxStyle(), UExpansionBox::kTransparent | UExpansionBox::kAlwaysPlus);
    EXPECT_EQ(box->getStyle(), USwitchBase::kActOnMouseDown);
    made->releaseReference();
    EXPECT_EQ(controller.open.getRefCount(), 1);
}

// --- the extensible view

class ExtensibleView : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIWizard::getOrCreate().registerTemplate("Extension", [this](IController*) -> UView* {
            return extensionWidth > 0 ? new UView(URect(0, 0, extensionWidth, extensionHeight), "ext") : nullptr;
        });
    }
    void TearDown() override { UIWizard::destroy(); }

    UExtensibleView* make(uint32_t options, int32_t width, int32_t height)
    {
        return new UExtensibleView(URect(0, 0, width, height), &value, options,
                                   new UView(URect(0, 0, 1, 1), "base"), &controller, "Extension");
    }
    void setValue(int32_t v)
    {
        value.setValue(v);
        FDependencies::instance()->deliverDeferredChanges();
    }

    int32_t extensionWidth = 150;
    int32_t extensionHeight = 50;
    UIntValue value{0, 1};
    RecordingController controller;
};

TEST_F(ExtensibleView, PlacementsDivideTheSpaceOrGrowTheView)
{
    struct Case {
        uint32_t options;
        int32_t w, h;
        URect extended, base, view;
    };
    using E = UExtensibleView;
    const Case cases[] = {
        // 200 x 100, dividing: the extension never leaves the base view less than 10 px.
        {E::kLeft, 150, 50, URect(0, 0, 150, 100), URect(150, 0, 200, 100), URect(0, 0, 200, 100)},
        {E::kLeft, 250, 50, URect(0, 0, 190, 100), URect(190, 0, 200, 100), URect(0, 0, 200, 100)},
        {E::kRight, 250, 50, URect(10, 0, 200, 100), URect(0, 0, 10, 100), URect(0, 0, 200, 100)},
        {E::kBottom, 80, 30, URect(0, 70, 200, 100), URect(0, 0, 200, 70), URect(0, 0, 200, 100)},
        {E::kTop, 80, 150, URect(0, 0, 200, 90), URect(0, 90, 200, 100), URect(0, 0, 200, 100)},
        // growing: the view takes the union of both.
        {E::kLeft | E::kGrow, 150, 120, URect(0, 0, 150, 120), URect(150, 0, 350, 120), URect(0, 0, 350, 120)},
        {E::kBottom | E::kGrow, 250, 30, URect(0, 100, 250, 130), URect(0, 0, 250, 100), URect(0, 0, 250, 130)},
        // no placement: the extension keeps its own frame.
        {0, 40, 30, URect(0, 0, 40, 30), URect(0, 0, 200, 100), URect(0, 0, 200, 100)},
    };
    for (const Case& c : cases) {
        extensionWidth = c.w;
        extensionHeight = c.h;
        controller.resets = controller.added = 0;
        auto* holder = new UView(URect(0, 0, 400, 400), nullptr);
        UExtensibleView* view = make(c.options, 200, 100);
        (void)holder->addView(view);
        setValue(1);
        UView* extended = view->getExtendedView();
        ASSERT_NE(extended, nullptr) << c.options;
        EXPECT_EQ(extended->getFrame(), c.extended) << c.options << " w " << c.w;
        EXPECT_EQ(view->getBaseView()->getFrame(), c.base) << c.options << " w " << c.w;
        EXPECT_EQ(view->getFrame(), c.view) << c.options;
        EXPECT_EQ(holder->getFrame().getWidth(), 400 + c.view.getWidth() - 200) << "ancestors grow along";
        EXPECT_EQ(controller.added, 1);

        setValue(0);
        EXPECT_EQ(view->getExtendedView(), nullptr);
        EXPECT_EQ(view->countSubviews(), 1);
        EXPECT_EQ(controller.resets, 1);
        ASSERT_EQ(controller.resetParents.size(), 1u);
        EXPECT_EQ(controller.resetParents.back(), extended);
        controller.resetParents.clear();
        EXPECT_EQ(view->getFrame(), URect(0, 0, 200, 100)) << c.options;
        EXPECT_EQ(view->getBaseView()->getFrame(), URect(0, 0, 200, 100)) << c.options;
        EXPECT_EQ(holder->getFrame(), URect(0, 0, 400, 400)) << c.options;
        holder->releaseReference();
    }
}

TEST_F(ExtensibleView, NothingBuiltChangesNothing)
{
    extensionWidth = 0;   // the template builds nothing
    UExtensibleView* view = make(UExtensibleView::kLeft | UExtensibleView::kGrow, 200, 100);
    setValue(1);
    EXPECT_EQ(view->getExtendedView(), nullptr);
    EXPECT_EQ(view->getFrame(), URect(0, 0, 200, 100));
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(controller.added, 0);
    view->releaseReference();
}

TEST_F(ExtensibleView, AnExtendingValueExtendsAtOnceAndGrowModeKeepsTheGivenFrame)
{
    setValue(1);
    UExtensibleView* view = make(UExtensibleView::kRight | UExtensibleView::kGrow, 200, 100);
    ASSERT_NE(view->getExtendedView(), nullptr);
    EXPECT_EQ(view->getFrame(), URect(0, 0, 200, 100));
    view->releaseReference();
    EXPECT_EQ(value.getRefCount(), 1);
}

// The user's separator position survives collapsing, extending again and the stored form, for
// an extension before the bar and one after it.
TEST_F(ExtensibleView, RemembersTheExtensionSizeTheUserChose)
{
    using E = UExtensibleView;
    extensionWidth = 100;
    for (uint32_t side : {uint32_t(E::kLeft), uint32_t(E::kRight)}) {
        const uint32_t options = side | E::kSeparator | E::kRememberSize;
        UExtensibleView* view = make(options, 400, 100);
        setValue(1);
        USeparatorView* separator = view->getSeparator();
        ASSERT_NE(separator, nullptr);
        const int32_t first = view->getExtendedView()->getFrame().getWidth();
        separator->moveBy(side == E::kLeft ? 40 : -40, false);
        const int32_t chosen = view->getExtendedView()->getFrame().getWidth();
        EXPECT_EQ(chosen, first + 40) << side;

        setValue(0);
        EXPECT_EQ(view->getSizes().getInt64Value("lastExtendedSize"), chosen);
        setValue(1);
        EXPECT_EQ(view->getExtendedView()->getFrame().getWidth(), chosen) << side;

        // "Reset Position" from the bar: back to the size the extension came with.
        FMessage reset("Reset Position");
        reset.setObjectArg("Separator", view->getSeparator());
        EXPECT_EQ(view->notify(reset), 1);
        EXPECT_EQ(view->getExtendedView()->getFrame().getWidth(), first) << side;

        // Collapsed, the remembered size goes into the stored form and comes back from it.
        view->getSeparator()->moveBy(side == E::kLeft ? 25 : -25, false);
        setValue(0);
        FAttributes stored;
        EXPECT_TRUE(view->storeAttributes(stored));
        EXPECT_EQ(stored.getInt64Value("lastExtendedSize"), first + 25);
        view->releaseReference();

        UExtensibleView* again = make(options, 400, 100);
        EXPECT_TRUE(again->restoreAttributes(stored));
        setValue(1);
        EXPECT_EQ(again->getExtendedView()->getFrame().getWidth(), first + 25) << side;
        setValue(0);
        again->releaseReference();
    }
}

TEST_F(ExtensibleView, FramesWithoutSeparatorGoIntoTheStoredForm)
{
    UExtensibleView* view = make(UExtensibleView::kLeft, 200, 100);
    EXPECT_TRUE(view->getFlags() & UView::kStoreState);
    setValue(1);
    (void)view->getExtendedView()->setFrame(URect(0, 0, 120, 100), false);
    (void)view->getBaseView()->setFrame(URect(120, 0, 200, 100), false);
    FAttributes stored;
    EXPECT_TRUE(view->storeAttributes(stored));
    view->releaseReference();

    UExtensibleView* again = make(UExtensibleView::kLeft, 200, 100);
    setValue(1);
    EXPECT_TRUE(again->restoreAttributes(stored));
    EXPECT_EQ(again->getExtendedView()->getFrame(), URect(0, 0, 120, 100));
    EXPECT_EQ(again->getBaseView()->getFrame(), URect(120, 0, 200, 100));

    // An inverted stored rectangle is refused; the frames stay.
    FAttributes bad;
    auto rect = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)rect->setInt64("L", 50);
    (void)rect->setInt64("T", 0);
    (void)rect->setInt64("R", 10);
    (void)rect->setInt64("B", 100);
    (void)bad.setObject("BaseViewRect", rect);
    (void)bad.setObject("ExtendedViewRect", rect);
    EXPECT_TRUE(again->restoreAttributes(bad));
    EXPECT_EQ(again->getBaseView()->getFrame(), URect(120, 0, 200, 100));
    setValue(0);
    again->releaseReference();
}

// A copy keeps value, controller, options and remembered sizes, but gets a base view of its own:
// a view is never a subview of two parents.
TEST_F(ExtensibleView, ACopySharesNoSubview)
{
    UExtensibleView* view = make(UExtensibleView::kLeft, 200, 100);
    setValue(1);
    auto* copy = static_cast<UExtensibleView*>(view->clone());
    ASSERT_NE(copy->getBaseView(), nullptr);
    EXPECT_NE(copy->getBaseView(), view->getBaseView());
    EXPECT_EQ(copy->getBaseView()->getParent(), copy);
    EXPECT_EQ(copy->getSizes().getInt64Value("defSize"), 150);
    EXPECT_EQ(copy->getOptions(), view->getOptions());
    setValue(0);
    EXPECT_EQ(view->getExtendedView(), nullptr);
    copy->releaseReference();
    view->releaseReference();
    EXPECT_EQ(value.getRefCount(), 1);
}

} // namespace expandview_test
