// The drawing values' object-archive records, read back by an independent struct decoder in Python:
// field order, widths and byte order as stored, and a version-1 brush made by that decoder read by
// ours.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/upen.h"
#include "foundation/graphics/upolygon.h"
#include "foundation/graphics/urect.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmbuffer.h"
#include "platform/tests/tempfolder.h"

namespace views_archive_test {

constexpr const char* kPython = "/usr/bin/python3";
const std::string kDecoder = std::string(WS_TEST_DATA) + "/views_archive.py";

class ArchiveDecoder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kPython))
            GTEST_SKIP() << "python3 is not installed";
    }

    // The archive holding the one object, as a file.
    std::string written(CmObject& object, const char* name)
    {
        FMemoryStream stream;
        FObjectArchive archive(&stream, true);
        EXPECT_TRUE(archive.writeObject(&object));
        const std::string path = m_temp.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.getData()), std::streamsize(stream.getSize()));
        return path;
    }

    std::string python(const std::string& arguments)
    {
        std::string output;
        const std::string command = std::string(kPython) + " " + kDecoder + " " + arguments;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[1024];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
        }
        return output;
    }

    std::string decoded(CmObject& object, const char* kind)
    {
        return python(std::string("decode ") + kind + " " + written(object, kind));
    }

    TempFolder m_temp;
};

std::string colorText(const UColor& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "red %04X green %04X blue %04X", c.red, c.green, c.blue);
    return text;
}

TEST_F(ArchiveDecoder, RectanglesAndColoursKeepTheirFieldOrder)
{
    URect rect(-3, 7, 1 << 20, -9);
    EXPECT_EQ(decoded(rect, "rect"), "left -3 top 7 right 1048576 bottom -9\n");
    UColor color;
    color.red = 0x1234;
    color.green = 0xBEEF;
    color.blue = 0x0A0B;
    EXPECT_EQ(decoded(color, "color"), colorText(color) + "\n");
}

TEST_F(ArchiveDecoder, BrushesOfBothVersionsAndPens)
{
    UBrush brush(UColor::UColorWithRGB(0x203040));
    brush.mode = 3;
    brush.pattern = -2;
    brush.alpha = 0.25f;
    brush.antialias = 1;
    const std::string v2 = written(brush, "brush");
    EXPECT_EQ(python("decode brush " + v2),
              "v2 " + colorText(brush.color) + " mode 3 pattern -2 alpha 0.25 antialias 1\n");

    const std::string v1 = m_temp.file("brush1");
    (void)python("brush-v1 " + v2 + " " + v1);
    EXPECT_EQ(python("decode brush " + v1),
              "v1 " + colorText(brush.color) + " mode 3 pattern -2 alpha 0.25\n");
    std::ifstream in(v1, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    FMemoryStream stream;
    stream.constructOnMemory(const_cast<char*>(data.data()), int32_t(data.size()));
    FObjectArchive reader(&stream, false);
    const auto read = reader.readObject("UBrush");
    ASSERT_NE(read.get(), nullptr);
    const auto* back = static_cast<const UBrush*>(read.get());
    EXPECT_TRUE(back->color.equals(brush.color));
    EXPECT_EQ(back->mode, 3);
    EXPECT_EQ(back->pattern, -2);
    EXPECT_EQ(back->alpha, 0.25f);
    EXPECT_EQ(back->antialias, 0);

    UPen pen(UColor::UColorWithRGB(0x0000ff));
    pen.drawMode = UPen::kNotXor;
    pen.lineStyle = 1;
    pen.width = 70000;
    pen.factor = 1.5f;
    pen.flag = 1;
    EXPECT_EQ(decoded(pen, "pen"), colorText(pen.color) + " mode 2 style 1 width 70000 factor 1.5 flag 1\n");
}

TEST_F(ArchiveDecoder, PolygonsAndBuffersStoreTheirCountsBeforeTheirContent)
{
    UPolygon polygon;
    polygon.moveTo({1, -2});
    polygon.lineTo({300000, 4});
    polygon.lineTo({-5, 6});
    EXPECT_EQ(decoded(polygon, "polygon"), "count 6 values 1 -2 300000 4 -5 6\n");
    UPolygon empty;
    EXPECT_EQ(decoded(empty, "polygon"), "count 0 values \n");

    CmBuffer buffer(16u, uint8_t(0xAA));
    const uint8_t head[] = {0x01, 0x02, 0xFF};
    ASSERT_TRUE(buffer.getBuffer().setLength(0));
    ASSERT_TRUE(buffer.getBuffer().append(head, 3));
    EXPECT_EQ(decoded(buffer, "buffer"), "capacity 16 length 3 bytes 0102ff\n");
}

} // namespace views_archive_test
