#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/object/cmtringbuffer.h"
#include "studio/pluginhost/zykparamchangeholder.h"
#include "studio/pluginhost/zykparamvalue.h"

namespace pluginchanges {

// The value ring against a plain single-producer ring written here (anchor: within 2x, at least
// 20 million push-and-pop pairs a second), and one block carrying 128 moved values through the
// ring and the change list (anchor: at most 3 us).
namespace {

class PlainRing {
public:
    explicit PlainRing(uint32_t capacity) : m_slots(capacity), m_capacity(capacity) {}
    bool push(void* p)
    {
        const uint32_t w = m_write.load(std::memory_order_relaxed);
        const uint32_t next = w + 1 == m_capacity ? 0 : w + 1;
        if (next == m_read.load(std::memory_order_acquire))
            return false;
        m_slots[w] = p;
        m_write.store(next, std::memory_order_release);
        return true;
    }
    bool pop(void*& p)
    {
        const uint32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire))
            return false;
        p = m_slots[r];
        m_read.store(r + 1 == m_capacity ? 0 : r + 1, std::memory_order_release);
        return true;
    }

private:
    std::vector<void*> m_slots;
    uint32_t m_capacity;
    std::atomic<uint32_t> m_write{0};
    std::atomic<uint32_t> m_read{0};
};

void BM_ValueRingPushPop(benchmark::State& state)
{
    Orvantide::CmTRingBuffer<ZykParamValue*> ring(129);
    ZykParamValue value;
    ZykParamValue* out = nullptr;
    for (auto _ : state) {
        ring.push(&value);
        ring.pop(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueRingPushPop);

void BM_PlainRingPushPop(benchmark::State& state)
{
    PlainRing ring(129);
    int32_t value = 0;
    void* out = nullptr;
    for (auto _ : state) {
        ring.push(&value);
        ring.pop(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainRingPushPop);

void BM_BlockOf128Changes(benchmark::State& state)
{
    constexpr int32_t kValues = 128;
    std::vector<std::unique_ptr<ZykParamValue>> values;
    for (int32_t i = 0; i < kValues; ++i)
        values.push_back(std::make_unique<ZykParamValue>(nullptr, static_cast<uint32_t>(i), "P", "", 0, 0.5,
                                                         ZykParamValue::kAutomatable, i, 0));
    ZykParamChangeHolder holder;
    holder.allocate(kValues, 0, kValues); // 128 queues, a ring of 129
    for (auto _ : state) {
        for (auto& value : values)
            holder.queueValue(value.get());
        holder.beginBlock();
        holder.takeValueChanges();
        benchmark::DoNotOptimize(holder.inputChanges().getParameterCount());
        holder.endBlock(0.0, 48000.0);
    }
}
BENCHMARK(BM_BlockOf128Changes);

} // namespace

} // namespace pluginchanges
