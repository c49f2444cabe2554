// Animations on the window system's timers and a manual clock: film strips in every direction,
// stopping at the cycle's end or at the next step, blend phases and holds, one rotation, the end
// reported once, separate timers per animation; bitmap sections; the factory; empty film strips.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "ui/control/uanimation.h"
#include "ui/control/ublendanimation.h"
#include "ui/control/ufilmstripanimation.h"
#include "ui/control/urotateanimation.h"
#include "ui/draw/ubitmapdevice.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/ubitmapsection.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"

namespace animations_test {

constexpr int64_t kMs = 1000000;
constexpr platform::Color kWhite = platform::rgb(255, 255, 255);

// A 32-bit picture whose pixel (x, y) has green = y and blue = x.
Orvantide::IPtr<UDIBitmap> codedBitmap(int32_t width, int32_t height)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_TRUE(bitmap->setSizeAndCreateBlock({width, height}, 32, nullptr));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap->getMemoryRow(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            row[4 * x + 0] = uint8_t(x);
            row[4 * x + 1] = uint8_t(y);
            row[4 * x + 2] = 0;
            row[4 * x + 3] = 255;
        }
    }
    return bitmap;
}

// The view an animation redraws: it records each redraw (through `onRedraw`) and each end.
class Stage : public UView {
public:
    Stage() : UView(URect(0, 0, 40, 40), nullptr) {}
    bool invalidRect(const URect&) override
    {
        ++redraws;
        if (onRedraw)
            onRedraw();
        return true;
    }
    int32_t notify(FMessage& message) override
    {
        if (!message.hasName("AnimationDone"))
            return 0;
        done.push_back(message.getObjectArg("Animation"));
        return 1;
    }
    int32_t redraws = 0;
    std::function<void()> onRedraw;
    std::vector<CmObject*> done;
};

class Dependent : public CmObject {
public:
    void update(CmObject*, int32_t message) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

class Animations : public ::testing::Test {
protected:
    Animations() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Animations";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        stage = Orvantide::IPtr<Stage>::adopt(new Stage);
        drain();
    }

    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    // One interval after another, so that no two ticks coalesce.
    void tick(int32_t intervalMs, int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i) {
            clock.advance(intervalMs * kMs);
            drain();
        }
    }
    // A strip of `frames` frames 10 x 10 side by side, at 50 ms per frame.
    Orvantide::IPtr<UFilmStrip> strip(int32_t frames)
    {
        source = codedBitmap(10 * std::max(frames, 1), 10);
        return Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(source.get(), frames, true, 50));
    }
    // The frames a film strip shows at each redraw over `ticks` ticks.
    std::vector<int32_t> play(UFilmStripAnimation& animation, int32_t ticks, bool start = true)
    {
        std::vector<int32_t> shown;
        stage->onRedraw = [&] { shown.push_back(animation.getFrame()); };
        if (start)
            animation.start();
        tick(50, ticks);
        stage->onRedraw = nullptr;
        return shown;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    Orvantide::IPtr<Stage> stage;
    Orvantide::IPtr<UDIBitmap> source;
};

TEST_F(Animations, FilmStripsPlayInEachDirection)
{
    struct Case {
        const char* what;
        uint16_t flags;
        int32_t ticks;
        std::vector<int32_t> shown;
        bool ends;
    } cases[] = {
        {"forward, looping", 0x1, 6, {0, 1, 2, 3, 0, 1}, false},
        {"ping-pong, looping", 0x31, 8, {0, 1, 2, 3, 2, 1, 0, 1}, false},
        {"backward, looping", 0x21, 6, {3, 2, 1, 0, 3, 2}, false},
        {"forward, once", 0x0, 8, {0, 1, 2, 3}, true},
        {"ping-pong, once", 0x30, 10, {0, 1, 2, 3, 2, 1, 0}, true},
        {"backward, once", 0x20, 8, {3, 2, 1, 0}, true},
        {"stop bit set, forward", 0x41, 6, {0, 1, 2, 3, 0, 1}, false},
    };
    for (const Case& c : cases) {
        auto film = strip(4);
        auto animation = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
        EXPECT_EQ(animation->getInterval(), 50);
        EXPECT_TRUE(animation->isStopped()) << "created stopped";
        animation->setFlags(uint16_t(animation->getFlags() | c.flags));
        stage->done.clear();
        EXPECT_EQ(play(*animation, c.ticks), c.shown) << c.what;
        EXPECT_EQ(stage->done.size(), c.ends ? 1u : 0u) << c.what;
        EXPECT_EQ(animation->isRunning(), !c.ends) << c.what;
        animation->stopNow();
    }
}

