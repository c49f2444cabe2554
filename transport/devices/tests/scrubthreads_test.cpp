#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "foundation/message/fmessenger.h"
#include "foundation/value/ualphavalue.h"
#include "platform/clock.h"
#include "transport/devices/tscrubclockprovider.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

namespace scrubthreads_test {

// The audio thread renders blocks and the timer thread polls the jog while the user-interface thread
// moves the target, starts and stops: no lock is shared, and every field stays whole.
TEST(ScrubThreads, TheThreeThreadsShareTheProviderWithoutALock)
{
    platform::ManualClock clock(1'000'000'000'000);
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->setTimeSource(&clock);
    engine->startClock(false);
    UAlphaValue jog(0, 1000);
    jog.setValue(250);
    {
        TScrubClockProvider scrub(engine.get(), nullptr);
        std::atomic<bool> done{false};
        std::atomic<int64_t> blocks{0}, polls{0};
        std::thread audio([&] {
            while (!done.load(std::memory_order_relaxed)) {
                scrub.process(64);
                for (int32_t n = 8; n <= 64; n += 8)
                    EXPECT_TRUE(std::isfinite(scrub.positionAfter(n)));
                EXPECT_TRUE(std::isfinite(scrub.getSpeed()));
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
        std::thread timer([&] {
            while (!done.load(std::memory_order_relaxed)) {
                scrub.wakeup(0, 0.0);
                polls.fetch_add(1, std::memory_order_relaxed);
            }
        });
        // The jog is attached before it turns; the poll then reads it only.
        scrub.attach(&jog);
        scrub.detach();
        for (int32_t i = 0; i < 2000; ++i) {
            scrub.setScrubbing(i % 7 != 0);
            scrub.setShuttlePosition(TTime(gSecondsDomain, (i % 50) * 0.1));
            if (i % 11 == 0) {
                scrub.startShuttle(1.0, 0.0, 0, 1.0);
                scrub.stopShuttle();
            }
            EXPECT_TRUE(std::isfinite(scrub.getShuttlePosition()));
            std::this_thread::yield();
        }
        while (blocks.load() < 100 || polls.load() < 100)
            std::this_thread::yield();
        done = true;
        audio.join();
        timer.join();
        EXPECT_GE(scrub.getPosition(), 0.0);
    }
    engine = {};
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

} // namespace scrubthreads_test
