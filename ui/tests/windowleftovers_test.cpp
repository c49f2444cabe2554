// What windows carry for the views inside them: the focus controller, the name the desktop finds
// them by, the help topic and the template's object; tips whose text depends on the point; tips
// that go when a modal loop or the progress window starts or ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/gmodel.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/composite/ubaseview.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/utooltips.h"
#include "ui/window/uwindow.h"

namespace windowleftovers_test {

using platform::Point;
using platform::Rect;

constexpr int64_t kMs = 1000000;

// Logs "<tag>:<message>" into a shared list.
class LoggingController : public FController {
public:
    LoggingController(const char* tag, std::vector<std::string>& log) : m_tag(tag), m_log(log) {}
    int32_t handleMessage(FMessage& message) override
    {
        m_log.push_back(m_tag + ":" + message.getName().getText());
        return 0;
    }

private:
    std::string m_tag;
    std::vector<std::string>& m_log;
};

// A window that shows one model.
class ModelWindow : public UWindow {
public:
    ModelWindow(const char* name, GModel* model) : m_model(model) { setName(name); }
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("ModelCompare"))
            return message.getObjectArg("Model") == m_model ? 1 : 0;
        return UWindow::notify(message);
    }

private:
    GModel* m_model;
};

// A view whose tip names the half of it under the point, and remembers where it was asked.
class HalvesView : public UView {
public:
    explicit HalvesView(const Rect& frame) : UView(frame) { setTooltip("Halves"); }
    using UView::getTooltip;
    void getTooltip(std::string& out, const Orvantide::Point& where) override
    {
        asked.push_back({where.x, where.y});
        out = where.x < getFrame().getWidth() / 2 ? "Low" : "High";
    }
    std::vector<Point> asked;
};

// Templates that hold an object for the windows of one template.
class ObjectTemplates : public IDialogTemplates {
public:
    bool findTemplate(const char*, TemplateInfo&) override { return false; }
    UView* createView(const char*, IController*) override { return nullptr; }
    CmObject* findWindowObject(const char* name) override
    {
        return std::string(name) == "MixerWindow" ? &object : nullptr;
    }
    GModel object{"TemplateObject"};
};

class WindowLeftovers : public ::testing::Test {
protected:
    WindowLeftovers() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Leftovers";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(Rect{100, 100, 400, 300}, 0, "Leftovers");
        EXPECT_TRUE(window->open());
        drain();
    }
    ~WindowLeftovers() override
    {
        UToolTipCollection::instance().hideTip();
        setDialogTemplates(nullptr);
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    void wait(int32_t ms)
    {
        clock.advance(ms * kMs);
        drain();
    }
    void move(Point inWindow)
    {
        const Rect client = display.windowRect(window->nativeWindow());
        platform::DisplayEvent event;
        event.type = platform::EventType::MouseMove;
        event.window = window->nativeWindow();
        event.mouse.position = inWindow;
        event.mouse.screen = {client.x + inWindow.x, client.y + inWindow.y};
        display.setMousePosition(event.mouse.screen);
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    UDesktop& desktop() { return controller.desktop(); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    std::vector<std::string> log;
};

// --- focus controller

TEST_F(WindowLeftovers, FocusControllerTellsTheOldOneAndTheNewOne)
{
    LoggingController own("own", log), first("first", log), second("second", log);
    window->setController(&own);

    window->setFocusController(&first);
    EXPECT_EQ(window->getFocusController(), &first);
    window->setFocusController(&first);
    EXPECT_EQ(log, (std::vector<std::string>{"first:SetControllerFocus"})) << "unchanged: nothing";

    log.clear();
    window->setFocusController(&second);
    EXPECT_EQ(log, (std::vector<std::string>{"first:ResetControllerFocus", "second:SetControllerFocus"}));

    // The window's own controller counts as none; it hears the focus come back to it.
    log.clear();
    window->setFocusController(&own);
    EXPECT_EQ(window->getFocusController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"second:ResetControllerFocus", "own:SetControllerFocus"}));
    log.clear();
    window->setFocusController(nullptr);
    EXPECT_TRUE(log.empty());
    window->setController(nullptr);
}

