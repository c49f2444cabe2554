// Objects made from the resource elements of a skin: files opened only inside the skin, pictures
// with alpha and mask, film strips, sections, stretchable and theme pictures, cursors, fonts and
// bitmap fonts, with every value a skin file gives bounded.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <vector>

#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/path/fnpath.h"
#include "files/system/fvfilesystem.h"
#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/ubitmapsection.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/ufonttable.h"
#include "ui/skin/ucolorthemebitmap.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uiresourcebuilder.h"
#include "ui/skin/uiresourcefiles.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uiskinresources.h"
#include "ui/view/uscheme.h"
#include "platform/tests/tempfolder.h"

namespace skinresources_test {

using Orvantide::IPtr;

// Fills a node as the reader does, from its element's attributes.
void readNodeAttributes(FTagNode& node, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto list = UIAttributeList::makeOwnedList();
    for (const auto& [name, value] : attributes)
        list->add(new FXmlAttribute(name, value));
    node.readAttributes(*list);
}

uint32_t rgbAt(int32_t x, int32_t y)
{
    return uint32_t(x & 0xff) << 16 | uint32_t(y & 0xff) << 8 | 0x40;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A skin folder "skin" with its description, a 320 x 8 picture whose pixels tell their position,
// a white 4 x 2 picture and a file that is no picture; a picture outside the skin beside it.
class SkinResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerBitmapFileHandler();
        ::mkdir(m_temp.file("skin").c_str(), 0755);
        ::mkdir(m_temp.file("skin/bitmaps").c_str(), 0755);
        ::mkdir(m_temp.file("skin/sub").c_str(), 0755);
        writeBytes(m_temp.file("skin/skin.xml"), "<skin/>");
        writeBytes(m_temp.file("skin/bitmaps/notes.txt"), "not a picture");
        writePicture("skin/bitmaps/strip.bmp", 320, 8, false);
        writePicture("skin/bitmaps/white.bmp", 4, 2, true);
        writePicture("outside.bmp", 4, 4, true);
        m_fileSystem = IPtr<FVFileSystem>::adopt(new FVFileSystem(FNPath(m_temp.file("skin").c_str(), FPath::kFolder), true));
        m_files = UISkinFiles(m_fileSystem.get(), "skin.xml");
    }

    void writePicture(const std::string& name, int32_t width, int32_t height, bool white)
    {
        UDIBitmap picture(UPoint{width, height}, 32, nullptr);
        platform::PixelView view = bitmapPixelsForWriting(picture);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                view.row(y)[x] = 0xff000000u | (white ? 0xffffffu : rgbAt(x, y));
        FNPath path(FPath::kFile);
        path.setSystemText(m_temp.file(name), FPath::kFile);
        ASSERT_TRUE(saveBitmapToPath(picture, path, 0)) << name;
    }

    UIBitmapResourceValues values(int32_t kind, const char* path) const
    {
        UIBitmapResourceValues v;
        v.kind = kind;
        v.path = path;
        return v;
    }

    IPtr<UBitmap> make(const UIBitmapResourceValues& v, const UIResourceBuilder::BitmapLookup& lookup = {}) const
    {
        return UIResourceBuilder::createResourceObject(m_files, v, true, lookup);
    }

    TempFolder m_temp;
    IPtr<FVFileSystem> m_fileSystem;
    UISkinFiles m_files;
};

