// The description document: section lookups (indexed and linear), fallbacks, objects made from
// resource entries and their release, merging, presets, scripts, cursors, writing and saving.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/image/udibitmap.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/path/fnpath.h"
#include "files/system/fvfilesystem.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"
#include "studio/pluginhost/fpresetpool.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/control/uieventcollection.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/window/uwindowshape.h"

namespace skindocument_test {

using Orvantide::IPtr;

IPtr<UIDescription> documentFrom(const std::string& xml)
{
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    std::string error;
    EXPECT_TRUE(readDescriptionTree(xml.data(), xml.size(), *document->getRoot(), &error)) << error;
    return document;
}

std::string writtenText(UIDescription& document)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    EXPECT_TRUE(document.writeXml(*stream));
    return std::string(reinterpret_cast<const char*>(stream->getData()), static_cast<size_t>(stream->getSize()));
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the program-wide description flags and writing level of each test apart.
class SkinDocumentFlags : public ::testing::Test {
protected:
    void TearDown() override
    {
        UIDescription::setOptions(m_options);
        UIDescription::setWriteLevel(m_level);
    }

    uint32_t m_options = UIDescription::getOptions();
    int32_t m_level = UIDescription::getWriteLevel();
};

using SkinDocumentLookups = SkinDocumentFlags;

TEST_F(SkinDocumentLookups, IndexedAndLinearLookupsAgreeOnRandomSections)
{
    UIDescription::setOptions(UIDescription::getOptions() | UIDescription::kOptionSorted);
    const int32_t kinds[] = {UIElement::kBitmap, UIElement::kFilmstrip, UIElement::kCursor, UIElement::kCollection,
                             UIElement::kSectionKind};
    const int32_t asked[] = {0, UIElement::kBitmap, UIElement::kFilmstrip, UIElement::kCursor, UIElement::kCollection,
                             UIElement::kTemplate};
    std::mt19937 random(57);
    for (int32_t round = 0; round < 20; ++round) {
        auto document = IPtr<UIDescription>::adopt(new UIDescription);
        FTagNode* resources = document->getSection(UIElement::kResources);
        const int32_t count = 1 + static_cast<int32_t>(random() % 60);
        for (int32_t i = 0; i < count; ++i) {
            auto node = FTagNode::createNode(kinds[random() % std::size(kinds)]);
            // Few names, so that equal names meet often.
            node->setNodeName("n" + std::to_string(random() % 12));
            resources->addChildSorted(node.get());
        }
        for (int32_t n = 0; n < 13; ++n)
            for (const int32_t kind : asked) {
                const std::string name = "n" + std::to_string(n);
                const FTagNode* indexed = document->findEntry(UIElement::kResources, name, kind);
                const FTagNode* linear = resources->findChild(name, kind);
                ASSERT_EQ(indexed == nullptr, linear == nullptr) << name << " kind " << kind;
                if (indexed) {
                    EXPECT_EQ(indexed->getNodeName(), name);
                    EXPECT_TRUE(indexed->isKind(kind));
                }
            }
    }
}

TEST_F(SkinDocumentLookups, KindsNamesAndFallbacks)
{
    auto document = documentFrom(
        "<skin><header><info name=\"Skin-Name\" value=\"Test\"/><bitmap name=\"Preview-Bitmap\" path=\"p.png\"/>"
        "</header><resources><bitmap name=\"a\" path=\"a.png\"/><filmstrip name=\"strip\" path=\"s.png\" "
        "framecount=\"3\"/><cursor name=\"curs\" path=\"c.cur\"/></resources>"
        "<templates><template name=\"a\" size=\"0,0,10,10\"/><template name=\"dialog\" size=\"0,0,10,10\"/></templates>"
        "<definitions><define name=\"width\" value=\"120\"/></definitions>"
        "<scheme><color name=\"back\" value=\"#102030\"/></scheme></skin>");

    // A film strip answers the bitmap kind; a template named like a bitmap does not.
    EXPECT_NE(document->findBitmapNode("strip"), nullptr);
    EXPECT_EQ(document->findBitmapNode("strip")->getKind(), UIElement::kFilmstrip);
    EXPECT_EQ(document->findBitmapNode("dialog"), nullptr);
    EXPECT_EQ(document->findBitmapNode("a")->getKind(), UIElement::kBitmap);
    EXPECT_EQ(document->findTemplateNode("a")->getKind(), UIElement::kTemplate);
    EXPECT_EQ(document->findTemplateNode("strip"), nullptr);
    EXPECT_EQ(document->findTemplate("dialog"), document->findTemplateNode("dialog"));
    EXPECT_EQ(document->findTemplateNode(""), nullptr);

    int32_t width = 0;
    EXPECT_TRUE(document->getDefine("width", width));
    EXPECT_EQ(width, 120);
    EXPECT_FALSE(document->getDefine("height", width));

    UColor colour;
    ASSERT_TRUE(document->getColor("back", colour));
    EXPECT_EQ(colour, UColor::fromRgb8(0x10, 0x20, 0x30));
    const UColor untouched = UColor::fromRgb8(1, 2, 3);
    colour = untouched;
    EXPECT_FALSE(document->getColor("front", colour));
    EXPECT_EQ(colour, untouched);
    document->setColor("front", UColor::fromRgb8(9, 8, 7));
    ASSERT_TRUE(document->getColor("front", colour));
    EXPECT_EQ(colour, UColor::fromRgb8(9, 8, 7));

    std::string text;
    EXPECT_TRUE(document->getInfo("Skin-Name", text));
    EXPECT_EQ(text, "Test");
    EXPECT_TRUE(document->getInfo("Preview-Bitmap", text)); // the header bitmap's file
    EXPECT_EQ(text, "p.png");
    EXPECT_FALSE(document->getInfo("Author", text));
    EXPECT_FALSE(document->setInfo("Author", "me", false));
    EXPECT_TRUE(document->setInfo("Author", "me", true));
    EXPECT_TRUE(document->setInfo("Skin-Name", "Renamed", false));
    EXPECT_TRUE(document->getInfo("Author", text));
    EXPECT_EQ(text, "me");
    EXPECT_TRUE(document->getInfo("Skin-Name", text));
    EXPECT_EQ(text, "Renamed");

    // Without a file system no picture opens: absence, not an error.
    EXPECT_EQ(document->getBitmap("a"), nullptr);
    EXPECT_EQ(document->getBitmap("missing"), nullptr);
    EXPECT_EQ(document->getCollection("a"), nullptr);
    EXPECT_EQ(document->getBitmapFont("a"), nullptr);
    EXPECT_EQ(document->getShape("a"), nullptr);
    EXPECT_EQ(document->getCustomSettings("a"), nullptr);
}

TEST_F(SkinDocumentLookups, SectionsAreMadeOnDemandExceptByHeaderLookups)
{
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    std::string text;
    EXPECT_FALSE(document->getInfo("Skin-Name", text));
    EXPECT_EQ(document->getRoot()->countChildren(), 0);

    UColor colour;
    EXPECT_FALSE(document->getColor("back", colour));
    ASSERT_EQ(document->getRoot()->countChildren(), 1);
    EXPECT_EQ(document->getRoot()->getChildNode(0)->getKind(), UIElement::kScheme);
    EXPECT_FALSE(document->hasScheme());
    document->setColor("back", UColor::fromRgb8(1, 1, 1));
    EXPECT_TRUE(document->hasScheme());
    EXPECT_EQ(document->getRoot()->countChildren(), 1);
    EXPECT_EQ(document->getRoot()->getDescription(), document.get());
}

TEST_F(SkinDocumentLookups, CursorsWithoutAnEntryComeFromTheBuiltInTable)
{
    auto document = IPtr<UIDescription>::adopt(new UIDescription);
    const char* builtIn = UCursor::cursorName(1);
    ASSERT_NE(builtIn, nullptr);
    UCursor* fromTable = UCursor::getByName(builtIn);
    EXPECT_EQ(document->getCursor(builtIn), fromTable);
    fromTable->releaseReference();
    EXPECT_EQ(document->getCursor("noSuchCursor"), nullptr);
    EXPECT_EQ(document->getCursor(""), nullptr);
}

TEST_F(SkinDocumentLookups, MergeMovesEntriesAndKeepsDuplicates)
{
    UIDescription::setOptions(UIDescription::getOptions() | UIDescription::kOptionSorted);
    auto document = documentFrom("<skin><templates><template name=\"m\"/><template name=\"t\"/></templates>"
                                 "<scripts><script name=\"mine\">a</script></scripts></skin>");
    auto included = documentFrom(
        "<skin><header><info name=\"Skin-Name\" value=\"Inc\"/></header><templates><template name=\"a\"/>"
        "<template name=\"t\"/><template name=\"z\"/></templates><resources><bitmap name=\"b\" path=\"b.png\"/>"
        "</resources><scheme><color name=\"c\" value=\"#010203\"/></scheme><definitions><define name=\"d\" "
        "value=\"4\"/></definitions><scripts><script name=\"theirs\">b</script></scripts></skin>");
    FTagNode* moved = included->findTemplateNode("z");
    document->merge(included.get());

    const FTagNode* templates = document->getSection(UIElement::kTemplates);
    ASSERT_EQ(templates->countChildren(), 5);
    const char* order[] = {"a", "m", "t", "t", "z"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(templates->getChildNode(i)->getNodeName(), order[i]) << i;
    EXPECT_EQ(document->findTemplateNode("z"), moved);
    EXPECT_EQ(moved->getParent(), templates);
    EXPECT_NE(document->findBitmapNode("b"), nullptr);
    int32_t value = 0;
    EXPECT_TRUE(document->getDefine("d", value));
    UColor colour;
    EXPECT_TRUE(document->getColor("c", colour));
    std::string text;
    EXPECT_TRUE(document->getInfo("Skin-Name", text));
    // Scripts stay where they were.
    EXPECT_EQ(document->findEntry(UIElement::kScripts, "theirs", 0), nullptr);
    EXPECT_NE(included->findEntry(UIElement::kScripts, "theirs", 0), nullptr);
    EXPECT_EQ(included->getSection(UIElement::kTemplates)->countChildren(), 0);
    EXPECT_EQ(included->getSection(UIElement::kResources)->countChildren(), 0);
}

TEST_F(SkinDocumentLookups, IncludesFollowTheirConditions)
{
    FTagNode::setConditionCheck([](const char* condition) { return std::string(condition) == "YES"; });
    auto document = documentFrom("<skin><header><include file=\"always.xml\"/><include file=\"yes.xml\" "
                                 "condition=\"YES\"/><include file=\"no.xml\" condition=\"NO\"/><translations "
                                 "file=\"de.xml\"/></header></skin>");
    std::vector<std::string> includes;
    const int32_t count = document->collectIncludes(includes);
    FTagNode::setConditionCheck(nullptr);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(includes.size(), 2u);
    EXPECT_EQ(includes[0], "always.xml");
    EXPECT_EQ(includes[1], "yes.xml");
    std::vector<std::string> translations;
    EXPECT_EQ(document->collectTranslations(translations), 1);
    EXPECT_EQ(translations[0], "de.xml");
}

using SkinDocumentWriting = SkinDocumentFlags;

TEST_F(SkinDocumentWriting, EveryLevelReadsBackToTheSameTree)
{
    const std::string source =
        "<skin><header><info name=\"Skin-Name\" value=\"W\"/></header><resources><bitmap name=\"b\" "
        "path=\"b.png\"/></resources><templates><template name=\"one\" size=\"0,0,20,10\"><button name=\"ok\" "
        "size=\"1,1,8,8\" title=\"OK\"/></template><template name=\"two\" size=\"0,0,5,5\"/></templates>"
        "<definitions><define name=\"d\" value=\"3\"/></definitions></skin>";
    auto original = documentFrom(source);
    UIDescription::setWriteLevel(2);
    const std::string reference = writtenText(*original);
    EXPECT_NE(reference.find("<skin"), std::string::npos);
    EXPECT_NE(reference.find("<templates"), std::string::npos);

    for (int32_t level = 0; level <= 2; ++level) {
        UIDescription::setWriteLevel(level);
        const std::string written = writtenText(*original);
        EXPECT_EQ(written.find("<skin") != std::string::npos, level >= 1) << level;
        EXPECT_EQ(written.find("<templates") != std::string::npos, level >= 2) << level;
        // The reader takes the sections with or without their root.
        const std::string readable = level == 0 ? "<skin>" + written + "</skin>" : written;
        auto back = documentFrom(readable);
        UIDescription::setWriteLevel(2);
        EXPECT_EQ(writtenText(*back), reference) << level;
    }
}

TEST_F(SkinDocumentWriting, SavingReplacesTheFileWholeOrNotAtAll)
{
    TempFolder temp;
    auto document = documentFrom("<skin><definitions><define name=\"d\" value=\"3\"/></definitions></skin>");
    UIDescription::setWriteLevel(1);
    const std::string path = temp.file("saved.xml");
    writeBytes(path, "old contents");
    ASSERT_TRUE(document->saveToFile(path));
    EXPECT_EQ(readBytes(path), writtenText(*document));

    // Failures answer false and leave what was there.
    EXPECT_FALSE(document->saveToFile(temp.file("missing/folder/saved.xml")));
    EXPECT_FALSE(document->saveToFile(""));
    ::mkdir(temp.file("taken").c_str(), 0755);
    EXPECT_FALSE(document->saveToFile(temp.file("taken")));
    struct stat info {};
    EXPECT_EQ(::stat(temp.file("taken").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listFolder(temp.path(), names));
    EXPECT_EQ(names.size(), 2u) << "no temporary file stays behind";
}

// A skin folder with pictures, a cursor and a preset file, and the document read from it.
class SkinDocumentResources : public SkinDocumentFlags {
protected:
    void SetUp() override
    {
        registerBitmapFileHandler();
        ::mkdir(m_temp.file("skin").c_str(), 0755);
        writePicture("skin/glyphs.bmp", 40, 8, 0xff808080u);
        writePicture("skin/one.bmp", 4, 4, 0xff0000ffu);
        writePicture("skin/two.bmp", 6, 4, 0xff00ff00u);
        writePicture("outside.bmp", 4, 4, 0xffffffffu);
        m_fileSystem =
            IPtr<FVFileSystem>::adopt(new FVFileSystem(FNPath(m_temp.file("skin").c_str(), FPath::kFolder), true));
    }

    void writePicture(const std::string& name, int32_t width, int32_t height, uint32_t pixel)
    {
        UDIBitmap picture(UPoint{width, height}, 32, nullptr);
        platform::PixelView view = bitmapPixelsForWriting(picture);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                view.row(y)[x] = (x + y) % 2 ? pixel : 0xffffffffu;
        FNPath path(FPath::kFile);
        path.setSystemText(m_temp.file(name), FPath::kFile);
        ASSERT_TRUE(saveBitmapToPath(picture, path, 0)) << name;
    }

    IPtr<UIDescription> load(const std::string& xml)
    {
        auto document = documentFrom(xml);
        document->setSource(m_fileSystem.get(), std::string_view("skin.xml"));
        return document;
    }

    TempFolder m_temp;
    IPtr<FVFileSystem> m_fileSystem;
};

TEST_F(SkinDocumentResources, TemporaryBitmapsGoAfterPreparationWhileCollectionsAndFontsKeepTheirs)
{
    auto document = load(
        "<skin><header><bitmap name=\"Preview-Bitmap\" path=\"one.bmp\"/></header><resources>"
        "<bitmap name=\"glyphs\" path=\"glyphs.bmp\" data=\"temporary\"/>"
        "<bitmap name=\"kept\" path=\"one.bmp\"/>"
        "<bitmapfont name=\"digits\" bitmap=\"glyphs\" chars=\"0123456789\" columns=\"10\"/>"
        "<collection name=\"set\"><bitmap name=\"s1\" path=\"one.bmp\"/><bitmap name=\"s2\" path=\"two.bmp\"/>"
        "</collection><collection name=\"empty\"/>"
        "<bitmap name=\"escape\" path=\"../outside.bmp\"/></resources></skin>");
    document->prepareResources();

    auto* glyphs = static_cast<FBitmapNode*>(document->findBitmapNode("glyphs"));
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->getPictureObject(), nullptr);
    EXPECT_NE(static_cast<FBitmapNode*>(document->findBitmapNode("kept"))->getPictureObject(), nullptr);
    UBitmapFont* font = document->getBitmapFont("digits");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getTextWidth("5"), 0);
    UBitmapCollection* collection = document->getCollection("set");
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->count(), 2);
    EXPECT_EQ(collection->at(1)->getWidth(), 6);
    EXPECT_EQ(document->getCollection("empty"), nullptr);
    EXPECT_EQ(document->getCollection("set"), collection); // made once
    EXPECT_NE(document->getPreviewBitmap(), nullptr);
    // A path that climbs out of the skin opens nothing.
    EXPECT_EQ(document->getBitmap("escape"), nullptr);

