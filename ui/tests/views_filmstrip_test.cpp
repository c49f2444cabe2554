// A film strip stands for one frame of its source: sizes by integer division, frames chosen by
// index or by a value, and drawing and copying that act on the chosen frame of the source.

#include <gtest/gtest.h>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "platform/draw.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace views_filmstrip_test {

platform::Color frameColour(int32_t frame)
{
    return platform::rgb(uint8_t(20 * frame), uint8_t(255 - 20 * frame), 100);
}

// A strip of `count` frames, each filled with its own colour; columns past the last frame red.
Orvantide::IPtr<UBitmap> paintedStrip(int32_t width, int32_t height, int32_t count, bool horizontal)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{width, height}));
    platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
    const int32_t side = (horizontal ? width : height) / count;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t frame = (horizontal ? x : y) / side;
            pixels.row(y)[x] = frame < count ? frameColour(frame) : platform::rgb(255, 0, 0);
        }
    return bitmap;
}

TEST(FilmStrip, FramesAreTheSourceDividedByTheCount)
{
    auto source = paintedStrip(325, 20, 10, true);
    UFilmStrip strip(source.get(), 10, true, 77, 3);
    EXPECT_EQ(strip.getWidth(), 32);
    EXPECT_EQ(strip.getHeight(), 20);
    EXPECT_EQ(strip.getRect(), URect(0, 0, 32, 20));
    EXPECT_EQ(strip.getFrameOffset().x, 96);
    EXPECT_EQ(strip.getExtraValue(), 77u);
    // The five columns the count does not divide belong to no frame.
    EXPECT_EQ(strip.getFrameRect(9), URect(288, 0, 320, 20));

    auto tall = paintedStrip(16, 50, 5, false);
    UFilmStrip vertical(tall.get(), 5, false, 0, 2);
    EXPECT_EQ(vertical.getRect(), URect(0, 0, 16, 10));
    EXPECT_EQ(vertical.getFrameOffset().y, 20);
    EXPECT_EQ(vertical.getFrameRect(4), URect(0, 40, 16, 50));
    EXPECT_EQ(vertical.getPartRect(0.5f), URect(0, 0, 16, 20));

    UFilmStrip none(source.get(), 0, true);
    EXPECT_EQ(none.getFrameCount(), 1);
    EXPECT_EQ(none.getWidth(), 325);
}

TEST(FilmStrip, ValuesChooseTheNearestFrameWithinTheRange)
{
    auto source = paintedStrip(320, 8, 10, true);
    UFilmStrip strip(source.get(), 10, true);
    struct Case {
        float value;
        int32_t frame;
    };
    const Case cases[] = {{0.5f, 5}, {-1.0f, 0}, {2.0f, 9}, {0.0f, 0}, {1.0f, 9}, {0.05f, 0}, {0.06f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(strip.getFrameRectForValue(c.value), strip.getFrameRect(c.frame)) << c.value;
    EXPECT_EQ(strip.getPartRect(0.55f), URect(0, 0, 160, 8));
    EXPECT_EQ(strip.getPartRect(-3.0f), URect(0, 0, 0, 8));
}

TEST(FilmStrip, DrawingAndCopyingActOnTheCurrentFrame)
{
    auto source = paintedStrip(320, 20, 10, true);
    UFilmStrip strip(source.get(), 10, true);
    platform::Surface surface(100, 40);
    UPhysicalDrawDevice device{platform::PixelView(surface)};
    for (int32_t frame : {0, 3, 9}) {
        strip.setFrame(frame);
        EXPECT_TRUE(strip.draw(device, strip.getRect(), URect(0, 0, 32, 20), UBitmap::kModeNormal));
        EXPECT_EQ(surface.pixel(0, 0), frameColour(frame)) << frame;
        EXPECT_EQ(surface.pixel(31, 19), frameColour(frame)) << frame;
        EXPECT_EQ(surface.pixel(32, 0), 0u) << "nothing past the frame";
    }
    EXPECT_TRUE(strip.drawFrame(device, UPoint(50, 20), 7, UBitmap::kModeNormal));
    EXPECT_EQ(surface.pixel(50, 20), frameColour(7));
    EXPECT_EQ(surface.pixel(81, 39), frameColour(7));
    EXPECT_TRUE(strip.drawPart(device, nullptr, 0.2f));
    EXPECT_EQ(surface.pixel(63, 5), frameColour(1));
    EXPECT_FALSE(strip.resize(UPoint(5, 5)));
    EXPECT_EQ(source->getWidth(), 320);
    EXPECT_TRUE(strip.createDefaultBlock());

    // Copying into the strip lands in the current frame of the source.
    auto blue = paintedStrip(32, 20, 1, true);
    bitmapPixelsForWriting(*blue->getHandle()).row(0)[0] = platform::rgb(0, 0, 255);
    strip.setFrame(3);
    EXPECT_TRUE(strip.copyFromBitmap(*blue, URect(0, 0, 1, 1), URect(0, 0, 1, 1)));
    platform::Surface shown(320, 20);
    UPhysicalDrawDevice whole{platform::PixelView(shown)};
    EXPECT_TRUE(source->draw(whole, URect(0, 0, 320, 20), URect(0, 0, 320, 20), UBitmap::kModeNormal));
    EXPECT_EQ(shown.pixel(96, 0), platform::rgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(0, 0), frameColour(0));
    EXPECT_EQ(strip.getHandle(), source->getHandle());
}

TEST(FilmStrip, TransparencyIsTheSources)
{
    auto source = paintedStrip(40, 10, 4, true);
    UFilmStrip strip(source.get(), 4, true);
    EXPECT_FALSE(strip.hasTransparency());
    strip.setTransparentColor(UColor::UColorWithRGB(0x00ff00));
    EXPECT_TRUE(source->hasTransparency());
    EXPECT_TRUE(strip.hasTransparency());
    strip.clearTransparentColor();
    EXPECT_FALSE(source->hasTransparency());
    UFilmStrip copy(strip);
    EXPECT_EQ(copy.getSource(), source.get());
}

TEST(FilmStrip, WithoutASourceDrawsNothing)
{
    UFilmStrip strip(nullptr, 3, true);
    platform::Surface surface(4, 4);
    UPhysicalDrawDevice device{platform::PixelView(surface)};
    EXPECT_EQ(strip.getWidth(), 0);
    EXPECT_FALSE(strip.draw(device, URect(0, 0, 1, 1), URect(0, 0, 1, 1), UBitmap::kModeNormal));
    EXPECT_FALSE(strip.drawPart(device, nullptr, 1.0f));
    EXPECT_EQ(strip.getHandle(), nullptr);
}

} // namespace views_filmstrip_test
