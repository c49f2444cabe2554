#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/text/fdataresource.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "ui/draw/ubitmapdevice.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/ubitmaploader.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/uskinbitmap.h"

namespace bitmaps_test {

using platform::Color;
using platform::rgb;

const Color kRed = rgb(200, 10, 20);
const Color kGreen = rgb(30, 180, 40);
const Color kBlue = rgb(20, 40, 220);
const Color kMagenta = rgb(255, 0, 255);   // the default transparent colour
const Color kBackground = rgb(90, 90, 90);

// A plain bitmap whose 32-bit picture holds the pixels, top row first.
Orvantide::IPtr<UBitmap> makeBitmap(int32_t w, int32_t h, const std::vector<Color>& pixels)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{w, h}));
    platform::PixelView view = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            view.row(y)[x] = pixels[size_t(y * w + x)];
    return bitmap;
}

platform::Surface filled(int32_t w, int32_t h, Color color)
{
    platform::Surface s(w, h);
    platform::fillRect(s, s.bounds(), color);
    return s;
}

// The straight value of a stored (premultiplied) pixel of a picture, top row first.
uint32_t storedPixel(const UDIBitmap& picture, int32_t x, int32_t y)
{
    return picture.getPixelArgb(x, y);
}

TEST(BitmapDrawing, ModesCopyDropOrGreyThePixels)
{
    // Row: red, magenta, green, blue; green is the bitmap's own transparent colour where a case says.
    struct Case {
        const char* what;
        int32_t mode;
        bool greenIsTransparent;
        bool drawn[4];   // false: the background stays
    };
    const Case cases[] = {
        {"4: opaque", 4, false, {true, true, true, true}},
        {"3: the scheme's colour dropped", 3, false, {true, false, true, true}},
        {"4 with a colour: that colour dropped", 4, true, {true, true, false, true}},
        {"3 with a colour: only that colour dropped", 3, true, {true, true, false, true}},
        {"5: every pixel greyed", 5, false, {true, true, true, true}},
        {"8: the scheme's colour vanishes", 8, false, {true, false, true, true}},
        {"8 with a colour: that colour vanishes", 8, true, {true, true, false, true}},
        {"0x10004: the high bits do not count", 0x10004, false, {true, true, true, true}},
    };
    const Color row[4] = {kRed, kMagenta, kGreen, kBlue};
    for (const Case& c : cases) {
        Orvantide::IPtr<UBitmap> bitmap = makeBitmap(4, 1, {kRed, kMagenta, kGreen, kBlue});
        if (c.greenIsTransparent)
            bitmap->setTransparentColor(UColor::fromEntry(kGreen & 0xFFFFFF));
        // Black, so that every greyed pixel differs from it after the blend.
        const Color background = rgb(0, 0, 0);
        platform::Surface surface = filled(8, 3, background);
        UBitmapDevice device(surface);
        ASSERT_TRUE(bitmap->draw(device, URect{0, 0, 4, 1}, URect{2, 1, 6, 2}, c.mode)) << c.what;
        const bool disabled = (c.mode & 0xFFFF) == 5 || (c.mode & 0xFFFF) == 8;
        for (int32_t x = 0; x < 4; ++x) {
            const Color got = surface.pixel(2 + x, 1);
            if (!c.drawn[x])
                EXPECT_EQ(got, background) << c.what << " pixel " << x;
            else if (!disabled)
                EXPECT_EQ(got, row[x]) << c.what << " pixel " << x;
            else {
                EXPECT_NE(got, background) << c.what << " pixel " << x;
                EXPECT_EQ((got >> 16) & 0xFF, got & 0xFF) << c.what << " grey " << x;
                EXPECT_EQ((got >> 8) & 0xFF, got & 0xFF) << c.what << " grey " << x;
            }
        }
        EXPECT_EQ(surface.pixel(1, 1), background) << c.what;
        EXPECT_EQ(surface.pixel(6, 1), background) << c.what;
    }
}

