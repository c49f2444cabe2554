#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/utextbutton.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/ualerthandler.h"
#include "ui/dialog/ualertservice.h"
#include "ui/view/uscheme.h"
#include "ui/view/utextview.h"
#include "ui/window/ucontroller.h"

namespace alerts_test {

namespace {

constexpr int64_t kMs = 1000000;

class AlertStep : public CmObject {
public:
    std::function<void()> action;
    int32_t notify(FMessage&) override
    {
        auto run = action;
        run();
        return 1;
    }
};

class AlertTest : public ::testing::Test {
protected:
    AlertTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Alerts";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    ~AlertTest() override { FMessenger::instance()->cancelPosted(&step); }
    void pressKey(uint8_t keyIndex)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(event));
    }
    // Runs inside the alert's loop.
    void whileShown(std::function<void(UAlert&)> action)
    {
        step.action = [this, action] {
            auto* alert = static_cast<UAlert*>(controller.desktop().front(UDesktop::kModal));
            ASSERT_NE(alert, nullptr);
            ASSERT_TRUE(alert->isA("UAlert"));
            action(*alert);
        };
        FMessenger::instance()->post(&step, new FMessage("Step"));
        display.postWakeup();
    }
    static std::vector<std::string> titles(const UAlert& alert)
    {
        std::vector<std::string> list;
        for (const UTextButton* button : alert.buttons())
            list.push_back(button->title());
        return list;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    AlertStep step;
};

} // namespace

TEST(AlertLayout, MessageWidthRule)
{
    struct Case {
        int32_t measured;
        bool doubleByte;
        int32_t buttons;
        int32_t width;
    };
    const Case cases[] = {
        {450, false, 0, 450}, {451, false, 0, 450}, {599, false, 0, 450}, {600, false, 0, 600},
        {900, false, 0, 900}, {449, true, 0, 449},  {451, true, 0, 450},  {900, true, 0, 450},
        {200, false, 320, 320},   // the buttons' total width is the least
        {600, true, 700, 700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UAlert::messageAreaWidth(c.measured, c.doubleByte, c.buttons), c.width)
            << c.measured << (c.doubleByte ? " double-byte" : "");
}

TEST(AlertLayout, ButtonWidthRoundsUpToTheMargin)
{
    EXPECT_EQ(UAlert::buttonWidth(10, 8, 80), 80);
    EXPECT_EQ(UAlert::buttonWidth(61, 8, 80), 88);    // 81 up to 88
    EXPECT_EQ(UAlert::buttonWidth(100, 8, 80), 120);
    EXPECT_EQ(UAlert::buttonWidth(101, 0, 80), 121);  // no margin: no rounding
}

TEST_F(AlertTest, BuiltInLayoutFollowsTheMessageAndButtons)
{
    const UScheme& scheme = UModalDialog::dialogScheme();
    const int32_t b = scheme.getMetric(0);
    const int32_t h1 = scheme.getMetric(1);
    const char* message = "Short line\nA somewhat longer second line of the message";
    int32_t result = 0;
    auto alert = Orvantide::IPtr<UAlert>::adopt(new UAlert(&result, message, "Save", "Discard", "Cancel", nullptr, 0));
    const int32_t widest = measureControlText(scheme.getFont(0), "A somewhat longer second line of the message");
    int32_t buttons = 0;
    for (const char* text : {"Save", "Discard", "Cancel"})
        buttons += UAlert::buttonWidth(measureControlText(scheme.getFont(1), text), b, scheme.getMetric(2));
    buttons += 2 * b;
    const int32_t a = UAlert::messageAreaWidth(widest + 3 * b, false, buttons);
    EXPECT_EQ(alert->getWidth(), a + b + 3 * b + UAlert::kIconSize);
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Save", "Discard", "Cancel"}));
    const auto& list = alert->buttons();
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->getTag(), int32_t(i) + 1);
        EXPECT_EQ(list[i]->getFrame().bottom, alert->getHeight() - b);
        EXPECT_EQ(list[i]->getFrame().getHeight(), h1);
        if (i > 0) {
            EXPECT_EQ(list[i]->getFrame().left, list[i - 1]->getFrame().right + b) << "spaced one margin";
        }
    }
    EXPECT_EQ(list.back()->getFrame().right, alert->getWidth() - b);
    EXPECT_EQ(alert->getDefaultControl(), list.front());
    EXPECT_EQ(controller.focusView(), list.front());
    EXPECT_EQ(alert->messageFrame()->getFrame().left, 2 * b + UAlert::kIconSize);
}

