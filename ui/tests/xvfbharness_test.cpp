// The shared xwd reader on dumps made here: the pixel size comes from the bits per pixel and rows
// step by the line length, whatever padding the server keeps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xvfbharness.h"

namespace xvfbharness_test {

struct XwdLayout {
    uint32_t bitsPerPixel;
    uint32_t bytesPerLine;
    uint32_t byteOrder;   // 0 least significant byte first
    uint32_t colors;
};

void putBe32(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = char(uint8_t(value >> (24 - 8 * i)));
}

// A 3 x 2 dump whose pixel at (x, y) is 0x10 * (y * 3 + x + 1) in each channel, padding bytes 0xee;
// lines too short for their pixels overlap, and the file ends with the last line.
std::string makeXwd(const XwdLayout& layout, int32_t width = 3, int32_t height = 2)
{
    const size_t header = 100;
    std::string bytes(header + size_t{layout.colors} * 12 + size_t{layout.bytesPerLine} * size_t(height), char(0xee));
    for (size_t i = 0; i < header; ++i)
        bytes[i] = 0;
    putBe32(bytes, 0, header);
    putBe32(bytes, 16, uint32_t(width));
    putBe32(bytes, 20, uint32_t(height));
    putBe32(bytes, 28, layout.byteOrder);
    putBe32(bytes, 44, layout.bitsPerPixel);
    putBe32(bytes, 48, layout.bytesPerLine);
    putBe32(bytes, 76, layout.colors);
    const size_t pixelBytes = layout.bitsPerPixel / 8;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t level = uint8_t(0x10 * (y * width + x + 1));
            const uint32_t value = uint32_t(level) << 16 | uint32_t(level) << 8 | level;
            const size_t at = header + size_t{layout.colors} * 12 + size_t(y) * layout.bytesPerLine + size_t(x) * pixelBytes;
            for (size_t i = 0; i < pixelBytes && at + i < bytes.size(); ++i) {
                const size_t shift = layout.byteOrder == 0 ? 8 * i : 8 * (pixelBytes - 1 - i);
                bytes[at + i] = char(uint8_t(value >> shift));
            }
        }
    return bytes;
}

class XvfbHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ws-xvfbharness-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string write(const std::string& bytes)
    {
        const std::string path = m_folder + "/dump.xwd";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    std::string m_folder;
};

TEST_F(XvfbHarness, ReadsPixelsOfEverySizeAndOrderSteppingRowsByTheLineLength)
{
    const XwdLayout layouts[] = {
        {32, 12, 0, 0},   // packed
        {32, 16, 1, 2},   // padded lines, most significant byte first, a colour table
        {24, 12, 0, 0},   // three-byte pixels on the four-byte line length
        {24, 9, 1, 0},    // three-byte pixels packed
    };
    for (const XwdLayout& layout : layouts) {
        SCOPED_TRACE(testing::Message() << layout.bitsPerPixel << " bits, " << layout.bytesPerLine << " per line");
        const std::optional<xvfbharness::Dump> dump = xvfbharness::readXwd(write(makeXwd(layout)));
        ASSERT_TRUE(dump);
        EXPECT_EQ(dump->width, 3);
        EXPECT_EQ(dump->height, 2);
        const std::vector<uint32_t> expected = {0xff101010u, 0xff202020u, 0xff303030u,
                                                0xff404040u, 0xff505050u, 0xff606060u};
        EXPECT_EQ(dump->pixels, expected);
    }
}

TEST_F(XvfbHarness, RefusesDumpsItCannotRead)
{
    std::string truncated = makeXwd({32, 12, 0, 0});
    truncated.resize(truncated.size() - 1);
    const std::string shortLines = makeXwd({32, 8, 0, 0});
    const std::string sixteenBits = makeXwd({16, 6, 0, 0});
    const std::string empty = makeXwd({32, 0, 0, 0}, 0, 0);
    for (const std::string& bytes : {truncated, shortLines, sixteenBits, empty})
        EXPECT_FALSE(xvfbharness::readXwd(write(bytes))) << bytes.size() << " bytes";
    EXPECT_FALSE(xvfbharness::readXwd(m_folder + "/missing.xwd"));
}

TEST_F(XvfbHarness, CountsDifferingPixelsOutsideTheSkippedRectangle)
{
    platform::Surface image;
    ASSERT_TRUE(image.resize(4, 3));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            image.row(y)[x] = platform::rgb(1, 2, 3);
    xvfbharness::Dump dump = xvfbharness::copyOf(image);
    EXPECT_EQ(xvfbharness::differing(image, dump), 0);
    dump.pixels[0] = 0xff000000u;
    dump.pixels[11] = 0xff000000u;
    EXPECT_EQ(xvfbharness::differing(image, dump), 2);
    EXPECT_EQ(xvfbharness::differing(image, dump, platform::Rect{0, 0, 1, 1}), 1);
    EXPECT_EQ(xvfbharness::differing(xvfbharness::copyOf(image), dump), 2);
    dump.width = 3;
    EXPECT_EQ(xvfbharness::differing(image, dump), -1);
}

} // namespace xvfbharness_test
