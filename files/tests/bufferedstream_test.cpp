#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files/stream/fblockstreamreader.h"
#include "files/stream/fbufferedstream.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace bufferedstream_test {

namespace {

template <class T>
Orvantide::IPtr<T> make(T* object)
{
    return Orvantide::IPtr<T>::adopt(object);
}

std::string pattern(size_t n, int seed)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

Orvantide::IPtr<FFileStream> fileWith(const TempFolder& temp, const std::string& name, const std::string& bytes,
                                      platform::OpenMode mode)
{
    EXPECT_TRUE(platform::writeFileReplacing(temp.file(name), bytes.data(), static_cast<int64_t>(bytes.size())));
    auto file = make(new FFileStream);
    EXPECT_TRUE(file->open(temp.file(name), mode));
    return file;
}

std::string contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(platform::readWholeFile(path, bytes, 1 << 24));
    return bytes;
}

// Counts the writes that reach it.
class CountingStream : public FMemoryStream {
public:
    int64_t write(const void* buffer, int64_t count) override
    {
        ++m_writes;
        return FMemoryStream::write(buffer, count);
    }
    int32_t m_writes = 0;
};

} // namespace

TEST(BufferedStream, ReadsASmallFileThroughALargeBlock)
{
    TempFolder temp;
    auto file = fileWith(temp, "ten", "0123456789", platform::OpenMode::Read);
    auto buffered = make(new FBufferedStream(file.get(), 65536, false));
    char buffer[100];
    EXPECT_EQ(buffered->read(buffer, 100), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(buffered->read(buffer, 100), 0);
    EXPECT_EQ(buffered->write("x", 1), -1) << "read-only";
}

TEST(BufferedStream, CutsTheWholeBlockTailOnDestruction)
{
    TempFolder temp;
    auto file = fileWith(temp, "new", "", platform::OpenMode::ReadWrite);
    {
        auto buffered = make(new FBufferedStream(file.get(), 4096, true));
        EXPECT_EQ(buffered->write("abc", 3), 3);
        EXPECT_EQ(buffered->seek(0, FEndianStream::kSeekEnd), 3) << "the logical size counts unflushed bytes";
    }
    ASSERT_TRUE(file->close());
    EXPECT_EQ(contents(temp.file("new")), "abc");
}

TEST(BufferedStream, WritesWholeAlignedBlocksInOneCall)
{
    auto source = make(new CountingStream);
    auto buffered = make(new FBufferedStream(source.get(), 4096, true));
    ASSERT_EQ(buffered->seek(4096, FEndianStream::kSeekSet), 4096);
    const std::string data = pattern(8192, 1);
    EXPECT_EQ(buffered->write(data.data(), 8192), 8192);
    EXPECT_EQ(source->m_writes, 1);
    EXPECT_EQ(source->getSize(), 4096 + 8192);
}

TEST(BufferedStream, ReadsBackOverwrittenBytesBeforeAnyFlush)
{
    TempFolder temp;
    const std::string original = pattern(100, 2);
    auto file = fileWith(temp, "hundred", original, platform::OpenMode::ReadWrite);
    auto buffered = make(new FBufferedStream(file.get(), 65536, true));
    const std::string fresh = pattern(20, 77);
    ASSERT_EQ(buffered->seek(90, FEndianStream::kSeekSet), 90);
    ASSERT_EQ(buffered->write(fresh.data(), 20), 20);
    ASSERT_EQ(buffered->seek(90, FEndianStream::kSeekSet), 90);
    char back[20];
    ASSERT_EQ(buffered->read(back, 20), 20);
    EXPECT_EQ(std::string(back, 20), fresh);
    EXPECT_EQ(buffered->seek(0, FEndianStream::kSeekEnd), 110);
    buffered = {};
    ASSERT_TRUE(file->close());
    EXPECT_EQ(contents(temp.file("hundred")), original.substr(0, 90) + fresh);
}

TEST(BufferedStream, AgreesWithAPlainStreamUnderRandomUse)
{
    // Random reads, writes and seeks, through small blocks, against the same operations on a string.
    for (int seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(static_cast<uint32_t>(seed));
        std::string model = pattern(static_cast<size_t>(random() % 3000), seed);
        auto source = make(new FMemoryStream);
        ASSERT_EQ(source->write(model.data(), static_cast<int64_t>(model.size())), static_cast<int64_t>(model.size()));
        source->rewind();
        int64_t position = 0;
        {
            auto buffered = make(new FBufferedStream(source.get(), 64 + static_cast<uint32_t>(random() % 200), true));
            for (int step = 0; step < 300; ++step) {
                const uint32_t what = random() % 3;
                if (what == 0) {
                    position = random() % (model.size() + 300);
                    ASSERT_EQ(buffered->seek(position, FEndianStream::kSeekSet), position);
                } else if (what == 1) {
                    const std::string data = pattern(random() % 500, static_cast<int>(random()));
                    ASSERT_EQ(buffered->write(data.data(), static_cast<int64_t>(data.size())),
                              static_cast<int64_t>(data.size()));
                    if (model.size() < position + data.size())
                        model.resize(static_cast<size_t>(position) + data.size(), '\0');
                    model.replace(static_cast<size_t>(position), data.size(), data);
                    position += static_cast<int64_t>(data.size());
                } else {
                    std::string got(random() % 500, '\0');
                    const int64_t n = buffered->read(got.data(), static_cast<int64_t>(got.size()));
                    const int64_t expected = std::max<int64_t>(
                        0, std::min<int64_t>(static_cast<int64_t>(got.size()), static_cast<int64_t>(model.size()) - position));
                    ASSERT_EQ(n, expected) << "seed " << seed << " step " << step;
                    if (n > 0) {
                        ASSERT_EQ(got.substr(0, static_cast<size_t>(n)),
                                  model.substr(static_cast<size_t>(position), static_cast<size_t>(n)))
                            << "seed " << seed << " step " << step;
                    }
                    position += n;
                }
                ASSERT_EQ(buffered->tell(), position);
            }
            ASSERT_TRUE(buffered->flushBlock());
        }
        // A memory source keeps the zero tail of the last whole block; the logical bytes lead it.
        ASSERT_GE(source->getSize(), static_cast<int64_t>(model.size()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(source->getData()), model.size()), model) << "seed " << seed;
    }
}

TEST(BufferedStream, ReportsASourceThatRefusesTheBlock)
{
    char block[100];
    auto source = make(new FMemoryStream);
    source->constructOnMemory(block, sizeof block);   // cannot grow past 100 bytes
    auto buffered = make(new FBufferedStream(source.get(), 64, true));
    const std::string data = pattern(100, 3);
    EXPECT_EQ(buffered->write(data.data(), 50), 50);
    EXPECT_EQ(buffered->write(data.data(), 50), 50);   // the first block reaches the source
    EXPECT_FALSE(buffered->flushBlock()) << "the second whole block does not fit";
    EXPECT_FALSE(buffered->isValid());
    EXPECT_EQ(buffered->write(data.data(), 1), -1);
}

TEST(BlockStreamReader, ServesSmallSeeksFromItsBuffer)
{
    const std::string data = pattern(10000, 4);
    auto source = make(new FMemoryStream);
    ASSERT_EQ(source->write(data.data(), 10000), 10000);
    source->rewind();
    auto reader = make(new FBlockStreamReader(source.get(), 256));
    char small[10];
    ASSERT_EQ(reader->read(small, 10), 10);
    EXPECT_EQ(source->tell(), 256);
    ASSERT_EQ(reader->seek(-10, FEndianStream::kSeekCurrent), 0);
    EXPECT_EQ(source->tell(), 256) << "served from the buffer";
    ASSERT_EQ(reader->read(small, 10), 10);
    EXPECT_EQ(std::string(small, 10), data.substr(0, 10));

    // A large read goes past the buffer; seeking back over it must not use stale bytes.
    std::string large(1000, '\0');
    ASSERT_EQ(reader->read(large.data(), 1000), 1000);
    EXPECT_EQ(large, data.substr(10, 1000));
    ASSERT_EQ(reader->seek(-5, FEndianStream::kSeekCurrent), 1005);
    ASSERT_EQ(reader->read(small, 10), 10);
    EXPECT_EQ(std::string(small, 10), data.substr(1005, 10));
    EXPECT_EQ(reader->seek(0, FEndianStream::kSeekEnd), -1);
    EXPECT_EQ(reader->write("x", 1), 0);

    ASSERT_EQ(reader->seek(9995, FEndianStream::kSeekSet), 9995);
    EXPECT_EQ(reader->read(small, 10), 5);
    EXPECT_EQ(reader->read(small, 10), 0);
}

}  // namespace bufferedstream_test
