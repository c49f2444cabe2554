#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/image/ubitmapfilehandler.h"
#include "files/image/udibitmap.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/image/ugraphicformat.h"
#include "files/path/fnpath.h"
#include "files/ui/uresourceref.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/fdataresource.h"

namespace imagehandlers_test {

namespace {

bool listed(const std::vector<FFileType>& types, const char* extension)
{
    for (const auto& type : types)
        if (type.getDosExtension() && std::strcmp(type.getDosExtension(), extension) == 0)
            return true;
    return false;
}

class ReadOnlyHandler : public UGraphicFileHandler {
public:
    bool readBitmap(UDIBitmap&, FStream&, int32_t, int32_t, UGraphicFormat*) override { return false; }
};

UDIBitmap gradient(int32_t width, int32_t height)
{
    UDIBitmap bitmap(UPoint{width, height}, 24, nullptr);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = bitmap.getMemoryRow(row) + 3 * x;
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(row * 8);
            p[2] = 128;
        }
    return bitmap;
}

} // namespace

TEST(GraphicFileHandlers, ListTheReadableAndWritableTypes)
{
    const auto all = collectGraphicFileTypes(false);
    EXPECT_TRUE(listed(all, "bmp"));
    EXPECT_TRUE(listed(all, "png"));
    EXPECT_TRUE(listed(all, "jpg"));
    EXPECT_FALSE(listed(all, "*"));

    const FFileType readOnly("Read-only Picture", "ROPC", "ropc", "ropc", "image/x-ropc", nullptr);
    ASSERT_TRUE(registerGraphicFileHandler(readOnly, new ReadOnlyHandler));
    EXPECT_TRUE(listed(collectGraphicFileTypes(false), "ropc"));
    EXPECT_FALSE(listed(collectGraphicFileTypes(true), "ropc"));
    EXPECT_TRUE(listed(collectGraphicFileTypes(true), "bmp"));

    // A second handler for a known type is refused; the first stays.
    UGraphicFileHandler* first = findGraphicFileHandler(getBitmapFileType());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(registerGraphicFileHandler(getBitmapFileType(), new ReadOnlyHandler));
    EXPECT_EQ(findGraphicFileHandler(getBitmapFileType()), first);
}

TEST(GraphicFileHandlers, SaveWritesBmpWhenTheStreamHasNoHandler)
{
    registerBitmapFileHandler();
    FMemoryStream stream;
    stream.setFileType(FFileType("Text", "TEXT", "txt", "txt", "text/plain", nullptr));
    ASSERT_TRUE(saveBitmapToStream(gradient(3, 2), stream, 0));
    ASSERT_GE(stream.getSize(), 2);
    EXPECT_EQ(stream.getData()[0], 'B');
    EXPECT_EQ(stream.getData()[1], 'M');
}

TEST(GraphicFileHandlers, PngAndJpegRoundTripThroughFiles)
{
    char folder[] = "/tmp/imagehandlersXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const UDIBitmap source = gradient(20, 10);
    struct Case { const char* name; int32_t tolerance; };
    for (const Case& c : {Case{"picture.png", 0}, Case{"picture.jpg", 12}, Case{"picture.bmp", 0}}) {
        FNPath path(FPath::kFile);
        path.setSystemText(std::string(folder) + "/" + c.name, FPath::kFile);
        ASSERT_TRUE(saveBitmapToPath(source, path, 0)) << c.name;
        UDIBitmap back(path, 24);
        ASSERT_TRUE(back.hasPixels()) << c.name;
        ASSERT_EQ(back.getSize(), source.getSize()) << c.name;
        int32_t worst = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x)
                for (int shift = 0; shift < 24; shift += 8) {
                    const int32_t a = int32_t(back.getPixelArgb(x, y) >> shift) & 0xFF;
                    const int32_t b = int32_t(source.getPixelArgb(x, y) >> shift) & 0xFF;
                    worst = std::max(worst, std::abs(a - b));
                }
        EXPECT_LE(worst, c.tolerance) << c.name;
        std::remove(path.getSystemText().c_str());
    }
    rmdir(folder);
}

