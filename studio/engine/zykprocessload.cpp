#include "studio/engine/zykprocessload.h"

#include <algorithm>

ZykProcessLoad& ZykProcessLoad::instance()
{
    static ZykProcessLoad load;
    return load;
}

void ZykProcessLoad::reset()
{
    std::fill(std::begin(m_ratios), std::end(m_ratios), 0.0);
    m_next = 0;
    m_load.store(0.0f, std::memory_order_release);
}

void ZykProcessLoad::noteBlock(int64_t processingNanoseconds, int64_t blockNanoseconds)
{
    if (blockNanoseconds <= 0)
        return;
    m_ratios[m_next] = double(std::max<int64_t>(processingNanoseconds, 0)) / double(blockNanoseconds);
    m_next = (m_next + 1) % kBlocks;
    double sum = 0.0;
    for (double ratio : m_ratios)
        sum += ratio;
    m_load.store(static_cast<float>(std::clamp(sum / kBlocks, 0.0, double(kMaxLoad))),
                 std::memory_order_release);
}
