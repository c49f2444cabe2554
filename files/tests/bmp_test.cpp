#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/image/ubitmapfilehandler.h"
#include "files/image/udibitmap.h"
#include "files/image/udibpalette.h"
#include "files/image/ugraphicformat.h"
#include "foundation/stream/fmemorystream.h"

namespace bmp_test {

namespace {

struct Released {
    void operator()(CmObject* object) const { if (object) object->release(); }
};

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        b.push_back(uint8_t(value >> (8 * i)));
}

// A BMP file as a writer outside this program would lay it out.
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t tableEntries = 0; // entries actually present
    int32_t extraGap = 0;      // bytes between the table and the pixels
    int64_t pixelBytes = -1;   // -1: stride x height
    uint8_t pixelFill = 0;
};

Bytes makeBmp(const BmpSpec& s)
{
    const uint32_t entrySize = s.headerSize == 12 ? 3 : 4;
    const uint32_t offset = 14 + s.headerSize + s.tableEntries * entrySize + uint32_t(s.extraGap);
    const int64_t rows = s.height < 0 ? -int64_t(s.height) : s.height;
    const int64_t pixels = s.pixelBytes >= 0 ? s.pixelBytes : UDIBitmap::rowStride(s.width, s.bitCount) * rows;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put(b, uint32_t(offset + pixels), 4);
    put(b, 0, 4);
    put(b, offset, 4);
    put(b, s.headerSize, 4);
    if (s.headerSize == 12) {
        put(b, uint32_t(s.width), 2);
        put(b, uint32_t(s.height), 2);
        put(b, 1, 2);
        put(b, s.bitCount, 2);
    } else {
        put(b, uint32_t(s.width), 4);
        put(b, uint32_t(s.height), 4);
        put(b, 1, 2);
        put(b, s.bitCount, 2);
        put(b, s.compression, 4);
        put(b, 0, 4);
        put(b, 2835, 4);
        put(b, 2835, 4);
        put(b, s.colorsUsed, 4);
        put(b, 0, 4);
        b.resize(14 + s.headerSize, 0);
    }
    for (uint32_t i = 0; i < s.tableEntries; ++i) {
        b.push_back(uint8_t(i));      // blue
        b.push_back(uint8_t(i * 2));  // green
        b.push_back(uint8_t(i * 3));  // red
        if (entrySize == 4)
            b.push_back(0);
    }
    b.resize(b.size() + size_t(s.extraGap), 0xEE);
    b.resize(b.size() + size_t(pixels), s.pixelFill);
    return b;
}

struct ReadResult {
    bool ok;
    std::string error;
};

ReadResult readBmp(const Bytes& bytes, UDIBitmap& bitmap, int32_t flags = 0, UGraphicFormat* format = nullptr)
{
    FMemoryStream stream;
    if (!bytes.empty()) {
        EXPECT_EQ(stream.write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    }
    stream.rewind();
    UBitmapFileHandler handler;
    const bool ok = handler.readBitmap(bitmap, stream, 24, flags, format);
    return {ok, handler.getErrorText().getText() ? handler.getErrorText().getText() : ""};
}

std::string runFile(const std::string& path)
{
    std::string output;
    FILE* pipe = popen(("file -b '" + path + "'").c_str(), "r");
    if (!pipe)
        return output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        output += line;
    pclose(pipe);
    return output;
}

} // namespace

TEST(BmpRead, ReadsPaletteSizesFromTheHeader)
{
    struct Case {
        uint32_t headerSize;
        uint32_t colorsUsed;
        uint32_t entries;
        int32_t expectedColors;
    };
    const Case cases[] = {
        {40, 0, 16, 16}, {40, 3, 3, 3}, {64, 3, 3, 3}, {12, 0, 16, 16},
    };
    for (const auto& c : cases) {
        BmpSpec spec;
        spec.headerSize = c.headerSize;
        spec.bitCount = 4;
        spec.width = 9; // stride 8
        spec.colorsUsed = c.colorsUsed;
        spec.tableEntries = c.entries;
        spec.pixelFill = 0x12;
        UDIBitmap bitmap;
        const auto result = readBmp(makeBmp(spec), bitmap);
        ASSERT_TRUE(result.ok) << c.headerSize << "/" << c.colorsUsed << ": " << result.error;
        EXPECT_EQ(bitmap.getColorCount(), c.expectedColors);
        EXPECT_EQ(bitmap.getRowStride(), 8);
        // The pixels start where the offset says, right after the shortened table.
        EXPECT_EQ(bitmap.getMemoryRow(0)[0], 0x12);
        EXPECT_EQ(bitmap.getColorTable()[2], 0x060402u);
    }
}