TEST(GraphicFileHandlers, PngKeepsAlpha)
{
    UDIBitmap source(UPoint{2, 1}, 32, nullptr);
    const uint8_t pixels[8] = {0, 0, 255, 255, 40, 80, 120, 128}; // opaque red, half-covered colour
    std::memcpy(source.getPixels(), pixels, 8);
    FMemoryStream stream;
    stream.setFileType(*[] {
        registerBitmapFileHandler();
        static FFileType png("PNG", nullptr, "png", "png", "image/png", nullptr);
        return &png;
    }());
    ASSERT_TRUE(saveBitmapToStream(source, stream, 0));
    stream.rewind();
    UDIBitmap back(stream, 24);
    ASSERT_EQ(back.getDepth(), 32);
    EXPECT_EQ(back.getPixelArgb(0, 0), 0xFFFF0000u);
    EXPECT_EQ(back.getPixelArgb(1, 0) >> 24, 128u);
    // Premultiplied again after the round trip, within rounding.
    EXPECT_NEAR(double(back.getPixelArgb(1, 0) & 0xFF), 40.0, 1.0);
}

TEST(GraphicFileHandlers, DamagedPicturesLeaveAnEmptyBitmap)
{
    registerBitmapFileHandler();
    const std::vector<std::vector<uint8_t>> damaged = {
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0x7F, 0xFF, 0xFF, 0xFF},
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'},
        {'B', 'M', 1},
        {},
    };
    for (const auto& bytes : damaged) {
        FMemoryStream stream;
        if (!bytes.empty()) {
            ASSERT_EQ(stream.write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
        }
        stream.rewind();
        UDIBitmap bitmap(stream, 24);
        EXPECT_FALSE(bitmap.hasPixels()) << bytes.size();
    }
}

TEST(ResourceRef, FindsShippedResourcesByNameAndNumber)
{
    UResourceRef byName(UResourceRef::kRawData, "TRANSLATION.xml");
    const FDataResource shipped("translation.xml");
    ASSERT_TRUE(shipped.exists());
    EXPECT_EQ(byName.getSize(), int32_t(shipped.getSize()));

    UResourceRef missing(UResourceRef::kRawData, "nothing.here");
    EXPECT_EQ(missing.getSize(), 0);
    EXPECT_EQ(missing.openStream(), nullptr);

    // Another module's table: numbers name "#n"; a cursor reference still opens raw data.
    static const uint8_t bytes[] = {'B', 'M', 0};
    const FBuiltinResource module[] = {{"#7", bytes, 2}, {nullptr, nullptr, 0}};
    UResourceRef cursor(UResourceRef::kCursor, 7, module);
    EXPECT_EQ(cursor.getSize(), 0);
    Orvantide::IPtr<FMemoryStream> stream = cursor.openStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSize(), 2);
    // The program's constant bytes are never written.
    const uint8_t x = 'X';
    EXPECT_EQ(stream->write(&x, 1), 0);
    EXPECT_EQ(bytes[0], 'B');
    UResourceRef numbered(UResourceRef::kRawData, 0x10007, module); // low 16 bits only
    EXPECT_EQ(numbered.getSize(), 2);
}

TEST(ResourceRef, LoadsBitmapsFromResources)
{
    FMemoryStream written;
    UBitmapFileHandler handler;
    ASSERT_TRUE(handler.writeBitmap(gradient(4, 3), written, 0));
    const FBuiltinResource module[] = {{"knob.bmp", written.getData(), uint32_t(written.getSize())},
                                       {nullptr, nullptr, 0}};
    UResourceRef knob(UResourceRef::kRawData, "knob.bmp", module);
    UDIBitmap bitmap(knob, 24);
    ASSERT_TRUE(bitmap.hasPixels());
    EXPECT_EQ(bitmap.getSize(), (UPoint{4, 3}));
    EXPECT_EQ(bitmap.getAlphaLevel(), 255);
    EXPECT_EQ(bitmap.getPixelArgb(1, 0), gradient(4, 3).getPixelArgb(1, 0));
}

}  // namespace imagehandlers_test