TEST(BitmapDrawing, UnequalSizesStretchAndAMissingPictureDrawsAnOutline)
{
    Orvantide::IPtr<UBitmap> bitmap = makeBitmap(2, 2, {kRed, kRed, kRed, kRed});
    platform::Surface surface = filled(10, 10, kBackground);
    UBitmapDevice device(surface);
    ASSERT_TRUE(bitmap->draw(device, URect{0, 0, 2, 2}, URect{1, 1, 9, 9}, 4));
    EXPECT_EQ(surface.pixel(5, 5), kRed);
    EXPECT_EQ(surface.pixel(0, 0), kBackground);

    UBitmap empty(UPoint{0, 0});
    platform::Surface other = filled(10, 10, kBackground);
    UBitmapDevice otherDevice(other);
    EXPECT_TRUE(empty.draw(otherDevice, URect{0, 0, 4, 4}, URect{2, 2, 6, 6}, 4));
    EXPECT_EQ(other.pixel(2, 2), rgb(0, 0, 0));
    EXPECT_EQ(other.pixel(5, 5), rgb(0, 0, 0));
    EXPECT_EQ(other.pixel(3, 3), kBackground);
    EXPECT_EQ(empty.getBounds(), URect{});
    EXPECT_EQ(empty.getBitDepth(), 0);
    EXPECT_EQ(empty.copySection(URect{0, 0, 1, 1}), nullptr);
    EXPECT_EQ(bitmap->copySection(URect{1, 1, 1, 2}), nullptr);
}

TEST(BitmapDrawing, AMaskOnceMadeIsKeptUntilCleared)
{
    Orvantide::IPtr<UBitmap> bitmap = makeBitmap(2, 1, {kRed, kGreen});
    bitmap->buildMask(*bitmap, UColor::fromEntry(kRed & 0xFFFFFF));
    ASSERT_TRUE(bitmap->hasMask());
    // Another transparent colour alone does not change what the kept mask drops.
    bitmap->setTransparentColor(UColor::fromEntry(kGreen & 0xFFFFFF));
    platform::Surface surface = filled(2, 1, kBackground);
    UBitmapDevice device(surface);
    ASSERT_TRUE(bitmap->draw(device, URect{0, 0, 2, 1}, URect{0, 0, 2, 1}, 4));
    EXPECT_EQ(surface.pixel(0, 0), kBackground);
    EXPECT_EQ(surface.pixel(1, 0), kGreen);

    bitmap->clearTransparency();
    EXPECT_FALSE(bitmap->hasMask());
    EXPECT_FALSE(bitmap->hasTransparentColor());
    ASSERT_TRUE(bitmap->draw(device, URect{0, 0, 2, 1}, URect{0, 0, 2, 1}, 4));
    EXPECT_EQ(surface.pixel(0, 0), kRed);
}

TEST(BitmapDisabledLook, FormulasOnStraightValues)
{
    const UColor key = UColor::fromEntry(kGreen & 0xFFFFFF);
    // A 24-bit picture: keyed pixels vanish, the others grey (b + g + r) / 33 at alpha 80.
    UDIBitmap flat(UPoint{2, 1}, 24, nullptr);
    ASSERT_TRUE(flat.fill(UColor::fromEntry(kRed & 0xFFFFFF)));
    flat.getMemoryRow(0)[3] = 40;    // pixel 1: blue 40, green 180, red 30 (kGreen)
    flat.getMemoryRow(0)[4] = 180;
    flat.getMemoryRow(0)[5] = 30;
    for (const UColor* k : {&key, static_cast<const UColor*>(nullptr)}) {
        Orvantide::IPtr<UDIBitmap> look = flat.makeDisabledPicture(URect{0, 0, 2, 1}, k);
        ASSERT_NE(look, nullptr);
        const uint32_t grey = (20 + 10 + 200) / 33;
        const uint32_t stored = grey * 80 / 256;   // kept premultiplied
        EXPECT_EQ(storedPixel(*look, 0, 0), (80u << 24) | (stored << 16) | (stored << 8) | stored);
        if (k)
            EXPECT_EQ(storedPixel(*look, 1, 0) >> 24, 0u);
        else
            EXPECT_EQ(storedPixel(*look, 1, 0) >> 24, 80u);
    }

    // A 32-bit picture: alpha quartered; grey / 11 without a key (left as computed), / 33 with one.
    UDIBitmap deep(UPoint{1, 1}, 32, nullptr);
    uint8_t* p = deep.getMemoryRow(0);
    p[0] = 20;
    p[1] = 50;
    p[2] = 100;
    p[3] = 255;
    Orvantide::IPtr<UDIBitmap> plain = deep.makeDisabledPicture(URect{0, 0, 1, 1}, nullptr);
    ASSERT_NE(plain, nullptr);
    const uint32_t grey11 = (20 + 50 + 100) / 11;
    EXPECT_EQ(storedPixel(*plain, 0, 0), (63u << 24) | (grey11 << 16) | (grey11 << 8) | grey11);
    const UColor otherKey = UColor::fromRgb8(1, 2, 3);
    Orvantide::IPtr<UDIBitmap> keyed = deep.makeDisabledPicture(URect{0, 0, 1, 1}, &otherKey);
    const uint32_t grey33 = (20 + 50 + 100) / 33 * 63 / 256;
    EXPECT_EQ(storedPixel(*keyed, 0, 0), (63u << 24) | (grey33 << 16) | (grey33 << 8) | grey33);
}

