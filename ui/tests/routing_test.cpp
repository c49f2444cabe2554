#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/app/uapplication.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace routing_test {

namespace {

using Log = std::vector<std::string>;

class FakeView : public UView {
public:
    FakeView(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool keyDown(const UKey&) override
    {
        m_log->push_back(m_name);
        return m_name == taker;
    }
    static inline std::string taker;

private:
    Log* m_log;
    std::string m_name;
};

class FakeWindow : public UWindow {
public:
    FakeWindow(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool keyDown(const UKey&) override { return offer(m_name); }
    bool navigateFocus(const UKey& key) override
    {
        return key.keyIndex == UKeyCode::kTab && offer(m_name + " navigation");
    }
    UView* viewAt(platform::Point) const override { return view; }
    UMenuBar* menuBar() const override { return bar; }
    void handleEvent(const platform::DisplayEvent& event) override
    {
        if (event.type == platform::EventType::MouseDown)
            m_log->push_back(m_name + " click " + std::to_string(event.mouse.clicks));
    }
    UView* view = nullptr;
    UMenuBar* bar = nullptr;

private:
    bool offer(const std::string& station)
    {
        m_log->push_back(station);
        return station == FakeView::taker;
    }
    Log* m_log;
    std::string m_name;
};

class KeyApplication : public UApplication {
public:
    KeyApplication(platform::Display& display, Log* log) : UApplication(display, setup()), m_log(log) {}
    bool handleKeyCommand(const UKey&) override
    {
        m_log->push_back("key commands");
        return FakeView::taker == "key commands";
    }
    bool canQuit() override
    {
        m_log->push_back("can quit");
        return refusals-- <= 0;
    }
    int32_t refusals = 0;

private:
    static Setup setup()
    {
        Setup s;
        s.displayName = "Routing";
        return s;
    }
    Log* m_log;
};

// Sends "MenuSelect" of its shortcut to a target that logs it.
class ShortcutTarget : public CmObject {
public:
    explicit ShortcutTarget(Log* log) : m_log(log) {}
    int32_t notify(FMessage& message) override
    {
        m_log->push_back("document menu bar " + std::to_string(message.getInt64Arg("Tag")));
        return 1;
    }

private:
    Log* m_log;
};

// Keeps the program-wide identity the application object sets.
class RoutingTest : public ::testing::Test {
protected:
    RoutingTest()
        : savedCompany(FApplicationIdentity::companyName()), savedProduct(FApplicationIdentity::productName()),
          display(clock), application(display, &log)
    {
    }
    ~RoutingTest() override
    {
        FApplicationIdentity::setCompanyName(savedCompany);
        FApplicationIdentity::setProductName(savedProduct);
        FakeView::taker.clear();
    }
    UController& controller() { return application.controller(); }

