#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialog/uprogresshook.h"
#include "foundation/message/fdependencies.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/uprogressbar.h"
#include "ui/control/uprogressstepmapper.h"
#include "ui/control/utextbutton.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/dialog/uprogressservice.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace progressdialogs_test {

namespace {

constexpr int64_t kMs = 1000000;

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Progress";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        resetProgressPump();
    }
    ~ProgressTest() override
    {
        setDialogTemplates(nullptr);
        UScheme::setTemporaryScheme(nullptr);
    }
    void advanceMs(int64_t ms) { clock.advance(ms * kMs); }
    std::string text(UProgressDialog& dialog, int32_t tag)
    {
        auto* value = static_cast<UStringValue*>(dialog.valueByTag(tag));
        return value ? value->getText().getText() : "<none>";
    }
    void inject(platform::EventType type, platform::WindowId window, platform::Point at = {})
    {
        platform::DisplayEvent event;
        event.type = type;
        event.window = window;
        event.mouse.position = at;
        event.mouse.screen = at;
        event.mouse.button = platform::MouseButton::Left;
        event.mouse.clicks = 1;
        ASSERT_TRUE(display.injectEvent(event));
    }
    void injectKey(platform::WindowId window, uint8_t keyIndex)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.window = window;
        event.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(event));
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

// A window that logs the input that reaches it.
class DocumentWindow : public UWindow {
public:
    explicit DocumentWindow(std::vector<std::string>* log) : m_log(log) {}
    bool keyDown(const UKey&) override
    {
        m_log->push_back("document key");
        return true;
    }
    void handleEvent(const platform::DisplayEvent& event) override
    {
        if (event.type == platform::EventType::MouseDown)
            m_log->push_back("document click");
    }

private:
    std::vector<std::string>* m_log;
};

// A skin whose "ProgressDialog" template holds a bar named "progress" and a button named
// "abort"; the builder lets the controller adjust each view as the skin reader does.
class ProgressTemplates : public IDialogTemplates {
public:
    bool findTemplate(const char* name, TemplateInfo& info) override
    {
        if (std::string(name) != "ProgressDialog")
            return false;
        info.windowFlags = windowFlags;
        return true;
    }
    UView* createView(const char* name, IController* controller) override
    {
        if (std::string(name) != "ProgressDialog")
            return nullptr;
        auto* root = new UView(URect(0, 0, 300, 90), nullptr);
        auto* bar = new UProgressBar(URect(10, 10, 290, 30), controller->findValue("progress"), 0);
        bar->setTitle("progress");
        auto* abort = new UTextButton(URect(190, 50, 290, 70), 0, controller->findValue("abort"), "Abort");
        abort->setTitle("abort");
        for (UView* view : {static_cast<UView*>(bar), static_cast<UView*>(abort)}) {
            UView* kept = controller->adjustView(view, nullptr);
            EXPECT_EQ(kept, view);
            (void)root->addView(kept);
        }
        return root;
    }
    uint32_t windowFlags = 0x40000;
};

} // namespace

// --- the pump

TEST_F(ProgressTest, PumpThrottlesStepsWhateverTheRateOfProgress)
{
    auto* dialog = new UProgressDialog("Work", nullptr, UProgressDialog::kShowTime);
    dialog->setMaximum(100000);
    dialog->open();
    resetProgressPump();
    // 10,000 calls over one second of the clock (a call every 0.1 ms).
    for (int32_t i = 0; i < 10000; ++i) {
        dialog->setProgress(i);
        if (i % 10 == 9)
            advanceMs(1);
    }
    const ProgressPumpCounts counts = progressPumpCounts();
    EXPECT_GE(counts.fullSteps, 4);
    EXPECT_LE(counts.fullSteps, 5) << "a full message step at most every 250 ms";
    EXPECT_GE(counts.repaintSteps, 25);
    EXPECT_LE(counts.repaintSteps, 1000 / 30 + 1) << "a repaint step at most every 30 ms";
    dialog->closeWindow();
}

