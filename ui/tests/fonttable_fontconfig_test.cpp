// The font table over fontconfig: the families of a private configuration (DejaVu, Liberation and
// the metric-alias rules), the classic faces listed under their own names through their metric
// equivalents, the face words, and the fonts of a "Fonts" folder present only while a table lives.

#include <gtest/gtest.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/ufontdesc.h"
#include "platform/tests/tempfolder.h"
#include "platform/text.h"
#include "ui/draw/ufonttable.h"
#include "ui/draw/uphysicaldrawdevice.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fonttable_fontconfig_test {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";

// Only the fixture's font folders and the alias and generic-family rules, with a cache of the
// test's own, for the life of the object; the previous configuration returns afterwards.
class PrivateFonts {
public:
    PrivateFonts()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler disabler;
#endif
        // DejaVu Sans and Serif only: DejaVu Sans Mono is what a "Fonts" folder brings.
        const std::string base = m_temp.path() + "/base";
        std::filesystem::create_directories(base);
        std::error_code error;
        for (const char* face : {"DejaVuSans.ttf", "DejaVuSerif.ttf"})
            std::filesystem::copy_file(std::string(kDejaVu) + face, base + "/" + face, error);
        const std::string file = m_temp.file("fonts.conf");
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>"
                            << "<dir>" << base << "</dir>"
                            << "<dir>" << kLiberation << "</dir>"
                            << "<include ignore_missing=\"yes\">/etc/fonts/conf.d/30-metric-aliases.conf</include>"
                            << "<include ignore_missing=\"yes\">/etc/fonts/conf.d/45-latin.conf</include>"
                            << "<include ignore_missing=\"yes\">/etc/fonts/conf.d/49-sansserif.conf</include>"
                            << "<cachedir>" << m_temp.path() << "/cache</cachedir></fontconfig>\n";
        FcInit();
        m_previous = FcConfigReference(nullptr);
        m_config = FcConfigCreate();
        m_ok = FcConfigParseAndLoad(m_config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) == FcTrue &&
               FcConfigBuildFonts(m_config) == FcTrue && FcConfigSetCurrent(m_config) == FcTrue;
    }
    ~PrivateFonts()
    {
        FcConfigSetCurrent(m_previous);
        FcConfigDestroy(m_previous);
        FcConfigDestroy(m_config);
    }
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;
    bool ok() const { return m_ok; }
    const TempFolder& temp() const { return m_temp; }

private:
    TempFolder m_temp;
    FcConfig* m_previous = nullptr;
    FcConfig* m_config = nullptr;
    bool m_ok = false;
};

bool haveFixtureFonts()
{
    return std::filesystem::exists(std::string(kLiberation) + "LiberationSans-Regular.ttf") &&
           std::filesystem::exists(std::string(kDejaVu) + "DejaVuSansMono.ttf");
}

class FontTableOverFontconfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveFixtureFonts())
            GTEST_SKIP() << "the DejaVu and Liberation fonts are not installed";
        ASSERT_TRUE(m_fonts.ok());
    }
    std::string emptyFolder() const { return m_fonts.temp().path() + "/none"; }

    PrivateFonts m_fonts;
};

TEST_F(FontTableOverFontconfig, ClassicFacesStandInThroughTheirMetricEquivalents)
{
    UFontTable table(emptyFolder());
    ASSERT_GT(table.countFaces(), 3);
    for (int32_t i = 1; i < table.countFaces(); ++i)
        EXPECT_LT(std::strcmp(table.getFace(i - 1)->getFaceName(), table.getFace(i)->getFaceName()), 0) << i;

    for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "DejaVu Sans"})
        EXPECT_GE(table.indexOfFace(face), 0) << face;
    EXPECT_EQ(table.indexOfFace("Helvetica"), -1);   // no alias of its own is asked for
    ASSERT_NE(table.getDefaultDesc(), nullptr);
    EXPECT_STREQ(table.getDefaultDesc()->getFaceName(), "Arial");
    EXPECT_EQ(table.indexOfFace("arial"), -1);
    EXPECT_EQ(table.findFace("arial"), table.getDefaultDesc());

    // "Arial" measures as the face that stands in for it.
    UFont arial(table.getDefaultDesc()->getFaceCode(), "Arial", 20);
    UFont liberation(0, "Liberation Sans", 20);
    UFont dejaVu(0, "DejaVu Sans", 20);
    const char* sample = "Wavering quills, 0123456789";
    EXPECT_EQ(measureTextWidth(arial, sample), measureTextWidth(liberation, sample));
    EXPECT_NE(measureTextWidth(arial, sample), measureTextWidth(dejaVu, sample));
}

TEST_F(FontTableOverFontconfig, FaceWordsTellSetPitchAndFamily)
{
    UFontTable table(emptyFolder());
    struct Case {
        const char* face;
        uint16_t word;
    };
    std::vector<Case> cases = {
        {"DejaVu Sans", 0x0022},     {"DejaVu Serif", 0x0012},  {"Liberation Sans", 0x0022},
        {"Liberation Mono", 0x0031}, {"Courier New", 0x0031},   {"Times New Roman", 0x0012},
    };
    for (const Case& c : cases) {
        const int16_t index = table.indexOfFace(c.face);
        ASSERT_GE(index, 0) << c.face;
        EXPECT_EQ(uint16_t(table.getFace(index)->getFaceCode()), c.word) << c.face;
    }
}

