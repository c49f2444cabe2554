// Image views: the factory's kinds, what each kind draws (pixels traced back to the picture), the
// listener's mouse messages, the film-strip animation's life, and the user's picture: its key,
// drops, the stored path and what is refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/path/fnpath.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/composite/ubaseview.h"
#include "ui/composite/uimage.h"
#include "ui/control/uanimation.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uiwizard.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/udragpack.h"

namespace image_test {

using platform::Color;
using platform::rgb;

const Color kBackground = rgb(1, 2, 3);
constexpr const char* kStoredFile = "ImageTestDefaults";

// A picture whose every pixel tells where it came from: red = 10 + x, green = 10 + y.
Orvantide::IPtr<UBitmap> coordinatePicture(int32_t w, int32_t h)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{w, h}));
    platform::PixelView view = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            view.row(y)[x] = rgb(uint8_t(10 + x), uint8_t(10 + y), 100);
    return bitmap;
}

Color from(int32_t x, int32_t y)
{
    return rgb(uint8_t(10 + x), uint8_t(10 + y), 100);
}

platform::Surface canvas(int32_t w, int32_t h)
{
    platform::Surface s(w, h);
    platform::fillRect(s, s.bounds(), kBackground);
    return s;
}

void drawInto(platform::Surface& surface, UImage& image, const URect& update)
{
    UDrawPort port(surface);
    (void)image.drawImage(port, update);
}

// --- the factory and the kinds

TEST(Images, TheFactoryChoosesTheKindByTheTypesLowByte)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(4, 4);
    struct Case {
        uint32_t type;
        const char* kind;
    };
    const Case cases[] = {
        {0, "UImage"},           {1, "UScaledImage"},      {0x101, "UScaledImage"}, {2, "URepeatedImage"},
        {4, "URepeatedImage"},   {6, "URepeatedImage"},    {3, "UImage"},           {8, "UAnimatedImage"},
        {16, "UCustomImage"},    {17, "UCustomImage"},     {18, "UImage"},          {32, "UTiledMarginImage"},
        {64, "UTiledBorderImage"}, {0x1F, "UImage"},        {0x200, "UImage"},
    };
    for (const Case& c : cases) {
        Orvantide::IPtr<UImage> image = createImageView(URect(0, 0, 10, 10), picture.get(), c.type);
        ASSERT_NE(image, nullptr) << c.type;
        EXPECT_STREQ(image->getClassName(), c.kind) << c.type;
        EXPECT_TRUE(image->isA("UImage"));
        EXPECT_EQ(image->getShownBitmap(), picture.get());
    }
    auto fit = createImageView(URect(0, 0, 10, 10), picture.get(), 0x101);
    EXPECT_EQ(static_cast<UScaledImage*>(fit.get())->getOptions(), 0x100u) << "the low byte cleared";
    auto both = createImageView(URect(0, 0, 10, 10), picture.get(), 6);
    EXPECT_EQ(static_cast<URepeatedImage*>(both.get())->getTiling(), 6u);
    auto nine = createImageView(URect(0, 0, 10, 10), picture.get(), 32);
    EXPECT_EQ(static_cast<UTiledMarginImage*>(nine.get())->getMargin(), URect(18, 18, 18, 18));
    auto custom = createImageView(URect(0, 0, 10, 10), picture.get(), 17);
    EXPECT_EQ(static_cast<UCustomImage*>(custom.get())->getOptions(), 17u);
    EXPECT_EQ(createImageView(URect(0, 0, 10, 10), nullptr, 16), nullptr) << "a custom image needs a picture";
    EXPECT_EQ(createImageView(URect(0, 0, 10, 10), nullptr, 17), nullptr);
}