TEST(BitmapDisabledLook, BrightColoursAboveTheirAlphaSaturateInsteadOfWrapping)
{
    // White at alpha 40: the look is grey 69 over alpha 10, more colour than alpha.
    UDIBitmap deep(UPoint{1, 1}, 32, nullptr);
    uint8_t* p = deep.getMemoryRow(0);
    p[0] = p[1] = p[2] = p[3] = 40;
    platform::Surface surface = filled(3, 3, rgb(250, 250, 250));
    UBitmapDevice device(surface);
    ASSERT_TRUE(deep.draw(device, URect{0, 0, 1, 1}, URect{1, 1, 2, 2}, 5));
    const Color got = surface.pixel(1, 1);
    for (int shift : {0, 8, 16})
        EXPECT_GE((got >> shift) & 0xFF, 250u) << shift;
}

TEST(BitmapDrawing, SectionsAndResizesCarryThePixels)
{
    Orvantide::IPtr<UBitmap> bitmap = makeBitmap(4, 1, {kRed, kGreen, kBlue, kRed});
    bitmap->setTransparentColor(UColor::fromEntry(kBlue & 0xFFFFFF));
    Orvantide::IPtr<UBitmap> section = bitmap->copySection(URect{1, 0, 3, 1});
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getBounds(), (URect{0, 0, 2, 1}));
    ASSERT_TRUE(section->hasTransparentColor());
    EXPECT_EQ(*section->getTransparentColor(), UColor::fromEntry(kBlue & 0xFFFFFF));
    EXPECT_EQ(section->getHandle()->getPixelArgb(0, 0), kGreen);
    EXPECT_EQ(section->getHandle()->getPixelArgb(1, 0), kBlue);

    // A copy never shares the picture.
    auto copy = Orvantide::IPtr<UBitmap>::adopt(static_cast<UBitmap*>(bitmap->clone()));
    ASSERT_NE(copy->getHandle(), bitmap->getHandle());
    EXPECT_EQ(copy->getHandle()->getPixelArgb(3, 0), kRed);

    Orvantide::IPtr<UBitmap> solid = makeBitmap(2, 2, {kGreen, kGreen, kGreen, kGreen});
    ASSERT_TRUE(solid->resize(UPoint{6, 4}));
    EXPECT_EQ(solid->getBounds(), (URect{0, 0, 6, 4}));
    EXPECT_EQ(solid->getHandle()->getPixelArgb(3, 2), kGreen);
}

// Paints a fixed colour over the whole destination, or declines.
class SolidFrames : public IFrameDrawer {
public:
    bool paints = true;
    bool paintFrame(IBitmapDevice& device, const URect&, const URect& dst) override
    {
        if (paints)
            device.getPainter()->fillRect(platform::Rect{dst.left, dst.top, dst.getWidth(), dst.getHeight()}, kBlue);
        return paints;
    }
};

