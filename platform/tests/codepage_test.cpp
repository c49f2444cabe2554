#include "platform/codepage.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ascii.h"

namespace codepage_test {

namespace {

// One line of the table Python's codecs wrote (tests/data/gen_cp1252.py).
struct ByteRow {
    uint8_t byte = 0;
    char16_t unit = 0;
    std::string utf8;
    uint8_t upper = 0;
    uint8_t lower = 0;
    bool unassigned = false;
};

std::vector<ByteRow> loadTable()
{
    std::vector<ByteRow> rows;
    std::ifstream in(std::string(WS_TEST_DATA) + "/cp1252.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string byte, unit, utf8, upper, lower, note;
        fields >> byte >> unit >> utf8 >> upper >> lower >> note;
        ByteRow row;
        row.byte = static_cast<uint8_t>(std::stoul(byte, nullptr, 16));
        row.unit = static_cast<char16_t>(std::stoul(unit, nullptr, 16));
        for (size_t i = 0; i + 1 < utf8.size(); i += 2)
            row.utf8.push_back(static_cast<char>(std::stoul(utf8.substr(i, 2), nullptr, 16)));
        row.upper = static_cast<uint8_t>(std::stoul(upper, nullptr, 16));
        row.lower = static_cast<uint8_t>(std::stoul(lower, nullptr, 16));
        row.unassigned = note == "unassigned";
        rows.push_back(row);
    }
    return rows;
}

std::string allBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

TEST(CodePage, EveryByteAgreesWithPythonCodecs)
{
    const auto rows = loadTable();
    ASSERT_EQ(rows.size(), 256u);
    int unassigned = 0;
    for (const auto& row : rows) {
        const std::string one(1, static_cast<char>(row.byte));
        std::u16string wide;
        std::string utf8;
        ASSERT_TRUE(platform::ansiToUtf16(one, wide));
        ASSERT_TRUE(platform::ansiToUtf8(one, utf8));
        EXPECT_EQ(platform::ansiToUnicode(row.byte), row.unit) << std::hex << int(row.byte);
        EXPECT_EQ(wide, std::u16string(1, row.unit)) << std::hex << int(row.byte);
        EXPECT_EQ(utf8, row.utf8) << std::hex << int(row.byte);
        unassigned += row.unassigned;
    }
    // The five holes of the code page, mapped to their C1 controls by our own choice.
    EXPECT_EQ(unassigned, 5);
    for (uint8_t hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_TRUE(rows[hole].unassigned);
        EXPECT_EQ(platform::ansiToUnicode(hole), char16_t(hole));
    }
}

TEST(CodePage, AllBytesSurviveTheTripThroughUnicode)
{
    const std::string bytes = allBytes();
    std::u16string wide;
    std::string back, utf8;
    ASSERT_TRUE(platform::ansiToUtf16(bytes, wide));
    ASSERT_TRUE(platform::utf16ToAnsi(wide, back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(platform::ansiToUtf8(bytes, utf8));
    ASSERT_TRUE(platform::utf8ToAnsi(utf8, back));
    EXPECT_EQ(back, bytes);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const auto rows = loadTable();
    std::vector<int> byteOf(0x10000, -1);
    for (const auto& row : rows)
        byteOf[row.unit] = row.byte;
    // Every BMP character: its byte where the code page has one, otherwise '?'.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char expected = byteOf[c] >= 0 ? static_cast<char>(byteOf[c]) : '?';
        ASSERT_EQ(platform::unicodeToAnsi(c), expected) << std::hex << uint32_t(c);
    }
    EXPECT_EQ(platform::unicodeToAnsi(0x1F600), '?');

    std::string out;
    // A pair is one character; unpaired surrogates are one '?' each.
    ASSERT_TRUE(platform::utf16ToAnsi(u"a\U0001F600b\xD800"
                                      u"c\xDC00",
                                      out));
    EXPECT_EQ(out, "a?b?c?");
    ASSERT_TRUE(platform::utf8ToAnsi("\xE4\xB8\xAD \xE2\x82\xAC \xC3\xA9", out)); // U+4E2D, euro, e-acute
    EXPECT_EQ(out, "? \x80 \xE9");
}

TEST(CodePage, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"ab\xE2\x82", u"ab\uFFFD\uFFFD"},       // cut at the end
    };
    for (const auto& c : cases) {
        std::u16string wide;
        ASSERT_TRUE(platform::utf8ToUtf16(c.utf8, wide));
        EXPECT_EQ(wide, c.wide) << c.utf8;
    }
    std::string utf8;
    ASSERT_TRUE(platform::utf16ToUtf8(u"x\xDC00y\U0001F600", utf8));
    EXPECT_EQ(utf8, "x\xEF\xBF\xBDy\xF0\x9F\x98\x80");
}

TEST(CodePage, CaseRulesAgreeWithPython)
{
    for (const auto& row : loadTable()) {
        const char c = static_cast<char>(row.byte);
        EXPECT_EQ(uint8_t(platform::ansiToUpper(c)), row.upper) << std::hex << int(row.byte);
        EXPECT_EQ(uint8_t(platform::ansiToLower(c)), row.lower) << std::hex << int(row.byte);
    }
}

TEST(Ascii, CaseRulesIgnoreTheProcessLocale)
{
    // A process locale with other case rules must change nothing here.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_ALL, "C.UTF-8");
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        EXPECT_EQ(platform::asciiIsAlpha(c), letter) << b;
        EXPECT_EQ(platform::asciiToUpper(c), b >= 'a' && b <= 'z' ? char(b - 32) : c) << b;
        EXPECT_EQ(platform::asciiToLower(c), b >= 'A' && b <= 'Z' ? char(b + 32) : c) << b;
        EXPECT_EQ(platform::asciiIsSpace(c), b == ' ' || (b >= 9 && b <= 13)) << b;
    }
    std::setlocale(LC_ALL, saved.c_str());

    struct Case {
        const char* a;
        const char* b;
        int32_t result;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1},    {"ab", "abc", -1},
        {nullptr, "", 0},  {"", "a", -1},      {"\xC9", "\xE9", -1}, // no folding above ASCII
        {"_", "a", -1}, // letters fold to lower case: '_' (0x5F) < 'a'
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::asciiCompareIgnoreCase(c.a, c.b), c.result) << (c.a ? c.a : "null") << " " << c.b;
    EXPECT_EQ(platform::asciiCompareIgnoreCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(platform::asciiCompareIgnoreCaseN("abcX", "ABCy", 4), -1);
}

}  // namespace codepage_test