TEST(BmpRead, SkipsTheGapBeforeThePixels)
{
    BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.extraGap = 10;
    spec.pixelFill = 0x42;
    UDIBitmap bitmap;
    ASSERT_TRUE(readBmp(makeBmp(spec), bitmap).ok);
    EXPECT_EQ(bitmap.getPixelArgb(0, 0), 0xFF424242u);
}

TEST(BmpRead, ReadsBottomUpAndTopDownRows)
{
    for (const int32_t height : {2, -2}) {
        BmpSpec spec;
        spec.width = 1;
        spec.height = height;
        Bytes bytes = makeBmp(spec);
        const size_t pixels = bytes.size() - 8;
        bytes[pixels] = 0x11;     // first row in the file
        bytes[pixels + 4] = 0x22; // second row
        UDIBitmap bitmap;
        ASSERT_TRUE(readBmp(bytes, bitmap).ok) << height;
        EXPECT_EQ(bitmap.getSize(), (UPoint{1, 2}));
        const uint32_t top = bitmap.getPixelArgb(0, 0) & 0xFF;
        EXPECT_EQ(top, height > 0 ? 0x22u : 0x11u) << height;
    }
}

TEST(BmpRead, FormatQueryLeavesTheBitmapAlone)
{
    BmpSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bitCount = 8;
    spec.tableEntries = 256;
    UDIBitmap bitmap;
    UGraphicFormat format;
    ASSERT_TRUE(readBmp(makeBmp(spec), bitmap, UGraphicFileHandler::kFormatOnly, &format).ok);
    EXPECT_FALSE(bitmap.hasPixels());
    EXPECT_EQ(bitmap.getSize(), (UPoint{1, 1}));
    EXPECT_EQ(format.size, (UPoint{5, 3}));
    EXPECT_EQ(format.depth, 8);
    EXPECT_EQ(format.colorKind, UGraphicFormat::kIndexed);
    EXPECT_EQ(format.horizontalResolution, 2835);
}

TEST(BmpRead, RefusesBadFiles)
{
    struct Case {
        const char* what;
        BmpSpec spec;
        const char* error;
    };
    auto spec = [](auto change) {
        BmpSpec s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"108-byte header", spec([](BmpSpec& s) { s.headerSize = 108; }), "Invalid info header size!"},
        {"124-byte header", spec([](BmpSpec& s) { s.headerSize = 124; }), "Invalid info header size!"},
        {"compressed", spec([](BmpSpec& s) { s.compression = 1; }), "Bitmap decompression not supported!"},
        {"2 bits", spec([](BmpSpec& s) { s.bitCount = 2; s.tableEntries = 4; }), "Bit depth not supported!"},
        {"zero width", spec([](BmpSpec& s) { s.width = 0; }), "Invalid bitmap size!"},
        {"zero height", spec([](BmpSpec& s) { s.height = 0; }), "Invalid bitmap size!"},
        {"negative width", spec([](BmpSpec& s) { s.width = -4; s.pixelBytes = 0; }), "Invalid bitmap size!"},
        {"above 2^28 pixels", spec([](BmpSpec& s) { s.width = 1 << 14; s.height = (1 << 14) + 1; s.pixelBytes = 16; }),
         "Bitmap too large!"},
        {"huge top-down", spec([](BmpSpec& s) { s.width = 1 << 20; s.height = -(1 << 20); s.pixelBytes = 16; }),
         "Bitmap too large!"},
        {"colours above 2^bitcount", spec([](BmpSpec& s) { s.bitCount = 4; s.colorsUsed = 17; s.tableEntries = 17; }),
         "Invalid number of colors!"},
        {"colours far above", spec([](BmpSpec& s) { s.bitCount = 8; s.colorsUsed = 0x7FFFFFFF; }),
         "Invalid number of colors!"},
        {"pixels past the end", spec([](BmpSpec& s) { s.width = 100; s.height = 100; s.pixelBytes = 300 * 99; }),
         "Pixel data past the end of the file!"},
        {"16-bit pixels past the end", spec([](BmpSpec& s) { s.bitCount = 16; s.width = 4000; s.height = 4000; s.pixelBytes = 8; }),
         "Pixel data past the end of the file!"},
    };
    for (const auto& c : cases) {
        UDIBitmap bitmap;
        const auto result = readBmp(makeBmp(c.spec), bitmap);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_FALSE(bitmap.hasPixels()) << c.what;
    }
    UDIBitmap bitmap;
    EXPECT_EQ(readBmp(Bytes{'P', 'K', 3, 4}, bitmap).error, "'BM' signature not found!");
}

