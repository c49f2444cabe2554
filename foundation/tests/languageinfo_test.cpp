#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/tests/programlanguage.h"
#include "foundation/text/ulanguageinfo.h"

namespace languageinfo_test {

namespace {

constexpr int32_t kJapanese = 3;
constexpr int32_t kChinese = 9;
constexpr int32_t kKorean = 17;
constexpr int32_t kGerman = 1;

} // namespace

TEST(LanguageInfo, TableRowsAndTheirIdentifiers)
{
    EXPECT_STREQ(ULanguageInfo::getLanguageCode(3), "jp");
    EXPECT_STREQ(ULanguageInfo::getLanguageCode(49), "bp");
    EXPECT_EQ(ULanguageInfo::getLanguageId(48), 62);
    EXPECT_EQ(ULanguageInfo::findLanguageCode("ms"), 48);
    EXPECT_EQ(ULanguageInfo::findLanguageCode("MS"), 0) << "case matters";
    // Shared identifiers find the first row.
    EXPECT_EQ(ULanguageInfo::findLanguageId(22), 21);
    EXPECT_EQ(ULanguageInfo::findLanguageId(26), 24);
    EXPECT_EQ(ULanguageInfo::findLanguageId(0x0400 | 7), 1) << "sublanguage bits are ignored";
    EXPECT_EQ(ULanguageInfo::findLanguageId(23), -1);
}

TEST(LanguageInfo, SystemLanguageIsFoundByPrimaryIdentifier)
{
    struct Case {
        const char* locale;
        int32_t index;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", 3}, {"pt_BR", 21}, {"pt_PT", 21}, {"sr_RS", 24}, {"zh_CN", 9},
        {"en_US", 0},       {"xx_XX", 0},  {"bp", 0},     {"nb_NO", 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ULanguageInfo::languageOfLocale(c.locale), c.index) << c.locale;

    ProgramLanguageScope scope;
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
    ULanguageInfo::instance() = ULanguageInfo::Record{};
    EXPECT_EQ(ULanguageInfo::getSystemLanguage(), 21);
    EXPECT_EQ(ULanguageInfo::getLanguage(), 21);
    ULanguageInfo::setUserLanguage(kGerman);
    EXPECT_EQ(ULanguageInfo::getLanguage(), kGerman);
    EXPECT_EQ(ULanguageInfo::getSystemLanguage(), 21);
}

TEST(LanguageInfo, LeadBytesPerLanguage)
{
    struct Case {
        int32_t language;
        uint8_t byte;
        bool lead;
    };
    const Case cases[] = {
        {kJapanese, 128, false}, {kJapanese, 129, true}, {kJapanese, 159, true}, {kJapanese, 160, false},
        {kJapanese, 224, true},  {kJapanese, 252, true}, {kJapanese, 253, false}, {kChinese, 0xFC, true},
        {kChinese, 0xFD, false}, {kKorean, 0xBF, true},  {kKorean, 0xC0, false},  {kGerman, 0x82, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ULanguageInfo::isLeadByte(c.language, c.byte), c.lead) << c.language << " " << int(c.byte);
    EXPECT_TRUE(ULanguageInfo::isDoubleByteLanguage(kKorean));
    EXPECT_FALSE(ULanguageInfo::isDoubleByteLanguage(kGerman));
}

TEST(LanguageInfo, DoubleByteCharactersAreNeverSplit)
{
    const char text[] = "a\x82\xA0" "b\xA0";
    EXPECT_EQ(ULanguageInfo::mbCharCount(kJapanese, "a\x82\xA0"), 2);
    EXPECT_EQ(ULanguageInfo::mbCharCount(kGerman, "a\x82\xA0"), 3);
    EXPECT_EQ(ULanguageInfo::mbCharCount(kJapanese, ""), 0);
    EXPECT_EQ(ULanguageInfo::mbCharCount(kJapanese, "a\x82"), 2) << "a lead byte at the end stands alone";

    char out[3] = {1, 1, 1};
    ASSERT_TRUE(ULanguageInfo::mbGetChar(kJapanese, text, 1, out));
    EXPECT_STREQ(out, "\x82\xA0");
    EXPECT_FALSE(ULanguageInfo::mbGetChar(kJapanese, text, 4, out));

    // 0xA0 is found only where it stands alone.
    EXPECT_EQ(ULanguageInfo::mbFindChar(kJapanese, "a\x82\xA0", '\xA0'), nullptr);
    EXPECT_EQ(ULanguageInfo::mbFindChar(kJapanese, text, '\xA0'), text + 4);
    EXPECT_EQ(ULanguageInfo::mbFindLastChar(kGerman, text, '\xA0'), text + 4);
    EXPECT_EQ(ULanguageInfo::mbFindLastChar(kJapanese, text, 'z'), nullptr);
    EXPECT_EQ(ULanguageInfo::mbCountChar(kJapanese, text, '\xA0'), 1);
    EXPECT_EQ(ULanguageInfo::mbCountChar(kGerman, text, '\xA0'), 2);

    EXPECT_TRUE(ULanguageInfo::mbCharEquals(kJapanese, text, 2, 'b'));
    EXPECT_FALSE(ULanguageInfo::mbCharEquals(kJapanese, text, 1, '\x82'));
    EXPECT_FALSE(ULanguageInfo::mbCharEquals(kJapanese, text, 9, 'b'));

    char editable[] = "a\x82\xA0" "b\xA0";
    EXPECT_TRUE(ULanguageInfo::mbReplaceChar(kJapanese, editable, '\xA0', '-'));
    EXPECT_STREQ(editable, "a\x82\xA0" "b-");
    EXPECT_FALSE(ULanguageInfo::mbSetChar(kJapanese, editable, 1, 'x'));
    EXPECT_FALSE(ULanguageInfo::mbSetChar(kJapanese, editable, 4, 'x'));
    EXPECT_TRUE(ULanguageInfo::mbSetChar(kJapanese, editable, 2, 'B'));
    EXPECT_STREQ(editable, "a\x82\xA0" "B-");
}

TEST(LanguageInfo, SubstringByCharacters)
{
    struct Case {
        int32_t start;
        int32_t count;
        const char* expected;
        bool found;
    };
    const char text[] = "a\x82\xA0" "bc";
    const Case cases[] = {
        {1, 1, "\x82\xA0", true}, {1, -1, "\x82\xA0" "bc", true}, {0, 2, "a\x82\xA0", true},
        {3, 5, "c", true},        {4, 1, "", false},             {9, -1, "", false},
        {1, 0, "", false},        {1, -2, "", false},            {-1, 1, "", false},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(ULanguageInfo::mbSubstring(kJapanese, text, c.start, c.count, out), c.found) << c.start << "," << c.count;
        EXPECT_EQ(out, c.expected) << c.start << "," << c.count;
    }
}

TEST(LanguageInfo, ToLowerFollowsTheCodePageAndKeepsDoubleBytes)
{
    ProgramLanguageScope scope;
    ULanguageInfo::setUserLanguage(kGerman);
    char german[] = "AB\xC9\x8A";
    EXPECT_TRUE(ULanguageInfo::mbToLower(german));
    EXPECT_STREQ(german, "ab\xE9\x9A");
    ULanguageInfo::setUserLanguage(kJapanese);
    char japanese[] = "A\x82\x41" "B";
    EXPECT_TRUE(ULanguageInfo::mbToLower(japanese));
    EXPECT_STREQ(japanese, "a\x82\x41" "b") << "the trail byte 'A' of a pair stays";
    EXPECT_FALSE(ULanguageInfo::mbToLower(nullptr));
}

} // namespace languageinfo_test
