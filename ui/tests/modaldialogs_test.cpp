#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextbutton.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/view/uscheme.h"
#include "ui/view/utextview.h"
#include "ui/window/ucontroller.h"

namespace modaldialogs_test {

namespace {

constexpr int64_t kMs = 1000000;

// A step run inside whatever loop the UI thread is in when the posted message arrives.
class Step : public CmObject {
public:
    std::function<void()> action;
    int32_t notify(FMessage&) override
    {
        auto run = action;
        run();
        return 1;
    }
};

class DialogTest : public ::testing::Test {
protected:
    DialogTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Dialogs";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    ~DialogTest() override
    {
        FMessenger::instance()->cancelPosted(&step);
        UScheme::setTemporaryScheme(nullptr);
    }
    void pressKey(uint8_t keyIndex, uint8_t modifiers = 0)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = UKeyCode{0, keyIndex, modifiers};
        ASSERT_TRUE(display.injectEvent(event));
    }
    void postStep(std::function<void()> action)
    {
        step.action = std::move(action);
        FMessenger::instance()->post(&step, new FMessage("Step"));
        display.postWakeup();
    }
    std::vector<UView*> buttonsOf(UView& root)
    {
        std::vector<UView*> found;
        root.collectViews("UTextButton", found, true);
        return found;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    Step step;
};

// A controller that logs the messages it gets and answers conditions from a list.
class LogController : public CmObject, public IController {
public:
    UValue* findValue(const char*) override { return nullptr; }
    bool checkCondition(const char* name) override { return ownButtons && std::string(name) == "hasOwnButtons"; }
    int32_t handleMessage(FMessage& message) override
    {
        log.push_back(message.getName().getText());
        return message.hasName("modal apply") ? applyAnswer : 0;
    }
    bool ownButtons = false;
    int32_t applyAnswer = 0;
    std::vector<std::string> log;
};

// A control whose keyboard shortcut is given; its target logs every value it is sent.
class ShortcutControl : public UControl {
public:
    ShortcutControl(UKeyCode key, CmObject* target) : UControl(URect(0, 0, 20, 20), "sc", 0, 0, 10), m_key(key)
    {
        setTarget(target, 9);
    }
    bool getShortcut(UKeyCode& key) const override
    {
        key = m_key;
        return true;
    }

private:
    UKeyCode m_key;
};

class SentValues : public CmObject {
public:
    void update(CmObject* sender, int32_t) override { sent.push_back(static_cast<UValue*>(sender)->getValue()); }
    std::vector<int32_t> sent;
};

UTextView* contentView(int32_t width, int32_t height)
{
    return new UTextView(URect(0, 0, width, height), "content", 1, nullptr);
}

} // namespace

TEST_F(DialogTest, WindowFlagsFollowTheConstructionRules)
{
    struct Case {
        uint32_t given;
        uint32_t flags;
    };
    const Case cases[] = {
        {0, 0x400f2},
        {0x1, 0x400f3},
        {0x10000000, 0x10040002},   // a plain pop-up loses the caption bits
        {0x100000, 0x1000f2},       // without the dialog mark
        {static_cast<uint32_t>(-2), 0x40040},
    };
    for (const Case& c : cases) {
        auto dialog = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({100, 100, 200, 100}, c.given));
        EXPECT_EQ(dialog->getWindowFlags(), c.flags) << std::hex << c.given;
        EXPECT_NE(dialog->nativeWindow(), 0u);
        EXPECT_EQ(display.windowOwner(dialog->nativeWindow()), controller.getFrameWindow());
    }
}

TEST_F(DialogTest, ReturnEnterAndEscapeDecideTheStandardDialog)
{
    struct Case {
        uint8_t key;
        bool withCancel;
        bool confirmed;
    };
    const Case cases[] = {
        {UKeyCode::kReturn, true, true},
        {UKeyCode::kEnter, true, true},
        {UKeyCode::kEscape, true, false},
        {UKeyCode::kEscape, false, true},   // only dialogs with Cancel report cancelling
    };
    for (const Case& c : cases) {
        pressKey(c.key);
        EXPECT_EQ(runStandardDialog(contentView(200, 80), 0, c.withCancel, "Question"), c.confirmed)
            << int(c.key) << " cancel " << c.withCancel;
        EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
    }
}

TEST_F(DialogTest, EscapeAsksTheControllerToClose)
{
    LogController logger;
    auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(
        new UStandardDialog(contentView(200, 80), 0, false, nullptr, nullptr, &logger));
    pressKey(UKeyCode::kEscape);
    EXPECT_TRUE(dialog->runModal());
    EXPECT_TRUE(dialog->isCancelled());
    EXPECT_NE(std::find(logger.log.begin(), logger.log.end(), "MsgCloseRequest"), logger.log.end());
}