TEST(SkinFiles, PathsStayInsideTheSkin)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;   // null: refused
    };
    const Case cases[] = {
        {"", "bitmaps/knob.png", "bitmaps/knob.png"},
        {"", "bitmaps\\knob.png", "bitmaps/knob.png"},
        {"", ".\\bitmaps//knob.png", "bitmaps/knob.png"},
        {"sub/", "..\\knob.png", "knob.png"},
        {"sub/", "x/../../knob.png", "knob.png"},
        {"", "../knob.png", nullptr},
        {"sub/", "../../knob.png", nullptr},
        {"", "a/../../knob.png", nullptr},
        {"", "/etc/passwd", nullptr},
        {"", "\\\\server\\share\\knob.png", nullptr},
        {"", "C:\\knob.png", nullptr},
        {"", "c:knob.png", nullptr},
        {"", "bitmaps/file:knob.png", nullptr},
        {"", "", nullptr},
        {"", "bitmaps/..", nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        const bool resolved = UISkinFiles::resolvePath(c.folder, c.name, out);
        EXPECT_EQ(resolved, c.expected != nullptr) << c.folder << " + " << c.name;
        if (c.expected) {
            EXPECT_EQ(out, c.expected) << c.name;
        }
    }
}

TEST_F(SkinResources, FilesAreFoundIgnoringCaseButNeverOutside)
{
    std::string path;
    ASSERT_TRUE(m_files.findFile("Bitmaps\\STRIP.BMP", path));
    EXPECT_EQ(path, "bitmaps/strip.bmp");
    EXPECT_TRUE(m_files.exists("bitmaps/strip.bmp"));
    EXPECT_FALSE(m_files.exists("bitmaps/missing.bmp"));
    EXPECT_FALSE(m_files.openPicture("bitmaps"));
    for (const char* outside : {"../outside.bmp", "/outside.bmp", "..\\outside.bmp", "C:\\outside.bmp"})
        EXPECT_FALSE(m_files.openPicture(outside)) << outside;

    UISkinFiles nested(m_fileSystem.get(), "sub/skin.xml");
    EXPECT_TRUE(nested.openPicture("../bitmaps/white.bmp"));
    EXPECT_FALSE(nested.openPicture("../../outside.bmp"));
    EXPECT_FALSE(UISkinFiles().exists("bitmaps/strip.bmp"));
}

TEST_F(SkinResources, PicturesTakeAlphaAndMask)
{
    auto plain = UIResourceBuilder::openBitmapFile(m_files, values(8, "bitmaps\\white.bmp"), true);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getAlphaLevel(), -1);
    EXPECT_FALSE(plain->hasTransparentColor());

    auto v = values(8, "bitmaps\\white.bmp");
    v.alpha = 128;
    v.hasMask = true;
    v.mask = UColor::UColorWithRGB(0xff00ff);
    auto masked = UIResourceBuilder::openBitmapFile(m_files, v, true);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->getAlphaLevel(), 128);
    ASSERT_TRUE(masked->getTransparentColor());
    EXPECT_EQ(masked->getTransparentColor()->getRGB(), 0xff00ffu);
    EXPECT_FALSE(UIResourceBuilder::openBitmapFile(m_files, v, false)->hasTransparentColor());

    auto object = make(v);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getWidth(), 4);
    EXPECT_TRUE(object->hasTransparentColor());
    EXPECT_FALSE(make(values(8, "bitmaps/notes.txt")));
    EXPECT_FALSE(make(values(8, "bitmaps/missing.bmp")));
}