TEST_F(Animations, StopEndsTheCycleAndTheStopBitEndsAtOnce)
{
    struct Case {
        const char* what;
        uint16_t flags;
        std::vector<int32_t> afterStop;
    } cases[] = {
        {"stop lets the strip run to its end", 0x1, {2, 3}},
        {"with 0x40 the next tick ends it", 0x41, {}},
        {"backward: to the first frame", 0x21, {1, 0}},
    };
    for (const Case& c : cases) {
        auto film = strip(4);
        auto animation = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
        animation->setFlags(uint16_t(animation->getFlags() | c.flags));
        stage->done.clear();
        (void)play(*animation, 2);
        animation->stop();
        EXPECT_TRUE(animation->isRunning()) << c.what;
        EXPECT_EQ(play(*animation, 6, false), c.afterStop) << c.what;
        EXPECT_FALSE(animation->isRunning()) << c.what;
        EXPECT_EQ(stage->done, std::vector<CmObject*>{animation.get()}) << c.what << ": reported once";
    }
}

TEST_F(Animations, TheEndIsReportedOnceToViewAndDependents)
{
    auto film = strip(2);
    auto animation = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
    Dependent dependent;
    animation->addDependent(&dependent);
    animation->start();
    tick(50, 10);
    EXPECT_EQ(stage->done.size(), 1u);
    EXPECT_EQ(dependent.messages, std::vector<int32_t>{1});
    animation->removeDependent(&dependent);

    // stopNow ends without a report, and no tick reaches the animation afterwards.
    animation->setFlags(uint16_t(animation->getFlags() | 0x1));
    animation->start();
    tick(50, 1);
    const int32_t redraws = stage->redraws;
    animation->stopNow();
    tick(50, 5);
    EXPECT_EQ(stage->redraws, redraws);
    EXPECT_EQ(stage->done.size(), 1u);
}

TEST_F(Animations, TimersOfOtherObjectsAreNotSteps)
{
    auto film = strip(4);
    UFilmStripAnimation animation(stage.get(), film.get());
    FMessage foreign("Timer");
    foreign.setObjectArg("Timer", &animation);
    EXPECT_EQ(animation.notify(foreign), 0) << "not running";
    animation.setFlags(uint16_t(animation.getFlags() | 0x1));
    animation.start();
    EXPECT_EQ(animation.notify(foreign), 0) << "not its timer";
    FMessage other("Idle");
    EXPECT_EQ(animation.notify(other), 0);
    EXPECT_EQ(stage->redraws, 0);
}

TEST_F(Animations, TwoAnimationsOfOneViewKeepSeparateTimers)
{
    auto film = strip(100);
    auto slow = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
    auto fast = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
    fast->setInterval(10);
    slow->start();
    fast->start();
    tick(10, 10);
    EXPECT_EQ(slow->getFrame(), 2);
    EXPECT_EQ(fast->getFrame(), 10);
    fast->stopNow();
    tick(10, 10);
    EXPECT_EQ(slow->getFrame(), 4) << "the other goes on";
    EXPECT_EQ(fast->getFrame(), 10);
}

TEST_F(Animations, DestroyingARunningAnimationRemovesItsTimer)
{
    auto film = strip(4);
    {
        auto animation = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
        animation->setFlags(uint16_t(animation->getFlags() | 0x1));
        animation->start();
        tick(50, 2);
    }
    const int32_t redraws = stage->redraws;
    tick(50, 4);
    EXPECT_EQ(stage->redraws, redraws);
}