TEST(BitmapDrawing, AnAnimatedBitmapLetsItsFrameDrawerPaintFirst)
{
    Orvantide::IPtr<UBitmap> target = makeBitmap(1, 1, {kRed});
    UAnimatedBitmap animated(target.get());
    SolidFrames frames;
    platform::Surface surface = filled(1, 1, kBackground);
    UBitmapDevice device(surface);
    ASSERT_TRUE(animated.draw(device, URect{0, 0, 1, 1}, URect{0, 0, 1, 1}, 4));
    EXPECT_EQ(surface.pixel(0, 0), kRed);
    animated.setFrameDrawer(&frames);
    ASSERT_TRUE(animated.draw(device, URect{0, 0, 1, 1}, URect{0, 0, 1, 1}, 4));
    EXPECT_EQ(surface.pixel(0, 0), kBlue);
    frames.paints = false;
    ASSERT_TRUE(animated.draw(device, URect{0, 0, 1, 1}, URect{0, 0, 1, 1}, 4));
    EXPECT_EQ(surface.pixel(0, 0), kRed);
}

TEST(BitmapDrawing, AlphaBlendOfZeroDrawsNothing)
{
    Orvantide::IPtr<UBitmap> bitmap = makeBitmap(1, 1, {kRed});
    platform::Surface surface = filled(1, 1, kBackground);
    UBitmapDevice device(surface);
    EXPECT_TRUE(bitmap->alphaBlend(device, URect{0, 0, 1, 1}, URect{0, 0, 1, 1}, 0, 6));
    EXPECT_EQ(surface.pixel(0, 0), kBackground);
    EXPECT_TRUE(bitmap->alphaBlend(device, URect{0, 0, 1, 1}, URect{0, 0, 1, 1}, 255, 6));
    EXPECT_EQ(surface.pixel(0, 0), kRed);
}

// ---- skins

class SkinBitmaps : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (UIWizard* manager = UIWizard::instance())
            manager->setDescription(nullptr);
    }

    // A skin whose "bmPushButton" is one pixel of the colour; also a collection and a colour.
    static Orvantide::IPtr<USkinDescription> skin(Color color, bool withCollection)
    {
        auto description = Orvantide::IPtr<USkinDescription>::adopt(new USkinDescription);
        Orvantide::IPtr<UBitmap> picture = makeBitmap(1, 1, {color});
        description->addBitmap("bmPushButton", picture.get());
        if (withCollection) {
            auto collection = Orvantide::IPtr<UBitmapCollection>::adopt(new UBitmapCollection);
            collection->add(makeBitmap(1, 1, {color}).take());
            collection->add(makeBitmap(2, 1, {color, color}).take());
            (void)collection->select(1);
            description->addBitmapCollection("scrollbar", collection.get());
            description->setColor("Fader Cap", UColor::fromEntry(color & 0xFFFFFF));
        }
        return description;
    }

    static Color drawn(UBitmap& bitmap)
    {
        platform::Surface surface = filled(1, 1, kBackground);
        UBitmapDevice device(surface);
        (void)bitmap.draw(device, URect{0, 0, 1, 1}, URect{0, 0, 1, 1}, 4);
        return surface.pixel(0, 0);
    }
};

TEST_F(SkinBitmaps, FollowSkinChangesWhileClonesKeepTheirPicture)
{
    Orvantide::IPtr<USkinDescription> first = skin(kRed, false);
    UIWizard::getOrCreate().setDescription(first.get());
    auto button = Orvantide::IPtr<USkinBitmap>::adopt(new USkinBitmap("bmPushButton"));
    ASSERT_TRUE(button->isValid());
    EXPECT_EQ(button->getWidth(), 1);
    EXPECT_EQ(drawn(*button), kRed);
    auto copy = Orvantide::IPtr<USkinBitmap>::adopt(static_cast<USkinBitmap*>(button->clone()));

    Orvantide::IPtr<USkinDescription> second = skin(kBlue, false);
    UIWizard::getOrCreate().setDescription(second.get());
    first = nullptr;   // the copy's picture outlives the skin it came from
    EXPECT_EQ(drawn(*button), kBlue);
    EXPECT_EQ(drawn(*copy), kRed);

    // A name the skin lacks: no picture, nothing drawn, until a skin has it.
    auto missing = Orvantide::IPtr<USkinBitmap>::adopt(new USkinBitmap("bmNotThere"));
    EXPECT_FALSE(missing->isValid());
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(drawn(*missing), kBackground);
    auto later = Orvantide::IPtr<USkinDescription>::adopt(new USkinDescription);
    later->addBitmap("bmNotThere", makeBitmap(1, 1, {kGreen}).get());
    UIWizard::getOrCreate().setDescription(later.get());
    EXPECT_EQ(drawn(*missing), kGreen);
    EXPECT_FALSE(button->isValid());
    EXPECT_EQ(drawn(*copy), kRed);
}