TEST_F(WindowLeftovers, BaseViewTakesTheFocusControllerOnClickAndGivesItBackWhenRemoved)
{
    LoggingController section("section", log);
    auto* view = new UBaseView(URect(0, 0, 200, 100), 0, "Section");
    view->setController(&section);
    ASSERT_TRUE(window->addView(view));

    EXPECT_FALSE(view->activateController()) << "only once a click is to take the focus";
    (void)window->onMouseDown({10, 10});
    EXPECT_EQ(window->getFocusController(), nullptr);

    view->setFocusControllerOnClick();
    (void)window->onMouseDown({10, 10});
    EXPECT_EQ(window->getFocusController(), &section);

    // A click that misses the view leaves the focus where it is.
    (void)window->onMouseDown({300, 250});
    EXPECT_EQ(window->getFocusController(), &section);

    ASSERT_TRUE(window->removeView(view));
    EXPECT_EQ(window->getFocusController(), nullptr);
    EXPECT_EQ(log.back(), "section:ResetControllerFocus");
    view->setController(nullptr);
    view->releaseReference();
}

// --- names, help topics, template objects

TEST_F(WindowLeftovers, DesktopFindsWindowsByNameAndByNameWithModel)
{
    GModel song("Song"), other("Other");
    ModelWindow songWindow("Song", &song), otherWindow("Other", &other), nameless(nullptr, nullptr);
    desktop().add(&songWindow, UDesktop::kDocument);
    desktop().add(&otherWindow, UDesktop::kPanel);
    desktop().add(&nameless, UDesktop::kPopup);

    EXPECT_EQ(desktop().findWindowByName("Song"), &songWindow);
    EXPECT_EQ(desktop().findWindowByName("song"), nullptr) << "names are matched exactly";
    EXPECT_EQ(desktop().findWindowByName(nullptr), &nameless) << "no name asks for the empty one";

    struct Case {
        const char* name;
        GModel* model;
        UWindow* expected;
    };
    const Case cases[] = {
        {"Song", &song, &songWindow},
        {"Song", nullptr, &songWindow},
        {"Song", &other, nullptr},     // the name alone is not enough
        {"Other", &song, nullptr},     // nor the model alone
        {"Other", &other, &otherWindow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop().findWindowForModel(c.name, c.model), c.expected) << c.name;

    // Without a name of its own a window is called after its first view's class.
    auto* content = new UBaseView(URect(0, 0, 10, 10), 0, nullptr);
    ASSERT_TRUE(nameless.addView(content));
    EXPECT_EQ(nameless.getName(), "UBaseView");
    EXPECT_EQ(desktop().findWindowByName("UBaseView"), &nameless);
    nameless.removeAllViews();
    for (UWindow* w : std::vector<UWindow*>{&songWindow, &otherWindow, &nameless})
        (void)desktop().remove(w);
}

TEST_F(WindowLeftovers, AttachedBaseViewHandsItsHelpTopicAndTemplateObjectToTheWindow)
{
    ObjectTemplates templates;
    setDialogTemplates(&templates);
    auto* plain = new UBaseView(URect(0, 0, 50, 50), 0, "Plain");
    plain->setTemplateName("Unknown");
    ASSERT_TRUE(window->addView(plain));
    EXPECT_EQ(window->getComObject(), nullptr) << "a template without an object gives none";
    EXPECT_EQ(window->getHelpTopic(), "") << "an empty topic is not handed on";

    auto* view = new UBaseView(URect(0, 0, 200, 100), 0, "Mixer");
    view->setHelpTopic("Mixer");
    view->setTemplateName("MixerWindow");
    ASSERT_TRUE(window->addView(view));
    EXPECT_EQ(window->getHelpTopic(), "Mixer");
    EXPECT_EQ(window->getComObject(), &templates.object);

    window->removeAllViews();
    window->setComObject(nullptr);
}

TEST_F(WindowLeftovers, WindowizedViewGivesItsWindowNameHelpTopicAndActiveTips)
{
    auto* view = new UBaseView(URect(0, 0, 200, 100), 0, "Editor");
    view->setName("EditorSection");
    view->setHelpTopic("Editor");
    UWindow* own = view->setWindowMode(UBaseView::kDocumentWindow, true, true);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getName(), "EditorSection");
    EXPECT_EQ(own->getHelpTopic(), "Editor");
    ASSERT_NE(own->existingToolTips(), nullptr);
    EXPECT_TRUE(own->existingToolTips()->isActive());
    EXPECT_EQ(desktop().findWindowByName("EditorSection"), own);

    view->setHelpTopic("Editor Details");
    EXPECT_EQ(own->getHelpTopic(), "Editor Details") << "the own window follows the view's topic";

    (void)view->setWindowMode(UBaseView::kInParent, false, false);
    view->releaseReference();
    controller.onIdle(false);
}