TEST_F(Animations, FilmStripDrawsTheFrameCentred)
{
    auto film = strip(4);
    auto animation = Orvantide::IPtr<UFilmStripAnimation>::adopt(new UFilmStripAnimation(stage.get(), film.get()));
    animation->setFlags(uint16_t(animation->getFlags() | 0x1));
    (void)play(*animation, 3); // frames 0, 1, 2 shown; 3 is next
    platform::Surface surface(30, 20);
    platform::fillRect(surface, surface.bounds(), kWhite);
    UBitmapDevice device(surface);
    ASSERT_TRUE(animation->draw(device, URect(10, 10), URect(0, 0, 30, 20)));
    // The frame's 10 x 10 at (10, 5); its pixel (0, 0) is source (30, 0).
    EXPECT_EQ(surface.pixel(9, 5), kWhite);
    EXPECT_EQ(surface.pixel(10, 5) & 0xffff, uint32_t(30));
    EXPECT_EQ(surface.pixel(19, 14) & 0xffff, uint32_t(9 << 8 | 39));
    EXPECT_EQ(surface.pixel(20, 14), kWhite);

    platform::fillRect(surface, surface.bounds(), kWhite);
    animation->setFlags(uint16_t(animation->getFlags() | UAnimation::kDrawNothing));
    EXPECT_TRUE(animation->draw(device, URect(10, 10), URect(0, 0, 30, 20)));
    animation->stopNow();
    animation->setFlags(uint16_t(animation->getFlags() & ~UAnimation::kDrawNothing));
    EXPECT_TRUE(animation->draw(device, URect(10, 10), URect(0, 0, 30, 20))) << "stopped: nothing, but true";
    EXPECT_EQ(surface.pixel(15, 10), kWhite);
}

TEST_F(Animations, FilmStripsWithoutFramesDrawNothingAndEnd)
{
    struct Case {
        const char* what;
        Orvantide::IPtr<UFilmStrip> film;
    };
    auto empty = Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(nullptr, 0, true, 0));
    auto noFrames = strip(0);
    Case cases[] = {{"no source, 0 frames, interval 0", empty}, {"0 frames asked", noFrames}, {"no strip at all", nullptr}};
    for (Case& c : cases) {
        for (uint16_t flags : {uint16_t(0x0), uint16_t(0x30), uint16_t(0x20), uint16_t(0x31)}) {
            auto animation = Orvantide::IPtr<UFilmStripAnimation>::adopt(
                c.film ? new UFilmStripAnimation(stage.get(), c.film.get()) : new UFilmStripAnimation);
            animation->setFlags(uint16_t(animation->getFlags() | flags));
            animation->start();
            tick(std::max(animation->getInterval(), 1), 8);
            platform::Surface surface(10, 10);
            platform::fillRect(surface, surface.bounds(), kWhite);
            UBitmapDevice device(surface);
            (void)animation->draw(device, URect(10, 10), URect(10, 10));
            if (!c.film) {
                EXPECT_FALSE(animation->draw(device, URect(10, 10), URect(10, 10))) << c.what;
            }
            if (!(flags & 0xf)) {
                EXPECT_FALSE(animation->isRunning()) << c.what << " flags " << flags;
            }
            animation->stopNow();
        }
    }
}

// --- blend

TEST_F(Animations, BlendFadesOutThenInAndStopsAtItsRestingAlpha)
{
    auto picture = codedBitmap(8, 8);
    UAnimatedBitmap animated(picture.get());
    auto animation = createBitmapAnimation("blend", stage.get(), &animated);
    ASSERT_TRUE(animation);
    auto* blend = static_cast<UBlendAnimation*>(animation.get());
    EXPECT_EQ(blend->getInterval(), 20);
    EXPECT_EQ(blend->direction(), UAnimation::kPingPong);
    blend->start();
    EXPECT_EQ(blend->getRestingAlpha(), 255);
    EXPECT_EQ(blend->getPhase(), UBlendAnimation::kFadingOut);
    tick(20);
    EXPECT_EQ(blend->getAlpha(), 247);
    tick(20, 31);
    EXPECT_EQ(blend->getAlpha(), 0) << "one fade: 32 ticks";
    EXPECT_EQ(blend->getPhase(), UBlendAnimation::kFadingIn);
    tick(20, 10);
    EXPECT_EQ(blend->getAlpha(), 80);
    blend->stop();
    tick(20, 40);
    EXPECT_EQ(blend->getAlpha(), 255) << "exactly";
    EXPECT_FALSE(blend->isRunning());
    EXPECT_EQ(stage->done.size(), 1u);

    // At rest it draws the picture as it is.
    platform::Surface surface(8, 8);
    platform::fillRect(surface, surface.bounds(), kWhite);
    UBitmapDevice device(surface);
    EXPECT_TRUE(blend->draw(device, URect(8, 8), URect(8, 8)));
    EXPECT_EQ(surface.pixel(5, 3) & 0xffffff, uint32_t(3 << 8 | 5));
}