TEST_F(FontTableOverFontconfig, AFirstBuildLeavesTheRulesToTheFirstUseWithTheSameAnswers)
{
    std::vector<std::pair<std::string, uint16_t>> warm;
    {
        UFontTable table(emptyFolder());
        for (int32_t i = 0; i < table.countFaces(); ++i)
            warm.emplace_back(table.getFace(i)->getFaceName(), uint16_t(table.getFace(i)->getFaceCode()));
    }
    platform::forgetFontFacts();
    const std::vector<platform::FontFamily> listed = platform::listFontFamilies();
    ASSERT_FALSE(listed.empty());
    EXPECT_FALSE(listed.front().factsKnown) << "nothing learnt yet";

    // Every way in completes what it hands out.
    UFontTable first(emptyFolder());
    ASSERT_NE(first.getDefaultDesc(), nullptr);
    EXPECT_EQ(uint16_t(first.getDefaultDesc()->getFaceCode()), 0x0022) << "Western, Swiss, variable pitch";
    EXPECT_EQ(uint16_t(first.findFace("courier new")->getFaceCode()), 0x0031);
    ASSERT_EQ(first.countFaces(), int32_t(warm.size()));
    for (int32_t i = 0; i < first.countFaces(); ++i) {
        EXPECT_STREQ(first.getFace(i)->getFaceName(), warm[size_t(i)].first.c_str());
        EXPECT_EQ(uint16_t(first.getFace(i)->getFaceCode()), warm[size_t(i)].second) << warm[size_t(i)].first;
    }
    const std::vector<platform::FontFamily> learnt = platform::listFontFamilies();
    EXPECT_TRUE(std::all_of(learnt.begin(), learnt.end(), [](const platform::FontFamily& f) { return f.factsKnown; }))
        << "learnt once for every later build";
}

TEST(FontTableFaceWords, SetGenericFamilyAndPitch)
{
    const auto family = [](bool fixed, bool western, bool symbol, const char* generic) {
        platform::FontFamily f;
        f.name = "Any";
        f.fixedPitch = fixed;
        f.coversWestern = western;
        f.symbol = symbol;
        f.generic = generic;
        return f;
    };
    const struct {
        platform::FontFamily family;
        uint16_t word;
    } cases[] = {
        {family(false, true, false, "serif"), 0x0012},     {family(false, true, false, "sans-serif"), 0x0022},
        {family(true, true, false, "monospace"), 0x0031},  {family(false, true, false, "cursive"), 0x0042},
        {family(false, true, false, "fantasy"), 0x0052},   {family(false, true, true, "sans-serif"), 0x0252},
        {family(false, false, false, "sans-serif"), 0x0122}, {family(true, true, false, ""), 0x0031},
        {family(false, true, false, ""), 0x0002},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UFontTable::faceWordOf(c.family), c.word) << c.family.generic << " " << c.family.fixedPitch;
}

TEST_F(FontTableOverFontconfig, AFontsFolderJoinsOnlyWhileTheTableLives)
{
    const std::string folder = m_fonts.temp().path() + "/Fonts";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSansMono.ttf", folder + "/DejaVuSansMono.ttf");
    // A damaged file beside it is passed over.
    std::ofstream(folder + "/Broken.ttf", std::ios::binary) << std::string("\0\1\0\0garbage", 11);

    EXPECT_EQ(UFontTable(emptyFolder()).indexOfFace("DejaVu Sans Mono"), -1);
    {
        UFontTable table(folder);
        const int16_t index = table.indexOfFace("DejaVu Sans Mono");
        ASSERT_GE(index, 0);
        EXPECT_EQ(uint16_t(table.getFace(index)->getFaceCode()), 0x0031);   // Western, modern, fixed pitch
        EXPECT_EQ(table.findFace("Broken"), nullptr);
        // A second table of the same folder keeps it after the first has gone.
        {
            UFontTable second(folder);
            EXPECT_GE(second.indexOfFace("DejaVu Sans Mono"), 0);
        }
        EXPECT_GE(UFontTable(emptyFolder()).indexOfFace("DejaVu Sans Mono"), 0);
    }
    EXPECT_EQ(UFontTable(emptyFolder()).indexOfFace("DejaVu Sans Mono"), -1);
    EXPECT_FALSE(platform::removeFontFolder(folder));
}

TEST_F(FontTableOverFontconfig, NumbersAndNoticesOfUsedFaces)
{
    UFontTable table(emptyFolder());
    int32_t notices = 0;
    class Counter : public CmObject {
    public:
        explicit Counter(int32_t& count) : m_count(count) {}
        void update(CmObject*, int32_t message) override { m_count += message == 1 ? 1 : 0; }

    private:
        int32_t& m_count;
    } counter(notices);
    table.addDependent(&counter);
    const int16_t first = table.useFace("Arial");
    EXPECT_EQ(table.useFace("Arial"), first);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(table.usedFontHasName(first, "Arial"));
    // The default stands for no font at all.
    EXPECT_EQ(table.addToUsed(nullptr), first);
    EXPECT_EQ(notices, 1);
    table.removeDependent(&counter);
}

} // namespace fonttable_fontconfig_test