TEST_F(SkinBitmaps, CollectionsStayEmptyUntilTheFirstSkinChange)
{
    Orvantide::IPtr<USkinDescription> first = skin(kRed, true);
    UIWizard::getOrCreate().setDescription(first.get());
    auto scrollbar = Orvantide::IPtr<USkinBitmapCollection>::adopt(new USkinBitmapCollection("scrollbar"));
    EXPECT_FALSE(scrollbar->isValid());
    EXPECT_EQ(scrollbar->count(), 0);
    EXPECT_EQ(scrollbar->at(0), nullptr);

    UIWizard::getOrCreate().setDescription(first.get());
    ASSERT_EQ(scrollbar->count(), 2);
    EXPECT_EQ(scrollbar->current(), scrollbar->at(1));
    EXPECT_EQ(scrollbar->at(2), nullptr);
    auto copy = Orvantide::IPtr<USkinBitmapCollection>::adopt(static_cast<USkinBitmapCollection*>(scrollbar->clone()));
    UIWizard::getOrCreate().setDescription(nullptr);
    EXPECT_EQ(scrollbar->count(), 0);
    EXPECT_EQ(copy->count(), 2);

    // A plain collection: copies hold their own references, in the same order.
    UBitmapCollection plain(makeBitmap(1, 1, {kRed}).take());
    plain.add(makeBitmap(3, 1, {kRed, kRed, kRed}).take());
    UBitmapCollection plainCopy(plain);
    ASSERT_EQ(plainCopy.count(), 2);
    EXPECT_EQ(plainCopy.at(1), plain.at(1));
    EXPECT_EQ(plainCopy.current(), plain.at(0));
    (void)plain.select(7);
    EXPECT_EQ(plain.current(), nullptr);
}

TEST_F(SkinBitmaps, ANamedSkinColourFollowsTheSkin)
{
    const UColor fallback = UColor::fromRgb8(1, 2, 3);
    USkinColor cap("Fader Cap", fallback);
    EXPECT_EQ(static_cast<const UColor&>(cap), fallback);
    Orvantide::IPtr<USkinDescription> red = skin(kRed, true);
    UIWizard::getOrCreate().setDescription(red.get());
    EXPECT_EQ(static_cast<const UColor&>(cap), UColor::fromEntry(kRed & 0xFFFFFF));
    UIWizard::getOrCreate().setDescription(skin(kBlue, false).get());   // no such colour: the default
    EXPECT_EQ(static_cast<const UColor&>(cap), fallback);
}

// ---- resources