TEST_F(Animations, BlendFromAPartlyTransparentPictureFadesInFirst)
{
    auto picture = codedBitmap(8, 8);
    picture->setAlphaLevel(128);
    UAnimatedBitmap animated(picture.get());
    UBlendAnimation blend(stage.get(), &animated);
    blend.setFlags(uint16_t(blend.getFlags() | UAnimation::kPingPong));
    blend.start();
    EXPECT_EQ(blend.getRestingAlpha(), 128);
    EXPECT_EQ(blend.getAlpha(), 128);
    EXPECT_EQ(blend.getPhase(), UBlendAnimation::kFadingIn);
    blend.stop();
    tick(20);
    EXPECT_EQ(blend.getAlpha(), 128) << "stopped within one step of resting: ends there";
    EXPECT_FALSE(blend.isRunning());
}

TEST_F(Animations, BlendHoldsAtTheEnds)
{
    auto picture = codedBitmap(8, 8);
    UAnimatedBitmap animated(picture.get());
    struct Case {
        const char* what;
        uint16_t flags;
        bool endsInHold;
    } cases[] = {
        {"looping ping-pong holds, then fades in", 0x31, false},
        {"once: the holding step ends it", 0x30, true},
        {"once, forward: ends at the bottom", 0x00, true},
    };
    for (const Case& c : cases) {
        UBlendAnimation blend(stage.get(), &animated);
        blend.setFlags(uint16_t(blend.getFlags() | c.flags));
        blend.setHold(100);
        blend.start();
        tick(20, 32);
        EXPECT_EQ(blend.getAlpha(), 0) << c.what;
        if (c.endsInHold && c.flags == 0) {
            EXPECT_FALSE(blend.isRunning()) << c.what;
            continue;
        }
        EXPECT_EQ(blend.getPhase(), UBlendAnimation::kHoldingOut) << c.what;
        tick(20, 2);
        if (c.endsInHold) {
            EXPECT_FALSE(blend.isRunning()) << c.what;
            continue;
        }
        EXPECT_EQ(blend.getAlpha(), 0) << c.what << ": held";
        tick(20, 3);
        EXPECT_EQ(blend.getPhase(), UBlendAnimation::kFadingIn) << c.what << ": 100 ms on";
        EXPECT_EQ(blend.getAlpha(), 0) << c.what;
        tick(20);
        EXPECT_EQ(blend.getAlpha(), 8) << c.what;
        blend.stopNow();
    }
}

// --- rotate

