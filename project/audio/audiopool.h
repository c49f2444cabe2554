#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/thread/ffixedsizepool.h"
#include "foundation/thread/ffreelink.h"

// Pools for the small objects a play-list rebuild makes by the thousand (segments, clusters and
// their pieces, fade and crossfade streams): a class routes its operator new and delete here, so
// that a rebuild takes elements from a free list instead of the heap and the next rebuild reuses
// what the last one gave back. Subclasses of another size go to the heap as usual.
// Any thread; never the audio thread, which makes and releases none of these.
namespace audiopool {

template <class T, int32_t kPerChunk>
FFixedSizePool& poolOf()
{
    // Never destroyed: static holders may release pooled objects after the end of main.
    alignas(FFixedSizePool) static unsigned char storage[sizeof(FFixedSizePool)];
    static FFixedSizePool* pool = ::new (storage) FFixedSizePool(kPerChunk, static_cast<int32_t>(sizeof(T)));
    return *pool;
}

// Each thread keeps the elements it gave back on a list of its own and takes from it first, so
// that a rebuild, which gives back the last list and makes the next on one thread, takes no lock
// per element. The list is bounded; beyond it, and when the thread ends, elements go back to the
// pool.
constexpr int32_t kThreadCacheLimit = 1 << 14;

// Set when the thread's list is gone: objects released later on the thread (by static holders at
// exit) go straight back to the pool. Trivially destructible, so it outlives the list.
template <class T, int32_t kPerChunk>
inline thread_local bool t_threadCacheGone = false;

template <class T, int32_t kPerChunk>
struct ThreadCache {
    void* head = nullptr;
    int32_t count = 0;

    ThreadCache() = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache()
    {
        t_threadCacheGone<T, kPerChunk> = true;
        while (void* element = head) {
            head = freelink::next(element);
            poolOf<T, kPerChunk>().free(element);
        }
    }
};

template <class T, int32_t kPerChunk>
ThreadCache<T, kPerChunk>& threadCacheOf()
{
    thread_local ThreadCache<T, kPerChunk> cache;
    return cache;
}

template <class T, int32_t kPerChunk>
void* allocateElement()
{
    if (t_threadCacheGone<T, kPerChunk>)
        return poolOf<T, kPerChunk>().allocate();
    ThreadCache<T, kPerChunk>& cache = threadCacheOf<T, kPerChunk>();
    if (void* element = cache.head) {
        cache.head = freelink::next(element);
        --cache.count;
        return element;
    }
    return poolOf<T, kPerChunk>().allocate();
}

template <class T, int32_t kPerChunk>
void releaseElement(void* element)
{
    if (t_threadCacheGone<T, kPerChunk>) {
        poolOf<T, kPerChunk>().free(element);
        return;
    }
    ThreadCache<T, kPerChunk>& cache = threadCacheOf<T, kPerChunk>();
    if (cache.count >= kThreadCacheLimit) {
        poolOf<T, kPerChunk>().free(element);
        return;
    }
    freelink::setNext(element, cache.head);
    cache.head = element;
    ++cache.count;
}

template <class T, int32_t kPerChunk>
void* allocate(std::size_t size)
{
    return size == sizeof(T) ? allocateElement<T, kPerChunk>() : ::operator new(size);
}

template <class T, int32_t kPerChunk>
void release(void* element, std::size_t size)
{
    if (element == nullptr)
        return;
    if (size == sizeof(T))
        releaseElement<T, kPerChunk>(element);
    else
        ::operator delete(element);
}

} // namespace audiopool

namespace audiopool {

// Storage for the short vectors those objects hold (a cluster's streams and pieces): up to
// kSmallBytes from a pool of equal blocks, so that a cluster made and dropped by every rebuild
// never reaches the heap; anything larger from the heap.
constexpr std::size_t kSmallBytes = 64;

struct SmallBlock {
    alignas(16) unsigned char bytes[kSmallBytes];
};

template <class T>
struct SmallAllocator {
    using value_type = T;

    SmallAllocator() noexcept = default;
    template <class U>
    SmallAllocator(const SmallAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count * sizeof(T) <= kSmallBytes && alignof(T) <= alignof(SmallBlock))
            return static_cast<T*>(allocateElement<SmallBlock, 1024>());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* element, std::size_t count) noexcept
    {
        if (count * sizeof(T) <= kSmallBytes && alignof(T) <= alignof(SmallBlock))
            releaseElement<SmallBlock, 1024>(element);
        else
            ::operator delete(element);
    }

    template <class U>
    bool operator==(const SmallAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Elements a small vector holds without leaving its first block.
template <class T>
constexpr std::size_t smallCapacity()
{
    return kSmallBytes / sizeof(T);
}

} // namespace audiopool