TEST_F(ProgressTest, WaitingClickOnAbortIsServedAtOnce)
{
    std::atomic<bool> cancel{true};
    auto* dialog = new UProgressDialog("Work", &cancel, 0);
    EXPECT_FALSE(cancel.load()) << "the caller's flag starts cleared";
    dialog->open();
    ASSERT_NE(dialog->getAbortControl(), nullptr);
    dialog->setProgress(1); // a full step was just taken: the next waits 250 ms unless a click waits
    const URect abort = dialog->getAbortControl()->getFrame();
    const platform::Point at{(abort.left + abort.right) / 2, (abort.top + abort.bottom) / 2};
    display.setMousePosition({dialog->frame().x + at.x, dialog->frame().y + at.y});
    inject(platform::EventType::MouseDown, dialog->nativeWindow(), at);
    inject(platform::EventType::MouseUp, dialog->nativeWindow(), at);
    const int64_t before = progressPumpCounts().fullSteps;
    advanceMs(1);
    dialog->setProgress(2);
    EXPECT_EQ(progressPumpCounts().fullSteps, before + 1);
    EXPECT_TRUE(cancel.load()) << "Abort sets the caller's flag";
    EXPECT_TRUE(dialog->isCancelled());
    EXPECT_TRUE(dialog->isOpen()) << "the work closes the dialog, not the click";
    dialog->closeWindow();
}

// --- the mend: only the progress window's own input while it is open

TEST_F(ProgressTest, OtherInputWaitsOrIsDroppedWhileProgressWindowIsOpen)
{
    std::vector<std::string> log;
    DocumentWindow document(&log);
    platform::WindowOptions options;
    document.setNativeWindow(display.createWindow(options));
    controller.desktop().add(&document, UDesktop::kDocument);
    controller.setFocusView(nullptr);

    std::atomic<bool> cancel{false};
    auto* dialog = new UProgressDialog("Work", &cancel, 0);
    dialog->open();
    EXPECT_EQ(controller.progressWindow(), dialog);
    EXPECT_FALSE(display.isWindowEnabled(controller.getFrameWindow())) << "the frame is disabled meanwhile";

    inject(platform::EventType::MouseDown, document.nativeWindow(), {5, 5});
    injectKey(document.nativeWindow(), 6);
    inject(platform::EventType::CloseRequest, controller.getFrameWindow());
    inject(platform::EventType::CloseRequest, dialog->nativeWindow());
    drain();
    EXPECT_TRUE(log.empty()) << "no click or key reaches the document";
    EXPECT_TRUE(cancel.load()) << "keys go to the progress window: Escape is its Abort";
    EXPECT_FALSE(controller.isQuitRequested()) << "the frame's close request waits";
    EXPECT_TRUE(dialog->isOpen()) << "the close box does nothing";

    dialog->closeWindow();
    EXPECT_EQ(controller.progressWindow(), nullptr);
    EXPECT_TRUE(display.isWindowEnabled(controller.getFrameWindow()));
    drain();
    EXPECT_TRUE(controller.isQuitRequested()) << "the held request comes back once the window closed";
    controller.desktop().remove(&document);
}

TEST_F(ProgressTest, EscapeWithoutCancelFlagChangesNothing)
{
    auto* dialog = new UProgressDialog(nullptr, nullptr, 0);
    EXPECT_EQ(dialog->title(), "Progress");
    EXPECT_EQ(dialog->getAbortControl(), nullptr);
    EXPECT_TRUE(dialog->keyDown(UKey{0, 6, 0})) << "every key is consumed";
    EXPECT_FALSE(dialog->isCancelled());
    EXPECT_FALSE(dialog->canClose());
    std::atomic<bool> late{true};
    dialog->setCancelFlag(&late);
    ASSERT_NE(dialog->getAbortControl(), nullptr) << "a flag given later brings the Abort button";
    EXPECT_TRUE(dialog->keyDown(UKey{0, 6, 0}));
    EXPECT_TRUE(late.load());
    EXPECT_TRUE(dialog->isCancelled());
    dialog->closeWindow();
}

// --- estimates

TEST_F(ProgressTest, EstimatesWaitHalfASecondAndRoundCoarseFractions)
{
    struct Case {
        const char* name;
        float fraction;
        int64_t elapsedMs;
        const char* shown; // empty: nothing shown
    };
    const Case cases[] = {
        {"too early", 0.5f, 400, ""},
        {"seconds only", 0.5f, 30000, "Estimated Time Remaining: 30sec"},
        {"minutes", 0.5f, 540000, "Estimated Time Remaining: 9minutes 00sec"},
        {"hours", 0.5f, 3700000, "Estimated Time Remaining: 1hour 01minutes"},
        {"0.5 % rounds to 10 s", 0.005f, 1000, "Estimated Time Remaining: 3minutes 10sec"},
        {"2 % rounds to 5 s", 0.02f, 2000, "Estimated Time Remaining: 1minutes 35sec"},
        {"3 % is exact", 0.04f, 3000, "Estimated Time Remaining: 1minutes 12sec"},
    };
    for (const Case& c : cases) {
        auto* dialog = new UProgressDialog("Work", nullptr, UProgressDialog::kShowTime);
        dialog->estimateRemaining(0.0f);
        advanceMs(c.elapsedMs);
        dialog->estimateRemaining(c.fraction);
        EXPECT_EQ(text(*dialog, UProgressDialog::kTagTime), c.shown) << c.name;
        EXPECT_EQ(dialog->lastShownSeconds() == uint32_t(-1), *c.shown == 0) << c.name;
        dialog->closeWindow();
    }
}