TEST(Images, APlainImageTakesTheBitmapsSizeOrKeepsItsFrameAndDrawsClipped)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(12, 8);
    UImage sized(URect(5, 6, 5, 6), picture.get());
    EXPECT_EQ(sized.getFrame(), URect(5, 6, 17, 14));

    UImage framed(URect(0, 0, 6, 20), picture.get());
    EXPECT_EQ(framed.getFrame(), URect(0, 0, 6, 20));
    platform::Surface surface = canvas(20, 20);
    drawInto(surface, framed, framed.getSizeRect());
    EXPECT_EQ(surface.pixel(0, 0), from(0, 0));
    EXPECT_EQ(surface.pixel(5, 7), from(5, 7)) << "unscaled, at the view's corner";
    EXPECT_EQ(surface.pixel(5, 8), kBackground) << "nothing below the picture";

    // Only the update's part is drawn.
    platform::Surface part = canvas(20, 20);
    drawInto(part, framed, URect(2, 2, 4, 4));
    EXPECT_EQ(part.pixel(1, 1), kBackground);
    EXPECT_EQ(part.pixel(3, 3), from(3, 3));
    EXPECT_EQ(part.pixel(4, 4), kBackground);

    UImage empty(URect(0, 0, 10, 10), nullptr);
    platform::Surface none = canvas(10, 10);
    UDrawPort port(none);
    EXPECT_FALSE(empty.drawImage(port, empty.getSizeRect())) << "nothing shown draws nothing";
}

TEST(Images, BitmapsAreSelectedAddedAndReplaced)
{
    Orvantide::IPtr<UBitmap> a = coordinatePicture(2, 2);
    Orvantide::IPtr<UBitmap> b = coordinatePicture(3, 3);
    Orvantide::IPtr<UBitmap> c = coordinatePicture(4, 4);
    UImage image(URect(0, 0, 10, 10), a.get());
    image.addBitmap(b.get());
    EXPECT_EQ(image.getShownBitmap(), a.get()) << "adding keeps what is shown";
    EXPECT_TRUE(image.selectBitmap(1));
    EXPECT_EQ(image.getShownBitmap(), b.get());
    EXPECT_TRUE(image.selectBitmap(7));
    EXPECT_EQ(image.getShownBitmap(), nullptr) << "an index outside the array shows none";
    (void)image.selectBitmap(1);

    image.replaceBitmap(c.get());
    EXPECT_EQ(image.countBitmaps(), 2);
    EXPECT_EQ(image.getBitmapAt(0), a.get());
    EXPECT_EQ(image.getShownBitmap(), c.get());
    image.replaceBitmap(c.get());
    EXPECT_EQ(image.countBitmaps(), 2) << "replacing by itself changes nothing";

    // A clone holds its own references: either can go first.
    auto* copy = static_cast<UImage*>(image.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getShownBitmap(), c.get());
    copy->releaseReference();
    EXPECT_EQ(image.getShownBitmap()->getWidth(), 4);
}

TEST(Images, ARepeatedImageDrawsWholeCopiesAndACutRest)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(30, 10);
    URepeatedImage row(URect(0, 0, 100, 10), picture.get(), URepeatedImage::kHorizontal);
    platform::Surface surface = canvas(100, 10);
    drawInto(surface, row, row.getSizeRect());
    for (int32_t start : {0, 30, 60, 90})
        EXPECT_EQ(surface.pixel(start, 3), from(0, 3)) << "a copy starts at " << start;
    EXPECT_EQ(surface.pixel(89, 3), from(29, 3));
    EXPECT_EQ(surface.pixel(99, 3), from(9, 3)) << "the rest is the picture's first 10 columns";

    // Copies outside the update are skipped.
    platform::Surface part = canvas(100, 10);
    drawInto(part, row, URect(35, 0, 50, 10));
    EXPECT_EQ(part.pixel(0, 3), kBackground);
    EXPECT_EQ(part.pixel(30, 3), from(0, 3));
    EXPECT_EQ(part.pixel(60, 3), kBackground);

    // Both ways: a grid from the corner.
    Orvantide::IPtr<UBitmap> tile = coordinatePicture(4, 4);
    URepeatedImage grid(URect(0, 0, 10, 10), tile.get(), URepeatedImage::kBoth);
    platform::Surface all = canvas(10, 10);
    drawInto(all, grid, grid.getSizeRect());
    EXPECT_EQ(all.pixel(4, 8), from(0, 0));
    EXPECT_EQ(all.pixel(9, 9), from(1, 1));
    // Any other flags tile downwards.
    URepeatedImage column(URect(0, 0, 10, 10), tile.get(), 0);
    platform::Surface down = canvas(10, 10);
    drawInto(down, column, column.getSizeRect());
    EXPECT_EQ(down.pixel(0, 8), from(0, 0));
    EXPECT_EQ(down.pixel(5, 0), kBackground);
}

