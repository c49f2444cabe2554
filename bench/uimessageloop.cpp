#include <deque>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/iperiodiccallback.h"
#include "ui/window/ucontroller.h"

#include "warmheap.h"

namespace uimessageloop {

// One input message through the window system's step (wait, route, dispatch, then the deliveries
// of deferred notices, posted messages and menu-bar updates), headless, against its anchor: the
// same event pushed into and popped from a mutex-guarded deque. And one idle step with 100 idle
// handlers and 20 periodic callbacks, whose budget is 50 µs of the 10 ms period.
namespace {

platform::DisplayEvent moveEvent(platform::WindowId window)
{
    platform::DisplayEvent event;
    event.type = platform::EventType::MouseMove;
    event.window = window;
    return event;
}

void BM_ProcessMessage_ours(benchmark::State& state)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    UController::Setup setup;
    setup.displayName = "Bench";
    if (!controller.initWindowSystem(setup)) {
        state.SkipWithError("no frame");
        return;
    }
    const platform::DisplayEvent event = moveEvent(controller.getFrameWindow());
    // What showing the frame queued.
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    for (auto _ : state) {
        (void)display.injectEvent(event);
        benchmark::DoNotOptimize(controller.processMessage(0));
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessMessage_ours);

void BM_ProcessMessage_mutexDeque(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<platform::DisplayEvent> queue;
    const platform::DisplayEvent event = moveEvent(1);
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            queue.push_back(event);
        }
        platform::DisplayEvent taken;
        {
            std::lock_guard<std::mutex> guard(mutex);
            taken = queue.front();
            queue.pop_front();
        }
        benchmark::DoNotOptimize(taken);
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessMessage_mutexDeque);

class IdleHandler : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        m_ticks += message.getInt64Arg("CurrentTicks");
        return 1;
    }
    int64_t m_ticks = 0;
};

class Periodic : public IPeriodicCallback {
public:
    void onPeriodic() override { ++m_calls; }
    int64_t m_calls = 0;
};

void BM_IdleStep_100Handlers20Callbacks(benchmark::State& state)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    std::vector<IdleHandler> handlers(100);
    std::vector<Periodic> callbacks(20);
    for (auto& handler : handlers)
        controller.addIdleHandler(&handler);
    for (auto& callback : callbacks)
        (void)controller.addPeriodicCallback(&callback);
    for (auto _ : state) {
        clock.advance(10000000);
        controller.onIdle(false);
    }
    for (auto& handler : handlers)
        controller.removeIdleHandler(&handler);
    for (auto& callback : callbacks)
        (void)controller.removePeriodicCallback(&callback);
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_IdleStep_100Handlers20Callbacks)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace uimessageloop