TEST_F(ProgressTest, LargerEstimatesWithinFiveSecondsAreNotShown)
{
    auto* dialog = new UProgressDialog("Work", nullptr, UProgressDialog::kShowTime);
    // At half done the estimate equals the time spent.
    const struct {
        int64_t elapsedMs;
        uint32_t lastShown;
    } steps[] = {{540000, 540}, {544000, 540}, {539000, 539}, {546000, 546}};
    for (const auto& step : steps) {
        dialog->estimateRemaining(0.0f); // restarts the clock, keeps what was shown
        advanceMs(step.elapsedMs);
        dialog->estimateRemaining(0.5f);
        EXPECT_EQ(dialog->lastShownSeconds(), step.lastShown) << step.elapsedMs;
    }
    EXPECT_EQ(text(*dialog, UProgressDialog::kTagTime), "Estimated Time Remaining: 9minutes 06sec");
    // A fraction near nothing gives an estimate within the counter.
    dialog->estimateRemaining(0.0f);
    advanceMs(1000);
    dialog->estimateRemaining(1.0e-12f);
    EXPECT_LE(dialog->lastShownSeconds(), 4000000000u);
    dialog->closeWindow();
}

TEST_F(ProgressTest, ProgressZeroRestartsTheEstimate)
{
    auto* dialog = new UProgressDialog("Work", nullptr, UProgressDialog::kShowTime);
    advanceMs(10000);
    dialog->setProgress(0);
    advanceMs(300);
    dialog->setProgress(50);
    EXPECT_EQ(dialog->lastShownSeconds(), uint32_t(-1)) << "0.3 s since the restart";
    advanceMs(700);
    dialog->setProgress(50);
    EXPECT_EQ(dialog->lastShownSeconds(), 1u);
    dialog->closeWindow();
}

// --- the bar