TEST_F(DialogTest, OkAsksTheControllerAndARefusalKeepsTheDialogOpen)
{
    LogController logger;
    logger.applyAnswer = -1;
    auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(
        new UStandardDialog(contentView(200, 80), 0, true, nullptr, nullptr, &logger));
    UControl* ok = dialog->getDefaultControl();
    ASSERT_NE(ok, nullptr);
    ok->getValueObject()->setValueAndSend(ok->getMax());
    EXPECT_TRUE(dialog->isCancelled()) << "refused";
    logger.applyAnswer = 0;
    ok->getValueObject()->setValueAndSend(ok->getMax());
    EXPECT_FALSE(dialog->isCancelled());
    EXPECT_EQ(std::count(logger.log.begin(), logger.log.end(), "modal apply"), 2);
}

TEST_F(DialogTest, KeysGoToTheDefaultControlThenToShortcuts)
{
    SentValues target;
    auto dialog = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({100, 100, 300, 200}, 0));
    auto* ctrlK = new ShortcutControl(UKeyCode{'K', 0, UKeyCode::kCtrl}, &target);
    auto* onReturn = new ShortcutControl(UKeyCode{0, UKeyCode::kReturn, 0}, &target);
    ASSERT_TRUE(dialog->addView(ctrlK));
    ASSERT_TRUE(dialog->addView(onReturn));

    // Return without a default control reaches the shortcut search.
    EXPECT_TRUE(dialog->keyDown(UKeyCode{0, UKeyCode::kReturn, 0}));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{10}));
    EXPECT_EQ(onReturn->getValue(), 0) << "set back to its minimum";

    EXPECT_TRUE(dialog->keyDown(UKeyCode{'k', 0, UKeyCode::kCtrl}));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{10, 10}));
    EXPECT_FALSE(dialog->keyDown(UKeyCode{'k', 0, 0})) << "modifiers differ";

    // With a default control Return and Enter fire it, not the shortcut.
    target.sent.clear();
    auto* button = new UTextButton(URect(0, 0, 80, 22), 0, nullptr, "Go");
    SentValues buttonTarget;
    button->setTarget(&buttonTarget, 1);
    ASSERT_TRUE(dialog->addView(button));
    dialog->setDefaultControl(button);
    EXPECT_TRUE(button->isDefaultButton());
    EXPECT_TRUE(dialog->keyDown(UKeyCode{0, UKeyCode::kEnter, 0}));
    EXPECT_EQ(buttonTarget.sent, (std::vector<int32_t>{button->getMax()}));
    EXPECT_TRUE(target.sent.empty());
    dialog->setDefaultControl(nullptr);
    EXPECT_FALSE(button->isDefaultButton());
}

TEST_F(DialogTest, ButtonRowSitsBottomRightUnlessTheControllerHasItsOwn)
{
    const UScheme& scheme = UModalDialog::dialogScheme();
    const int32_t c = scheme.getMetric(0);
    for (bool own : {false, true}) {
        LogController logger;
        logger.ownButtons = own;
        auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(
            new UStandardDialog(contentView(300, 100), 0, true, nullptr, nullptr, &logger));
        const std::vector<UView*> buttons = buttonsOf(*dialog);
        if (own) {
            EXPECT_TRUE(buttons.empty());
            EXPECT_EQ(dialog->getDefaultControl(), nullptr);
            continue;
        }
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->title(), "OK");
        EXPECT_EQ(buttons[1]->title(), "Cancel");
        EXPECT_EQ(dialog->getDefaultControl(), buttons[0]);
        Orvantide::Point okAt{0, 0};
        Orvantide::Point cancelAt{buttons[1]->getWidth(), buttons[1]->getHeight()};
        buttons[0]->localToWindow(okAt);
        buttons[1]->localToWindow(cancelAt);
        EXPECT_EQ(cancelAt.x, dialog->getWidth() - c) << "right-aligned, one margin in";
        EXPECT_EQ(cancelAt.y, dialog->getHeight() - c);
        EXPECT_LT(okAt.x, cancelAt.x);
        // The content sits at the margin and the dialog keeps room for the row below it.
        EXPECT_EQ(dialog->subviews().front()->getFrame().left, c);
        EXPECT_GE(dialog->getHeight(), 100 + 3 * c + scheme.getMetric(1));
    }
}

TEST_F(DialogTest, NarrowContentWidensTheDialogForItsButtons)
{
    const UScheme& scheme = UModalDialog::dialogScheme();
    const int32_t c = scheme.getMetric(0);
    const int32_t e = scheme.getMetric(2);
    auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(new UStandardDialog(contentView(10, 10), 0, true));
    EXPECT_GE(dialog->getWidth(), 2 * e + 3 * c);
    for (UView* button : buttonsOf(*dialog)) {
        Orvantide::Point left{0, 0};
        button->localToWindow(left);
        EXPECT_GE(left.x, 0) << "every button inside the dialog";
    }
}

