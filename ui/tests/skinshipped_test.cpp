// The shipped skin: it reads whole with its included files and names the program; every name of
// the manifest exists in it with its kind, size and frames, and nothing ships unlisted. The
// generator's own tests (tools/skingen/tests) scan the sources for the names they look up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/file.h"
#include "platform/image.h"
#include "ui/description/uielement.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/tests/skinmanifest.h"
#include "ui/tests/xvfbharness.h"
#include "ui/view/uscheme.h"

namespace skinshipped_test {

using Orvantide::IPtr;
using skinmanifest::Row;

struct ShippedSkin {
    IPtr<FSkinNode> root = IPtr<FSkinNode>::adopt(new FSkinNode);
    std::string error;
    bool ok = false;
    explicit ShippedSkin(const std::string& folder) { ok = skinmanifest::readSkinTree(folder, *root, error); }
};

std::vector<Row> manifestRows()
{
    std::vector<Row> rows;
    std::string error;
    EXPECT_TRUE(skinmanifest::readManifest(rows, error)) << error;
    return rows;
}

std::string infoOf(FSkinNode& root, const std::string& name)
{
    FTagNode* info = root.getHeader()->findChild(name, UIElement::kInfo);
    return info ? static_cast<FInfoNode*>(info)->getValue() : std::string();
}

// --- Reading

TEST(ShippedSkin, ReadsWholeWithItsIncludesAndNamesTheProgram)
{
    ShippedSkin skin(skinmanifest::sourceSkinFolder());
    ASSERT_TRUE(skin.ok) << skin.error;
    EXPECT_EQ(infoOf(*skin.root, "Application"), FApplicationIdentity::productName());
    EXPECT_FALSE(infoOf(*skin.root, "Skin-Name").empty());
    FTagNode* preview = skin.root->getHeader()->findChild("Preview-Bitmap", UIElement::kBitmap);
    ASSERT_NE(preview, nullptr);
    // Templates come from both levels of includes.
    EXPECT_NE(skin.root->getTemplates()->findChild("CustomAlert", UIElement::kTemplate), nullptr);
    EXPECT_NE(skin.root->getTemplates()->findChild("PopupSliderVertical", UIElement::kTemplate), nullptr);

    // A scheme pinning every colour item, font and metric of the look.
    std::set<int32_t> colours, fonts, metrics;
    FTagNode* scheme = skin.root->getScheme();
    for (int32_t i = 0; i < scheme->countChildren(); ++i) {
        const FTagNode& entry = *scheme->getChildNode(i);
        if (entry.getKind() == UIElement::kColor && UScheme::findColorItem(entry.getNodeName()) >= 0)
            colours.insert(UScheme::findColorItem(entry.getNodeName()));
        else if (entry.getKind() == UIElement::kFont && UScheme::findFontItem(entry.getNodeName()) >= 0) {
            fonts.insert(UScheme::findFontItem(entry.getNodeName()));
            const std::string& face = static_cast<const FFontNode&>(entry).getFace();
            EXPECT_TRUE(face == "DejaVu Sans" || face == "DejaVu Sans Mono") << face;
        } else if (entry.getKind() == UIElement::kSize && UScheme::findMetricItem(entry.getNodeName()) >= 0)
            metrics.insert(UScheme::findMetricItem(entry.getNodeName()));
    }
    EXPECT_EQ(colours.size(), size_t(UScheme::kColorCount));
    EXPECT_EQ(fonts.size(), size_t(UScheme::kFontCount));
    EXPECT_EQ(metrics.size(), size_t(UScheme::kMetricCount));
}

TEST(ShippedSkin, TheBuildPutsTheSameDescriptionBesideTheProgram)
{
    const std::string built = skinmanifest::builtSkinFolder();
    ASSERT_FALSE(built.empty());
    for (const char* file : {"skin.xml", "templates/dialogs.xml", "templates/popups.xml"}) {
        std::string source, copy;
        ASSERT_TRUE(platform::readWholeFile(skinmanifest::sourceSkinFolder() + "/" + file, source, 16 << 20)) << file;
        ASSERT_TRUE(platform::readWholeFile(built + "/" + file, copy, 16 << 20)) << file;
        EXPECT_EQ(source, copy) << file;
    }
}

TEST(ShippedSkin, IncludesNestAtMostTwoLevels)
{
    xvfbharness::TemporaryFolder folder("skinshipped");
    ASSERT_FALSE(folder.path().empty());
    auto put = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.path() + "/" + name, std::ios::binary) << text;
    };
    auto includes = [](const char* file) {
        return std::string("<skin><header><include file='") + file + "'/></header></skin>";
    };
    put("a.xml", includes("b.xml"));
    put("b.xml", includes("c.xml"));
    put("c.xml", "<skin><templates><template name='deep' size='0,0,1,1'/></templates></skin>");
    put("skin.xml", includes("a.xml"));
    {
        ShippedSkin three(folder.path());
        EXPECT_FALSE(three.ok);
        EXPECT_NE(three.error.find("c.xml"), std::string::npos) << three.error;
    }
    put("skin.xml", includes("b.xml"));
    ShippedSkin two(folder.path());
    ASSERT_TRUE(two.ok) << two.error;
    EXPECT_NE(two.root->getTemplates()->findChild("deep", UIElement::kTemplate), nullptr);
}