TEST_F(SkinResources, OversizedPicturesAreRefusedBeforeDecoding)
{
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    png += std::string("\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 13);   // 100000 x 100000
    writeBytes(m_temp.file("skin/bitmaps/huge.png"), png + std::string(64, '\0'));
    int64_t width = 0;
    int64_t height = 0;
    ASSERT_TRUE(UISkinFiles::peekPictureSize(reinterpret_cast<const uint8_t*>(png.data()), int64_t(png.size()), width, height));
    EXPECT_EQ(width, 100000);
    EXPECT_EQ(height, 100000);
    EXPECT_FALSE(m_files.openPicture("bitmaps/huge.png"));

    // A real BMP header whose size is changed to 9000 x 9000 (more than the skin limit).
    std::string bmp = readBytes(m_temp.file("skin/bitmaps/white.bmp"));
    ASSERT_GE(bmp.size(), 26u);
    const uint32_t side = 9000;
    std::memcpy(&bmp[18], &side, 4);
    std::memcpy(&bmp[22], &side, 4);
    writeBytes(m_temp.file("skin/bitmaps/claims.bmp"), bmp);
    EXPECT_FALSE(m_files.openPicture("bitmaps/claims.bmp"));

    // A JPEG whose frame header, after an application segment, claims 20000 x 30000.
    std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
    jpeg += std::string("\xff\xc0\x00\x11\x08\x75\x30\x4e\x20\x03", 10) + std::string(200, '\0');
    ASSERT_TRUE(UISkinFiles::peekPictureSize(reinterpret_cast<const uint8_t*>(jpeg.data()), int64_t(jpeg.size()), width, height));
    EXPECT_EQ(width, 20000);
    EXPECT_EQ(height, 30000);
    writeBytes(m_temp.file("skin/bitmaps/claims.jpg"), jpeg);
    EXPECT_FALSE(m_files.openPicture("bitmaps/claims.jpg"));
    EXPECT_FALSE(UISkinFiles::peekPictureSize(reinterpret_cast<const uint8_t*>(jpeg.data()), 22, width, height));
}

TEST_F(SkinResources, FilmStripsBoundTheirFrames)
{
    struct Case {
        int32_t frames;
        int32_t align;
        int32_t interval;
        int32_t count;
        uint32_t extra;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {10, 1, 40, 10, 40, 32, 8},
        {10, 1, 0, 10, 100, 32, 8},
        {10, 1, -5, 10, 100, 32, 8},
        {1000, 1, 100, 320, 100, 1, 8},   // more frames than pixels: one pixel each
        {0, 1, 100, 1, 100, 320, 8},
        {4, 0, 100, 4, 100, 320, 2},
        {50, 0, 100, 8, 100, 320, 1},
    };
    for (const Case& c : cases) {
        auto v = values(9, "bitmaps/strip.bmp");
        v.frameCount = c.frames;
        v.frameAlign = c.align;
        v.interval = c.interval;
        auto object = make(v);
        auto* strip = dynamic_cast<UFilmStrip*>(object.get());
        ASSERT_TRUE(strip) << c.frames;
        EXPECT_EQ(strip->getFrameCount(), c.count) << c.frames;
        EXPECT_EQ(strip->isHorizontal(), c.align == 1) << c.frames;
        EXPECT_EQ(strip->getExtraValue(), c.extra) << c.frames;
        EXPECT_EQ(strip->getWidth(), c.width) << c.frames;
        EXPECT_EQ(strip->getHeight(), c.height) << c.frames;
    }
    auto v = values(9, "bitmaps/strip.bmp");
    v.frameCount = 10;
    v.frameAlign = 1;
    v.defaultFrame = 3;
    auto object = make(v);
    auto* strip = static_cast<UFilmStrip*>(object.get());
    EXPECT_EQ(strip->getFrame(), 3);
    EXPECT_EQ(strip->getFrameOffset().x, 96);
    // Its own class record, under the picture's.
    const CmClassInfo* chain = strip->getClassInfo();
    ASSERT_TRUE(chain);
    EXPECT_STREQ(chain->getName(), "UFilmStrip");
    ASSERT_TRUE(chain->getParent());
    EXPECT_STREQ(chain->getParent()->getName(), "UBitmap");
}

TEST_F(SkinResources, FilmStripsPassOnTheirPicturesMaskColour)
{
    auto v = values(9, "bitmaps/strip.bmp");
    v.frameCount = 10;
    v.frameAlign = 1;
    v.hasMask = true;
    v.mask = UColor::UColorWithRGB(0xff00ff);
    IPtr<UBitmap> object = make(v);
    ASSERT_TRUE(dynamic_cast<UFilmStrip*>(object.get()));
    const UBitmap& asBitmap = *object;
    ASSERT_TRUE(asBitmap.getTransparentColor());
    EXPECT_EQ(asBitmap.getTransparentColor()->getRGB(), 0xff00ffu);

    object->setTransparentColor(UColor::UColorWithRGB(0x00ff00));
    ASSERT_TRUE(asBitmap.getTransparentColor());
    EXPECT_EQ(asBitmap.getTransparentColor()->getRGB(), 0x00ff00u);
    object->clearTransparentColor();
    EXPECT_FALSE(asBitmap.getTransparentColor());
    EXPECT_FALSE(UFilmStrip().getTransparentColor());
}

TEST_F(SkinResources, SectionsAreClippedToTheirPicture)
{
    struct Case {
        URect rect;
        URect expected;   // empty: no object
    };
    const Case cases[] = {
        {URect(10, 2, 20, 6), URect(10, 2, 20, 6)},
        {URect(300, 4, 400, 20), URect(300, 4, 320, 8)},
        {URect(-5, -5, 3, 3), URect(0, 0, 3, 3)},
        {URect(400, 0, 500, 8), URect()},
        {URect(5, 5, 5, 8), URect()},
        {URect(0, 0, 2147483647, 2147483647), URect(0, 0, 320, 8)},
    };
    for (const Case& c : cases) {
        auto v = values(13, "bitmaps/strip.bmp");
        v.rect = c.rect;
        auto object = make(v);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(object) << c.rect.left;
            continue;
        }
        auto* cut = dynamic_cast<UDIBitmap*>(object.get());
        ASSERT_TRUE(cut) << c.rect.left;
        EXPECT_EQ(cut->getWidth(), c.expected.getWidth());
        EXPECT_EQ(cut->getHeight(), c.expected.getHeight());
        EXPECT_EQ(cut->getPixelArgb(0, 0) & 0xffffffu, rgbAt(c.expected.left, c.expected.top)) << c.rect.left;
    }
}