    UBitmap* kept = document->getBitmap("kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(document->getBitmap("kept"), kept);
    EXPECT_TRUE(document->forgetBitmapObject(kept));
    EXPECT_FALSE(document->forgetBitmapObject(kept));
    // The entry no longer holds it: the next request makes a new one.
    EXPECT_NE(document->getBitmap("kept"), nullptr);
}

TEST_F(SkinDocumentResources, ShapesAreMadeFromMaskedAreas)
{
    auto document = load("<skin><resources><bitmap name=\"outline\" path=\"two.bmp\" mask=\"#FFFFFF\"/>"
                         "<bitmap name=\"plain\" path=\"one.bmp\"/><shape name=\"frame\"><area bitmap=\"outline\" "
                         "offset=\"2,3\"/><area bitmap=\"plain\"/><area bitmap=\"missing\"/></shape></resources></skin>");
    UCompositeShape* shape = document->getShape("frame");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(document->getShape("frame"), shape);
    EXPECT_EQ(document->getShape("nothing"), nullptr);
}

// Records what the document hands to the preset pool.
class RecordingPresetPool : public FPresetPool {
public:
    struct Added {
        std::string category;
        std::string name;
        bool readOnly;
    };
    bool addPreset(const char* category, int32_t kind, const char* name, CmObject* preset, bool readOnly) override
    {
        EXPECT_EQ(kind, 0);
        EXPECT_NE(preset, nullptr);
        added.push_back({category, name, readOnly});
        return true;
    }
    std::vector<Added> added;
};

TEST_F(SkinDocumentResources, PresetsGoToThePoolByCategory)
{
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    auto stored = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(stored->setText("Name", "Wide"));
    ASSERT_TRUE(attributes->setObject("Preset", stored));
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FAttributesXmlArchive archive(stream.get(), true);
        ASSERT_TRUE(archive.writeAttributes("StripPreset", *attributes));
    }
    const std::string bytes(reinterpret_cast<const char*>(stream->getData()), static_cast<size_t>(stream->getSize()));
    writeBytes(m_temp.file("skin/wide.xml"), bytes);
    writeBytes(m_temp.file("outside.xml"), bytes);
    writeBytes(m_temp.file("skin/broken.xml"), bytes.substr(0, bytes.size() / 2));

