#include "project/audio/audiobufferpool.h"

#include <memory>

#include "project/audio/audiobuffer.h"

namespace {

std::unique_ptr<AudioBufferPool>& globalPool()
{
    static std::unique_ptr<AudioBufferPool> s_pool;
    return s_pool;
}

} // namespace

AudioBufferPool::AudioBufferPool(int32_t limit) : m_limit(limit)
{
    // One more than the limit: a release appends before it evicts.
    if (limit > 0)
        m_blocks.reserve(static_cast<size_t>(limit) + 1);
}

AudioBufferPool::~AudioBufferPool()
{
    for (const auto& block : m_blocks)
        AudioBuffer::freeBlock(block.data);
}

bool AudioBufferPool::acquire(AudioBuffer& buffer, uint64_t bytes)
{
    if (bytes == 0)
        return true;
    if (buffer.data() != nullptr)
        return buffer.reserve(bytes);
    {
        FScopedLock guard(&m_lock);
        for (size_t i = m_blocks.size(); i-- > 0;) {
            if (m_blocks[i].capacity >= bytes) {
                buffer.attach(m_blocks[i].data, m_blocks[i].capacity);
                m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
    }
    return buffer.reserve(bytes);
}

void AudioBufferPool::release(AudioBuffer& buffer)
{
    if (buffer.data() == nullptr)
        return;
    uint64_t capacity = 0;
    uint8_t* data = buffer.detach(capacity);
    uint8_t* evicted = nullptr;
    {
        FScopedLock guard(&m_lock);
        m_blocks.push_back({data, capacity});
        if (m_limit > 0 && static_cast<int32_t>(m_blocks.size()) > m_limit) {
            size_t smallest = 0;
            for (size_t i = 1; i < m_blocks.size(); ++i)
                if (m_blocks[i].capacity < m_blocks[smallest].capacity)
                    smallest = i;
            evicted = m_blocks[smallest].data;
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(smallest));
        }
    }
    AudioBuffer::freeBlock(evicted);
}

void AudioBufferPool::trimTo(int32_t count)
{
    if (count < 0)
        return;
    FScopedLock guard(&m_lock);
    while (static_cast<int32_t>(m_blocks.size()) > count) {
        AudioBuffer::freeBlock(m_blocks.back().data);
        m_blocks.pop_back();
    }
}

void AudioBufferPool::prefill(int32_t count, uint64_t bytes)
{
    FScopedLock guard(&m_lock);
    while (static_cast<int32_t>(m_blocks.size()) < count) {
        uint8_t* data = AudioBuffer::allocateBlock(bytes);
        if (data == nullptr)
            break;
        m_blocks.push_back({data, bytes});
    }
}

int32_t AudioBufferPool::count() const
{
    FScopedLock guard(&m_lock);
    return static_cast<int32_t>(m_blocks.size());
}

std::vector<uint64_t> AudioBufferPool::capacities() const
{
    FScopedLock guard(&m_lock);
    std::vector<uint64_t> result;
    for (const auto& block : m_blocks)
        result.push_back(block.capacity);
    return result;
}

AudioBufferPool* AudioBufferPool::global()
{
    return globalPool().get();
}

void AudioBufferPool::createGlobal()
{
    if (!globalPool())
        globalPool() = std::make_unique<AudioBufferPool>(kGlobalLimit);
}

void AudioBufferPool::destroyGlobal()
{
    globalPool().reset();
}