TEST_F(SkinResources, SectionsOfAnotherResourceReferOnlyWhenAsked)
{
    auto other = m_files.openPicture("bitmaps/strip.bmp");
    ASSERT_TRUE(other);
    const UIResourceBuilder::BitmapLookup lookup = [&](std::string_view name) -> UBitmap* {
        return name == "strip" ? other.get() : nullptr;
    };
    auto v = values(13, "strip");
    v.rect = URect(8, 0, 16, 8);
    v.alpha = 90;
    v.hasMask = true;
    v.mask = UColor::UColorWithRGB(0x00ff00);

    v.data = "temporary reference";
    auto referring = make(v, lookup);
    auto* section = dynamic_cast<UBitmapSection*>(referring.get());
    ASSERT_TRUE(section);
    EXPECT_EQ(section->getTarget(), other.get());
    EXPECT_EQ(section->getSection(), URect(8, 0, 16, 8));
    EXPECT_FALSE(other->hasTransparentColor()) << "mask and alpha are not applied to a reference";
    EXPECT_EQ(other->getAlphaLevel(), -1);

    v.data = "";
    auto copied = make(v, lookup);
    auto* cut = dynamic_cast<UDIBitmap*>(copied.get());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->getAlphaLevel(), 90);
    EXPECT_TRUE(cut->hasTransparentColor());
    EXPECT_EQ(cut->getPixelArgb(0, 0) & 0xffffffu, rgbAt(8, 0));

    EXPECT_FALSE(make(values(13, "nothing"), lookup));
    EXPECT_FALSE(make(values(13, "strip")));
    EXPECT_TRUE(UIResourceBuilder::hasDataWord("xtemporaryx", "temporary"));
}

