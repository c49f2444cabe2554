#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"

namespace deferrelease_test {

namespace {

class Counted : public CmObject {
    CM_DECLARE_CLASS(Counted, CmObject)
public:
    Counted() { s_live.fetch_add(1); }
    ~Counted() override { s_live.fetch_sub(1); }
    static inline std::atomic<int32_t> s_live{0};
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Counted)

// Eight threads hand objects over while the UI thread runs idle steps: each is released once, on
// the UI thread, and none is lost.
TEST(DeferRelease, FromEightThreadsWhileIdleStepsRun)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::atomic<int> done{0};
    // The threads start only once an idle step has run, so hand-overs and idle steps overlap however
    // the threads are scheduled.
    std::atomic<bool> idleRan{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            while (!idleRan.load())
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                controller.deferRelease(new Counted);
            done.fetch_add(1);
        });
    do {
        controller.onIdle(false);
        idleRan.store(true);
    } while (done.load() < kThreads);
    for (auto& thread : threads)
        thread.join();
    controller.onIdle(false);
    EXPECT_EQ(Counted::s_live.load(), 0);
}

} // namespace deferrelease_test
