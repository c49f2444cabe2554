// A user-interface thread moves values while a block thread takes them: nothing is lost at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "studio/pluginhost/zykparamchangeholder.h"
#include "studio/pluginhost/zykparamvalue.h"

namespace pluginchangethreads_test {

TEST(PluginChangeThreads, EveryValuesLastMoveArrives)
{
    constexpr int32_t kValues = 1000;
    constexpr int32_t kMoves = 1000000;
    constexpr int32_t kRounds = kMoves / kValues;

    std::vector<std::unique_ptr<ZykParamValue>> values;
    for (int32_t i = 0; i < kValues; ++i)
        values.push_back(std::make_unique<ZykParamValue>(nullptr, static_cast<uint32_t>(i), "P", "", 0, 0.0,
                                                         ZykParamValue::kAutomatable, i, 0));
    ZykParamChangeHolder holder;
    holder.allocate(kValues, 0, kValues);

    std::vector<double> seen(kValues, -1.0); // block thread only, read after join
    std::atomic<bool> uiDone{false};
    std::thread block([&] {
        auto runBlock = [&] {
            holder.beginBlock();
            holder.takeValueChanges();
            ZykParameterChanges& changes = holder.inputChanges();
            for (int32_t q = 0; q < changes.getParameterCount(); ++q) {
                ZykParamValueQueue* queue = changes.getParameterData(q);
                int32_t offset = 0;
                double value = 0.0;
                queue->getPoint(queue->getPointCount() - 1, &offset, &value);
                seen[queue->getParameterId()] = value;
            }
            return changes.getParameterCount();
        };
        while (!uiDone.load(std::memory_order_acquire))
            runBlock();
        while (runBlock() > 0) {
        }
    });

    for (int32_t round = 1; round <= kRounds; ++round) {
        const float x = static_cast<float>(round) / static_cast<float>(kRounds);
        for (int32_t i = 0; i < kValues; ++i) {
            values[static_cast<size_t>(i)]->setNormalized(x);
            holder.queueValue(values[static_cast<size_t>(i)].get());
        }
    }
    uiDone.store(true, std::memory_order_release);
    block.join();

    for (int32_t i = 0; i < kValues; ++i)
        ASSERT_FLOAT_EQ(static_cast<float>(seen[static_cast<size_t>(i)]), 1.0f) << i;
    for (const auto& value : values)
        EXPECT_FALSE(value->isQueued());
}

} // namespace pluginchangethreads_test