TEST(Images, AFittedScaledImageCentresASmallBitmapAndShrinksALargeOne)
{
    Orvantide::IPtr<UBitmap> small = coordinatePicture(4, 2);
    UScaledImage centred(URect(0, 0, 10, 10), small.get(), UScaledImage::kFit);
    platform::Surface surface = canvas(10, 10);
    drawInto(surface, centred, centred.getSizeRect());
    EXPECT_EQ(surface.pixel(3, 4), from(0, 0)) << "at its own size in the middle";
    EXPECT_EQ(surface.pixel(6, 5), from(3, 1));
    EXPECT_EQ(surface.pixel(2, 4), kBackground);

    Orvantide::IPtr<UBitmap> wide = coordinatePicture(20, 10);
    UScaledImage fitted(URect(0, 0, 10, 10), wide.get(), UScaledImage::kFit);
    platform::Surface shrunk = canvas(10, 10);
    drawInto(shrunk, fitted, fitted.getSizeRect());
    EXPECT_EQ(shrunk.pixel(5, 1), kBackground) << "the height left over is split above and below";
    EXPECT_NE(shrunk.pixel(5, 5), kBackground);
    EXPECT_EQ(shrunk.pixel(5, 8), kBackground);

    UScaledImage stretched(URect(0, 0, 40, 20), wide.get(), 0);
    platform::Surface big = canvas(40, 20);
    drawInto(big, stretched, stretched.getSizeRect());
    EXPECT_NE(big.pixel(39, 19), kBackground) << "without fit the bounds are filled";
}

TEST(Images, ANinePartImageAtItsOwnSizeIsTheBitmapAndTheBorderKindLeavesTheMiddle)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(9, 9);
    UTiledMarginImage nine(URect(0, 0, 9, 9), picture.get(), 32, 3);
    platform::Surface surface = canvas(9, 9);
    drawInto(surface, nine, nine.getSizeRect());
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(surface.pixel(x, y), from(x, y)) << x << "," << y;

    UTiledBorderImage border(URect(0, 0, 15, 15), picture.get(), 64, 3);
    platform::Surface framed = canvas(15, 15);
    drawInto(framed, border, border.getSizeRect());
    EXPECT_EQ(framed.pixel(0, 0), from(0, 0));
    EXPECT_EQ(framed.pixel(14, 14), from(8, 8)) << "corners stay corners";
    EXPECT_EQ(framed.pixel(7, 7), kBackground) << "no centre part";
    EXPECT_EQ(framed.pixel(7, 0), from(4, 0)) << "the top edge repeats";
}

// --- mouse

class MouseLog : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        names.push_back(message.getName().getText());
        auto* where = static_cast<UPoint*>(message.getObjectArg("Where"));
        points.push_back(where ? Orvantide::Point(*where) : Orvantide::Point{-1, -1});
        views.push_back(message.getObjectArg("View"));
        return 1;
    }
    std::vector<std::string> names;
    std::vector<Orvantide::Point> points;
    std::vector<CmObject*> views;
};

TEST(Images, TheListenerHearsEveryMouseMessageWithPointAndView)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(4, 4);
    UImage image(URect(0, 0, 20, 20), picture.get());
    EXPECT_FALSE(image.updateCursor({1, 1})) << "no hover without a listener";
    EXPECT_FALSE(image.onMouseMove({1, 1}));

    MouseLog log;
    image.setListener(&log);
    EXPECT_TRUE(image.updateCursor({1, 1}));
    (void)image.onMouseDown({3, 4});
    (void)image.onMouseUp({5, 6});
    EXPECT_FALSE(image.onMouseMove({7, 8})) << "a move is never taken";
    EXPECT_EQ(log.names, (std::vector<std::string>{"MouseDown", "MouseUp", "MouseMove"}));
    EXPECT_EQ(log.points, (std::vector<Orvantide::Point>{{3, 4}, {5, 6}, {7, 8}}));
    EXPECT_EQ(log.views, (std::vector<CmObject*>{&image, &image, &image}));
}