std::vector<uint8_t> pngOf(int32_t w, int32_t h, uint8_t red)
{
    platform::Image image;
    image.width = w;
    image.height = h;
    image.depth = 32;
    for (int32_t i = 0; i < w * h; ++i) {
        const uint8_t bgra[4] = {0, 0, red, 255};
        image.pixels.insert(image.pixels.end(), bgra, bgra + 4);
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(platform::encodePng(image, true, out, error)) << error;
    return out;
}

TEST(BitmapResources, AResourceIsLoadedOnceAndAMissingOneTriedOnce)
{
    std::vector<uint8_t> png = pngOf(3, 2, 200);
    FBuiltinResource module[] = {{"#7", png.data(), uint32_t(png.size())}, {"#8-later", png.data(), uint32_t(png.size())},
                                 {nullptr, nullptr, 0}};
    UBitmapResource present(7, module);
    UBitmapResource absent(8, module);
    EXPECT_FALSE(present.loadAttempted());
    EXPECT_EQ(present.getWidth(), 3);
    EXPECT_EQ(present.getHeight(), 2);
    UDIBitmap* picture = present.getHandle();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(absent.getHandle(), nullptr);
    EXPECT_TRUE(absent.loadAttempted());

    // Changing the module afterwards shows whether anything is looked up again.
    module[0].data = nullptr;
    module[1].name = "#8";
    EXPECT_EQ(present.getHandle(), picture);
    EXPECT_EQ(absent.getHandle(), nullptr);
    platform::Surface surface = filled(4, 4, kBackground);
    UBitmapDevice device(surface);
    EXPECT_TRUE(absent.draw(device, URect{0, 0, 2, 2}, URect{0, 0, 2, 2}, 4));
    EXPECT_EQ(absent.getHandle(), nullptr);
}

// A BMP file header and info header with the given size and no more than `pixelBytes` of pixels.
std::vector<uint8_t> bmpHeader(int32_t width, int32_t height, uint32_t pixelBytes)
{
    std::vector<uint8_t> b;
    auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    b.push_back('B');
    b.push_back('M');
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i)
        put32(0);
    b.resize(b.size() + pixelBytes, 0x55);
    return b;
}

TEST(BitmapResources, BadPicturesLeaveNoPictureAndDrawAnOutline)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"2^30 wide", bmpHeader(1 << 30, 1, 64)},
        {"zero height", bmpHeader(4, 0, 64)},
        {"negative height past the limit", bmpHeader(4, -(1 << 30), 64)},
        {"cut short", bmpHeader(4, 4, 20)},
    };
    for (const Case& c : cases) {
        const FBuiltinResource module[] = {{"#9", c.bytes.data(), uint32_t(c.bytes.size())}, {nullptr, nullptr, 0}};
        UBitmapResource bitmap(9, module);
        EXPECT_EQ(bitmap.getHandle(), nullptr) << c.what;
        EXPECT_EQ(bitmap.getWidth(), 0) << c.what;
        platform::Surface surface = filled(6, 6, kBackground);
        UBitmapDevice device(surface);
        EXPECT_TRUE(bitmap.draw(device, URect{0, 0, 4, 4}, URect{1, 1, 5, 5}, 4)) << c.what;
        EXPECT_EQ(surface.pixel(1, 1), rgb(0, 0, 0)) << c.what;
        EXPECT_EQ(surface.pixel(2, 2), kBackground) << c.what;
    }
    // The same header with its pixels reads.
    const std::vector<uint8_t> whole = bmpHeader(4, 4, 48);
    const FBuiltinResource module[] = {{"#9", whole.data(), uint32_t(whole.size())}, {nullptr, nullptr, 0}};
    UBitmapResource good(9, module);
    EXPECT_EQ(good.getWidth(), 4);
}

// Hands out a fixed path the safe way: with the caller's size.
class FixedPath : public Orvantide::IBitmapPathProvider {
public:
    explicit FixedPath(std::string path) : m_path(std::move(path)) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    Orvantide::tresult getPath(char* buffer, int32_t size) override
    {
        if (int32_t(m_path.size()) >= size)
            return Orvantide::kInvalidArgument;
        std::memcpy(buffer, m_path.c_str(), m_path.size() + 1);
        return Orvantide::kResultOk;
    }

private:
    std::string m_path;
};

