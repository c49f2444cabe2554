#include <gtest/gtest.h>

#include <string>

#include "files/stream/fbufferedstream.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmbufferpool.h"

namespace pooledblocks_test {

TEST(PooledBlocks, BufferedStreamsTakeTheirBlockFromTheSharedPoolAndGiveItBack)
{
    CmBufferPool& pool = CmBufferPool::shared();
    pool.trim(0);
    auto source = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    const std::string data(10000, 'q');
    {
        auto buffered = Orvantide::IPtr<FBufferedStream>::adopt(new FBufferedStream(source.get(), 4096, true));
        ASSERT_TRUE(buffered->hasBuffer());
        EXPECT_EQ(buffered->write(data.data(), int64_t(data.size())), int64_t(data.size()));
    }
    EXPECT_EQ(pool.count(), 1) << "the block went back to the pool";
    EXPECT_GE(source->getSize(), int64_t(data.size()));
    {
        auto reader = Orvantide::IPtr<FBufferedStream>::adopt(new FBufferedStream(source.get(), 2048, false));
        EXPECT_EQ(pool.count(), 0) << "a smaller block is served from the pool";
        ASSERT_EQ(reader->seek(0, FEndianStream::kSeekSet), 0);
        std::string back(data.size(), '\0');
        EXPECT_EQ(reader->read(back.data(), int64_t(back.size())), int64_t(back.size()));
        EXPECT_EQ(back, data) << "a reused block starts clean";
    }
    EXPECT_EQ(pool.count(), 1);
    pool.trim(0);
}

} // namespace pooledblocks_test