// --- with a window system: animation and the user's picture

class ImagesShown : public ::testing::Test {
protected:
    ImagesShown() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Images";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 400, 300}, 0, "Images");
        EXPECT_TRUE(window->open());
        char pattern[] = "/tmp/imagetestXXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        registerBitmapFileHandler();
        skin = coordinatePicture(8, 8);
    }
    ~ImagesShown() override
    {
        if (window)
            window->removeAllViews();
        UIWizard::getOrCreate().setDescription(nullptr);
        for (const char* key : {"UCustomImage", "UCustomImage\\Dark\\Mixer", "UCustomImage\\Mixer"})
            FDefaultPool::global().removeDefaults(key, 0);
        (void)std::system(("rm -rf '" + folder + "'").c_str());
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    FNPath pathOf(const std::string& name) const
    {
        FNPath path(FPath::kFile);
        path.setSystemText(folder + "/" + name, FPath::kFile);
        return path;
    }
    // A 6 x 4 picture of one colour, written as PNG; answers its bytes.
    std::string writePng(const std::string& name, Color color)
    {
        UDIBitmap picture(UPoint{6, 4}, 32, nullptr);
        platform::PixelView view = bitmapPixelsForWriting(picture);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                view.row(y)[x] = color;
        EXPECT_TRUE(saveBitmapToPath(picture, pathOf(name), 0));
        return readFile(name);
    }
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << bytes;
    }
    // The drop of another program's files, as the window system makes it.
    static Orvantide::IPtr<UDragPack> filesPack(const std::vector<std::string>& files)
    {
        UDragPack::SystemData data;
        data.files = files;
        return Orvantide::IPtr<UDragPack>::adopt(new UDragPack(data));
    }
    UCustomImage* addCustomImage(UView* parent, uint32_t options = 16)
    {
        auto* image = new UCustomImage(URect(0, 0, 8, 8), skin.get(), options, nullptr);
        EXPECT_TRUE(parent->addView(image));
        return image;
    }
    static Color pictureColor(UCustomImage& image)
    {
        UBitmap* source = image.cache().getSource();
        if (!source || !source->getHandle())
            return 0;
        return source->getHandle()->getPixelArgb(1, 1) & 0xFFFFFF;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    std::string folder;
    Orvantide::IPtr<UBitmap> skin;
};

TEST_F(ImagesShown, TheAnimationFollowsAttachShowHideAndTheTrigger)
{
    Orvantide::IPtr<UBitmap> frames = coordinatePicture(40, 10);
    auto strip = Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(frames.get(), 4, true, 50));
    auto* running = new UAnimatedImage(URect(0, 0, 10, 10), strip.get(), UAnimatedImage::kAutoStart, nullptr, 17);
    ASSERT_NE(running->getAnimation(), nullptr);
    EXPECT_EQ(running->getAnimation()->getFlags() & 0x0f, 1) << "the mode's low four bits";
    EXPECT_FALSE(running->getAnimation()->isRunning()) << "not before it is attached";
    ASSERT_TRUE(window->addView(running));
    EXPECT_TRUE(running->getAnimation()->isRunning());
    (void)running->hide();
    EXPECT_FALSE(running->getAnimation()->isRunning());
    (void)running->show();
    EXPECT_TRUE(running->getAnimation()->isRunning());

    auto trigger = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    auto* triggered = new UAnimatedImage(URect(20, 0, 30, 10), strip.get(), 0, trigger.get(), 0);
    ASSERT_TRUE(window->addView(triggered));
    EXPECT_FALSE(triggered->getAnimation()->isRunning()) << "no auto start";
    trigger->setValue(1);
    FDependencies::instance()->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(triggered->getAnimation()->isRunning());
    trigger->setValue(0);
    FDependencies::instance()->deliverDeferredChanges(nullptr);
    EXPECT_FALSE(triggered->getAnimation()->isRunning());

    ASSERT_TRUE(window->removeView(triggered));
    trigger->setValue(1);
    FDependencies::instance()->deliverDeferredChanges(nullptr);
    EXPECT_FALSE(triggered->getAnimation()->isRunning()) << "a removed image stops listening";
    triggered->releaseReference();

    // Without a film strip there is no animation: it draws as a plain image.
    UAnimatedImage plain(URect(0, 0, 10, 10), frames.get(), UAnimatedImage::kAutoStart, nullptr, 17);
    EXPECT_EQ(plain.getAnimation(), nullptr);
}