// --- The manifest

// The picture file's size; false when it is missing or no PNG.
bool pictureSize(const std::string& path, int32_t& width, int32_t& height)
{
    std::string bytes;
    platform::Image image;
    std::string error;
    if (!platform::readWholeFile(path, bytes, 64 << 20) ||
        !platform::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()), 1 << 24, image, error))
        return false;
    width = image.width;
    height = image.height;
    return true;
}

void checkBitmap(FSkinNode& root, const Row& row)
{
    SCOPED_TRACE(row.name + " (manifest line " + std::to_string(row.line) + ")");
    std::vector<FTagNode*> candidates;
    skinmanifest::collectKind(row.field("header") == "yes" ? *root.getHeader() : *root.getResources(), UIElement::kBitmap,
                              candidates);
    FTagNode* found = nullptr;
    for (FTagNode* node : candidates)
        if (node->getNodeName() == row.name)
            found = node;
    ASSERT_NE(found, nullptr);
    const auto& bitmap = static_cast<const FBitmapNode&>(*found);
    EXPECT_EQ(skinmanifest::fileOfPath(bitmap.getPath()), row.field("file"));

    int32_t width = 0, height = 0;
    ASSERT_TRUE(pictureSize(skinmanifest::builtSkinFolder() + "/" + row.field("file"), width, height));
    EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), row.field("size"));
    const int32_t frames = std::stoi(row.field("frames"));
    const bool vertical = row.field("direction") == "vertical";
    ASSERT_GE(frames, 1);
    EXPECT_EQ((vertical ? height : width) % frames, 0);
    if (found->getKind() == UIElement::kFilmstrip) {
        const auto& strip = static_cast<const FFilmStripNode&>(*found);
        EXPECT_EQ(strip.getFrameCount(), frames);
        EXPECT_EQ(strip.getFrameAlign(), vertical ? 0 : 1);
    }
}

