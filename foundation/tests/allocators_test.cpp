// The aligned allocator, the host allocator, and the pools: reuse, limits, chunk growth, and
// blocks that never overlap, also under several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/thread/fallocator.h"
#include "foundation/thread/fblockrecycler.h"
#include "foundation/thread/fchunkheap.h"
#include "foundation/thread/ffixedsizepool.h"
#include "foundation/thread/fhostallocator.h"
#include "foundation/thread/flockedallocator.h"
#include "foundation/thread/fsharedallocator.h"

namespace allocators_test {

namespace {

uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Fills a block with a pattern derived from a tag, and checks it later: overlapping blocks show up
// as a broken pattern.
void stamp(void* block, size_t size, uint32_t tag)
{
    auto* bytes = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(tag * 31u + i);
}

bool hasStamp(const void* block, size_t size, uint32_t tag)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<uint8_t>(tag * 31u + i))
            return false;
    }
    return true;
}

} // namespace

TEST(Allocator, AlignsEverySizeTo16AndFreesWhatItGave)
{
    FAllocator* allocator = FAllocator::instance();
    ASSERT_NE(allocator, nullptr);
    std::vector<void*> blocks;
    for (int64_t size = 0; size <= 4096; ++size) {
        void* block = allocator->allocate(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(addressOf(block) % 16, 0u) << size;
        // Every byte is usable (the sanitizer checks the bounds).
        std::memset(block, 0xA5, static_cast<size_t>(size));
        blocks.push_back(block);
    }
    // All alive at once: the pointer kept before each block is whole, so each is freed correctly.
    for (void* block : blocks)
        EXPECT_TRUE(allocator->free(block));
    EXPECT_TRUE(allocator->free(nullptr));
    EXPECT_EQ(allocator->allocate(-1), nullptr);
    EXPECT_EQ(allocator->allocate(INT64_MAX), nullptr);

    void* block = allocator->allocate(64);
    EXPECT_EQ(allocator->reallocate(block, 128), nullptr); // not offered
    EXPECT_TRUE(allocator->free(block));
}

TEST(Allocator, VariantsAreRegisteredAndShareTheOperations)
{
    struct Case {
        const char* name;
        FAllocator* instance;
    };
    const Case cases[] = {{"FAllocator", FAllocator::instance()},
                          {"FSharedAllocator", FSharedAllocator::instance()},
                          {"FLockedAllocator", FLockedAllocator::instance()}};
    for (const auto& c : cases) {
        ASSERT_NE(c.instance, nullptr) << c.name;
        EXPECT_STREQ(c.instance->getClassName(), c.name);
        EXPECT_TRUE(c.instance->isA("FAllocator")) << c.name;
        const CmClassInfo* info = CmClassDictionary::registry().findClass(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->getClassVersion(), 0);
        void* block = c.instance->allocate(100);
        EXPECT_EQ(addressOf(block) % 16, 0u) << c.name;
        EXPECT_TRUE(c.instance->free(block));
    }
    EXPECT_STREQ(FSharedAllocator::ownClassInfo()->getParent()->getName(), "FAllocator");
    EXPECT_STREQ(FLockedAllocator::ownClassInfo()->getParent()->getName(), "FAllocator");
    EXPECT_STREQ(FAllocator::ownClassInfo()->getParent()->getName(), "CmObject");
}

TEST(HostAllocator, IsHandedOutByItsIdentifierAndCountsNothing)
{
    runStartupFunctions();
    Orvantide::FUnknown* unknown = createHostClassObject(Orvantide::IMemoryAllocator::iid);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(createHostClassObject(Orvantide::IMemoryAllocator::iid), unknown); // one object
    EXPECT_EQ(FUID(Orvantide::IMemoryAllocator::iid), FUID(0x306627A6, 0x94D04879, 0x828E0215, 0x647EA9A3));

    void* answer = nullptr;
    ASSERT_EQ(unknown->queryInterface(Orvantide::IMemoryAllocator::iid, &answer), Orvantide::kResultOk);
    auto* allocator = static_cast<Orvantide::IMemoryAllocator*>(answer);
    EXPECT_EQ(allocator, FHostAllocator::instance());
    EXPECT_EQ(unknown->queryInterface(Orvantide::FUnknown::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(unknown->queryInterface(CmObject::cmObjectIid, &answer), Orvantide::kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(allocator->addRef(), 1u);
    EXPECT_EQ(allocator->release(), 1u);

    auto* bytes = static_cast<uint8_t*>(allocator->allocate(100));
    ASSERT_NE(bytes, nullptr);
    stamp(bytes, 100, 5);
    bytes = static_cast<uint8_t*>(allocator->reallocate(bytes, 100000));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(hasStamp(bytes, 100, 5));                // realloc keeps the contents
    EXPECT_EQ(allocator->reallocate(bytes, 0), nullptr); // frees
    void* fresh = allocator->reallocate(nullptr, 10);    // allocates
    EXPECT_NE(fresh, nullptr);
    allocator->free(fresh);
    allocator->free(nullptr);
    EXPECT_EQ(allocator->allocate(-5), nullptr);
}

TEST(BlockRecycler, ReusesKeptBlocksUpToItsMaximum)
{
    FBlockRecycler recycler(3, 96);
    void* first = recycler.get();
    recycler.put(first);
    EXPECT_EQ(recycler.getKeptCount(), 1);
    EXPECT_EQ(recycler.get(), first);
    EXPECT_EQ(recycler.getKeptCount(), 0);

    std::vector<void*> blocks;
    blocks.push_back(first);
    for (int i = 0; i < 4; ++i)
        blocks.push_back(recycler.get());
    for (void* block : blocks)
        recycler.put(block); // the fourth and fifth go back to the heap (the leak check sees it)
    EXPECT_EQ(recycler.getKeptCount(), 3);
    // Last in, first out.
    EXPECT_EQ(recycler.get(), blocks[2]);
    recycler.put(blocks[2]);
    recycler.put(nullptr);
    EXPECT_EQ(recycler.getKeptCount(), 3);
}

TEST(BlockRecycler, FreesABlockReturnedWhenFull)
{
    EXPECT_EQ(FBlockRecycler::paramEvents().getBlockSize(), 96);
    EXPECT_EQ(FBlockRecycler::midiEvents().getBlockSize(), 120);
    EXPECT_EQ(FBlockRecycler::midiEvents().getMaxKept(), 2000);

    FBlockRecycler recycler(2000, 120);
    std::vector<void*> blocks;
    for (int i = 0; i < 2001; ++i)
        blocks.push_back(recycler.get());
    for (void* block : blocks)
        recycler.put(block);
    EXPECT_EQ(recycler.getKeptCount(), 2000);
}

TEST(BlockRecycler, NeverHandsOneBlockToTwoThreads)
{
    FBlockRecycler recycler(16, 64);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> broken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            void* held[3] = {};
            for (int round = 0; round < kRounds; ++round) {
                const int slot = round % 3;
                if (held[slot]) {
                    if (!hasStamp(held[slot], 64, static_cast<uint32_t>(t * 3 + slot)))
                        broken.fetch_add(1);
                    recycler.put(held[slot]);
                }
                held[slot] = recycler.get();
                stamp(held[slot], 64, static_cast<uint32_t>(t * 3 + slot));
            }
            for (void* block : held)
                recycler.put(block);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_LE(recycler.getKeptCount(), 16);
}

TEST(FixedSizePool, AllocatesAChunkPer500Elements)
{
    FFixedSizePool pool(500, 72);
    EXPECT_EQ(pool.countChunks(), 0);
    std::vector<void*> elements;
    elements.push_back(pool.allocate());
    EXPECT_EQ(pool.countChunks(), 1);
    for (int i = 1; i < 500; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.countChunks(), 1);
    // One chunk of 36000 bytes: the elements follow each other 72 bytes apart.
    const uintptr_t lowest = addressOf(*std::min_element(elements.begin(), elements.end()));
    const uintptr_t highest = addressOf(*std::max_element(elements.begin(), elements.end()));
    EXPECT_EQ(highest - lowest, 499u * 72u);
    elements.push_back(pool.allocate());
    EXPECT_EQ(pool.countChunks(), 2);

    std::vector<uintptr_t> sorted;
    for (void* e : elements) {
        EXPECT_EQ(addressOf(e) % 8, 0u);
        sorted.push_back(addressOf(e));
    }
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "an element handed out twice";

    // A freed element is the next one handed out; no new chunk.
    pool.free(elements[42]);
    EXPECT_EQ(pool.allocate(), elements[42]);
    pool.free(nullptr);
    EXPECT_EQ(pool.countChunks(), 2);
    // The destructor frees the chunks with the elements still in use (the leak check sees it).
}

TEST(FixedSizePool, KeepsElementsApartUnderThreads)
{
    FFixedSizePool pool(50, 40);
    constexpr int kThreads = 8;
    std::atomic<int> broken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*> held;
            for (int round = 0; round < 5000; ++round) {
                if (round % 7 < 4 || held.empty()) {
                    held.push_back(pool.allocate());
                    stamp(held.back(), 40, static_cast<uint32_t>(t));
                } else {
                    if (!hasStamp(held.back(), 40, static_cast<uint32_t>(t)))
                        broken.fetch_add(1);
                    pool.free(held.back());
                    held.pop_back();
                }
            }
            for (void* e : held) {
                if (!hasStamp(e, 40, static_cast<uint32_t>(t)))
                    broken.fetch_add(1);
                pool.free(e);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(broken.load(), 0);
}

TEST(ChunkHeap, MergesAFreeBlockWithTheFreeOneBeforeIt)
{
    FChunkHeap heap(0x30000);
    void* a = heap.allocate(100);
    void* b = heap.allocate(100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(addressOf(b), addressOf(a) + 100 + FChunkHeap::kHeaderSize);
    EXPECT_TRUE(heap.free(a));
    EXPECT_TRUE(heap.free(b));
    void* merged = heap.allocate(150);
    EXPECT_EQ(merged, a);
    EXPECT_GE(FChunkHeap::getBlockSize(merged), 150u);
    EXPECT_EQ(heap.countChunks(), 1);
}

TEST(ChunkHeap, SplitsALargeFreeBlock)
{
    FChunkHeap heap(4096);
    void* big = heap.allocate(1000);
    void* after = heap.allocate(16); // keeps the big block from being the untouched rest
    ASSERT_TRUE(heap.free(big));
    void* first = heap.allocate(100);
    EXPECT_EQ(first, big);
    void* second = heap.allocate(100);
    EXPECT_GT(addressOf(second), addressOf(first));
    EXPECT_LT(addressOf(second), addressOf(after));
    EXPECT_EQ(heap.countChunks(), 1);
}

TEST(ChunkHeap, GrowsChunksForLargeRequests)
{
    FChunkHeap heap(196608);
    ASSERT_NE(heap.allocate(150000), nullptr);
    ASSERT_EQ(heap.countChunks(), 1);
    EXPECT_EQ(heap.getChunkSize(0), 393216u);
    ASSERT_NE(heap.allocate(200000), nullptr); // still fits in the first chunk
    EXPECT_EQ(heap.countChunks(), 1);
    ASSERT_NE(heap.allocate(100000), nullptr);
    ASSERT_EQ(heap.countChunks(), 2);
    EXPECT_EQ(heap.getChunkSize(1), 393216u); // later chunks keep the grown size
    EXPECT_EQ(heap.getCurrentChunkSize(), 393216u);
}

TEST(ChunkHeap, RefusesBadSizesAndForeignBlocks)
{
    FChunkHeap heap(4096);
    EXPECT_EQ(heap.allocate(-1), nullptr);
    EXPECT_EQ(heap.allocate(FChunkHeap::kMaxBlockSize + 1), nullptr);
    int local = 0;
    EXPECT_FALSE(heap.free(&local));
    EXPECT_FALSE(heap.free(nullptr));
    // Size 0 still gets a block of its own.
    void* a = heap.allocate(0);
    void* b = heap.allocate(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
}

TEST(ChunkHeap, LiveBlocksNeverOverlap)
{
    FChunkHeap heap(2048);
    std::map<void*, std::pair<int32_t, uint32_t>> live; // block -> size, tag
    uint32_t state = 12345;
    for (uint32_t tag = 1; tag <= 4000; ++tag) {
        state = state * 1103515245u + 12345u;
        if ((state >> 16) % 3 == 0 && !live.empty()) {
            auto it = live.begin();
            std::advance(it, static_cast<long>((state >> 8) % live.size()));
            ASSERT_TRUE(hasStamp(it->first, static_cast<size_t>(it->second.first), it->second.second));
            ASSERT_TRUE(heap.free(it->first));
            live.erase(it);
        } else {
            const int32_t size = static_cast<int32_t>((state >> 12) % 300); // 0 and odd sizes too
            void* block = heap.allocate(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(addressOf(block) % 8, 0u);
            stamp(block, static_cast<size_t>(size), tag);
            live[block] = {size, tag};
        }
    }
    for (const auto& [block, entry] : live)
        EXPECT_TRUE(hasStamp(block, static_cast<size_t>(entry.first), entry.second));
}

TEST(ChunkHeap, ServesSeveralThreads)
{
    FChunkHeap heap(4096);
    std::atomic<int> broken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::pair<void*, size_t>> held;
            for (int round = 0; round < 3000; ++round) {
                if (round % 3 != 2) {
                    const size_t size = static_cast<size_t>(8 + (round * 37 + t * 11) % 200);
                    void* block = heap.allocate(static_cast<int32_t>(size));
                    stamp(block, size, static_cast<uint32_t>(t));
                    held.emplace_back(block, size);
                } else {
                    if (!hasStamp(held.front().first, held.front().second, static_cast<uint32_t>(t)))
                        broken.fetch_add(1);
                    (void)heap.free(held.front().first);
                    held.erase(held.begin());
                }
            }
            for (const auto& [block, size] : held) {
                if (!hasStamp(block, size, static_cast<uint32_t>(t)))
                    broken.fetch_add(1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(broken.load(), 0);
}

}  // namespace allocators_test
