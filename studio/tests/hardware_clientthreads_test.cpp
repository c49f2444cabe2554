// Hardware MIDI reaches the host from several input threads at once: each hand-over sees only its
// own records.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/events/pmidievent.h"
#include "studio/hardware/clientiunknown.h"

namespace hardware_clientthreads_test {

TEST(HardwareHandOver, InputThreadsNeverMixTheirRecords)
{
    auto client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
    std::atomic<int32_t> mixed{0};
    std::atomic<int32_t> handOvers{0};
    auto run = [&](uint32_t handle) {
        std::vector<Orvantide::IPtr<PMidiEvent>> owned;
        std::vector<const PMidiEvent*> events;
        for (int32_t i = 0; i < 8; ++i) {
            owned.push_back(Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0xB0, i, 1)));
            events.push_back(owned.back().get());
        }
        for (int32_t round = 0; round < 200; ++round)
            client->handOverEvents(events.data(), 8, handle, [&]() {
                ClientIMPEventQueue& queue = client->getEventQueue();
                if (queue.count() != 8)
                    ++mixed;
                for (uint32_t at = 1; at <= 8; ++at) {
                    Orvantide::MPEvent copy;
                    queue.getAt(at, &copy, nullptr);
                    if (copy.portHandle != handle)
                        ++mixed;
                }
                ++handOvers;
            });
    };
    std::thread a(run, 1u), b(run, 2u), c(run, 3u);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(handOvers.load(), 600);
    EXPECT_EQ(client->getEventQueue().count(), 0);
}

} // namespace hardware_clientthreads_test
