#include <gtest/gtest.h>

#include <sys/stat.h>

#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofileaccessstream.h"
#include "project/audiofiles/audiofilehandler.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace accessstreams_test {

using namespace aftest;

// A 16-bit mono file whose sample i holds i (mod 65536), so every byte tells its place.
std::string countingFile(const ScratchFolder& folder, const std::string& name, int32_t frames)
{
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < frames; ++i)
        put16(data, static_cast<uint16_t>(i));
    const std::string path = folder.file(name);
    EXPECT_TRUE(writeWave(path, 16, 1, 44100, data));
    return path;
}

class BlockCacheTest : public ::testing::Test {
protected:
    void SetUp() override { AudioBlockBuffers::resetForTests(); }
    void TearDown() override { AudioBlockBuffers::resetForTests(); }
};

TEST_F(BlockCacheTest, StreamsOnOneFileShareItsBlocks)
{
    ScratchFolder folder;
    auto file = openFile(countingFile(folder, "a.wav", 400000));
    ASSERT_TRUE(file->isAvailable());
    AudioAccessStream* first = file->openAccess(5 | 0x20);
    AudioAccessStream* second = file->openAccess(5 | 0x20);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(AudioBlockBuffers::countBlockLists(), 1);
    std::vector<uint16_t> buffer(1000);
    ASSERT_EQ(first->read(1000, buffer.data()), 1000);
    first->releaseAccess(); // the blocks stay for the other stream
    EXPECT_EQ(AudioBlockBuffers::countBlockLists(), 1);
    AudioBlockBuffers* cache = AudioBlockBuffers::acquireBlockList(file.get());
    EXPECT_EQ(cache->countBlocks(), 1);
    AudioBlockBuffers::releaseBlockList(cache);
    second->releaseAccess();
}

TEST_F(BlockCacheTest, ReadsAcrossBlocksGiveExactBytes)
{
    ScratchFolder folder;
    const int32_t frames = 400000; // 800 000 bytes: three blocks of the first size
    auto file = openFile(countingFile(folder, "b.wav", frames));
    ASSERT_TRUE(file->isAvailable());
    AudioAccessStream* blocks = file->openAccess(5 | 0x20);
    ASSERT_NE(blocks, nullptr);
    // Reads of every size around the block edges, and a read past the end.
    struct Case {
        int64_t start;
        int32_t count;
        int32_t expected;
    };
    const int64_t edge = (327680 - 44) / 2; // the first block boundary, in frames of the data
    const Case cases[] = {
        {0, 10, 10}, {edge - 5, 10, 10}, {edge - 1, 200000, 200000}, {frames - 7, 100, 7}, {frames, 5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(blocks->seek(c.start), c.start);
        std::vector<uint16_t> buffer(static_cast<size_t>(c.count));
        EXPECT_EQ(blocks->read(c.count, buffer.data()), c.expected) << "at " << c.start;
        for (int32_t i = 0; i < c.expected; ++i)
            ASSERT_EQ(buffer[static_cast<size_t>(i)], static_cast<uint16_t>(c.start + i))
                << "at " << c.start << "+" << i;
    }
    EXPECT_EQ(blocks->write(1, "xx"), AudioAccessStream::kError) << "block streams never write";
    blocks->releaseAccess();
}

TEST_F(BlockCacheTest, BlockSizesStaggerAndIdleCachesAreTrimmed)
{
    ScratchFolder folder;
    const std::string path = countingFile(folder, "c.wav", 10);
    std::vector<Orvantide::IPtr<AudioFile>> files;
    std::vector<int32_t> sizes;
    for (int i = 0; i < 24; ++i) {
        files.push_back(openFile(path));
        AudioBlockBuffers* cache = AudioBlockBuffers::acquireBlockList(files.back().get());
        sizes.push_back(cache->getBlockSize());
        AudioBlockBuffers::releaseBlockList(cache);
    }
    EXPECT_EQ(sizes[0], 327680);
    EXPECT_EQ(sizes[4], 327680 - 4 * 10240);
    EXPECT_EQ(sizes[5], 327680) << "the sixth cache starts again at the top";
    EXPECT_EQ(AudioBlockBuffers::countBlockLists(), 4) << "with no channels announced, four idle caches stay";

    AudioBlockBuffers::setExpectedChannels(8);
    for (auto& f : files) {
        AudioBlockBuffers::releaseBlockList(AudioBlockBuffers::acquireBlockList(f.get()));
    }
    EXPECT_EQ(AudioBlockBuffers::countBlockLists(), 20);
    AudioBlockBuffers::reserveBlockBuffers(8);
    EXPECT_EQ(AudioBlockBuffers::poolFreeBuffers(), 36);
    files.clear();
    EXPECT_EQ(AudioBlockBuffers::countBlockLists(), 0) << "a destroyed file takes its cache along";
}

TEST(FileAccessStreams, WritingRaisesTheFrameCountAndCloseRewritesTheHeader)
{
    ScratchFolder folder;
    const std::string path = countingFile(folder, "w.wav", 100);
    auto file = openFile(path);
    ASSERT_TRUE(file->isAvailable());
    AudioAccessStream* stream = file->openAccess(15);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->seek(90), 90);
    const std::vector<uint16_t> more(30, 7);
    EXPECT_EQ(stream->write(30, more.data()), 30);
    EXPECT_EQ(file->getFrameCount(), 120);
    EXPECT_TRUE(stream->close());
    stream->releaseAccess();
    auto again = openFile(path);
    EXPECT_EQ(again->getFrameCount(), 120);
}