TEST_F(DialogTest, NestedDialogsRestoreTheTemporarySchemeInReverseOrder)
{
    UScheme outerScheme;
    UScheme innerScheme;
    UScheme::setTemporaryScheme(&outerScheme);
    auto* outer = new UModalDialog({100, 100, 200, 100}, 0);
    EXPECT_EQ(UScheme::getTemporaryScheme(), &UModalDialog::dialogScheme());
    UScheme::setTemporaryScheme(&innerScheme);
    auto* inner = new UModalDialog({120, 120, 200, 100}, 0);
    EXPECT_EQ(&inner->getScheme(), &UModalDialog::dialogScheme());
    inner->releaseReference();
    EXPECT_EQ(UScheme::getTemporaryScheme(), &innerScheme);
    outer->releaseReference();
    EXPECT_EQ(UScheme::getTemporaryScheme(), &outerScheme);
}

TEST_F(DialogTest, TheFrameIsDisabledWhileDialogsRun)
{
    const platform::WindowId frame = controller.getFrameWindow();
    ASSERT_NE(frame, 0u);
    std::vector<bool> enabledInside;
    auto outer = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({100, 100, 200, 100}, 0));
    auto inner = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({120, 120, 200, 100}, 0));
    postStep([&] {
        enabledInside.push_back(display.isWindowEnabled(frame));
        postStep([&] {
            enabledInside.push_back(display.isWindowEnabled(frame));
            inner->performClose();
        });
        EXPECT_TRUE(inner->runModal());
        enabledInside.push_back(display.isWindowEnabled(frame));
        outer->performClose();
    });
    EXPECT_TRUE(outer->runModal());
    EXPECT_EQ(enabledInside, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(display.isWindowEnabled(frame));

    // A click on the frame during a run is dropped as the display takes it.
    platform::DisplayEvent click;
    click.type = platform::EventType::MouseDown;
    click.window = frame;
    click.mouse.button = platform::MouseButton::Left;
    click.mouse.clicks = 1;
    bool sawClick = false;
    postStep([&] {
        ASSERT_TRUE(display.injectEvent(click));
        platform::DisplayEvent taken;
        while (display.pollEvent(taken))
            sawClick = sawClick || (taken.type == platform::EventType::MouseDown && taken.window == frame);
        outer->performClose();
    });
    auto again = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({100, 100, 200, 100}, 0));
    outer = again;
    EXPECT_TRUE(outer->runModal());
    EXPECT_FALSE(sawClick);
}

TEST_F(DialogTest, FindControlByTagSearchesDepthFirst)
{
    auto root = Orvantide::IPtr<UView>::adopt(new UView(URect(0, 0, 100, 100), nullptr));
    auto* group = new UView(URect(0, 0, 50, 50), nullptr);
    auto* deep = new UTextButton(URect(0, 0, 10, 10), 0, nullptr, "deep");
    deep->setTag(5);
    ASSERT_TRUE(group->addView(deep));
    ASSERT_TRUE(root->addView(group));
    auto* late = new UTextButton(URect(0, 0, 10, 10), 0, nullptr, "late");
    late->setTag(5);
    ASSERT_TRUE(root->addView(late));
    EXPECT_EQ(findControlByTag(root.get(), 5), deep);
    EXPECT_EQ(findControlByTag(root.get(), 6), nullptr);
    EXPECT_EQ(findControlByTag(nullptr, 5), nullptr);
}

namespace {

class TestTemplates : public IDialogTemplates {
public:
    bool findTemplate(const char* name, TemplateInfo& info) override
    {
        if (std::string(name) != "Settings")
            return false;
        info = this->info;
        return true;
    }
    UView* createView(const char* name, IController*) override
    {
        ++built;
        if (std::string(name) != "Settings")
            return nullptr;
        return new UTextView(URect(0, 0, 240, 90), "", 1, nullptr);
    }
    TemplateInfo info;
    int32_t built = 0;
};

} // namespace

TEST_F(DialogTest, TemplateDialogsTakeCancelAndTitleFromTheTemplate)
{
    TestTemplates templates;
    setDialogTemplates(&templates);
    UScheme caller;
    UScheme::setTemporaryScheme(&caller);

    EXPECT_FALSE(runTemplateDialog("Missing", nullptr)) << "no view";
    EXPECT_EQ(UScheme::getTemporaryScheme(), &caller);

    templates.info.hasCancel = true;
    templates.info.title = "Settings Title";
    std::string shownTitle;
    postStep([&] {
        UWindow* front = controller.desktop().front(UDesktop::kModal);
        ASSERT_NE(front, nullptr);
        shownTitle = display.title(front->nativeWindow());
        EXPECT_EQ(buttonsOf(*front).size(), 2u);
        pressKey(UKeyCode::kEscape);
    });
    EXPECT_FALSE(runTemplateDialog("Settings", nullptr)) << "cancelled";
    EXPECT_EQ(shownTitle, "Settings Title");
    EXPECT_EQ(UScheme::getTemporaryScheme(), &caller) << "the caller's scheme comes back last";

    templates.info.hasCancel = false;
    pressKey(UKeyCode::kEscape);
    EXPECT_TRUE(runTemplateDialog("Settings", nullptr)) << "without Cancel Escape still confirms";
    setDialogTemplates(nullptr);
}

} // namespace modaldialogs_test
