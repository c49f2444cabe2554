// Handing 100,000 hardware MIDI events to the studio-manager host as records (conversion, the
// event queue, and the host walking it), against copying as many 64-byte records with memcpy in the
// same run. Input arrives in bursts of kBurst events, each one hand-over, as a driver delivers it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "midi/events/pmidievent.h"
#include "studio/hardware/clientiunknown.h"

namespace hardwarerecords {

namespace {

constexpr int32_t kEvents = 100000;
constexpr int32_t kBurst = 64;

// Events come from the driver's pool, which recycles a few hundred objects: 100,000 hand-overs
// through kPool of them.
constexpr int32_t kPool = 256;

struct HardwareInput {
    HardwareInput()
    {
        for (int32_t i = 0; i < kPool; ++i) {
            const int32_t status = (i % 3 == 0) ? 0xB0 : (i % 3 == 1 ? 0x90 : 0x80);
            owned.push_back(Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status | (i & 15), i & 127, (i >> 7) & 127)));
        }
        for (int32_t i = 0; i < kEvents; ++i)
            events.push_back(owned[static_cast<size_t>(i % kPool)].get());
    }
    std::vector<Orvantide::IPtr<PMidiEvent>> owned;
    std::vector<const PMidiEvent*> events;
};

void BM_HandEventsToTheHost(benchmark::State& state)
{
    static HardwareInput input;
    auto client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
    ClientIMPEventQueue& queue = client->getEventQueue();
    uint64_t sum = 0;
    // The host's side: every record read through the queue, as an event sink does.
    auto host = [&]() {
        uint32_t position = 0, cursor = 0;
        Orvantide::MPEvent copy;
        queue.getFirst(&position, &copy, &cursor, 0xFFFFFFFFu);
        sum += copy.data[0];
        while (cursor) {
            queue.getNext(&position, &copy, &cursor, 0xFFFFFFFFu);
            sum += copy.data[0];
        }
    };
    auto handAll = [&]() {
        for (int32_t first = 0; first < kEvents; first += kBurst)
            client->handOverEvents(input.events.data() + first, std::min(kBurst, kEvents - first), 3, host);
    };
    handAll(); // warms the buffers
    for (auto _ : state) {
        handAll();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_HandEventsToTheHost)->Unit(benchmark::kMillisecond);

// The anchor: the same number of 64-byte records copied.
void BM_CopyRecordsAnchor(benchmark::State& state)
{
    std::vector<Orvantide::MPEvent> from(kEvents), to(kEvents);
    for (int32_t i = 0; i < kEvents; ++i)
        from[static_cast<size_t>(i)].data[0] = static_cast<uint8_t>(i & 127);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(Orvantide::MPEvent) * kEvents);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_CopyRecordsAnchor)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace hardwarerecords
