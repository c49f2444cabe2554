// The stream interface the studio-manager host saves into and loads from: a memory stream behind it.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/stream/fmemorystream.h"
#include "studio/hardware/fmstream2istream.h"

namespace hardware_stream_test {

namespace {

struct StreamFixture {
    StreamFixture()
    {
        memory = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        adapter = Orvantide::IPtr<FMStream2IStream>::adopt(new FMStream2IStream(memory.get()));
    }
    Orvantide::IStream& stream() { return *adapter->stream(); }
    Orvantide::IPtr<FMemoryStream> memory;
    Orvantide::IPtr<FMStream2IStream> adapter;
};

} // namespace

TEST(HardwareStream, ReadsAndWritesCountWhatMoved)
{
    StreamFixture f;
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    uint32_t done = 99;
    EXPECT_EQ(f.stream().write(bytes, 0, &done), Orvantide::kResultOk);
    EXPECT_EQ(done, 99u) << "nothing asked, nothing told";
    EXPECT_EQ(f.stream().write(bytes, 5, &done), Orvantide::kResultOk);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(f.stream().revert(), Orvantide::kResultOk);
    uint8_t back[8] = {};
    EXPECT_EQ(f.stream().read(back, 8, &done), Orvantide::kResultOk);
    EXPECT_EQ(done, 5u) << "a short read still moved bytes";
    EXPECT_EQ(std::vector<uint8_t>(back, back + 5), std::vector<uint8_t>(bytes, bytes + 5));
    EXPECT_EQ(f.stream().read(back, 8, &done), Orvantide::kResultFalse) << "at the end";
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(f.stream().read(back, 1, nullptr), Orvantide::kResultFalse);
}

TEST(HardwareStream, SeekSizeAndStat)
{
    StreamFixture f;
    const uint8_t bytes[] = {10, 20, 30, 40};
    ASSERT_EQ(f.stream().write(bytes, 4, nullptr), Orvantide::kResultOk);
    uint64_t at = 0;
    EXPECT_EQ(f.stream().seek(1, 0, &at), Orvantide::kResultOk);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(f.stream().seek(1, 1, &at), Orvantide::kResultOk);
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(f.stream().seek(-1, 2, &at), Orvantide::kResultOk);
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(f.stream().seek(0, 3, &at), Orvantide::kInvalidArgument);
    EXPECT_EQ(f.stream().setSize(16), Orvantide::kResultOk);
    Orvantide::StreamStat stat;
    stat.reserved[0] = 7;
    EXPECT_EQ(f.stream().stat(&stat, 0), Orvantide::kResultOk);
    EXPECT_EQ(stat.size, 16u);
    EXPECT_EQ(stat.reserved[0], 0u) << "zeroed first";
    EXPECT_EQ(f.stream().stat(nullptr, 0), Orvantide::kNullPointer);
    Orvantide::IStream* copy = nullptr;
    EXPECT_EQ(f.stream().clone(&copy), Orvantide::kNotImplemented);
    EXPECT_EQ(f.stream().commit(0), Orvantide::kNotImplemented);
    EXPECT_EQ(f.stream().copyTo(nullptr, 1, nullptr, nullptr), Orvantide::kNotImplemented);
}

TEST(HardwareStream, AnswersOnlyTheStreamAndKeepsTheMemoryAlive)
{
    StreamFixture f;
    void* answer = nullptr;
    EXPECT_EQ(f.adapter->queryInterface(Orvantide::IStream::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, f.adapter->stream());
    static_cast<Orvantide::FUnknown*>(answer)->release();
    EXPECT_EQ(f.adapter->queryInterface(Orvantide::IPersistStream::iid, &answer), Orvantide::kNoInterface);
    EXPECT_EQ(f.memory->getRefCount(), 2) << "the adapter holds one reference";
    f.adapter = nullptr;
    EXPECT_EQ(f.memory->getRefCount(), 1);
}

} // namespace hardware_stream_test