TEST(ProgressBar, FractionAndTextFollowValueAndStyle)
{
    struct Case {
        const char* name;
        int32_t minimum, maximum, value;
        bool enabled;
        uint32_t style;
        const char* barText;
        float fraction;
        const char* text;
    };
    const Case cases[] = {
        {"percentage", 0, 100, 40, true, 0, "", 0.4f, "40 %"},
        {"bar text and percentage", 0, 200, 50, true, 0, "Copying", 0.25f, "Copying (25 %)"},
        {"no percentage", 0, 100, 40, true, UProgressBar::kNoPercentage, "Copying", 0.4f, "Copying"},
        {"empty range", 7, 7, 7, true, 0, "Copying", -1.0f, ""},
        {"disabled", 0, 100, 40, false, 0, "", -1.0f, ""},
        {"above the range is clamped", 0, 100, 500, true, 0, "", 1.0f, "100 %"},
        {"below the range is clamped", 0, 100, -5, true, 0, "", 0.0f, "0 %"},
    };
    for (const Case& c : cases) {
        auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(c.minimum, c.maximum));
        value->setValue(c.value);
        value->setEnabled(c.enabled);
        auto bar = Orvantide::IPtr<UProgressBar>::adopt(
            new UProgressBar(URect(0, 0, 100, 20), value.get(), c.style));
        bar->setText(c.barText);
        std::string text;
        EXPECT_FLOAT_EQ(bar->fraction(&text), c.fraction) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(ProgressBar, MaximumBelowMinimumKeepsAnOrderedRange)
{
    auto bar =
        Orvantide::IPtr<UProgressBar>::adopt(new UProgressBar(URect(0, 0, 100, 20), UProgressBar::kFramed));
    EXPECT_TRUE(bar->getValueObject()->isA("UProgressIntValue"));
    bar->getValueObject()->setMin(50);
    bar->getValueObject()->setMax(10);
    EXPECT_LE(bar->getValueObject()->getMin(), bar->getValueObject()->getMax());
    EXPECT_EQ(bar->drawingArea(), (platform::Rect{2, 2, 96, 16})) << "framed bars draw inside the frame";
}

TEST(ProgressBar, SegmentTurnsAHundredPixelsPastEitherEdge)
{
    auto bar = Orvantide::IPtr<UProgressBar>::adopt(
        new UProgressBar(URect(0, 0, 100, 20), UProgressBar::kIndeterminate));
    auto segment =
        Orvantide::IPtr<UProgressSegmentAnimation>::adopt(new UProgressSegmentAnimation(bar.get()));
    EXPECT_EQ(segment->getInterval(), 40);
    platform::Surface surface(100, 20);
    UPhysicalDrawDevice device(surface);
    const platform::Rect area{0, 0, 100, 20};

    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(segment->step());
    segment->drawInto(device, area); // going forward at 50: the segment covers 0 to 50
    EXPECT_EQ(segment->position(), 50);
    EXPECT_NE(surface.pixel(10, 10), surface.pixel(80, 10)) << "segment and empty bar differ";
    EXPECT_EQ(surface.pixel(10, 10), surface.pixel(45, 10));

    for (int32_t i = 0; i < 15; ++i)
        (void)segment->step();
    segment->drawInto(device, area);
    EXPECT_FALSE(segment->forward()) << "100 past the right edge it turns";
    EXPECT_EQ(segment->position(), 100);
    for (int32_t i = 0; i < 20; ++i)
        (void)segment->step();
    segment->drawInto(device, area);
    EXPECT_TRUE(segment->forward()) << "100 before the left edge it turns again";
    EXPECT_EQ(segment->position(), 0);
}

// --- the service

TEST_F(ProgressTest, ServiceAnswersItsCodes)
{
    runStartupFunctions(); // the registrations the application's start runs
    ASSERT_EQ(std::memcmp(FUID(0xEC01E581u, 0xCC4E4A06u, 0xAFD4AD62u, 0xBDBDBE15u).data(),
                          IProgressService::iid, sizeof(Orvantide::TUID)),
              0);
    Orvantide::FUnknown* made = createHostClassObject(IProgressService::iid);
    ASSERT_NE(made, nullptr);
    IProgressService* service = nullptr;
    ASSERT_EQ(made->queryInterface(IProgressService::iid, reinterpret_cast<void**>(&service)),
              Orvantide::kResultOk);
    made->release();

    const int32_t none = IProgressService::kNoDialog;
    EXPECT_EQ(service->setMinimum(0), none);
    EXPECT_EQ(service->setMaximum(10), none);
    EXPECT_EQ(service->setValue(1), none);
    EXPECT_EQ(service->setText("x"), none);
    EXPECT_EQ(service->setProgressMaximum(3), none);
    EXPECT_EQ(service->advance(1), none);
    EXPECT_EQ(service->setInfo("x"), none);
    EXPECT_EQ(service->open(), none);
    EXPECT_EQ(service->close(), none);

    EXPECT_EQ(service->create(7, "Work", nullptr), 1) << "unknown type: nothing made";
    EXPECT_EQ(service->setValue(1), none);
    ASSERT_EQ(service->create(1, "Work", nullptr), 0);
    EXPECT_EQ(service->create(1, "Again", nullptr), IProgressService::kFailed) << "create twice";
    EXPECT_EQ(service->open(), 0);
    auto* single = static_cast<UProgressService*>(service)->dialog();
    EXPECT_EQ(service->setMaximum(10), 0);
    EXPECT_EQ(service->setProgressMaximum(3), 1) << "single step";
    EXPECT_EQ(single->valueByTag(UProgressDialog::kTagProgress)->getMax(), 10) << "and nothing changed";
    EXPECT_EQ(service->setInfo("i"), 1);
    EXPECT_EQ(service->setText("Reading"), 0);
    EXPECT_EQ(text(*single, UProgressDialog::kTagInfo), "Reading");
    EXPECT_EQ(service->setValue(4), 0);
    EXPECT_EQ(service->advance(3), 0);
    EXPECT_EQ(single->getProgress(), 7);
    EXPECT_EQ(service->advance(INT32_MAX), 0);
    EXPECT_EQ(single->getProgress(), 10) << "kept within the range";

    // Another service while this progress window shows: refused.
    auto* other = static_cast<IProgressService*>(createHostClassObject(IProgressService::iid));
    EXPECT_EQ(other->create(1, "Other", nullptr), IProgressService::kFailed);
    other->release();

    EXPECT_EQ(service->close(), 0);
    EXPECT_EQ(controller.progressWindow(), nullptr);
    ASSERT_EQ(service->create(2, "Steps", nullptr), 0);
    auto* multi = static_cast<UMultiStepProgressDialog*>(static_cast<UProgressService*>(service)->dialog());
    EXPECT_EQ(service->setProgressMaximum(4), 0);
    EXPECT_EQ(service->setMaximum(200), 0);
    EXPECT_EQ(service->setValue(50), 0);
    EXPECT_EQ(service->setText("Step one"), 0);
    EXPECT_EQ(service->setInfo("Overall"), 0);
    EXPECT_EQ(service->advance(1), 0);
    EXPECT_EQ(multi->valueByTag(UProgressDialog::kTagProgress)->getValue(), 1);
    EXPECT_EQ(multi->valueByTag(UProgressDialog::kTagProgress)->getMax(), 4);
    EXPECT_EQ(multi->getStepProgress(), 50);
    EXPECT_EQ(multi->valueByTag(UProgressDialog::kTagStepBar)->getMax(), 200);
    EXPECT_EQ(text(*multi, UProgressDialog::kTagStep), "Step one");
    EXPECT_EQ(text(*multi, UProgressDialog::kTagInfo), "Overall");
    service->release(); // closes the dialog it still has
}

TEST_F(ProgressTest, MultiStepEstimateCountsStepsDoneAndTheStepsFraction)
{
    auto* dialog = new UMultiStepProgressDialog(nullptr, nullptr, UProgressDialog::kShowTime);
    ASSERT_NE(dialog->getStepBar(), nullptr);
    dialog->setMaximum(4);
    dialog->setStepMaximum(100);
    dialog->estimateRemaining(0.0f);
    advanceMs(3000);
    dialog->valueByTag(UProgressDialog::kTagProgress)->setValue(1);
    dialog->setStepProgress(50); // 1.5 of 4 steps after 3 s: 5 s to go
    EXPECT_EQ(dialog->lastShownSeconds(), 5u);
    dialog->closeWindow();
}

// --- templates

TEST_F(ProgressTest, TemplateDialogAdoptsItsBarAndShowsAbortWithACancelFlag)
{
    ProgressTemplates templates;
    templates.windowFlags = 0x40000;
    setDialogTemplates(&templates);
    auto* dialog = new UProgressDialog("Work", nullptr, UProgressBar::kNoPercentage);
    ASSERT_NE(dialog->getBar(), nullptr);
    EXPECT_EQ(dialog->getBar()->getTitle(), "progress");
    EXPECT_EQ(dialog->getBar()->getStyle(), UProgressBar::kNoPercentage) << "the bar takes the style flags";
    ASSERT_NE(dialog->getAbortControl(), nullptr);
    EXPECT_FALSE(dialog->getAbortControl()->isVisible()) << "hidden without a cancel flag";
    EXPECT_FALSE(dialog->checkCondition("canCancel"));
    EXPECT_EQ(dialog->getWidth(), 300) << "sized to the template's view";

    std::atomic<bool> cancel{false};
    dialog->setCancelFlag(&cancel);
    EXPECT_TRUE(dialog->getAbortControl()->isVisible());
    EXPECT_TRUE(dialog->checkCondition("canCancel"));
    EXPECT_FALSE(dialog->checkCondition("other"));
    dialog->setMaximum(10);
    dialog->setProgress(5);
    EXPECT_EQ(dialog->getBar()->getValueObject()->getValue(), 5) << "the template's bar shows value 203";
    dialog->valueByTag(UProgressDialog::kTagAbort)->setValueAndSend(1);
    EXPECT_TRUE(cancel.load());
    dialog->closeWindow();
}

// --- hooks

TEST(ProgressHook, BaseHookFeedsItsValuesAndKeepsItsRange)
{
    auto hook = Orvantide::IPtr<UProgressHook>::adopt(new UProgressHook);
    EXPECT_EQ(hook->getProgress(), 0);
    hook->setProgress(12);
    EXPECT_EQ(hook->getProgress(), 12) << "without a value the hook keeps it";
    hook->addProgress(INT32_MAX);
    EXPECT_EQ(hook->getProgress(), INT32_MAX) << "adding saturates";

    auto progress = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    auto info = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    hook->setProgressValue(progress.get());
    hook->setInfoTarget(info.get());
    hook->setMaximum(50);
    hook->setProgress(80);
    EXPECT_EQ(progress->getValue(), 50) << "out of range: clamped by the value";
    hook->addProgress(-20);
    EXPECT_EQ(hook->getProgress(), 30);
    hook->setInfo("Reading");
    EXPECT_STREQ(info->getText().getText(), "Reading");

    EXPECT_FALSE(hook->isActive());
    hook->begin();
    EXPECT_TRUE(hook->isActive());
    hook->end();
    hook->end();
    EXPECT_EQ(hook->getDepth(), 0) << "an extra end does not go below 0";

    hook->requestCancel(); // no flag: nothing to set
    EXPECT_FALSE(hook->isCancelled());
    std::atomic<bool> flag{false};
    hook->setCancelFlag(&flag);
    hook->requestCancel();
    EXPECT_TRUE(hook->isCancelled());
    hook->setAnimated(true);
    EXPECT_TRUE(hook->isAnimated());
}

TEST_F(ProgressTest, DialogHookOpensOnOutermostBeginAndClosesOnOutermostEnd)
{
    auto hook = Orvantide::IPtr<UDialogHook>::adopt(new UDialogHook("Copying"));
    std::atomic<bool> cancel{false};
    hook->setCancelFlag(&cancel);
    hook->begin();
    UProgressDialog* dialog = hook->getDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(controller.progressWindow(), dialog);
    EXPECT_EQ(dialog->title(), "Copying");
    EXPECT_NE(dialog->getAbortControl(), nullptr) << "the hook's flag reaches the dialog";
    hook->begin();
    EXPECT_EQ(hook->getDialog(), dialog) << "nested phases share one dialog";
    hook->setMaximum(10);
    hook->setProgress(4);
    hook->addProgress(2);
    hook->setText("file.wav");
    EXPECT_EQ(dialog->getProgress(), 6);
    EXPECT_EQ(dialog->getBar()->getValueObject()->getMax(), 10);
    EXPECT_EQ(text(*dialog, UProgressDialog::kTagInfo), "file.wav");
    hook->setAnimated(true);
    EXPECT_TRUE(dialog->getBar()->getStyle() & UProgressBar::kIndeterminate);
    EXPECT_TRUE(dialog->keyDown(UKey{0, 6, 0}));
    EXPECT_TRUE(hook->isCanceled());
    hook->end();
    EXPECT_NE(hook->getDialog(), nullptr);
    hook->end();
    EXPECT_EQ(hook->getDialog(), nullptr);
    EXPECT_EQ(controller.progressWindow(), nullptr);
    EXPECT_TRUE(hook->wasCancelled());
    // A later phase makes a new dialog; the hook's end closes it.
    hook->begin();
    EXPECT_NE(hook->getDialog(), nullptr);
}

// --- the step mapper

TEST(StepMapper, MapsStepsOntoOneTarget)
{
    auto target = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    auto stepProgress = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    auto source = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    auto deliver = [] { FDependencies::instance()->deliverDeferredChanges(); };
    auto mapper = Orvantide::IPtr<UStepProgressMapper>::adopt(new UStepProgressMapper(target.get()));
    mapper->setStepProgressValue(stepProgress.get());

    const struct {
        int32_t count, expectedCount, expectedMax;
    } counts[] = {{4, 4, 40000},
                  {0, 1, 10000},
                  {-3, 1, 10000},
                  {INT32_MAX, INT32_MAX / 10000, INT32_MAX / 10000 * 10000}};
    for (const auto& c : counts) {
        mapper->setStepCount(c.count);
        EXPECT_EQ(mapper->getStepCount(), c.expectedCount) << c.count;
        EXPECT_EQ(target->getMax(), c.expectedMax) << c.count;
        EXPECT_EQ(mapper->getStep(), 0);
    }

    mapper->setStepCount(4);
    mapper->nextStep();
    stepProgress->setValue(50);
    deliver();
    EXPECT_EQ(target->getValue(), 15000) << "(1 + 0.5) / 4 of 40000";
    mapper->setStep(99);
    EXPECT_EQ(mapper->getStep(), 3) << "clamped to the last step";
    mapper->setStep(-2);
    EXPECT_EQ(mapper->getStep(), 0);

    mapper->setStepSource(source.get());
    source->setMax(13);
    source->setMin(3);
    source->setValue(5);
    deliver();
    EXPECT_EQ(mapper->getStepCount(), 10);
    EXPECT_EQ(mapper->getStep(), 2);
    EXPECT_EQ(target->getMax(), 100000);
}

} // namespace progressdialogs_test
