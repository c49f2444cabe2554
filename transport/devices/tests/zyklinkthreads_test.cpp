#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/message/fmessenger.h"
#include "platform/thread.h"
#include "transport/devices/zyklinkdevice.h"

namespace zyklinkthreads_test {

namespace {

template <class T>
using Ref = Orvantide::IPtr<T>;

// Two link devices in a ring: an audio thread runs their filters block by block while this thread
// runs their idle steps, so the receive rings, the send queues (written from both threads) and the
// flag words are shared as in the program.
TEST(LinkThreads, TwoComputersFindEachOtherWhileTheAudioThreadRuns)
{
    auto a = Ref<ZykLinkDevice>::adopt(new ZykLinkDevice);
    auto b = Ref<ZykLinkDevice>::adopt(new ZykLinkDevice);
    ASSERT_TRUE(a->setLinkActive(true));
    ASSERT_TRUE(b->setLinkActive(true));
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Orvantide::Wexil::PortSampleFormat f;
        f.containerBits = 24;
        std::vector<uint8_t> ab(64 * 3), ba(64 * 3);
        int64_t position = 0;
        while (!stop.load()) {
            std::fill(ab.begin(), ab.end(), 0);
            std::fill(ba.begin(), ba.end(), 0);
            (void)a->outputFilter()->process(position, ab.data(), 64, &f);
            (void)b->inputFilter()->process(position, ab.data(), 64, &f);
            (void)b->outputFilter()->process(position, ba.data(), 64, &f);
            (void)a->inputFilter()->process(position, ba.data(), 64, &f);
            position += 64;
            std::this_thread::yield();
        }
    });
    uint32_t ticks = 1000;
    for (int32_t i = 0; i < 3000 && (a->remoteNodeCount() == 0 || b->remoteNodeCount() == 0 ||
                                     a->remoteNodeAt(0)->ringPosition < 0 || b->remoteNodeAt(0)->ringPosition < 0);
         ++i) {
        ticks += 10;
        a->idleStep(ticks);
        b->idleStep(ticks);
        platform::sleepMilliseconds(1);
    }
    // The goodbye goes out while the audio thread still runs.
    ASSERT_TRUE(b->setLinkActive(false));
    for (int32_t i = 0; i < 50; ++i) {
        ticks += 10;
        a->idleStep(ticks);
        platform::sleepMilliseconds(1);
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(a->remoteNodeCount(), 0);
    EXPECT_EQ(a->inputFilter()->errorCount(), 0);
    EXPECT_GT(a->getReceivedCount(), 2);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

} // namespace

} // namespace zyklinkthreads_test
