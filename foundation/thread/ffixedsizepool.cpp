#include "foundation/thread/ffixedsizepool.h"

#include <algorithm>
#include <new>

#include "foundation/thread/ffreelink.h"

namespace {

constexpr int32_t kGranule = 8;

int32_t roundedElementSize(int32_t size)
{
    size = std::max(size, static_cast<int32_t>(sizeof(void*)));
    return std::min((size + kGranule - 1) / kGranule * kGranule, 0x7FFFFFF8);
}

} // namespace

FFixedSizePool::FFixedSizePool(int32_t elementsPerChunk, int32_t elementSize)
    : m_elementsPerChunk(std::max(elementsPerChunk, 1)), m_elementSize(roundedElementSize(elementSize))
{
}

FFixedSizePool::~FFixedSizePool()
{
    for (int32_t i = 0; i < m_chunks.count(); ++i)
        ::operator delete(m_chunks.at(i));
}

FFixedSizePool& FFixedSizePool::automationCurves()
{
    static FFixedSizePool s_pool(500, 72);
    return s_pool;
}

namespace {
[[maybe_unused]] FFixedSizePool& s_automationCurves = FFixedSizePool::automationCurves();
}

void* FFixedSizePool::allocate()
{
    FScopedLock guard(&m_lock);
    if (!m_freeList) {
        const size_t elementSize = static_cast<size_t>(m_elementSize);
        auto* chunk =
            static_cast<uint8_t*>(::operator new(elementSize* static_cast<size_t>(m_elementsPerChunk)));
        if (!m_chunks.add(chunk)) {
            ::operator delete(chunk);
            throw std::bad_alloc();
        }
        void* next = nullptr;
        for (int32_t i = m_elementsPerChunk - 1; i >= 0; --i) {
            void* element = chunk + static_cast<size_t>(i) * elementSize;
            freelink::setNext(element, next);
            next = element;
        }
        m_freeList = chunk;
    }
    void* element = m_freeList;
    m_freeList = freelink::next(element);
    return element;
}

void FFixedSizePool::free(void* element)
{
    if (!element)
        return;
    FScopedLock guard(&m_lock);
    freelink::setNext(element, m_freeList);
    m_freeList = element;
}

int32_t FFixedSizePool::countChunks() const
{
    FScopedLock guard(&m_lock);
    return m_chunks.count();
}