    auto document = load(
        "<skin><resources><preset name=\"Wide\" data=\"Strip\" path=\"wide.xml\"/>"
        "<preset name=\"Scratch\" data=\"Strip\" path=\"wide.xml\" flags=\"temporary\"/>"
        "<preset name=\"Other\" data=\"Rack\" path=\"wide.xml\"/>"
        "<preset name=\"Broken\" data=\"Strip\" path=\"broken.xml\"/>"
        "<preset name=\"Missing\" data=\"Strip\" path=\"none.xml\"/>"
        "<preset name=\"Escape\" data=\"Strip\" path=\"../outside.xml\"/></resources></skin>");
    RecordingPresetPool pool;
    FPresetPool::install(&pool);
    document->loadPresets();
    FPresetPool::install(nullptr);

    // "Other" is stored under another root name, so its file holds no "RackPreset".
    // The resources are kept in name order.
    ASSERT_EQ(pool.added.size(), 2u);
    EXPECT_EQ(pool.added[0].category, "Strip");
    EXPECT_EQ(pool.added[0].name, "Scratch");
    EXPECT_FALSE(pool.added[0].readOnly);
    EXPECT_EQ(pool.added[1].category, "Strip");
    EXPECT_EQ(pool.added[1].name, "Wide");
    EXPECT_TRUE(pool.added[1].readOnly);
}