TEST(BitmapLoader, BothIdentifiersMakeALoaderThatKeepsItsLastPicture)
{
    runStartupFunctions();
    const std::string folder = ::testing::TempDir() + "bitmaploader_" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/picture.png";
    {
        // Rows of distinct red, so that row order shows.
        platform::Image image;
        image.width = 3;
        image.height = 2;
        image.depth = 32;
        for (uint8_t red : {10, 10, 10, 20, 20, 20}) {
            const uint8_t bgra[4] = {0, 0, red, 255};
            image.pixels.insert(image.pixels.end(), bgra, bgra + 4);
        }
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(platform::encodePng(image, true, png, error)) << error;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    for (const Orvantide::TUID* id : {&UBitmapLoader::kClassId, &Orvantide::IBitmapLoader::iid}) {
        auto* loader = static_cast<Orvantide::IBitmapLoader*>(createHostClassObject(*id));
        ASSERT_NE(loader, nullptr);
        Orvantide::HostBitmapInfo info;
        info.width = 99;
        EXPECT_EQ(loader->getInfo(&info), Orvantide::kResultOk);
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(loader->getInfo(nullptr), Orvantide::kInvalidArgument);
        EXPECT_EQ(loader->load(nullptr, 0), Orvantide::kInvalidArgument);
        EXPECT_EQ(loader->reserved(), Orvantide::kNotImplemented);
        EXPECT_EQ(loader->getRow(0), nullptr);
        Orvantide::FUnknown* bitmap = reinterpret_cast<Orvantide::FUnknown*>(1);
        EXPECT_EQ(loader->getBitmap(&bitmap), Orvantide::kResultFalse);
        EXPECT_EQ(bitmap, nullptr);

        FixedPath good(file);
        ASSERT_EQ(loader->load(&good, 0), Orvantide::kResultOk);
        FixedPath missing(folder + "/missing.png");
        EXPECT_EQ(loader->load(&missing, 0), Orvantide::kResultFalse);
        FixedPath tooLong(std::string(2000, 'a'));
        EXPECT_EQ(loader->load(&tooLong, 0), Orvantide::kResultFalse);
        ASSERT_EQ(loader->getInfo(&info), Orvantide::kResultOk);
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
        ASSERT_NE(loader->getRow(0), nullptr);
        EXPECT_EQ(loader->getRow(0)[2], 10);   // the top row
        EXPECT_EQ(loader->getRow(1)[2], 20);
        EXPECT_EQ(loader->getRow(2), nullptr);
        EXPECT_EQ(loader->getRow(-1), nullptr);
        EXPECT_EQ(loader->getBitmap(&bitmap), Orvantide::kResultOk);
        ASSERT_NE(bitmap, nullptr);
        bitmap->release();
        loader->release();
    }
    std::remove(file.c_str());
    ::rmdir(folder.c_str());
}

TEST(IconBitmaps, TheSystemIconsAreTheProgramsOwnPictures)
{
    platform::Surface drawnIcon;
    ASSERT_TRUE(UBuiltinPictures::drawIcon(UBuiltinPictures::kWarning, drawnIcon));
    platform::Image image;
    image.width = drawnIcon.width();
    image.height = drawnIcon.height();
    image.depth = 32;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const Color straight = platform::unpremultiplied(drawnIcon.pixel(x, y));
            const uint8_t bgra[4] = {uint8_t(straight), uint8_t(straight >> 8), uint8_t(straight >> 16), uint8_t(straight >> 24)};
            image.pixels.insert(image.pixels.end(), bgra, bgra + 4);
        }
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(platform::encodePng(image, true, png, error)) << error;
    const FBuiltinResource module[] = {{"iconwarning.png", png.data(), uint32_t(png.size())}, {nullptr, nullptr, 0}};

    UIconBitmap warning(UBuiltinPictures::kWarning, module);
    ASSERT_TRUE(warning.hasIcon());
    EXPECT_EQ(warning.getWidth(), UBuiltinPictures::kIconSide);
    platform::Surface surface = filled(40, 40, kBackground);
    UBitmapDevice device(surface);
    ASSERT_TRUE(warning.draw(device, URect{0, 0, 32, 32}, URect{4, 4, 36, 36}, 4));
    EXPECT_EQ(surface.pixel(4, 4), kBackground);                     // the icon's transparent corner
    EXPECT_EQ(surface.pixel(4 + 16, 4 + 20), drawnIcon.pixel(16, 20)); // its opaque middle
    EXPECT_EQ(surface.pixel(37, 37), kBackground);

    // Index 3 and a module without the picture obtain no icon and paint nothing.
    for (UIconBitmap* none : {new UIconBitmap(3, module), new UIconBitmap(UBuiltinPictures::kQuestion, module)}) {
        EXPECT_FALSE(none->hasIcon());
        EXPECT_EQ(none->getWidth(), 0);
        none->releaseReference();
    }
}

} // namespace bitmaps_test