TEST_F(ImagesShown, TheAnimationsEndGoesToTheListener)
{
    Orvantide::IPtr<UBitmap> frames = coordinatePicture(20, 10);
    auto strip = Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(frames.get(), 2, true, 10));
    UAnimatedImage image(URect(0, 0, 10, 10), strip.get(), 0, nullptr, 0);
    MouseLog log;
    image.setListener(&log);
    FMessage done("AnimationDone");
    EXPECT_EQ(image.notify(done), 1);
    FMessage other("Other");
    EXPECT_EQ(image.notify(other), 0);
    EXPECT_EQ(log.names, (std::vector<std::string>{"AnimationDone"}));
}

TEST_F(ImagesShown, TheKeyNamesTheSkinAndTheEnclosingBaseView)
{
    struct Case {
        const char* skinName;
        const char* viewName;
        const char* key;
    };
    const Case cases[] = {
        {"Dark", "Mixer", "UCustomImage\\Dark\\Mixer"},
        {"", "Mixer", "UCustomImage\\Mixer"},
        {"", "", "UCustomImage"},
    };
    for (const Case& c : cases) {
        auto description = Orvantide::IPtr<USkinDescription>::adopt(new USkinDescription);
        description->setVariable("Skin-Name", c.skinName);
        UIWizard::getOrCreate().setDescription(description.get());
        auto* base = new UBaseView(URect(0, 0, 100, 100), 0, "Base");
        base->setName(c.viewName);
        ASSERT_TRUE(window->addView(base));
        UCustomImage* image = addCustomImage(base);
        EXPECT_EQ(image->getKey(), c.key);
        ASSERT_TRUE(window->removeView(base));
        base->releaseReference();
    }
}

TEST_F(ImagesShown, ADroppedPngLoadsSurvivesARestartAndGoesOnASkinReload)
{
    writePng("red.png", rgb(255, 0, 0));
    UCustomImage* image = addCustomImage(window.get());
    const Color skinColor = pictureColor(*image);

    auto pack = filesPack({folder + "/red.png"});
    EXPECT_TRUE(image->dragEnter({2, 2}, pack.get()));
    EXPECT_TRUE(image->dragOver({2, 2}, pack.get()));
    EXPECT_EQ(image->drop({2, 2}, pack.get()), UDragPack::kCopied);
    EXPECT_EQ(pictureColor(*image), 0xFF0000u);
    ASSERT_NE(image->getPicturePath(), nullptr);

    // Removal stores the path; the pool goes through its file like a restart.
    ASSERT_TRUE(window->removeView(image));
    image->releaseReference();
    ASSERT_TRUE(FDefaultPool::global().save(kStoredFile, "Defaults"));
    FDefaultPool::global().removeDefaults("UCustomImage", 0);
    ASSERT_EQ(FDefaultPool::global().getObject("UCustomImage", "Path", "FNPath", 0), nullptr);
    ASSERT_TRUE(FDefaultPool::global().load(kStoredFile, "Defaults"));
    (void)deleteSettingsFile(kStoredFile);
    UCustomImage* again = addCustomImage(window.get());
    EXPECT_EQ(pictureColor(*again), 0xFF0000u) << "read back through \"Path\"";

    // A skin reload forgets the user's picture.
    auto description = Orvantide::IPtr<USkinDescription>::adopt(new USkinDescription);
    UIWizard::getOrCreate().setDescription(description.get());
    EXPECT_EQ(pictureColor(*again), skinColor);
    EXPECT_EQ(again->getPicturePath(), nullptr);
    EXPECT_EQ(FDefaultPool::global().getObject("UCustomImage", "Path", "FNPath", 0), nullptr);
}