TEST(FileAccessStreams, DataPastFourGigabytesIsRefusedAndTheFileStaysValid)
{
    ScratchFolder folder;
    const std::string path = folder.file("big.wav");
    registerWave();
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), true));
    file->setSampleSize(16);
    file->setChannelCount(2);
    AudioAccessStream* stream = file->createAccess(15);
    ASSERT_NE(stream, nullptr);
    const int64_t offset = file->getHandler()->getDataOffset();
    const int64_t lastFrame =
        (0xFFFFFFFFll + 8 - 1 - offset) / 4 - 1; // the last whole frame the header holds
    ASSERT_EQ(stream->seek(lastFrame), lastFrame);
    const uint16_t frame[4] = {1, 2, 3, 4};
    EXPECT_EQ(stream->write(1, frame), 1);
    EXPECT_EQ(stream->write(1, frame), AudioAccessStream::kError) << "past the limit";
    EXPECT_TRUE(stream->close());
    stream->releaseAccess();
    auto back = openFile(path);
    ASSERT_TRUE(back->isAvailable());
    EXPECT_EQ(back->getFrameCount(), lastFrame + 1);
}

TEST(FileAccessStreams, FailedHeaderRewritesAreReportedAndKeepTheFileDirty)
{
    ScratchFolder folder;
    const std::string path = countingFile(folder, "ro.wav", 10);
    auto file = openFile(path);
    ASSERT_TRUE(file->isAvailable());
    file->setStringAttribute("AudioNotes", "x", 0);
    ::chmod(path.c_str(), 0444);
    const bool writable = ::access(path.c_str(), W_OK) == 0; // as root the mode does not stop us
    if (!writable) {
        EXPECT_FALSE(file->flushHeader(false));
        EXPECT_TRUE(file->hasFileFlag(AudioFile::kHeaderDirty));
    }
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(file->flushHeader(false));
    EXPECT_FALSE(file->hasFileFlag(AudioFile::kHeaderDirty));

    // A frame count the data size field cannot hold: the close says so.
    AudioAccessStream* stream = file->openAccess(15);
    ASSERT_NE(stream, nullptr);
    const uint16_t one = 1;
    EXPECT_EQ(stream->write(1, &one), 1);
    file->attributes().setInt("MediaFrameCount", int64_t(1) << 33, 2);
    EXPECT_FALSE(stream->close());
    EXPECT_TRUE(file->hasFileFlag(AudioFile::kHeaderDirty));
    stream->releaseAccess();
}

} // namespace accessstreams_test