TEST_F(SkinDocumentResources, SchemeCursorsLoadFromInsideTheSkin)
{
    writeBytes(m_temp.file("skin/arrow.cur"), readBytes(std::string(WS_TEST_DATA) + "/skincursor.cur"));
    writeBytes(m_temp.file("arrow.cur"), readBytes(std::string(WS_TEST_DATA) + "/skincursor.cur"));
    auto document = load("<skin><resources><cursor name=\"grab\" path=\"arrow.cur\"/></resources><scheme>"
                         "<cursor name=\"inside\" path=\"arrow.cur\"/><cursor name=\"outside\" path=\"../arrow.cur\"/>"
                         "<cursor name=\"none\" path=\"nothing.cur\"/></scheme></skin>");
    EXPECT_TRUE(document->hasScheme());
    document->loadCursors();
    const FTagNode* scheme = document->getSection(UIElement::kScheme);
    EXPECT_NE(static_cast<const FCursorNode*>(scheme->findChild("inside", UIElement::kCursor))->getCursor(), nullptr);
    EXPECT_EQ(static_cast<const FCursorNode*>(scheme->findChild("outside", UIElement::kCursor))->getCursor(), nullptr);
    EXPECT_EQ(static_cast<const FCursorNode*>(scheme->findChild("none", UIElement::kCursor))->getCursor(), nullptr);
    UCursor* grab = document->getCursor("grab");
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(document->getCursor("grab"), grab);
}

