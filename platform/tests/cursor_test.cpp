#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace cursor_test {

using namespace platform;

TEST(CursorMasks, EachMaskPairGivesItsPixel)
{
    // 16 × 2: row 0 holds the four combinations in pixels 0 to 3, pixel 15 tells the row padding
    // apart from the next row; row 1 is all transparent.
    const int32_t rowBytes = Cursor::maskRowBytes(16);
    ASSERT_EQ(rowBytes, 2);
    std::vector<uint8_t> andMask(size_t(rowBytes) * 2, 0xff);
    std::vector<uint8_t> xorMask(size_t(rowBytes) * 2, 0x00);
    // Pixel 0 AND 0 XOR 0, pixel 1 AND 0 XOR 1, pixel 2 AND 1 XOR 0, pixel 3 AND 1 XOR 1.
    andMask[0] = 0b00111111;
    xorMask[0] = 0b01010000;
    andMask[1] = 0b11111110;   // pixel 15 black
    std::string error;
    const auto cursor = Cursor::fromMasks(andMask.data(), xorMask.data(), 16, 2, {3, 1}, error);
    ASSERT_NE(cursor, nullptr) << error;
    const struct {
        Point at;
        CursorPixel pixel;
    } cases[] = {
        {{0, 0}, CursorPixel::Black},       {{1, 0}, CursorPixel::White},  {{2, 0}, CursorPixel::Transparent},
        {{3, 0}, CursorPixel::Inverted},    {{4, 0}, CursorPixel::Transparent}, {{15, 0}, CursorPixel::Black},
        {{0, 1}, CursorPixel::Transparent}, {{16, 0}, CursorPixel::Transparent}, {{-1, 0}, CursorPixel::Transparent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursor->pixel(c.at.x, c.at.y), c.pixel) << c.at.x << "," << c.at.y;
    EXPECT_EQ(cursor->hotSpot(), (Point{3, 1}));
    EXPECT_EQ(cursor->sdlData().size(), 4u);
}

TEST(CursorMasks, WindowsRowPaddingIsSkipped)
{
    // 24 pixels wide: three bytes of pixels and one of padding per row.
    const int32_t rowBytes = Cursor::maskRowBytes(24);
    ASSERT_EQ(rowBytes, 4);
    std::vector<uint8_t> andMask(size_t(rowBytes) * 2, 0xff);
    std::vector<uint8_t> xorMask(size_t(rowBytes) * 2, 0x00);
    andMask[3] = 0;   // padding of row 0: must not show up anywhere
    andMask[4] = 0x7f;   // row 1, pixel 0 black
    std::string error;
    const auto cursor = Cursor::fromMasks(andMask.data(), xorMask.data(), 24, 2, {0, 0}, error);
    ASSERT_NE(cursor, nullptr) << error;
    for (int32_t x = 0; x < 24; ++x)
        EXPECT_EQ(cursor->pixel(x, 0), CursorPixel::Transparent) << x;
    EXPECT_EQ(cursor->pixel(0, 1), CursorPixel::Black);
    EXPECT_EQ(cursor->pixel(1, 1), CursorPixel::Transparent);
}

TEST(CursorMasks, BadShapesAreRefused)
{
    const std::vector<uint8_t> mask(64 * 512, 0);
    const struct {
        int32_t width;
        int32_t height;
        Point hotSpot;
    } cases[] = {{0, 32, {0, 0}}, {12, 32, {0, 0}}, {264, 32, {0, 0}}, {32, 0, {0, 0}},
                 {32, 257, {0, 0}}, {32, 32, {32, 0}}, {32, 32, {0, -1}}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Cursor::fromMasks(mask.data(), mask.data(), c.width, c.height, c.hotSpot, error), nullptr)
            << c.width << "x" << c.height;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_EQ(Cursor::fromMasks(nullptr, mask.data(), 32, 32, {0, 0}, error), nullptr);
}

} // namespace cursor_test