TEST_F(ImagesShown, ADroppedTextFileOrADropOverAControlIsRefused)
{
    writeFile("notes.txt", "not a picture\n");
    writePng("red.png", rgb(255, 0, 0));
    UCustomImage* image = addCustomImage(window.get());
    auto text = filesPack({folder + "/notes.txt"});
    EXPECT_FALSE(image->dragEnter({2, 2}, text.get()));
    EXPECT_EQ(image->drop({2, 2}, text.get()), UDragPack::kRefused);

    // A control lying over the image takes the place: the image refuses there, not elsewhere.
    auto* control = new UView(platform::Rect{0, 0, 4, 4});
    ASSERT_TRUE(window->addView(control));
    auto png = filesPack({folder + "/red.png"});
    EXPECT_FALSE(image->dragEnter({1, 1}, png.get()));
    EXPECT_FALSE(image->dragOver({1, 1}, png.get()));
    EXPECT_TRUE(image->dragEnter({6, 6}, png.get()));
    // Another image over it does not count as foreign.
    auto* overlay = new UImage(URect(4, 4, 8, 8), skin.get());
    ASSERT_TRUE(window->addView(overlay));
    EXPECT_TRUE(image->dragOver({6, 6}, png.get()));
}

// CRC-32 of PNG chunks, to write a header that claims a huge size.
uint32_t crc32Of(const std::string& bytes, size_t from, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i) {
        crc ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
}

TEST_F(ImagesShown, BadPicturesAreRefusedAndThePictureStays)
{
    const std::string good = writePng("good.png", rgb(0, 0, 255));
    ASSERT_GT(good.size(), 40u);
    writeFile("truncated.png", good.substr(0, good.size() / 2));
    std::string corrupt = good;
    for (size_t i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] = char(0x5A ^ corrupt[i]);
    writeFile("corrupt.png", corrupt);
    std::string huge = good;
    putBigEndian(huge, 16, 100000);
    putBigEndian(huge, 20, 100000);
    putBigEndian(huge, 29, crc32Of(huge, 12, 17));
    writeFile("huge.png", huge);

    UCustomImage* image = addCustomImage(window.get());
    const Color before = pictureColor(*image);
    for (const std::string name : {"truncated.png", "corrupt.png", "huge.png", "missing.png"}) {
        EXPECT_FALSE(image->loadPicture(pathOf(name))) << name;
        EXPECT_EQ(pictureColor(*image), before) << name;
        EXPECT_EQ(image->getPicturePath(), nullptr) << name;
        auto pack = filesPack({folder + "/" + name});
        EXPECT_EQ(image->drop({2, 2}, pack.get()), UDragPack::kRefused) << name;
    }
    FNPath windows(FPath::kFile);
    windows.setSystemText("C:\\Pictures\\mixer.png", FPath::kFile);
    EXPECT_FALSE(image->loadPicture(windows));
    EXPECT_EQ(pictureColor(*image), before);

    // A stored path that no longer loads leaves the skin's picture.
    ASSERT_TRUE(window->removeView(image));
    image->releaseReference();
    (void)FDefaultPool::global().setObject("UCustomImage", "Path",
                                           Orvantide::IPtr<CmObject>::adopt(new FNPath(pathOf("corrupt.png"))), 0);
    UCustomImage* restored = addCustomImage(window.get());
    EXPECT_EQ(pictureColor(*restored), before);
    EXPECT_TRUE(restored->loadPicture(pathOf("good.png")));
    EXPECT_EQ(pictureColor(*restored), 0x0000FFu);
}

TEST_F(ImagesShown, AScaledCustomImageDrawsItsPictureAtTheViewsSize)
{
    writePng("green.png", rgb(0, 255, 0));
    auto* image = new UCustomImage(URect(0, 0, 30, 20), skin.get(), 17, nullptr);
    ASSERT_TRUE(window->addView(image));
    ASSERT_TRUE(image->loadPicture(pathOf("green.png")));
    platform::Surface surface = canvas(40, 40);
    drawInto(surface, *image, image->getSizeRect());
    EXPECT_EQ(surface.pixel(29, 19) & 0xFFFFFF, 0x00FF00u) << "the 6 x 4 picture fills 30 x 20";
    EXPECT_EQ(surface.pixel(30, 20), kBackground);
    EXPECT_EQ(image->cache().getWantedSize(), UPoint(30, 20));
}

} // namespace image_test