// --- tips per point

TEST_F(WindowLeftovers, TipTextsFollowThePointInsideOneView)
{
    auto* halves = new HalvesView({50, 40, 200, 100});
    ASSERT_TRUE(window->addView(halves));
    UToolTips& tips = window->toolTips();

    move({60, 50});
    ASSERT_FALSE(halves->asked.empty());
    EXPECT_EQ(halves->asked.back(), (Point{10, 10})) << "asked in the view's own coordinates";
    wait(500);
    ASSERT_TRUE(tips.isTipShown());
    EXPECT_EQ(tips.shownText(), "Low");
    const platform::WindowId first = tips.tipWindow();

    move({70, 60});
    EXPECT_EQ(tips.tipWindow(), first) << "the same text leaves the tip alone";

    move({200, 60});
    EXPECT_EQ(UToolTipCollection::instance().currentText(), "High");
    wait(500);
    ASSERT_TRUE(tips.isTipShown());
    EXPECT_EQ(tips.shownText(), "High");

    // The status-line display asks the view for the point too.
    UToolTipDisplay statusLine;
    statusLine.tipChanged(window.get(), {60, 50}, halves);
    EXPECT_STREQ(statusLine.tipValue()->getText().getText(), "Low");
    statusLine.updateTipText({150, 10});
    EXPECT_STREQ(statusLine.tipValue()->getText().getText(), "High");
    statusLine.tipCleared();

    window->removeAllViews();
}

// --- modal loops and the progress window

TEST_F(WindowLeftovers, ModalLoopsAndTheProgressWindowTakeTheTipAway)
{
    auto* tipped = new UView(Rect{10, 10, 100, 40});
    tipped->setTooltip("Volume");
    ASSERT_TRUE(window->addView(tipped));
    UDocWindow dialog(Rect{200, 200, 200, 100}, 0, "Dialog");
    UToolTipCollection& collection = UToolTipCollection::instance();

    const auto showTip = [&] {
        move({200, 200});
        move({20, 20});
        wait(500);
        ASSERT_TRUE(window->toolTips().isTipShown());
        ASSERT_EQ(collection.currentView(), tipped);
    };

    showTip();
    controller.beginModalWindow(&dialog);
    EXPECT_FALSE(window->toolTips().isTipShown()) << "the progress window starts";
    EXPECT_EQ(collection.currentView(), nullptr);

    // While the progress window takes the mouse, a tip can only come from the window system itself.
    collection.update(window.get(), {20, 20});
    ASSERT_EQ(collection.currentView(), tipped);
    controller.endModalWindow(&dialog);
    EXPECT_EQ(collection.currentView(), nullptr) << "the progress window ends";
    EXPECT_TRUE(window->toolTips().tools().empty());

    // The headless loop with nothing queued ends at once: the tip is gone before and after.
    showTip();
    EXPECT_TRUE(controller.runModal(&dialog));
    EXPECT_FALSE(window->toolTips().isTipShown());
    EXPECT_EQ(collection.currentView(), nullptr);

    window->removeAllViews();
}

} // namespace windowleftovers_test