TEST_F(SkinResources, StretchableAndThemePictures)
{
    auto v = values(10, "bitmaps/white.bmp");
    v.style = 1;
    v.centre = URect(1, 0, 3, 2);
    auto stretched = make(v);
    auto* dynamic = dynamic_cast<UDynamicBitmap*>(stretched.get());
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(dynamic->getInner(), URect(1, 0, 3, 2));

    auto themed = values(11, "bitmaps/white.bmp");
    themed.group = "accent";
    UColorThemeBitmap::setThemeColorLookup([](const char* group, float& r, float& g, float& b) {
        if (std::strcmp(group, "accent") != 0)
            return false;
        r = 1.0f, g = 0.5f, b = 0.0f;
        return true;
    });
    auto tinted = make(themed);
    auto* theme = dynamic_cast<UColorThemeBitmap*>(tinted.get());
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->getGroup(), "accent");
    EXPECT_STREQ(theme->getClassInfo()->getName(), "UColorThemeBitmap");
    EXPECT_EQ(theme->getWidth(), 4);
    EXPECT_EQ(theme->getHandle()->getPixelArgb(0, 0), 0xffff7f00u);
    themed.group = "unknown";
    auto black = make(themed);
    EXPECT_EQ(black->getHandle()->getPixelArgb(3, 1), 0xff000000u);
    UColorThemeBitmap::setThemeColorLookup(nullptr);

    // A theme picture needs a plain picture under it.
    auto strip = IPtr<UBitmap>::adopt(new UFilmStrip(m_files.openPicture("bitmaps/strip.bmp").get(), 4, true));
    themed.path = "strip";
    EXPECT_FALSE(make(themed, [&](std::string_view) { return strip.get(); }));
}

TEST_F(SkinResources, NodesKeepTheirObjectOnceMade)
{
    auto made = FTagNode::createNode(UIElement::kFilmstrip);
    auto* strip = dynamic_cast<FBitmapNode*>(made.get());
    ASSERT_TRUE(strip);
    readNodeAttributes(*strip, {{"path", "bitmaps/later.bmp"}, {"framecount", "#a"}, {"framealign", "horizontal"}, {"interval", "0"}});
    UISkinResources resources(m_files, {});
    EXPECT_EQ(resources.createResourceObject(*strip, true), nullptr);
    EXPECT_EQ(strip->getPictureObject(), nullptr) << "nothing kept: the next request tries again";

    writePicture("skin/bitmaps/later.bmp", 320, 8, false);
    UBitmap* object = resources.createResourceObject(*strip, true);
    auto* film = dynamic_cast<UFilmStrip*>(object);
    ASSERT_TRUE(film);
    EXPECT_EQ(film->getFrameCount(), 10);
    EXPECT_TRUE(film->isHorizontal());
    EXPECT_EQ(film->getExtraValue(), 100u);
    EXPECT_EQ(resources.createResourceObject(*strip, true), object);
    EXPECT_TRUE(resources.openBitmapFile(*strip, true)) << "a variant's picture is not its object";
    EXPECT_EQ(resources.createResourceObject(*strip, true), object);

    auto plain = FTagNode::createNode(UIElement::kBitmap);
    auto* bitmap = static_cast<FBitmapNode*>(plain.get());
    bitmap->setPath("bitmaps\\white.bmp");
    bitmap->setMask(UColor::UColorWithRGB(0xffffff));
    UBitmap* picture = resources.createResourceObject(*bitmap, true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(resources.openBitmapFile(*bitmap, true).get(), picture);
    EXPECT_TRUE(picture->hasTransparentColor());

    // A section without "rect" takes "size" as x, y, width, height; a centre is a frame too.
    auto cut = FTagNode::createNode(UIElement::kSectionKind);
    auto* section = static_cast<FBitmapNode*>(cut.get());
    readNodeAttributes(*section, {{"path", "bitmaps/strip.bmp"}, {"size", "4,1,6,*"}});
    EXPECT_EQ(UISkinResources::valuesOf(*section).rect, URect(4, 1, 10, INT32_MAX));
    UBitmap* part = resources.createResourceObject(*section, true);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getWidth(), 6);
    EXPECT_EQ(part->getHeight(), 7);
    auto stretch = FTagNode::createNode(UIElement::kDBitmap);
    auto* dynamic = static_cast<FBitmapNode*>(stretch.get());
    readNodeAttributes(*dynamic, {{"center", "1,2,3,4"}, {"style", "vrepeat"}});
    EXPECT_EQ(UISkinResources::valuesOf(*dynamic).centre, URect(1, 2, 4, 6));
    EXPECT_EQ(UISkinResources::valuesOf(*dynamic).style, 2);
}

