#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include <gtest/gtest.h>

#include "foundation/object/cmobject.h"
#include "ui/window/ucontroller.h"

class UWindow;

// Test steps that run inside a modal loop, reached by a message posted to them before the loop
// starts.
namespace modalsteps {

// Runs its action when its message arrives.
class ActionStep : public CmObject {
public:
    std::function<void()> action;
    int32_t notify(FMessage&) override
    {
        auto run = action;
        run();
        return 1;
    }
};

// Waits some rounds (letting an X server map and expose the window), then hands the window the
// picker names to the capture.
class CaptureStep : public CmObject {
public:
    CaptureStep(UController& controller, int32_t rounds, std::function<UWindow*()> pick,
                std::function<void(UWindow&)> capture)
        : m_controller(controller), m_rounds(rounds), m_pick(std::move(pick)), m_capture(std::move(capture))
    {
    }
    ~CaptureStep() override { FMessenger::instance()->cancelPosted(this); }
    void start() { repost(); }
    int32_t notify(FMessage&) override
    {
        if (++m_round < m_rounds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_rounds > 1 ? 20 : 0));
            repost();
            return 1;
        }
        UWindow* window = m_pick();
        EXPECT_NE(window, nullptr);
        if (window)
            m_capture(*window);
        return 1;
    }
    bool ran() const { return m_round >= m_rounds; }

private:
    void repost()
    {
        FMessenger::instance()->post(this, new FMessage("Step"));
        m_controller.display().postWakeup();
    }
    UController& m_controller;
    int32_t m_rounds;
    int32_t m_round = 0;
    std::function<UWindow*()> m_pick;
    std::function<void(UWindow&)> m_capture;
};

} // namespace modalsteps