TEST_F(Animations, RotateTurnsOnceAndLeavesThePictureAsItWas)
{
    auto picture = codedBitmap(9, 9);
    UAnimatedBitmap animated(picture.get());
    auto animation = createBitmapAnimation("rotate", stage.get(), &animated);
    ASSERT_TRUE(animation);
    auto* rotate = static_cast<URotateAnimation*>(animation.get());
    EXPECT_EQ(rotate->getInterval(), 10);
    animated.setFrameDrawer(rotate);
    rotate->start();

    platform::Surface surface(9, 9);
    UBitmapDevice device(surface);
    // At angle 0 the frame is the picture itself.
    ASSERT_TRUE(animated.draw(device, URect(9, 9), URect(9, 9), 4));
    EXPECT_EQ(surface.pixel(2, 7) & 0xffff, uint32_t(7 << 8 | 2));
    const int32_t before = stage->redraws;
    tick(10, 16); // 1.6 rad: about a quarter turn
    ASSERT_TRUE(animated.draw(device, URect(9, 9), URect(9, 9), 4));
    EXPECT_NE(surface.pixel(2, 7) & 0xffff, uint32_t(7 << 8 | 2));
    EXPECT_EQ(surface.pixel(4, 4) & 0xffff, uint32_t(4 << 8 | 4)) << "the centre stays";
    tick(10, 60);
    EXPECT_EQ(stage->redraws - before, 63) << "one turn: 63 steps";
    EXPECT_FALSE(rotate->isRunning());
    EXPECT_EQ(stage->done.size(), 1u);

    animated.setFrameDrawer(nullptr);
    ASSERT_TRUE(animated.draw(device, URect(9, 9), URect(9, 9), 4));
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(surface.pixel(x, y) & 0xffff, uint32_t(y << 8 | x)) << x << ", " << y;
}

// --- the factory

TEST_F(Animations, FactoryKnowsBlendAndRotateForAnimatedBitmapsOnly)
{
    auto picture = codedBitmap(4, 4);
    UAnimatedBitmap animated(picture.get());
    struct Case {
        const char* name;
        UBitmap* bitmap;
        const char* made;
    } cases[] = {
        {"blend", &animated, "UBlendAnimation"},
        {"rotate", &animated, "URotateAnimation"},
        {"Blend", &animated, nullptr},
        {"rotate ", &animated, nullptr},
        {"", &animated, nullptr},
        {nullptr, &animated, nullptr},
        {"blend", picture.get(), nullptr},
        {"rotate", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto animation = createBitmapAnimation(c.name, stage.get(), c.bitmap);
        const std::string name = c.name ? c.name : "(null)";
        if (!c.made) {
            EXPECT_FALSE(animation) << name;
            continue;
        }
        ASSERT_TRUE(animation) << name;
        EXPECT_TRUE(animation->isClass(c.made)) << name;
        EXPECT_TRUE(animation->isA("UAnimation"));
        EXPECT_TRUE(animation->isStopped());
        EXPECT_EQ(animation->getView(), stage.get());
    }
}

// --- bitmap sections

TEST(BitmapSection, StandsForItsRectangleOfTheSource)
{
    auto source = codedBitmap(40, 80);
    auto section = Orvantide::IPtr<UBitmapSection>::adopt(new UBitmapSection(source.get(), URect(10, 20, 30, 60)));
    EXPECT_EQ(section->getWidth(), 20);
    EXPECT_EQ(section->getHeight(), 40);
    EXPECT_EQ(section->getBounds(), URect(0, 0, 20, 40));
    EXPECT_TRUE(section->isA("UDelegatedBitmap"));

    platform::Surface surface(20, 40);
    UBitmapDevice device(surface);
    ASSERT_TRUE(section->draw(device, URect(0, 0, 20, 40), URect(0, 0, 20, 40), 4));
    EXPECT_EQ(surface.pixel(0, 0) & 0xffff, uint32_t(20 << 8 | 10));
    EXPECT_EQ(surface.pixel(19, 39) & 0xffff, uint32_t(59 << 8 | 29));

    // Copying in lands in the section's place of the source.
    auto patch = codedBitmap(2, 2);
    ASSERT_TRUE(section->copyFromBitmap(*patch, URect(0, 0, 2, 2), URect(1, 1, 3, 3)));
    EXPECT_EQ(source->getPixelArgb(11, 21) & 0xffff, 0u);
    EXPECT_EQ(source->getPixelArgb(12, 22) & 0xffff, uint32_t(1 << 8 | 1));

    auto copy = Orvantide::IPtr<UBitmapSection>::adopt(static_cast<UBitmapSection*>(section->clone()));
    section = nullptr;
    EXPECT_EQ(copy->getSection(), URect(10, 20, 30, 60));
    EXPECT_EQ(copy->getTarget(), source.get()) << "the copy holds the source too";
}

} // namespace animations_test