TEST(BmpRead, RefusesEveryTruncation)
{
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitCount = 8;
    spec.colorsUsed = 5;
    spec.tableEntries = 5;
    const Bytes good = makeBmp(spec);
    UDIBitmap whole;
    ASSERT_TRUE(readBmp(good, whole).ok);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        UDIBitmap bitmap;
        EXPECT_FALSE(readBmp(Bytes(good.begin(), good.begin() + long(cut)), bitmap).ok) << "cut at " << cut;
    }
}

TEST(BmpWrite, RoundTripsDepthsAndPalettes)
{
    UDibPalette palette(4);
    palette.setEntry(1, 0x00102030);
    palette.setEntry(3, 0x00FFFFFF);
    UDIBitmap indexed(UPoint{5, 3}, 8, &palette);
    indexed.getMemoryRow(2)[4] = 3;
    indexed.getMemoryRow(0)[0] = 1;

    UDIBitmap alpha(UPoint{2, 2}, 32, nullptr);
    (void)alpha.fill(UColor::fromRgb8(200, 100, 50));

    struct Case { const UDIBitmap* bitmap; int32_t depth; };
    for (const Case& c : {Case{&indexed, 8}, Case{&alpha, 24}}) {
        FMemoryStream stream;
        UBitmapFileHandler handler;
        ASSERT_TRUE(handler.writeBitmap(*c.bitmap, stream, 0));
        stream.rewind();
        UDIBitmap back;
        ASSERT_TRUE(handler.readBitmap(back, stream, 24, 0, nullptr)) << handler.getErrorText().getText();
        EXPECT_EQ(back.getDepth(), c.depth);
        ASSERT_EQ(back.getSize(), c.bitmap->getSize());
        for (int32_t y = 0; y < back.getHeight(); ++y)
            for (int32_t x = 0; x < back.getWidth(); ++x)
                EXPECT_EQ(back.getPixelArgb(x, y), c.bitmap->getPixelArgb(x, y)) << x << "," << y;
    }
    UDIBitmap back;
    FMemoryStream stream;
    UBitmapFileHandler handler;
    ASSERT_TRUE(handler.writeBitmap(indexed, stream, 0));
    stream.rewind();
    ASSERT_TRUE(handler.readBitmap(back, stream, 24, 0, nullptr));
    EXPECT_EQ(back.getColorTable(), indexed.getColorTable());
}

TEST(BmpWrite, FileRecognisesWrittenBitmaps)
{
    UDibPalette palette(2);
    palette.setEntry(1, 0x00FFFFFF);
    UDIBitmap mono(UPoint{33, 7}, 1, &palette);
    UDIBitmap direct(UPoint{17, 9}, 24, nullptr);
    UDIBitmap alpha(UPoint{4, 5}, 32, nullptr);
    struct Case { const UDIBitmap* bitmap; const char* expected; };
    const Case cases[] = {
        {&mono, "33 x 7 x 1"},
        {&direct, "17 x 9 x 24"},
        {&alpha, "4 x 5 x 24"},
    };
    char folder[] = "/tmp/bmptestXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const auto& c : cases) {
        FMemoryStream stream;
        UBitmapFileHandler handler;
        ASSERT_TRUE(handler.writeBitmap(*c.bitmap, stream, 0));
        const std::string path = std::string(folder) + "/picture.bmp";
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(stream.getData(), 1, size_t(stream.getSize()), out), size_t(stream.getSize()));
        ASSERT_EQ(std::fclose(out), 0);
        const std::string description = runFile(path);
        EXPECT_NE(description.find("PC bitmap"), std::string::npos) << description;
        EXPECT_NE(description.find(c.expected), std::string::npos) << description;
        std::remove(path.c_str());
    }
    rmdir(folder);
}

TEST(BmpWrite, ReportsWriteErrors)
{
    UDIBitmap bitmap(UPoint{64, 64}, 24, nullptr);
    // A stream over a small lent block cannot grow: every cut point fails, none reports success.
    for (const int32_t room : {10, 54, 100, 54 + 192 * 10}) {
        std::vector<uint8_t> block(size_t(room) + 1);
        FMemoryStream stream;
        stream.constructOnMemory(block.data(), room);
        UBitmapFileHandler handler;
        EXPECT_FALSE(handler.writeBitmap(bitmap, stream, 0)) << room;
        EXPECT_STREQ(handler.getErrorText().getText(), "The bitmap could not be written!");
    }
    UDIBitmap empty;
    FMemoryStream stream;
    UBitmapFileHandler handler;
    EXPECT_FALSE(handler.writeBitmap(empty, stream, 0));
}

}  // namespace bmp_test
