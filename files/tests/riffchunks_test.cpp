#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/stream/frifffile.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/tests/tempfolder.h"

namespace riffchunks_test {

namespace {

// Keeps only a position, so that a file can appear to grow past 4 GiB without the bytes.
class SparseStream : public FStream {
public:
    int64_t read(void*, int64_t) override { return 0; }
    int64_t write(const void*, int64_t count) override
    {
        m_position += count;
        m_end = std::max(m_end, m_position);
        return count;
    }
    int64_t seek(int64_t offset, int32_t mode) override
    {
        m_position = (mode == kSeekSet ? 0 : mode == kSeekCurrent ? m_position : m_end) + offset;
        m_end = std::max(m_end, m_position);
        return m_position;
    }
    int64_t tell() override { return m_position; }
    void rewind() override { m_position = 0; }

private:
    int64_t m_position = 0;
    int64_t m_end = 0;
};

constexpr int32_t kForm = riffFourCC('T', 'E', 'S', 'T');
constexpr int32_t kData = riffFourCC('D', 'A', 'T', 'A');
constexpr int32_t kList = riffFourCC('L', 'I', 'S', 'T');
constexpr int32_t kKind = riffFourCC('K', 'I', 'N', 'D');

std::vector<uint8_t> bytesOf(const FMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

// Parses the chunk structure independently of our reader.
const char* const kStructParser = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
riff, size, form = struct.unpack_from('>4sI4s', data, 0)
out = ['%s %d %s %d' % (riff.decode(), size, form.decode(), len(data))]
pos = 12
while pos < len(data):
    cid, length = struct.unpack_from('>4sI', data, pos)
    out.append('%s %d' % (cid.decode(), length))
    pos += 8 + length
print(';'.join(out))
)";

} // namespace

TEST(RiffChunks, TenByteChunkGivesFileSizeEighteenReadByStruct)
{
    FMemoryStream stream;
    FRiffFile riff(&stream);
    ASSERT_TRUE(riff.beginFile(kForm, 0));
    ASSERT_TRUE(riff.beginChunk(kData, 0));
    const char payload[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ASSERT_EQ(stream.write(payload, 10), 10);
    ASSERT_TRUE(riff.endChunk());
    ASSERT_TRUE(riff.endFile());
    const auto bytes = bytesOf(stream);
    ASSERT_EQ(bytes.size(), 30u);

    int32_t form = 0;
    uint32_t size = 0;
    ASSERT_TRUE(riff.readFileHeader(form, size));
    EXPECT_EQ(form, kForm);
    EXPECT_EQ(size, 18u);
    int32_t id = 0;
    uint32_t length = 0;
    ASSERT_TRUE(riff.readChunkHeader(id, length));
    EXPECT_EQ(id, kData);
    EXPECT_EQ(length, 10u);

    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempFolder temp;
    const std::string script = temp.file("parse.py");
    const std::string data = temp.file("file.riff");
    std::ofstream(script) << kStructParser;
    std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string output;
    if (FILE* pipe = popen(("/usr/bin/python3 " + script + " " + data).c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << output;
    }
    EXPECT_EQ(output, "RIFF 18 TEST 30;DATA 10\n");
}

TEST(RiffChunks, TypedChunkLengthExcludesItsTypeWord)
{
    FMemoryStream stream;
    FRiffFile riff(&stream);
    ASSERT_TRUE(riff.beginFile(kForm, 0));
    ASSERT_TRUE(riff.beginTypedChunk(kList, kKind, 0));
    const uint8_t payload[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(stream.write(payload, 6), 6);
    ASSERT_TRUE(riff.endTypedChunk());
    EXPECT_FALSE(riff.endTypedChunk());
    ASSERT_TRUE(riff.endFile());
    EXPECT_EQ(stream.getSize(), 12 + 12 + 6);

    int32_t form = 0;
    uint32_t size = 0;
    ASSERT_TRUE(riff.readFileHeader(form, size));
    EXPECT_EQ(size, 18u);
    int32_t id = 0;
    uint32_t length = 0;
    int32_t type = 0;
    ASSERT_TRUE(riff.readTypedChunkHeader(id, length, type));
    EXPECT_EQ(id, kList);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(type, kKind);
}

TEST(RiffChunks, ForeignOrShortFilesFailWithZeroOutputs)
{
    const std::vector<std::vector<uint8_t>> cases = {
        {'R', 'I', 'F', 'X', 0, 0, 0, 4, 'T', 'E', 'S', 'T'},
        {'R', 'I', 'F', 'F', 0, 0},
        {},
    };
    for (const auto& bytes : cases) {
        FMemoryStream stream;
        if (!bytes.empty()) {
            ASSERT_EQ(stream.write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
        }
        FRiffFile riff(&stream);
        int32_t form = 7;
        uint32_t size = 7;
        EXPECT_FALSE(riff.readFileHeader(form, size)) << bytes.size();
        EXPECT_EQ(form, 0);
        if (bytes.size() < 8) {
            EXPECT_EQ(size, 0u);
        }
    }
    FMemoryStream stream;
    FRiffFile riff(&stream);
    int32_t id = 1, type = 1;
    uint32_t length = 1;
    EXPECT_FALSE(riff.readTypedChunkHeader(id, length, type));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(type, 0);
}

TEST(RiffChunks, FilesAndChunksOfFourGibibytesAreRefused)
{
    SparseStream stream;
    FRiffFile riff(&stream);
    ASSERT_TRUE(riff.beginFile(kForm, 0));
    ASSERT_TRUE(riff.beginTypedChunk(kList, kKind, 0));
    ASSERT_EQ(stream.seek(int64_t(1) << 32, FEndianStream::kSeekCurrent), (int64_t(1) << 32) + 24);
    EXPECT_FALSE(riff.endTypedChunk());
    EXPECT_FALSE(riff.endFile());
    EXPECT_FALSE(riff.beginChunk(kData, 0));
}

} // namespace riffchunks_test
