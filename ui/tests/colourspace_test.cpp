// The colour space on true-colour and palette displays, and 8-bit images mapped onto the palette,
// including pixel values that lie past the image's own colour table.

#include <gtest/gtest.h>

#include <vector>

#include "ui/colour/ucolorspace.h"

namespace colourspace_test {

struct TableRestorer {
    ~TableRestorer() { UColor::resetTable(); }
};

TEST(ColourSpace, TrueColourDisplaysHaveNoPalette)
{
    const struct {
        int32_t bits;
        int32_t count;
    } cases[] = {{32, -1}, {24, 1 << 24}, {16, 65536}};
    for (const auto& c : cases) {
        UColorSpace space(c.bits);
        EXPECT_EQ(space.getPalette(), nullptr) << c.bits;
        EXPECT_EQ(space.getColorCount(), c.count) << c.bits;
        EXPECT_EQ(space.getBitsPerPixel(), c.bits);
        EXPECT_EQ(UColorSpace::instance(), &space);
        EXPECT_TRUE(space.mapDibToPalette(std::vector<uint8_t>(1100, 0)).empty());
    }
    EXPECT_EQ(UColorSpace::instance(), nullptr);
}

// A 4 x 2 image whose table has `tableSize` entries; pixels as given.
std::vector<uint8_t> makeDib(uint32_t tableSize, const std::vector<uint32_t>& table, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> dib(40 + tableSize * 4, 0);
    auto put = [&dib](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, 40), put(4, 4), put(8, 2);
    dib[12] = 1, dib[14] = 8;
    put(32, tableSize);
    for (size_t i = 0; i < table.size(); ++i)
        put(40 + i * 4, table[i]);
    dib.insert(dib.end(), pixels.begin(), pixels.end());
    return dib;
}

TEST(ColourSpace, PaletteDisplayMapsImagesAndClampsStrayPixels)
{
    TableRestorer restorer;
    UColorSpace space(8, 256);
    ASSERT_NE(space.getPalette(), nullptr);
    EXPECT_EQ(space.getColorCount(), 256);
    EXPECT_EQ(space.getBitsPerPixel(), 0);
    EXPECT_EQ(UColor::getTableNative(0) & 0xff000000u, 0x01000000u) << "the table now holds palette indexes";

    // Table entries as B, G, R, 0 words: red (reserved 249), a new colour, pure white (255).
    const uint32_t red = 0x00ff0000, fresh = 0x00123456, white = 0x00ffffff;
    const auto dib = makeDib(3, {red, fresh, white}, {0, 1, 2, 200, 2, 1, 0, 255});
    const auto out = space.mapDibToPalette(dib);
    ASSERT_EQ(out.size(), 40u + 256 * 4 + 8);
    const uint8_t* pixels = out.data() + 40 + 256 * 4;
    const int32_t freshIndex = space.getPalette()->indexOf(UColor::UColorWithRGB(0x123456));
    ASSERT_GE(freshIndex, UPalette::kFirstFree);
    const std::vector<uint8_t> expected = {249, uint8_t(freshIndex), 255, 249, 255, uint8_t(freshIndex), 249, 249};
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), expected) << "values 200 and 255 count as entry 0";
    EXPECT_EQ(out[40 + 2 * 7], 7) << "the table holds 16-bit indexes";
    EXPECT_EQ(out[32] | out[33] << 8, 256);
}

TEST(ColourSpace, MalformedImagesAreRefused)
{
    TableRestorer restorer;
    UColorSpace space(8, 256);
    auto good = makeDib(2, {0, 0xffffff}, std::vector<uint8_t>(8, 1));
    ASSERT_FALSE(space.mapDibToPalette(good).empty());
    auto cut = good;
    cut.resize(cut.size() - 1);
    auto wide = good;
    wide[14] = 24;
    auto bigTable = good;
    bigTable[33] = 0x10;
    for (const auto* dib : {&cut, &wide, &bigTable})
        EXPECT_TRUE(space.mapDibToPalette(*dib).empty());
}

TEST(ColourSpace, PaletteFallsBackToNearestWhenFull)
{
    UPalette palette;
    palette.setEntry(UColor::UColorWithRGB(0x000000), 0, 1);
    palette.setEntry(UColor::UColorWithRGB(0xf0f0f0), 255, 1);
    for (int32_t i = UPalette::kFirstFree; i <= UPalette::kLastFree; ++i)
        EXPECT_EQ(palette.indexFor(UColor::UColorWithRGB(0x010000u * uint32_t(i))), i);
    EXPECT_EQ(palette.indexFor(UColor::UColorWithRGB(0x0000ee)), 0) << "nearest by channel sums";
    EXPECT_EQ(palette.indexFor(UColor::UColorWithRGB(0x00f0ff)), 255);
    EXPECT_EQ(palette.indexOf(UColor::UColorWithRGB(0x123456)), -1);
}

} // namespace colourspace_test