namespace {
int32_t s_compiled = 0;
int32_t s_ran = 0;
std::string s_sourceName;
} // namespace

TEST_F(SkinDocumentResources, ScriptsCompileOnceThroughTheInstalledCompiler)
{
    auto document = load("<skin><scripts><script name=\"onLoad\">go()</script><script name=\"bad\">(</script>"
                         "</scripts></skin>");
    EXPECT_EQ(document->getScript("onLoad"), nullptr); // no script engine: no script
    document->runOnLoad();

    s_compiled = 0;
    s_ran = 0;
    UIDescription::setScriptCompiler([](std::string_view source, std::string_view name) {
        ++s_compiled;
        s_sourceName = std::string(name);
        return source == "(" ? IPtr<UIScript>() : IPtr<UIScript>::adopt(new UIScript(std::string(source)));
    });
    UIScript::setRunner([](UIScript& script, UView* context) {
        EXPECT_EQ(script.getText(), "go()");
        EXPECT_EQ(context, nullptr);
        ++s_ran;
    });
    UIScript* script = document->getScript("onLoad");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(s_sourceName, "skin.xml@onLoad");
    EXPECT_EQ(document->getScript("onLoad"), script);
    EXPECT_EQ(s_compiled, 1);
    EXPECT_EQ(document->getScript("bad"), nullptr);
    EXPECT_EQ(document->getScript("bad"), nullptr); // tried again
    EXPECT_EQ(s_compiled, 3);
    document->runOnLoad();
    EXPECT_EQ(s_ran, 1);
    UIDescription::setScriptCompiler(nullptr);
    UIScript::setRunner(nullptr);
}

} // namespace skindocument_test