TEST_F(AlertTest, NoTextsGiveOkAndTheThirdAloneKeepsItsNumber)
{
    int32_t result = 5;   // non-zero on entry: the question icon, and reset
    auto plain = Orvantide::IPtr<UAlert>::adopt(new UAlert(&result, "m", nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(titles(*plain), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(plain->buttons().front()->getTag(), 1);

    auto third = Orvantide::IPtr<UAlert>::adopt(new UAlert(&result, "m", "Yes", nullptr, "Later", nullptr, 0));
    ASSERT_EQ(titles(*third), (std::vector<std::string>{"Yes", "Later"}));
    EXPECT_EQ(third->buttons()[0]->getTag(), 1);
    EXPECT_EQ(third->buttons()[1]->getTag(), 3);
    third->buttons()[1]->getValueObject()->setValueAndSend(100);
    EXPECT_EQ(result, 3);
}

TEST_F(AlertTest, KeysAndButtonsGiveTheAnswer)
{
    pressKey(UKeyCode::kReturn);
    EXPECT_EQ(runAlert("Continue?", "Yes", "No", nullptr), 1);
    pressKey(UKeyCode::kEscape);
    EXPECT_EQ(runWarningAlert("Continue?", "Yes", "No", nullptr), 0);
    whileShown([](UAlert& alert) { alert.buttons()[1]->getValueObject()->setValueAndSend(100); });
    EXPECT_EQ(runAlert("Continue?", "Yes", "No", "Maybe"), 2);
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
}

TEST_F(AlertTest, TheCheckBoxWritesTheByteOnEveryChange)
{
    uint8_t flag = 7;
    std::vector<uint8_t> seen;
    whileShown([&](UAlert& alert) {
        seen.push_back(flag);   // set to 0 as the alert starts
        std::vector<UView*> boxes;
        alert.collectViews("UCheckBox", boxes, true);
        ASSERT_EQ(boxes.size(), 1u);
        auto* box = static_cast<UCheckBox*>(boxes.front());
        EXPECT_EQ(box->title(), "Do not show this message again");
        box->getValueObject()->setValueAndSend(box->getMax());
        seen.push_back(flag);
        box->getValueObject()->setValueAndSend(box->getMin());
        seen.push_back(flag);
        box->getValueObject()->setValueAndSend(box->getMax());
        pressKey(UKeyCode::kEscape);
    });
    EXPECT_EQ(runAlert("Delete the track?", "Delete", "Keep", nullptr, &flag), 0) << "Escape";
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(flag, 1) << "as last set";
}

namespace {

class AlertTemplates : public IDialogTemplates {
public:
    bool findTemplate(const char* name, TemplateInfo& info) override
    {
        info.windowFlags = 0;
        return std::string(name) == "CustomAlert";
    }
    UView* createView(const char* name, IController* controller) override
    {
        ++built;
        UValue* value = controller ? controller->findValue("message") : nullptr;
        return std::string(name) == "CustomAlert" ? new UTextView(URect(0, 0, 100, 40), "", 1, value) : nullptr;
    }
    int32_t built = 0;
};

} // namespace

TEST_F(AlertTest, TheSkinsCustomAlertIsUsedOnlyWithoutACheckBox)
{
    AlertTemplates templates;
    setDialogTemplates(&templates);
    std::string shownText;
    whileShown([&](UAlert& alert) {
        std::vector<UView*> texts;
        alert.collectViews("UTextView", texts, true);
        ASSERT_EQ(texts.size(), 1u) << "only the template's view besides the buttons";
        shownText = texts.front()->title();
        EXPECT_EQ(titles(alert), (std::vector<std::string>{"Go", "Stop"}));
        alert.buttons()[1]->getValueObject()->setValueAndSend(100);
    });
    EXPECT_EQ(runAlert("From the skin", "Go", "Stop", nullptr), 2);
    EXPECT_EQ(templates.built, 1);
    EXPECT_EQ(shownText, "From the skin");

    uint8_t flag = 0;
    pressKey(UKeyCode::kReturn);
    EXPECT_EQ(runAlert("Built in", "Go", "Stop", nullptr, &flag), 1);
    EXPECT_EQ(templates.built, 1) << "a check box keeps the built-in alert";
    setDialogTemplates(nullptr);
}

TEST_F(AlertTest, ForeignInputKeepsTheAlertOnTheScreen)
{
    const platform::Rect area = controller.desktop().getDialogArea();
    const std::string big(100 * 1024, 'x');
    std::string words;
    while (words.size() < 100 * 1024)
        words += "word ";
    const std::string feeds(10000, '\n');
    const std::string longButton(500, 'B');
    struct Case {
        const char* name;
        const char* message;
        const char* button;
    };
    const Case cases[] = {
        {"100 KB in one piece", big.c_str(), nullptr},
        {"100 KB of words", words.c_str(), nullptr},
        {"10000 line feeds", feeds.c_str(), nullptr},
        {"500-character buttons", "m", longButton.c_str()},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        auto alert = Orvantide::IPtr<UAlert>::adopt(
            new UAlert(&result, c.message, c.button, c.button, c.button, nullptr, 0));
        EXPECT_LE(alert->getHeight(), area.height) << c.name;
        EXPECT_LE(alert->getWidth(), area.width) << c.name;
        for (const UTextButton* button : alert->buttons()) {
            EXPECT_GE(button->getFrame().left, 0) << c.name;
            EXPECT_LE(button->getFrame().right, alert->getWidth()) << c.name;
            EXPECT_LE(button->getFrame().bottom, alert->getHeight()) << c.name;
        }
    }
    // And the whole call, with nobody to answer, ends with 0.
    EXPECT_EQ(runAlert(big.c_str(), longButton.c_str(), nullptr, nullptr), 0);
}

TEST_F(AlertTest, TheWindowSystemsHandlerRunsTheFoundationsAlerts)
{
    whileShown([](UAlert& alert) { alert.buttons()[1]->getValueObject()->setValueAndSend(100); });
    const char* const buttons[] = {"Keep", "Remove"};
    EXPECT_EQ(runQuestionAlert("Remove tracks?", buttons, 2), 1);
    pressKey(UKeyCode::kEscape);
    EXPECT_EQ(runQuestionAlert("Remove tracks?", buttons, 2), -1);
    std::string title;
    whileShown([&](UAlert& alert) {
        title = display.title(alert.nativeWindow());
        pressKey(UKeyCode::kReturn);
    });
    showMessageBox("Export", "Done.", IAlertHandler::Icon::Information);
    EXPECT_EQ(title, "Export");
    const std::vector<std::string> shown = controller.alerts().shown();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back(), "Export: Done.");
}

TEST_F(AlertTest, AlertsStayOnTopOnlyWhenAsked)
{
    for (bool onTop : {true, false}) {
        setAlertsOnTop(onTop);
        bool topmost = !onTop;
        whileShown([&](UAlert& alert) {
            topmost = display.isTopmost(alert.nativeWindow());
            EXPECT_EQ((alert.stateFlags() & UWindow::kStateTopmost) != 0, onTop);
            pressKey(UKeyCode::kEscape);
        });
        EXPECT_EQ(runAlert("Top?", nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(topmost, onTop);
    }
    setAlertsOnTop(false);
}

TEST_F(AlertTest, ComponentsReachTheAlertsThroughTheHostClasses)
{
    runStartupFunctions();
    auto* unknown = createHostClassObject(IAlertService::iid);
    ASSERT_NE(unknown, nullptr);
    void* service = nullptr;
    ASSERT_EQ(unknown->queryInterface(IAlertService::iid, &service), Orvantide::kResultOk);
    EXPECT_EQ(unknown->release(), 1u) << "nothing counted";
    whileShown([](UAlert& alert) { alert.buttons()[1]->getValueObject()->setValueAndSend(100); });
    EXPECT_EQ(static_cast<IAlertService*>(service)->warning("From a plug-in", "Yes", "No", nullptr), 2);
    void* other = nullptr;
    const Orvantide::TUID unknownIid = {1, 2, 3};
    EXPECT_EQ(unknown->queryInterface(unknownIid, &other), Orvantide::kNoInterface);
    EXPECT_EQ(other, nullptr);
}

} // namespace alerts_test
