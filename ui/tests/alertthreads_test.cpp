#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/utextbutton.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/ualerthandler.h"
#include "ui/dialog/uthreadrequest.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utimer.h"

namespace alertthreads_test {

namespace {

constexpr int64_t kMs = 1000000;

// Answers every alert it finds in front of the modal plane by the script for its message, and
// notes how many alerts were shown at once. A timer of the window system calls it on the UI thread
// in whatever loop runs, while a ticker thread moves the manual clock on.
class Responder : public CmObject {
public:
    Responder(UController& controller, platform::ManualClock& clock, platform::Display& display)
        : m_controller(controller)
    {
        m_timer = controller.addTimer(this, 1, 5);
        m_ticker = std::thread([this, &clock, &display] {
            while (!m_stop.load()) {
                clock.advance(kMs);
                display.postWakeup();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~Responder() override
    {
        m_stop = true;
        m_ticker.join();
        m_controller.removeTimer(m_timer);
    }

    std::function<void(UAlert&)> answer;
    int32_t mostShownAtOnce = 0;
    std::vector<std::string> order;

    int32_t notify(FMessage&) override
    {
        const auto& modal = m_controller.desktop().windows(UDesktop::kModal);
        mostShownAtOnce = std::max(mostShownAtOnce, int32_t(modal.size()));
        if (!modal.empty() && modal.front()->isA("UAlert")) {
            auto* alert = static_cast<UAlert*>(modal.front());
            order.push_back(alert->message());
            answer(*alert);
        }
        return 1;
    }

private:
    UController& m_controller;
    UTimer* m_timer = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_ticker;
};

class AlertThreadTest : public ::testing::Test {
protected:
    AlertThreadTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Threads";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
    }
    // The UI thread's loop until the condition holds.
    void loopUntil(const std::function<bool()>& done)
    {
        while (!done())
            (void)controller.processMessage(5);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

void pressButton(UAlert& alert, int32_t number)
{
    for (UTextButton* button : alert.buttons())
        if (button->getTag() == number)
            button->getValueObject()->setValueAndSend(button->getMax());
}

} // namespace

TEST_F(AlertThreadTest, WorkersAskingAtOnceGetOneAlertAfterTheOtherEachWithItsAnswer)
{
    Responder responder(controller, clock, display);
    responder.answer = [](UAlert& alert) {
        if (std::string(alert.message()) == "first") {
            std::vector<UView*> boxes;
            alert.collectViews("UCheckBox", boxes, true);
            if (boxes.size() == 1)
                static_cast<UCheckBox*>(boxes.front())->getValueObject()->setValueAndSend(1);
            pressButton(alert, 2);
        } else {
            pressButton(alert, 3);
        }
    };
    std::atomic<int32_t> finished{0};
    int32_t firstAnswer = -1;
    int32_t secondAnswer = -1;
    uint8_t firstFlag = 9;
    std::thread first([&] {
        firstAnswer = runWarningAlert("first", "A", "B", "C", &firstFlag);
        ++finished;
    });
    std::thread second([&] {
        secondAnswer = runAlert("second", "A", "B", "C");
        ++finished;
    });
    loopUntil([&] { return finished.load() == 2; });
    first.join();
    second.join();
    EXPECT_EQ(firstAnswer, 2);
    EXPECT_EQ(secondAnswer, 3);
    EXPECT_EQ(firstFlag, 1) << "the box's state reaches the worker's flag";
    EXPECT_EQ(responder.mostShownAtOnce, 1) << "one alert after the other";
    EXPECT_EQ(responder.order.size(), 2u);
}

TEST_F(AlertThreadTest, OnTheUIThreadTheRequestRunsDirectly)
{
    platform::DisplayEvent key;
    key.type = platform::EventType::KeyDown;
    key.key.record = UKeyCode{0, UKeyCode::kReturn, 0};
    ASSERT_TRUE(display.injectEvent(key));
    EXPECT_EQ(runAlertFromThread("here", "Yes", "No", nullptr, nullptr), 1);
    EXPECT_EQ(runWarningAlertFromThread("here", "Yes", "No", nullptr, nullptr), 0) << "nobody answers";
}

TEST_F(AlertThreadTest, WorkersWaitingAtShutdownAreWokenWithZero)
{
    int32_t answer = -1;
    uint8_t flag = 5;
    FMessenger::instance()->dispatchPosted();
    ASSERT_EQ(FMessenger::instance()->getPendingCount(), 0);
    std::thread worker([&] { answer = runAlert("late", "Yes", "No", nullptr, &flag); });
    // The request is queued; the UI thread does not deliver it but shuts down.
    while (FMessenger::instance()->getPendingCount() == 0)
        std::this_thread::yield();
    controller.alerts().endRequestsFromThreads();
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(flag, 0);
    // What is still queued is never shown.
    (void)controller.processMessage(0);
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
}

TEST_F(AlertThreadTest, AWorkersAlertAfterTheLoopEndedAnswersZeroAtOnce)
{
    controller.quit();
    controller.run(nullptr);
    EXPECT_FALSE(UThreadRequest::areRequestsOpen());
    int32_t answer = -1;
    std::thread worker([&] { answer = runWarningAlert("after the end", "OK", nullptr, nullptr); });
    worker.join();   // never waits: nobody would answer
    EXPECT_EQ(answer, 0);
}

TEST_F(AlertThreadTest, AModalDialogFromAWorkerRunsOnTheUIThread)
{
    auto dialog = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({100, 100, 200, 100}, 0));
    std::atomic<bool> done{false};
    std::atomic<bool> ranOnUIThread{false};
    struct Closer : CmObject {
        UModalDialog* dialog = nullptr;
        UController* controller = nullptr;
        std::atomic<bool>* ranOnUIThread = nullptr;
        int32_t notify(FMessage&) override
        {
            if (controller->isModalLoopRunning() && controller->desktop().front(UDesktop::kModal) == dialog) {
                ranOnUIThread->store(controller->isUIThread());
                dialog->performClose();
                return 1;
            }
            FMessenger::instance()->post(this, new FMessage("Close"), true);
            display->postWakeup();
            return 1;
        }
        platform::Display* display = nullptr;
    } closer;
    closer.display = &display;
    closer.dialog = dialog.get();
    closer.controller = &controller;
    closer.ranOnUIThread = &ranOnUIThread;
    FMessenger::instance()->post(&closer, new FMessage("Close"));
    std::thread worker([&] {
        runModalFromThread(dialog.get());
        done = true;
    });
    loopUntil([&] { return done.load(); });
    worker.join();
    FMessenger::instance()->cancelPosted(&closer);
    EXPECT_TRUE(ranOnUIThread.load());
}

} // namespace alertthreads_test