TEST_F(SkinResources, CursorsComeOnlyFromGoodFiles)
{
    const std::string good = readBytes(std::string(WS_TEST_DATA) + "/skincursor.cur");
    ASSERT_FALSE(good.empty());
    writeBytes(m_temp.file("skin/pointer.cur"), good);
    auto cursor = m_files.openCursor("Pointer.CUR");
    ASSERT_TRUE(cursor);
    EXPECT_TRUE(cursor->isCreated());

    for (size_t cut = 0; cut < good.size(); ++cut) {
        writeBytes(m_temp.file("skin/cut.cur"), good.substr(0, cut));
        EXPECT_FALSE(m_files.openCursor("cut.cur")) << "cut at " << cut;
    }
    writeBytes(m_temp.file("skin/huge.cur"), readBytes(std::string(WS_TEST_DATA) + "/skinhugeimage.cur"));
    EXPECT_FALSE(m_files.openCursor("huge.cur"));
    EXPECT_FALSE(m_files.openCursor("missing.cur"));
    writeBytes(m_temp.file("escape.cur"), good);
    EXPECT_FALSE(m_files.openCursor("../escape.cur"));
}

TEST(SkinFonts, ANamedFontThenAFamilyThenTheLook)
{
    const UFontTable table(std::vector<UFontDesc>{UFontDesc(0x22, "Foo Sans"), UFontDesc(0x31, "Bar Mono")});
    UIFontResourceValues values;
    values.faces = "Nope , foo sans";
    values.size = 17;
    values.style = 2;
    values.mode = 1;
    values.colour = UColor::UColorWithRGB(0x102030);
    UFont font;
    ASSERT_TRUE(UIResourceBuilder::createFont(values, font, table));
    EXPECT_STREQ(font.getFaceName(), "Foo Sans");
    EXPECT_EQ(font.getSize(), 17);
    EXPECT_EQ(font.getStyle(), 2);
    EXPECT_EQ(font.getTextMode(), 1);
    EXPECT_EQ(font.getColor().getRGB(), 0x102030u);

    values.faces = "Foo, Helvetica";
    ASSERT_TRUE(UIResourceBuilder::createFont(values, font, table));
    EXPECT_STREQ(font.getFaceName(), UFont(UFont::findFontFamily("Helvetica"), 17).getFaceName());
    EXPECT_EQ(font.getSize(), 17);

    // The look's font of the element's name keeps the look's size; the default colour is not set.
    values.faces = "Nothing";
    values.name = "label";
    values.colour = UColor::UColorFromTable(0);
    values.style = 0;
    const UFont look = UScheme::currentScheme().getFont(UScheme::findFontItem("label"));
    ASSERT_TRUE(UIResourceBuilder::createFont(values, font, table));
    EXPECT_EQ(font.getSize(), look.getSize());
    EXPECT_STREQ(font.getFaceName(), look.getFaceName());
    EXPECT_EQ(font.getColor(), look.getColor());
    EXPECT_EQ(font.getTextMode(), 1);

    values.name = "nolabel";
    font.setSize(99);
    EXPECT_FALSE(UIResourceBuilder::createFont(values, font, table));
    EXPECT_EQ(font.getSize(), 99);
}

