#include "foundation/thread/fblockrecycler.h"

#include <algorithm>
#include <new>

#include "foundation/thread/ffreelink.h"

FBlockRecycler::FBlockRecycler(int32_t maxKept, int32_t blockSize)
    : m_maxKept(std::max(maxKept, 0)), m_blockSize(std::max(blockSize, static_cast<int32_t>(sizeof(void*))))
{
}

FBlockRecycler::~FBlockRecycler()
{
    void* block = m_head.load(std::memory_order_relaxed);
    while (block) {
        void* next = freelink::next(block);
        ::operator delete(block);
        block = next;
    }
}

FBlockRecycler& FBlockRecycler::paramEvents()
{
    static FBlockRecycler s_recycler(2000, 96);
    return s_recycler;
}

FBlockRecycler& FBlockRecycler::midiEvents()
{
    static FBlockRecycler s_recycler(2000, 120);
    return s_recycler;
}

namespace {
// Built before main, as the event classes expect.
[[maybe_unused]] FBlockRecycler& s_paramEvents = FBlockRecycler::paramEvents();
[[maybe_unused]] FBlockRecycler& s_midiEvents = FBlockRecycler::midiEvents();
} // namespace

void* FBlockRecycler::get()
{
    if (m_head.load(std::memory_order_relaxed)) {
        FScopedLock guard(&m_lock);
        void* block = m_head.load(std::memory_order_relaxed);
        if (block) {
            m_head.store(freelink::next(block), std::memory_order_relaxed);
            m_count.store(m_count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            return block;
        }
    }
    return ::operator new(static_cast<size_t>(m_blockSize));
}

void FBlockRecycler::put(void* block)
{
    if (!block)
        return;
    if (m_count.load(std::memory_order_relaxed) < m_maxKept) {
        FScopedLock guard(&m_lock);
        const int32_t count = m_count.load(std::memory_order_relaxed);
        if (count < m_maxKept) {
            freelink::setNext(block, m_head.load(std::memory_order_relaxed));
            m_head.store(block, std::memory_order_relaxed);
            m_count.store(count + 1, std::memory_order_relaxed);
            return;
        }
    }
    ::operator delete(block);
}
