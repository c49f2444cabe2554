#include "studio/engine/abufferpool.h"

#include <algorithm>
#include <cstring>

#include "foundation/thread/fallocator.h"

ABufferPool::~ABufferPool()
{
    releaseAll();
}

void ABufferPool::releaseAll()
{
    for (float* buffer : m_buffers)
        FAllocator::instance()->free(buffer);
    m_buffers.clear();
    m_taken = 0;
}

void ABufferPool::reset(int32_t blockSize)
{
    m_blockSize = std::max(blockSize, 0);
    if (m_blockSize > m_capacity) {
        releaseAll();
        // Rounded up to whole 16-byte groups so that vector loops may run to the end.
        m_capacity = (m_blockSize + 3) & ~3;
    }
    m_taken = 0;
}

float* ABufferPool::take()
{
    if (m_taken < static_cast<int32_t>(m_buffers.size()))
        return m_buffers[static_cast<size_t>(m_taken++)];
    const int64_t floats = std::max(m_capacity, 4);
    auto* buffer = static_cast<float*>(FAllocator::instance()->allocate(floats * int64_t(sizeof(float))));
    if (!buffer)
        return nullptr;
    std::memset(buffer, 0, static_cast<size_t>(floats) * sizeof(float));
    m_buffers.push_back(buffer);
    ++m_taken;
    return buffer;
}