    std::string savedCompany;
    std::string savedProduct;
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    Log log;
    KeyApplication application;
};

} // namespace

// Each row: who takes the key; every station before it is offered the key, none after it.
TEST_F(RoutingTest, KeyDownStationsFirstTakerWins)
{
    FakeView mouseParent(&log, "its parent"); // outlives its child
    FakeView mouseView(&log, "view at mouse");
    mouseView.setParent(&mouseParent);
    FakeView focus(&log, "focus view");
    FakeWindow document(&log, "document");
    FakeWindow modal(&log, "modal plane");
    FakeWindow popup(&log, "popup");
    FakeWindow full(&log, "full screen");
    document.view = &mouseView;
    ShortcutTarget shortcuts(&log);
    auto* documentBar = new UMenuBar;
    auto* menu = new UMenu("Window");
    menu->addNewItem("Tile", 42, &shortcuts)->setKeyCommand(UKeyCode{'T', 0, 4});
    documentBar->addMenu(menu);
    document.bar = documentBar;

    UDesktop& desktop = controller().desktop();
    desktop.add(&document, UDesktop::kDocument);
    desktop.add(&modal, UDesktop::kModal);
    desktop.add(&popup, UDesktop::kPopup);
    desktop.add(&full, UDesktop::kFullScreen);
    controller().setFocusView(&focus);

    const UKey ctrlKey{0, UKeyCode::kCtrlKey, 4};
    const UKey tab{9, UKeyCode::kTab, 0};
    const UKey ctrlT{'t', UKeyCode::kLetterA + 19, 4};
    struct Case {
        UKey key;
        std::string taker;
        Log offered;
    };
    const Case cases[] = {
        {ctrlKey, "view at mouse", {"view at mouse"}},
        {ctrlKey, "its parent", {"view at mouse", "its parent"}},
        {tab, "focus view", {"focus view"}},
        {tab, "document navigation", {"focus view", "document navigation"}},
        {tab, "modal plane", {"focus view", "document navigation", "modal plane"}},
        {tab, "popup", {"focus view", "document navigation", "modal plane", "popup"}},
        {tab, "document", {"focus view", "document navigation", "modal plane", "popup", "document"}},
        {ctrlT, "", {"focus view", "modal plane", "popup", "document", "document menu bar 42"}},
        {tab, "full screen", {"focus view", "document navigation", "modal plane", "popup", "document", "full screen"}},
        {tab, "key commands",
         {"focus view", "document navigation", "modal plane", "popup", "document", "full screen", "key commands"}},
    };
    for (const auto& c : cases) {
        log.clear();
        FakeView::taker = c.taker;
        EXPECT_TRUE(controller().keyDown(c.key)) << c.taker;
        EXPECT_EQ(log, c.offered) << c.taker;
    }

    // A registered modal window swallows what its plane's front did not take.
    FakeView::taker.clear();
    controller().beginModalWindow(&modal);
    log.clear();
    EXPECT_TRUE(controller().keyDown(tab));
    EXPECT_EQ(log, (Log{"focus view", "document navigation", "modal plane", "popup"}));
    controller().endModalWindow(&modal);
    controller().setFocusView(nullptr);
    documentBar->releaseReference();
}

TEST_F(RoutingTest, MenuShortcutOfTheApplicationQuits)
{
    application.createMenuBar();
    EXPECT_FALSE(controller().isQuitRequested());
    EXPECT_TRUE(controller().keyDown(UKey{'q', UKeyCode::kLetterA + 16, 4}));
    EXPECT_TRUE(controller().isQuitRequested());
}

TEST_F(RoutingTest, KeysOfForeignWindowsAreNotRouted)
{
    FakeView::taker = "key commands";
    platform::WindowOptions options;
    const platform::WindowId foreign = display.createWindow(options);
    platform::DisplayEvent key;
    key.type = platform::EventType::KeyDown;
    key.key.keySym = 'a';
    key.window = foreign;
    ASSERT_TRUE(display.injectEvent(key));
    (void)controller().processMessage(0);
    EXPECT_TRUE(log.empty());
    key.window = controller().getFrameWindow();
    ASSERT_TRUE(display.injectEvent(key));
    (void)controller().processMessage(0);
    EXPECT_EQ(log, (Log{"key commands"}));
}

TEST_F(RoutingTest, ModalWindowDropsOtherMouseInputButDoubleClicks)
{
    platform::WindowOptions options;
    FakeWindow document(&log, "document");
    FakeWindow progress(&log, "progress");
    FakeWindow child(&log, "progress child");
    document.setNativeWindow(display.createWindow(options));
    progress.setNativeWindow(display.createWindow(options));
    child.setNativeWindow(display.createWindow(options));
    child.setOwner(&progress);
    controller().desktop().add(&document, UDesktop::kDocument);
    controller().desktop().add(&child, UDesktop::kPopup);
    controller().beginModalWindow(&progress);

    struct Case {
        const FakeWindow* window;
        int32_t clicks;
    };
    const Case cases[] = {{&document, 1}, {&document, 2}, {&progress, 1}, {&child, 1}};
    for (const auto& c : cases) {
        platform::DisplayEvent click;
        click.type = platform::EventType::MouseDown;
        click.window = c.window->nativeWindow();
        click.mouse.clicks = c.clicks;
        ASSERT_TRUE(display.injectEvent(click));
    }
    while (controller().hasPendingMessages())
        (void)controller().processMessage(0);
    EXPECT_EQ(log, (Log{"document click 2", "progress click 1", "progress child click 1"}));
    controller().endModalWindow(&progress);
}

TEST_F(RoutingTest, NestedModalLoopsEndInnermostFirst)
{
    FakeWindow outer(&log, "outer");
    FakeWindow inner(&log, "inner");
    struct Script : CmObject {
        std::function<void()> step;
        int32_t notify(FMessage&) override
        {
            auto run = step;
            run();
            return 1;
        }
    };
    Script first;
    Script second;
    Script third;
    auto postStep = [&](Script& script) {
        FMessenger::instance()->post(&script, new FMessage("Step"));
        display.postWakeup();
    };
    first.step = [&] {
        log.push_back("in outer");
        postStep(second);
        EXPECT_TRUE(controller().runModal(&inner));
        log.push_back("inner ended");
        EXPECT_TRUE(controller().isModalLoopRunning());
        postStep(third);
    };
    second.step = [&] {
        log.push_back("in inner");
        EXPECT_EQ(controller().desktop().front(UDesktop::kModal), &inner);
        controller().endModal(&inner);
    };
    third.step = [&] { controller().endModal(&outer); };
    postStep(first);
    EXPECT_TRUE(controller().runModal(&outer));
    EXPECT_EQ(log, (Log{"in outer", "in inner", "inner ended"}));
    EXPECT_FALSE(controller().isModalLoopRunning());
    EXPECT_EQ(controller().desktop().planeOf(&outer), -1);
    FMessenger::instance()->cancelPosted(&first);
}

TEST_F(RoutingTest, RefusedQuitAndRefusingWindowKeepTheLoopRunning)
{
    struct Stubborn : UWindow {
        Log* log = nullptr;
        int32_t refusals = 1;
        bool canClose() override
        {
            log->push_back("window asked");
            return refusals-- <= 0;
        }
    } window;
    window.log = &log;
    controller().desktop().add(&window, UDesktop::kDocument);
    application.refusals = 1;
    platform::DisplayEvent close;
    close.type = platform::EventType::CloseRequest;
    close.window = controller().getFrameWindow();
    // Three quits: the application refuses, then the window, then all agree.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(display.injectEvent(close));
    controller().run(&application);
    EXPECT_EQ(log, (Log{"can quit", "can quit", "window asked", "can quit", "window asked"}));
    EXPECT_TRUE(controller().isQuitRequested());
}

TEST_F(RoutingTest, CommandChainAsksFrontWindowsThenTheApplication)
{
    struct Answering : UWindow {
        Log* log = nullptr;
        std::string name;
        int32_t answer = 0;
        int32_t notify(FMessage& message) override
        {
            log->push_back(name + " " + message.getName().getText());
            return answer;
        }
    };
    Answering modal, document, full;
    modal.log = document.log = full.log = &log;
    modal.name = "modal";
    document.name = "document";
    full.name = "full screen";
    controller().desktop().add(&modal, UDesktop::kModal);
    controller().desktop().add(&document, UDesktop::kDocument);
    controller().desktop().add(&full, UDesktop::kFullScreen);
    FMessage interpret("Interpret");
    EXPECT_EQ(controller().commandChain()->notify(interpret), 0) << "the application does not know it";
    EXPECT_EQ(log, (Log{"modal Interpret", "document Interpret", "full screen Interpret"}));
    log.clear();
    document.answer = -1; // mine, but refused: ends the chain too
    EXPECT_EQ(controller().commandChain()->notify(interpret), -1);
    EXPECT_EQ(log, (Log{"modal Interpret", "document Interpret"}));
    log.clear();
    FMessage other("Idle");
    EXPECT_EQ(controller().commandChain()->notify(other), 0);
    EXPECT_TRUE(log.empty());
}

} // namespace routing_test
