// Helpers of the object-archive machinery: the error a failed stream turns into, blocks that
// always end where their length says, and the hooks run before writing.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fprewritehooks.h"
#include "foundation/archive/fsizedblockreader.h"
#include "foundation/stream/fmemorystream.h"

namespace archivehelpers_test {

using Orvantide::IPtr;

// A memory stream that can be made to report failure.
class FailingStream : public FMemoryStream {
public:
    bool failed = false;
    bool isValid() const override { return !failed; }
};

TEST(ArchiveHelpers, AFailedStreamTurnsNoErrorIntoTheStreamErrorAndAnErrorStays)
{
    auto stream = IPtr<FailingStream>::adopt(new FailingStream);
    FObjectArchive archive(stream.get(), true);
    EXPECT_EQ(archive.getError(), 0);
    stream->failed = true;
    EXPECT_EQ(archive.getError(), -99);
    stream->failed = false;
    EXPECT_EQ(archive.getError(), -99) << "once set, the code stays";

    auto other = IPtr<FailingStream>::adopt(new FailingStream);
    FObjectArchive reader(other.get(), false);
    reader.setError(FObjectArchiveBase::kRecordError);
    other->failed = true;
    EXPECT_EQ(reader.getError(), FObjectArchiveBase::kRecordError) << "an earlier error is kept";
}

TEST(ArchiveHelpers, BlocksEndWhereTheirLengthSaysWhateverWasRead)
{
    for (const int16_t swap : {0, 1}) {
        auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
        stream->setSwap(swap);
        ASSERT_TRUE(stream->writeInt32(0x11));  // before the blocks
        ASSERT_TRUE(stream->writeInt32(8));
        ASSERT_TRUE(stream->writeInt32(7));
        ASSERT_TRUE(stream->writeInt32(9));
        ASSERT_TRUE(stream->writeInt32(0));
        ASSERT_TRUE(stream->writeInt32(42));
        (void)stream->seek(4, FEndianStream::kSeekSet);

        SizedBlockReader block(stream.get());
        EXPECT_EQ(block.end(), -1) << "not begun";
        EXPECT_EQ(block.begin(), 8);
        int32_t value = 0;
        ASSERT_TRUE(stream->readInt32(value));  // reads less than the block holds
        EXPECT_EQ(block.end(), 16);
        EXPECT_EQ(stream->tell(), 16);

        SizedBlockReader empty(stream.get());
        EXPECT_EQ(empty.begin(), 0);
        EXPECT_EQ(empty.end(), 20);
        ASSERT_TRUE(stream->readInt32(value));
        EXPECT_EQ(value, 42);
    }

    // A length that cannot be read: the block ends 4 bytes on, and says 0.
    auto cut = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    ASSERT_TRUE(cut->writeInt16(5));
    cut->rewind();
    SizedBlockReader block(cut.get());
    EXPECT_EQ(block.begin(), 0);
    EXPECT_EQ(block.getEndPosition(), 4);

    // A hostile negative length does not move the end backwards.
    auto negative = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    ASSERT_TRUE(negative->writeInt32(-100));
    negative->rewind();
    SizedBlockReader backwards(negative.get());
    EXPECT_EQ(backwards.begin(), 0);
    EXPECT_EQ(backwards.getEndPosition(), 4);

    SizedBlockReader none(nullptr);
    EXPECT_EQ(none.begin(), 0);
    EXPECT_EQ(none.end(), -1);
}

std::vector<int>& calls()
{
    static std::vector<int> list;
    return list;
}

TEST(ArchiveHelpers, PreWriteHooksRunOnceEachInRegistrationOrder)
{
    // The list is program-wide: count only what these hooks do.
    calls().clear();
    runPreWriteHooks();
    EXPECT_TRUE(calls().empty());

    registerPreWriteHook([] { calls().push_back(1); });
    registerPreWriteHook(nullptr);
    registerPreWriteHook([] { calls().push_back(2); });
    registerPreWriteHook([] { calls().push_back(3); });
    runPreWriteHooks();
    EXPECT_EQ(calls(), (std::vector<int>{1, 2, 3}));
    runPreWriteHooks();
    EXPECT_EQ(calls(), (std::vector<int>{1, 2, 3, 1, 2, 3}));

    int walked = 0;
    for (FPreWriteHookIterator it; it.next();)
        ++walked;
    EXPECT_GE(walked, 3);
}

} // namespace archivehelpers_test
