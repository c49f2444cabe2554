#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text/cmbufferpool.h"

namespace bufferpool_test {

TEST(BufferPool, BlocksGoRoundAndTheFirstThatFitsIsTaken)
{
    CmBufferPool pool;
    CmBuffer small;
    ASSERT_TRUE(pool.take(small, 100));
    EXPECT_GE(small.getBuffer().getCapacity(), 100u);
    CmBuffer large;
    ASSERT_TRUE(pool.take(large, 4096));
    const uint8_t* largeBlock = large.getBuffer().getData();
    pool.give(small);
    pool.give(large);
    EXPECT_EQ(small.getBuffer().getCapacity(), 0u);
    EXPECT_EQ(large.getBuffer().getData(), nullptr);
    EXPECT_EQ(pool.count(), 2);

    CmBuffer again;
    ASSERT_TRUE(pool.take(again, 1024));   // the small block does not fit: the large one comes back
    EXPECT_EQ(again.getBuffer().getData(), largeBlock);
    EXPECT_EQ(pool.count(), 1);
    ASSERT_TRUE(pool.take(again, 8192));   // a buffer with a block grows its own
    EXPECT_GE(again.getBuffer().getCapacity(), 8192u);
    EXPECT_EQ(pool.count(), 1);
    CmBuffer none;
    EXPECT_TRUE(pool.take(none, 0));
    EXPECT_EQ(none.getBuffer().getCapacity(), 0u);
    pool.give(none);   // no block: nothing pooled
    EXPECT_EQ(pool.count(), 1);
    pool.trim(0);
    EXPECT_EQ(pool.count(), 0);
    pool.trim(-5);
    EXPECT_EQ(pool.count(), 0);
}

TEST(BufferPool, EightThreadsTakeAndGiveWithoutLosingABlock)
{
    // Run under ThreadSanitizer: the pool's list is the only thing the threads share.
    CmBufferPool pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 500; ++i) {
                CmBuffer buffer;
                const uint32_t size = uint32_t(64 + (i * 37 + t * 11) % 2048);
                ASSERT_TRUE(pool.take(buffer, size));
                std::memset(buffer.getBuffer().getData(), t, size);   // the block is this thread's alone
                pool.give(buffer);
                if (i % 100 == 99)
                    pool.trim(4);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(pool.count(), 1);
    pool.trim(0);
    EXPECT_EQ(pool.count(), 0);
}

} // namespace bufferpool_test
