// Compiled skins: the cache file name, writing and reading back, the files that are refused
// (another language, another skin, newer skin or resource), and damaged or hostile data.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "foundation/text/ulanguageinfo.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"
#include "ui/draw/ucompiledskin.h"
#include "ui/draw/uidescription.h"

namespace compiledskins_test {

namespace {

const char* const kSkinXml = R"(<?xml version="1.0"?>
<skin>
  <scheme>
    <color name="frame" value="#000000"/>
    <size name="margin" value="8"/>
  </scheme>
  <resources>
    <bitmap name="knob" file="bitmaps/knob.png"/>
    <color name="loose" value="#123456"/>
  </resources>
  <templates>
    <template name="CustomAlert" size="0,0,320,96">
      <text name="message" size="8,8,304,80" attach="all"/>
    </template>
  </templates>
  <fonts>
    <bitmapfont name="lcd" bitmap="lcdfont" set="standard" columns="16"/>
  </fonts>
</skin>
)";

// Modification times come from the coarse kernel clock: wait a tick so that a later file is newer.
void waitForNewerTime()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

bool writeText(const std::string& path, const std::string& text)
{
    return platform::writeFileReplacing(path, text.data(), static_cast<int64_t>(text.size()));
}

// A 6 x 3 picture whose rows compress well.
Orvantide::IPtr<UIDescriptionNode> pictureNode()
{
    auto node = UIDescriptionNode::create(UIDescriptionNode::kPicture);
    node->setName("picture");
    node->setAttribute("name", "strip");
    std::vector<uint8_t> rows(6 * 4 * 3);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i / 8);
    node->setPicture(6, 3, 32, rows);
    return node;
}

// A skin folder with a resource file, the settings folder pointed at the temporary folder.
class CompiledSkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadConfig = old != nullptr;
        m_oldConfig = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", m_folder.file("config").c_str(), 1);
        skinPath = m_folder.file("Skins/Dark/skin.xml");
        ASSERT_TRUE(platform::makeFolders(m_folder.file("Skins/Dark/bitmaps")));
        ASSERT_TRUE(writeText(m_folder.file("Skins/Dark/bitmaps/knob.png"), "png"));
        ASSERT_TRUE(writeText(skinPath, kSkinXml));
        description = UIDescription::parseXml(kSkinXml);
        ASSERT_TRUE(description);
        description->addResource(pictureNode().get());
        waitForNewerTime();
    }
    void TearDown() override
    {
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    std::string compiledBytes(float compression) const
    {
        return ucompiledskin::write(*description, skinPath, ucompiledskin::currentLanguageName(), compression);
    }
    Orvantide::IPtr<UIDescription> readBytes(const std::string& bytes, bool headerOnly = false) const
    {
        return ucompiledskin::read(bytes.data(), bytes.size(), skinPath, ucompiledskin::currentLanguageName(),
                                   INT64_MAX, headerOnly);
    }

    TempFolder m_folder;
    std::string skinPath;
    Orvantide::IPtr<UIDescription> description;

private:
    bool m_hadConfig = false;
    std::string m_oldConfig;
};

} // namespace

TEST(CompiledSkinNames, HashTakesBytesAsSigned8Bit)
{
    EXPECT_EQ(ucompiledskin::pathHash(""), 0u);
    EXPECT_EQ(ucompiledskin::pathHash("a"), 5097u);
    EXPECT_EQ(ucompiledskin::pathHash("ab"), 98u + 4u * 5097u + 5000u);
    // 0xE9 is -23, not 233.
    EXPECT_EQ(ucompiledskin::pathHash("\xE9"), 4977u);
}

TEST_F(CompiledSkinTest, FileNameFollowsThePathAndItsCase)
{
    const std::string path = ucompiledskin::compiledSkinPath(skinPath);
    const std::string folder = m_folder.file("config") + "/";
    ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
    EXPECT_TRUE(std::regex_match(path.substr(folder.size()),
                                 std::regex(".+/Compiled Skins/[0-9A-F]{8}_skin\\.xml\\.compiled")))
        << path;
    EXPECT_NE(ucompiledskin::compiledSkinPath("/skins/Dark/skin.xml"),
              ucompiledskin::compiledSkinPath("/skins/dark/skin.xml"));
}

TEST_F(CompiledSkinTest, XmlSectionsBecomeTheirNodes)
{
    ASSERT_TRUE(description->getScheme());
    EXPECT_EQ(description->getScheme()->countChildren(), 2);
    ASSERT_TRUE(description->findTemplate("CustomAlert"));
    EXPECT_TRUE(description->findTemplate("CustomAlert")->findChild("message"));
    ASSERT_EQ(description->getResources().size(), 3u);
    EXPECT_EQ(description->getResources()[0]->getType(), UIDescriptionNode::kFileResource);
    EXPECT_EQ(description->getResources()[1]->getType(), UIDescriptionNode::kElement);
    ASSERT_TRUE(description->getShared());
    EXPECT_EQ(description->getShared()->getChild(0)->getName(), "fonts");
    EXPECT_FALSE(UIDescription::parseXml("<skin><scheme></skin>"));
}