TEST(ShippedSkinManifest, EveryNameExistsWithItsKindSizeAndFrames)
{
    ShippedSkin skin(skinmanifest::sourceSkinFolder());
    ASSERT_TRUE(skin.ok) << skin.error;
    const std::vector<Row> rows = manifestRows();
    ASSERT_FALSE(rows.empty());
    FSkinNode& root = *skin.root;
    std::set<std::string> kinds;
    for (const Row& row : rows) {
        kinds.insert(row.kind);
        SCOPED_TRACE(row.kind + " " + row.name);
        if (row.kind == "template") {
            EXPECT_NE(root.getTemplates()->findChild(row.name, UIElement::kTemplate), nullptr);
        } else if (row.kind == "bitmap") {
            checkBitmap(root, row);
        } else if (row.kind == "collection") {
            FTagNode* collection = root.getResources()->findChild(row.name, UIElement::kCollection);
            ASSERT_NE(collection, nullptr);
            std::vector<std::string> members;
            for (int32_t i = 0; i < collection->countChildren(); ++i)
                members.push_back(collection->getChildNode(i)->getNodeName());
            EXPECT_EQ(members, row.list("bitmaps"));
        } else if (row.kind == "bitmapfont") {
            FTagNode* font = root.getResources()->findChild(row.name, UIElement::kBitmapFont);
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(static_cast<FBitmapFontNode*>(font)->getBitmapName(), row.field("bitmap"));
            EXPECT_NE(skinmanifest::findRow(rows, "bitmap", row.field("bitmap")), nullptr);
        } else if (row.kind == "color" || row.kind == "font" || row.kind == "metric") {
            const int32_t kind = row.kind == "color" ? UIElement::kColor : row.kind == "font" ? UIElement::kFont : UIElement::kSize;
            EXPECT_NE(root.getScheme()->findChild(row.name, kind), nullptr);
        } else if (row.kind == "define") {
            EXPECT_NE(root.getDefinitions()->findChild(row.name, UIElement::kDefine), nullptr);
        } else if (row.kind == "cursor") {
            FTagNode* cursor = root.getScheme()->findChild(row.name, UIElement::kCursor);
            ASSERT_NE(cursor, nullptr);
            EXPECT_EQ(skinmanifest::fileOfPath(static_cast<FCursorNode*>(cursor)->getPath()), row.field("file"));
        } else if (row.kind == "cursorfile") {
            // The generator's tests check the program's cursor files.
        } else {
            ADD_FAILURE() << "unknown kind on manifest line " << row.line;
        }
    }
    for (const char* kind : {"template", "bitmap", "collection", "bitmapfont", "color", "font", "metric", "cursorfile"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
}

TEST(ShippedSkinManifest, NothingShipsUnlisted)
{
    ShippedSkin skin(skinmanifest::sourceSkinFolder());
    ASSERT_TRUE(skin.ok) << skin.error;
    const std::vector<Row> rows = manifestRows();
    FSkinNode& root = *skin.root;
    struct Section {
        FTagNode* section;
        int32_t kind;
        const char* manifestKind;
    };
    const Section sections[] = {{root.getTemplates(), UIElement::kTemplate, "template"},
                                {root.getResources(), UIElement::kBitmap, "bitmap"},
                                {root.getHeader(), UIElement::kBitmap, "bitmap"},
                                {root.getResources(), UIElement::kCollection, "collection"},
                                {root.getResources(), UIElement::kBitmapFont, "bitmapfont"},
                                {root.getScheme(), UIElement::kColor, "color"},
                                {root.getScheme(), UIElement::kFont, "font"},
                                {root.getScheme(), UIElement::kSize, "metric"},
                                {root.getScheme(), UIElement::kCursor, "cursor"},
                                {root.getDefinitions(), UIElement::kDefine, "define"}};
    for (const Section& s : sections) {
        std::vector<FTagNode*> nodes;
        skinmanifest::collectKind(*s.section, s.kind, nodes);
        for (FTagNode* node : nodes)
            EXPECT_NE(skinmanifest::findRow(rows, s.manifestKind, node->getNodeName()), nullptr)
                << s.manifestKind << " " << node->getNodeName();
    }
    // Every picture beside the built skin is a manifest bitmap.
    std::set<std::string> files;
    for (const Row& row : rows)
        if (row.kind == "bitmap")
            files.insert(row.field("file"));
    const std::filesystem::path built(skinmanifest::builtSkinFolder());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built)) {
        if (entry.path().extension() == ".png") {
            EXPECT_TRUE(files.count(std::filesystem::relative(entry.path(), built).generic_string())) << entry.path();
        }
    }
}

} // namespace skinshipped_test