TEST(SkinFonts, ElementValuesAndTheBitmapFontFallback)
{
    const UFontTable table(std::vector<UFontDesc>{UFontDesc(0x22, "Foo Sans")});
    UFont fallback = UIResourceBuilder::makeFallbackFont("face:Courier|size:10|style:bold italic|mode:opaque", table);
    EXPECT_STREQ(fallback.getFaceName(), UFont(UFont::findFontFamily("Courier"), 10).getFaceName());
    EXPECT_EQ(fallback.getSize(), 10);
    EXPECT_EQ(fallback.getStyle(), 3);
    EXPECT_EQ(fallback.getTextMode(), 1);

    fallback = UIResourceBuilder::makeFallbackFont("face:FOO SANS|color:red", table);
    EXPECT_STREQ(fallback.getFaceName(), "Foo Sans");
    UColor red;
    ASSERT_TRUE(UColor::parse("red", red));
    EXPECT_EQ(fallback.getColor(), red);

    // No face fits and no "name": the system font of size 12.
    const UFont system(0, 12, 0, 0);
    for (const char* text : {"face:Nothing|size:30", "", "size", "|||:x"}) {
        fallback = UIResourceBuilder::makeFallbackFont(text, table);
        EXPECT_STREQ(fallback.getFaceName(), system.getFaceName()) << text;
        EXPECT_EQ(fallback.getSize(), 12) << text;
    }
    fallback = UIResourceBuilder::makeFallbackFont("name:label|face:Nothing", table);
    EXPECT_EQ(fallback.getSize(), UScheme::currentScheme().getFont(UScheme::findFontItem("label")).getSize());
}

TEST(SkinDecorBrushes, RefreshedColoursComeFromTheLookEachTime)
{
    const UBrush made(UColor::UColorWithRGB(0x112233));
    UBrush brush(UColor::UColorWithRGB(0x445566));
    EXPECT_FALSE(UIResourceBuilder::getDecorBrush("buttonface", false, nullptr, brush));
    EXPECT_EQ(brush.color.getRGB(), 0x445566u);
    EXPECT_TRUE(UIResourceBuilder::getDecorBrush("buttonface", false, &made, brush));
    EXPECT_EQ(brush.color.getRGB(), 0x112233u);

    EXPECT_TRUE(UIResourceBuilder::getDecorBrush("nosuchcolour", true, &made, brush));
    EXPECT_EQ(brush.color.getRGB(), 0x112233u) << "unknown to the look: left unchanged";
    const int32_t item = UScheme::findColorItem("buttonface");
    EXPECT_TRUE(UIResourceBuilder::getDecorBrush("buttonface", true, &made, brush));
    EXPECT_EQ(brush.color.getRGB(), UScheme::currentScheme().getColor(item) & 0xffffffu);
}

TEST(SkinBitmapFonts, ColumnsAndCharacterWidths)
{
    auto picture = IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint{40, 10}, 32, nullptr));
    EXPECT_FALSE(UIResourceBuilder::makeBitmapFont(nullptr, "abcd", 4, 0));
    auto single = UIResourceBuilder::makeBitmapFont(picture.get(), "abcd", 0, 0);
    ASSERT_TRUE(single) << "columns below 1 count as 1";
    EXPECT_EQ(single->getColumns(), 1);

    auto font = UIResourceBuilder::makeBitmapFont(picture.get(), "imxyz", 4, 0);
    ASSERT_TRUE(font);
    const int32_t cell = font->getCellWidth();
    ASSERT_EQ(cell, 10);
    UIResourceBuilder::applyCharWidths(*font, "i=3,m=0.5;x=1.5;y=1;z=a7b,");
    EXPECT_EQ(font->getAdvance('i'), 3);
    EXPECT_EQ(font->getAdvance('m'), 5);
    EXPECT_EQ(font->getAdvance('x'), 1);
    EXPECT_EQ(font->getAdvance('y'), 1);
    EXPECT_EQ(font->getAdvance('z'), 7);

    auto untouched = UIResourceBuilder::makeBitmapFont(picture.get(), "imxyz", 4, 0);
    const int16_t before = untouched->getAdvance('i');
    UIResourceBuilder::applyCharWidths(*untouched, "i=3");
    EXPECT_EQ(untouched->getAdvance('i'), before) << "a last pair without , or ; has no effect";
    UIResourceBuilder::applyCharWidths(*untouched, "i=99999999999;");
    EXPECT_EQ(untouched->getAdvance('i'), 32767);
}

} // namespace skinresources_test