TEST_F(CompiledSkinTest, SavedSkinLoadsBackEqual)
{
    for (float compression : {0.0f, 0.5f}) {
        ASSERT_TRUE(saveCompiledSkin(*description, skinPath, compression));
        auto loaded = loadCompiledSkin(skinPath, false);
        ASSERT_TRUE(loaded) << compression;
        EXPECT_TRUE(loaded->equals(*description)) << compression;
        EXPECT_EQ(loaded->getResources()[2]->getPictureRows(), pictureNode()->getPictureRows());

        auto header = loadCompiledSkin(skinPath, true);
        ASSERT_TRUE(header);
        ASSERT_TRUE(header->getShared());
        EXPECT_TRUE(header->getShared()->equals(*description->getShared()));
        EXPECT_FALSE(header->getScheme());
        EXPECT_TRUE(header->getTemplates().empty());
    }
    // Compression shrinks the picture's bytes.
    EXPECT_LT(compiledBytes(0.5f).size(), compiledBytes(0.0f).size());
}

TEST_F(CompiledSkinTest, AnEmptyDescriptionRoundTrips)
{
    UIDescription empty;
    const std::string bytes = ucompiledskin::write(empty, skinPath, "English", 0);
    auto loaded = ucompiledskin::read(bytes.data(), bytes.size(), skinPath, "English", 0, false);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->equals(empty));
}

TEST_F(CompiledSkinTest, StaleOrForeignFilesAreRefused)
{
    ASSERT_TRUE(saveCompiledSkin(*description, skinPath));
    ASSERT_TRUE(loadCompiledSkin(skinPath, false));

    // Another skin whose cache file holds this skin's data (as a colliding name would).
    const std::string otherSkin = m_folder.file("Skins/Other/skin.xml");
    ASSERT_TRUE(platform::makeFolders(m_folder.file("Skins/Other")));
    ASSERT_TRUE(writeText(otherSkin, kSkinXml));
    waitForNewerTime();
    std::string bytes;
    ASSERT_TRUE(platform::readWholeFile(ucompiledskin::compiledSkinPath(skinPath), bytes, 1 << 20));
    ASSERT_TRUE(writeText(ucompiledskin::compiledSkinPath(otherSkin), bytes));
    EXPECT_FALSE(loadCompiledSkin(otherSkin, false));

    // Written in another language.
    const std::string language = ucompiledskin::currentLanguageName();
    const std::string foreign = ULanguageInfo::getName(ULanguageInfo::getLanguage() == 1 ? 2 : 1);
    ASSERT_NE(foreign, language);
    const std::string foreignBytes = ucompiledskin::write(*description, skinPath, foreign, 0);
    EXPECT_FALSE(ucompiledskin::read(foreignBytes.data(), foreignBytes.size(), skinPath, language, INT64_MAX, false));
    EXPECT_TRUE(ucompiledskin::read(foreignBytes.data(), foreignBytes.size(), skinPath, foreign, INT64_MAX, false));

    // A resource changed after compiling.
    ASSERT_TRUE(writeText(m_folder.file("Skins/Dark/bitmaps/knob.png"), "newer png"));
    EXPECT_FALSE(loadCompiledSkin(skinPath, false));
    EXPECT_FALSE(loadCompiledSkin(skinPath, true));

    // Compiled again, then the skin file itself changed.
    waitForNewerTime();
    ASSERT_TRUE(saveCompiledSkin(*description, skinPath));
    ASSERT_TRUE(loadCompiledSkin(skinPath, false));
    waitForNewerTime();
    ASSERT_TRUE(writeText(skinPath, kSkinXml));
    EXPECT_FALSE(loadCompiledSkin(skinPath, false));

    EXPECT_FALSE(loadCompiledSkin(m_folder.file("Skins/Missing/skin.xml"), false));
}

TEST_F(CompiledSkinTest, DataCutAtEveryByteFailsCleanly)
{
    for (float compression : {0.0f, 1.0f}) {
        const std::string bytes = compiledBytes(compression);
        ASSERT_TRUE(readBytes(bytes));
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_FALSE(readBytes(bytes.substr(0, length))) << length;
        EXPECT_FALSE(readBytes(bytes + '\0'));
    }
}

TEST_F(CompiledSkinTest, FlippedBytesNeverCrash)
{
    const std::string bytes = compiledBytes(1.0f);
    int32_t refused = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
        if (!readBytes(damaged))
            ++refused;
    }
    // Most bytes are structure; a flipped attribute text may still read.
    EXPECT_GT(refused, static_cast<int32_t>(bytes.size() / 2));
}

