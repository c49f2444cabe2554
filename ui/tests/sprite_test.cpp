// Sprites over a patterned surface: after every move the pixels equal a fresh drawing of the
// background with the sprite at its new place, whether the move went through the spare buffer or
// through hide and show.

#include <gtest/gtest.h>

#include <vector>

#include "files/image/ubitmap.h"
#include "platform/draw.h"
#include "ui/composite/usprite.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace sprite_test {

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 80;
constexpr platform::Color kSpriteColor = 0xff123456u;

int g_draws = 0;

void drawSolid(UDrawPort* port, USprite* sprite)
{
    ++g_draws;
    const URect& f = sprite->getFrame();
    port->fillRect(platform::Rect{f.left, f.top, f.getWidth(), f.getHeight()}, kSpriteColor);
}

platform::Color patternAt(int32_t x, int32_t y) { return 0xff000000u | uint32_t((x * 7919 + y * 104729) & 0xffffff); }

struct Canvas {
    Canvas() : surface(kWidth, kHeight)
    {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                surface.row(y)[x] = patternAt(x, y);
        device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface)));
        port = std::make_unique<UDrawPort>(device.get(), platform::Point{0, 0}, platform::Rect{0, 0, kWidth, kHeight});
    }
    // The oracle: the pattern with the sprite's frame filled, or the bare pattern.
    int mismatches(const URect* sprite) const
    {
        int bad = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const bool inside = sprite && sprite->pointInside(Orvantide::Point{x, y});
                bad += surface.pixel(x, y) != (inside ? kSpriteColor : patternAt(x, y));
            }
        return bad;
    }
    platform::Surface surface;
    Orvantide::IPtr<UPhysicalDrawDevice> device;
    std::unique_ptr<UDrawPort> port;
};

TEST(Sprites, MovesLeaveBackgroundPlusSpriteAtTheNewPlace)
{
    for (int32_t flags : {0, USprite::kFastMove}) {
        Canvas canvas;
        USprite sprite(nullptr, URect(20, 20, 36, 36), flags, &drawSolid, UPoint(24, 22));
        sprite.setPosition(UPoint(24, 22));
        sprite.show(canvas.port.get(), nullptr);
        ASSERT_EQ(canvas.mismatches(&sprite.getFrame()), 0);
        const std::vector<UPoint> moves = {{25, 22}, {35, 22}, {35, 32}, {30, 27}, {29, 28}, {80, 60}, {5, 4}};
        for (const UPoint& to : moves) {
            g_draws = 0;
            sprite.moveTo(canvas.port.get(), to);
            EXPECT_EQ(g_draws, 1) << flags << " to " << to.x << "," << to.y;
            EXPECT_EQ(sprite.getFrame(), URect(to.x - 4, to.y - 2, to.x + 12, to.y + 14));
            EXPECT_EQ(canvas.mismatches(&sprite.getFrame()), 0) << flags << " to " << to.x << "," << to.y;
        }
        sprite.hide(canvas.port.get());
        EXPECT_EQ(canvas.mismatches(nullptr), 0) << flags;
    }
}

TEST(Sprites, NoOpsDrawNothing)
{
    Canvas canvas;
    USprite sprite(nullptr, URect(0, 0, 8, 8), USprite::kFastMove, &drawSolid, UPoint(0, 0));
    g_draws = 0;
    sprite.hide(canvas.port.get());
    sprite.moveTo(canvas.port.get(), UPoint(0, 0));
    EXPECT_EQ(g_draws, 0);
    EXPECT_EQ(canvas.mismatches(nullptr), 0) << "hiding a sprite never shown restores nothing";
    sprite.moveTo(canvas.port.get(), UPoint(3, 3));
    EXPECT_EQ(sprite.getFrame(), URect(3, 3, 11, 11)) << "a hidden sprite moves without drawing";
    EXPECT_EQ(g_draws, 0);
    EXPECT_EQ(canvas.mismatches(nullptr), 0);
}

TEST(Sprites, SplitTableForEveryDirection)
{
    struct Case {
        URect b;
        URect strip1, strip2, overlap;
    };
    const URect a(10, 10, 20, 20);
    const Case cases[] = {
        {URect(7, 6, 17, 16), URect(10, 16, 20, 20), URect(17, 10, 20, 16), URect(10, 10, 17, 16)},
        {URect(13, 6, 23, 16), URect(10, 16, 20, 20), URect(10, 10, 13, 16), URect(13, 10, 20, 16)},
        {URect(7, 14, 17, 24), URect(10, 10, 20, 14), URect(17, 14, 20, 20), URect(10, 14, 17, 20)},
        {URect(12, 14, 22, 24), URect(10, 10, 20, 14), URect(10, 14, 12, 20), URect(12, 14, 20, 20)},
        {URect(10, 10, 20, 20), URect(0, 0, 0, 0), URect(0, 0, 0, 0), a},
        {URect(40, 40, 50, 50), URect(0, 0, 0, 0), URect(0, 0, 0, 0), a},
    };
    for (const Case& c : cases) {
        URect s1, s2, o;
        USprite::splitSpriteRects(a, c.b, s1, s2, o);
        EXPECT_EQ(s1, c.strip1) << c.b.left << "," << c.b.top;
        EXPECT_EQ(s2, c.strip2) << c.b.left << "," << c.b.top;
        EXPECT_EQ(o, c.overlap) << c.b.left << "," << c.b.top;
    }
}

} // namespace sprite_test