TEST_F(CompiledSkinTest, HostileCountsAndPicturesAreRefused)
{
    const std::string language = ucompiledskin::currentLanguageName();
    auto header = [&](UIDescriptionWriter& w) {
        w.writeTag("UIDC");
        w.writeInt32(ucompiledskin::kVersion);
        w.writeString(language);
        w.writeString(skinPath);
    };
    auto node = [](UIDescriptionWriter& w, int32_t type) {
        w.writeTag("NODE");
        w.writeInt32(type);
        w.writeString("n");
        w.writeInt32(0);
    };
    auto tail = [](UIDescriptionWriter& w) {
        for (int i = 0; i < 3; ++i)
            w.writeInt32(0);
    };
    auto refused = [&](const std::string& bytes) {
        return !ucompiledskin::read(bytes.data(), bytes.size(), skinPath, language, INT64_MAX, false);
    };
    {   // A well-formed one, to show the builders are sound.
        UIDescriptionWriter w;
        header(w);
        w.writeTag("SHDR");
        node(w, 0);
        w.writeInt32(0);
        tail(w);
        EXPECT_FALSE(refused(w.bytes()));
    }
    struct Case {
        const char* what;
        int32_t children;
        int32_t type;
        int32_t width, height, depth, size, flag;
    };
    const Case cases[] = {
        {"huge child count", 0x7fffffff, 0, 0, 0, 0, 0, 0},
        {"negative child count", -1, 0, 0, 0, 0, 0, 0},
        {"unknown type", 0, 99, 0, 0, 0, 0, 0},
        {"zero width", 0, 6, 0, 3, 32, 4, 0},
        {"negative height", 0, 6, 4, -3, 32, 4, 0},
        {"raw size not rows", 0, 6, 1, 1, 32, 3, 0},
        {"size past the data", 0, 6, 1, 1, 32, 0x7ffffff0, 0},
        {"odd depth", 0, 6, 1, 1, 7, 4, 0},
        {"bad flag", 0, 6, 1, 1, 32, 4, 2},
        {"picture past the limit", 0, 6, 0x7fff, 0x7fff, 32, 4, 0},
    };
    for (const Case& c : cases) {
        UIDescriptionWriter w;
        header(w);
        w.writeTag("SHDR");
        node(w, c.type);
        if (c.type == 6) {
            w.writeInt32(c.width);
            w.writeInt32(c.height);
            w.writeInt32(c.depth);
            w.writeInt32(c.size);
            const char flag = static_cast<char>(c.flag);
            w.writeBytes(&flag, 1);
            w.writeBytes("\0\0\0\0", 4);
        }
        w.writeInt32(c.children);
        tail(w);
        EXPECT_TRUE(refused(w.bytes())) << c.what;
    }
}

TEST_F(CompiledSkinTest, PackedPicturesMustUnpackToTheirSize)
{
    const std::string language = ucompiledskin::currentLanguageName();
    // A picture packed for 6 x 3 but declared 2 x 1: it unpacks to more than the rows hold.
    auto big = pictureNode();
    UIDescriptionWriter packer(1.0f);
    packer.writeBitmap(6, 3, 32, big->getPictureRows());
    std::string packed = packer.bytes();
    ASSERT_EQ(packed[16], 1);
    UIDescriptionReader good(packed.data(), packed.size());
    int32_t width = 0, height = 0, depth = 0;
    std::vector<uint8_t> rows;
    ASSERT_TRUE(good.readBitmap(width, height, depth, rows));
    EXPECT_EQ(rows, big->getPictureRows());

    std::string small = packed;
    small[0] = 2;
    small[4] = 1;
    UIDescriptionReader tooMuch(small.data(), small.size());
    EXPECT_FALSE(tooMuch.readBitmap(width, height, depth, rows));
    EXPECT_TRUE(rows.empty());

    std::string garbage = packed;
    garbage[20] = static_cast<char>(garbage[20] ^ 0xFF);
    garbage[21] = static_cast<char>(garbage[21] ^ 0xFF);
    UIDescriptionReader corrupt(garbage.data(), garbage.size());
    EXPECT_FALSE(corrupt.readBitmap(width, height, depth, rows));
}

TEST_F(CompiledSkinTest, DeepTreesAreRefusedNotRecursedInto)
{
    auto root = UIDescriptionNode::create(UIDescriptionNode::kShared);
    UIDescriptionNode* at = root.get();
    for (int i = 0; i < 1000; ++i) {
        auto child = UIDescriptionNode::create(UIDescriptionNode::kElement);
        at->addChild(child.get());
        at = child.get();
    }
    UIDescription deep;
    deep.setShared(root.get());
    EXPECT_FALSE(readBytes(ucompiledskin::write(deep, skinPath, ucompiledskin::currentLanguageName(), 0)));

    std::string xml = "<skin>";
    for (int i = 0; i < 1000; ++i)
        xml += "<a>";
    for (int i = 0; i < 1000; ++i)
        xml += "</a>";
    xml += "</skin>";
    EXPECT_FALSE(UIDescription::parseXml(xml));
}

} // namespace compiledskins_test
