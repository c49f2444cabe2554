#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/object/cmstring.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fstringprefix.h"
#include "foundation/object/ftextbuffer.h"
#include "foundation/object/ftextsink.h"
#include "foundation/stream/fendianstream.h"

namespace strings_test {

using Orvantide::kCompareByDefault;
using Orvantide::kCompareCaseSensitive;
using Orvantide::kCompareIgnoreCase;
using Orvantide::String;

namespace {

// Bytes in a vector, so that the stored form can be checked byte by byte. Seeking may be refused
// to stand for streams that cannot tell their size.
class VectorStream : public FEndianStream {
public:
    explicit VectorStream(std::vector<uint8_t> bytes = {}, bool seekable = true)
        : m_bytes(std::move(bytes)), m_seekable(seekable)
    {
    }
    int64_t read(void* buffer, int64_t count) override
    {
        const int64_t n =
            std::max<int64_t>(0, std::min<int64_t>(count, int64_t(m_bytes.size()) - m_position));
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_position, size_t(n));
        m_position += n;
        return n;
    }
    int64_t write(const void* buffer, int64_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(buffer);
        m_bytes.insert(m_bytes.begin() + m_position, p, p + count);
        m_position += count;
        return count;
    }
    int64_t seek(int64_t offset, int32_t mode) override
    {
        if (!m_seekable && !(mode == kSeekCurrent && offset >= 0))
            return -1;
        const int64_t base =
            mode == kSeekSet ? 0 : (mode == kSeekCurrent ? m_position : int64_t(m_bytes.size()));
        m_position = base + offset;
        return m_position;
    }
    int64_t tell() override { return m_seekable ? m_position : -1; }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_position = 0;
    bool m_seekable;
};

// Restores the program-wide default rule at the end of a test.
struct DefaultRuleGuard {
    bool saved = String::isCaseSensitiveByDefault();
    ~DefaultRuleGuard() { String::setCaseSensitiveByDefault(saved); }
};

} // namespace

TEST(StringBasics, DefaultStringIsEmptyWithoutBlock)
{
    String s;
    EXPECT_STREQ(s.getText(), "");
    EXPECT_EQ(s.length(), 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.compareString(String()), 0);
    EXPECT_EQ(s.compareString(String("")), 0);
    EXPECT_EQ(s.releaseBuffer(), nullptr);
}

TEST(StringBasics, ConstructorsCutCountsToTheirSource)
{
    EXPECT_STREQ(String("abcdef", 3).getText(), "abc");
    EXPECT_STREQ(String("ab", 1000).getText(), "ab"); // never read past the terminator
    EXPECT_STREQ(String(3, 'x').getText(), "xxx");
    EXPECT_STREQ(String(String("abcdef"), 2).getText(), "ab");
    EXPECT_STREQ(String(static_cast<const char*>(nullptr)).getText(), "");
    const String source("hello world");
    EXPECT_STREQ(String(source.range(6, 100)).getText(), "world");
    EXPECT_TRUE(String(source.range(3, 0)).isEmpty());
}

TEST(StringBasics, OwnershipMovesBetweenStrings)
{
    String a("one"), b("two");
    a.swap(b);
    EXPECT_STREQ(a.getText(), "two");
    a.takeBuffer(b);
    EXPECT_STREQ(a.getText(), "one");
    EXPECT_TRUE(b.isEmpty());
    char* block = a.releaseBuffer();
    EXPECT_STREQ(block, "one");
    EXPECT_TRUE(a.isEmpty());
    b.adoptBuffer(block);
    EXPECT_STREQ(b.getText(), "one");

    String r("abcdef");
    ASSERT_TRUE(r.resize(3));
    EXPECT_STREQ(r.getText(), "abc");
    ASSERT_TRUE(r.resize(10)); // longer keeps the text
    EXPECT_STREQ(r.getText(), "abc");
    ASSERT_TRUE(r.resize(0));
    EXPECT_TRUE(r.isEmpty());
    ASSERT_TRUE(r.resize(5)); // a new block starts empty
    EXPECT_STREQ(r.getText(), "");
    EXPECT_FALSE(r.resize(-1));
}

TEST(StringEditing, EditsFollowTheirPositionRules)
{
    struct Case {
        const char* start;
        std::function<void(String&)> edit;
        const char* result;
        const char* what;
    };
    const Case cases[] = {
        {"ab", [](String& s) { s.append("cdef", 2); }, "abcd", "append n"},
        {"ab", [](String& s) { s.append("cd", 99); }, "abcd", "append n beyond the text"},
        {"ab", [](String& s) { s.append("cd", 0); }, "ab", "append nothing"},
        {"ab", [](String& s) { s.append(nullptr); }, "ab", "append null"},
        {"ab", [](String& s) { s.appendChars('-', 3); }, "ab---", "append chars"},
        {"", [](String& s) { s.appendString(String("xy")); }, "xy", "append to empty"},
        {"ab", [](String& s) { s.appendString(s); }, "ab", "append to itself does nothing"},
        {"ab", [](String& s) { s.append(s.getText()); }, "ab", "append own pointer does nothing"},
        {"ac", [](String& s) { s.insertAt(1, "b"); }, "abc", "insert inside"},
        {"ab", [](String& s) { s.insertAt(2, "c"); }, "abc", "insert at length appends"},
        {"ab", [](String& s) { s.insertAt(3, "c"); }, "ab", "insert past length"},
        {"ab", [](String& s) { s.insertAt(-1, "c"); }, "ab", "insert before start"},
        {"ab", [](String& s) { s.insertChars(0, '>', 2); }, ">>ab", "insert chars"},
        {"abcd", [](String& s) { s.insertAt(0, s.getText() + 2); }, "cdabcd", "insert a piece of itself"},
        {"abcdef", [](String& s) { s.replace(1, 2, "XYZ"); }, "aXYZdef", "replace growing"},
        {"abcdef", [](String& s) { s.replace(1, 4, "X"); }, "aXf", "replace shrinking"},
        {"abcdef", [](String& s) { s.replace(4, 99, "X"); }, "abcdX", "replace count cut at end"},
        {"abc", [](String& s) { s.replace(0, 3, ""); }, "", "replace everything by nothing"},
        {"abc", [](String& s) { s.replace(4, 1, "X"); }, "abc", "replace past length"},
        {"abc", [](String& s) { s.replaceChars(1, 1, '*', 3); }, "a***c", "replace chars"},
        {"abcdef", [](String& s) { s.remove(2, 2); }, "abef", "remove"},
        {"abcdef", [](String& s) { s.remove(2); }, "ab", "remove to end"},
        {"abcdef", [](String& s) { s.remove(4, 3); }, "abcdef", "remove past end does nothing"},
        {"abcdef", [](String& s) { s.remove(-1, 1); }, "abcdef", "remove before start"},
        {"a.b.c", [](String& s) { s.replaceChar('.', '/'); }, "a/b/c", "replace char"},
        {"a.b.c", [](String& s) { s.replaceChar('.', 0); }, "a", "replace char by terminator cuts"},
        {"a.b.c", [](String& s) { s.removeChar('.'); }, "abc", "remove char"},
        {"...", [](String& s) { s.removeChar('.'); }, "", "remove every char"},
        {"MiXed \xC9", [](String& s) { s.toLower(); }, "mixed \xC9", "lower: ASCII only"},
        {"MiXed \xE9", [](String& s) { s.toUpper(); }, "MIXED \xE9", "upper: ASCII only"},
        {" \t a b \r\n", [](String& s) { s.trim(); }, "a b", "trim"},
        {" \t a ", [](String& s) { s.trimLeading(); }, "a ", "trim leading"},
        {" \t a ", [](String& s) { s.trimTrailing(); }, " \t a", "trim trailing"},
        {" \t\n ", [](String& s) { s.trim(); }, "", "white space only"},
        {"\xA0x\xA0", [](String& s) { s.trim(); }, "\xA0x\xA0", "no-break space is no C white space"},
        {"--12ab34!!", [](String& s) { s.trimToLetters(true); }, "ab", "letters only"},
        {"--12ab34!!", [](String& s) { s.trimToLetters(false); }, "12ab34", "letters and digits"},
        {"-- 42 --", [](String& s) { s.trimToLetters(true); }, "", "no letter at all"},
        {"abc", [](String& s) { s.assign(s.getText() + 1); }, "bc", "assign a piece of itself"},
        {"abc", [](String& s) { s.assign(s.getText()); }, "abc", "assign own text"},
        {"abc", [](String& s) { s.assignChars('z', 2); }, "zz", "assign chars"},
        {"abc", [](String& s) { s.assignString(s); }, "abc", "assign to itself"},
    };
    for (const auto& c : cases) {
        String s(c.start);
        c.edit(s);
        EXPECT_STREQ(s.getText(), c.result) << c.what;
        EXPECT_EQ(s.length(), int32_t(std::strlen(c.result))) << c.what;
    }
}

TEST(StringEditing, EditsChainAndConcatenate)
{
    String s;
    s.append("b").insertAt(0, "a").appendChars('c').toUpper();
    EXPECT_STREQ(s.getText(), "ABC");
    EXPECT_STREQ((String("a") + String("b")).getText(), "ab");
    EXPECT_STREQ((String("a") + "b").getText(), "ab");
    EXPECT_STREQ(("a" + String("b")).getText(), "ab");
    EXPECT_STREQ((String("a") + 'b').getText(), "ab");
    EXPECT_STREQ(('a' + String("b")).getText(), "ab");
    FString f = String("x") + "y";
    f = "z";
    EXPECT_STREQ(f.getText(), "z");
}

TEST(StringEditing, ReplaceTextCountsItsReplacements)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        bool all;
        int32_t mode;
        const char* result;
        int32_t answer;
    };
    const Case cases[] = {
        {"aXa", "a", "aa", true, kCompareCaseSensitive, "aaXaa", 2}, // continues after the insert
        {"aXa", "a", "aa", false, kCompareCaseSensitive, "aaXa", 1},
        {"aXa", "b", "c", true, kCompareCaseSensitive, "aXa", 0},
        {"aXa", "", "c", true, kCompareCaseSensitive, "aXa", 0},
        {"aXa", nullptr, "c", true, kCompareCaseSensitive, "aXa", 0},
        {"aXa", "a", nullptr, true, kCompareCaseSensitive, "aXa", 0},
        {"a-b-c", "-", "", true, kCompareCaseSensitive, "abc", 2},
        {"one", "one", "two", true, kCompareCaseSensitive, "two", 1},
        {"AbcABC", "abc", "x", true, kCompareCaseSensitive, "AbcABC", 0},
        {"AbcABC", "abc", "x", true, kCompareIgnoreCase, "xx", 2},
    };
    for (const auto& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.replaceText(c.find, c.replacement, c.all, c.mode), c.answer) << c.text << " " << c.find;
        EXPECT_STREQ(s.getText(), c.result) << c.text;
    }
}

TEST(StringEditing, PrintfFormatsAndCutsAt4095)
{
    String s("old");
    s.printf("%d-%s-%.2f", 42, "x", 1.5);
    EXPECT_STREQ(s.getText(), "42-x-1.50");
    const std::string longText(5000, 'q');
    s.printf("%s", longText.c_str());
    EXPECT_EQ(s.length(), 4095);
    EXPECT_EQ(std::string(s.getText()), longText.substr(0, 4095));
}

TEST(StringEditing, CharacterCaseFollowsTheCodePage)
{
    struct Case {
        char c, lower, upper;
    };
    const Case cases[] = {
        {'A', 'a', 'A'},          {'z', 'z', 'Z'},          {'1', '1', '1'},
        {'\xC9', '\xE9', '\xC9'}, {'\xE9', '\xE9', '\xC9'}, // E acute
        {'\x8A', '\x9A', '\x8A'}, {'\xFF', '\xFF', '\x9F'}, // S caron, y diaeresis
        {'\xD7', '\xD7', '\xD7'}, {'\xDF', '\xDF', '\xDF'}, // multiplication sign, sharp s
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::toLowerChar(c.c), c.lower) << int(uint8_t(c.c));
        EXPECT_EQ(String::toUpperChar(c.c), c.upper) << int(uint8_t(c.c));
    }
}

TEST(StringSearch, FindsFirstAndLastOccurrences)
{
    struct Case {
        const char* haystack;
        const char* needle;
        int32_t n;
        int32_t mode;
        int32_t first;
        int32_t last;
    };
    const Case cases[] = {
        {"abc", "abc", -1, kCompareCaseSensitive, 0, 0},
        {"abab", "ab", -1, kCompareCaseSensitive, 0, 2},
        {"abab", "", -1, kCompareCaseSensitive, -1, -1},
        {"", "a", -1, kCompareCaseSensitive, -1, -1},
        {"abab", nullptr, -1, kCompareCaseSensitive, -1, -1},
        {"abcabd", "abdX", 3, kCompareCaseSensitive, 3, 3}, // the first n characters
        {"abab", "ab", 99, kCompareCaseSensitive, 0, 2},    // n beyond the needle
        {"ab", "abc", -1, kCompareCaseSensitive, -1, -1},
        {"xABxab", "ab", -1, kCompareCaseSensitive, 4, 4},
        {"xABxab", "ab", -1, kCompareIgnoreCase, 1, 4},
        {"xABxab", "aB", -1, 7, 0 - 1, -1}, // an unknown mode is case-sensitive
        {"aaaa", "aa", -1, kCompareCaseSensitive, 0, 2},
        {"\xC9t\xE9", "\xE9", -1, kCompareIgnoreCase, 2, 2}, // no folding above ASCII
    };
    for (const auto& c : cases) {
        const String s(c.haystack);
        EXPECT_EQ(s.find(c.needle, c.n, c.mode), c.first)
            << c.haystack << " / " << (c.needle ? c.needle : "null");
        EXPECT_EQ(s.findLast(c.needle, c.n, c.mode), c.last)
            << c.haystack << " / " << (c.needle ? c.needle : "null");
        if (c.needle != nullptr) {
            EXPECT_EQ(s.findString(String(c.needle), c.n, c.mode), c.first) << c.haystack;
            EXPECT_EQ(s.findLastString(String(c.needle), c.n, c.mode), c.last) << c.haystack;
        }
    }
}

TEST(StringSearch, FindsCharacters)
{
    const String s("a/B/b");
    EXPECT_EQ(s.findChar('/'), 1);
    EXPECT_EQ(s.findLastChar('/'), 3);
    EXPECT_EQ(s.findChar('b'), 4);
    EXPECT_EQ(s.findChar('b', kCompareIgnoreCase), 2);
    EXPECT_EQ(s.findLastChar('B', kCompareIgnoreCase), 4);
    EXPECT_EQ(s.findLastChar('B', kCompareCaseSensitive), 2);
    EXPECT_EQ(s.findChar('x'), -1);
    EXPECT_EQ(s.findChar(0), -1);
    EXPECT_EQ(s.findLastChar(0), -1);
    EXPECT_EQ(String().findChar('a'), -1);
}

TEST(StringCompare, ModesAndTheDefaultRule)
{
    DefaultRuleGuard guard;
    struct Case {
        const char* a;
        const char* b;
        int32_t sensitive;
        int32_t ignoring;
    };
    const Case cases[] = {
        {"Abc", "abc", -1, 0},    {"abc", "abc", 0, 0}, {"abd", "ABC", 1, 1}, {"ab", "abc", -1, -1},
        {"", "a", -1, -1},        {"", "", 0, 0},       {"\xE9", "a", 1, 1}, // unsigned bytes
        {"\xC9", "\xE9", -1, -1}, {"a_", "aA", 1, -1}, // '_' lies between upper and lower case
    };
    for (bool rule : {true, false}) {
        String::setCaseSensitiveByDefault(rule);
        for (const auto& c : cases) {
            const String a(c.a), b(c.b);
            EXPECT_EQ(a.compare(c.b, kCompareCaseSensitive), c.sensitive) << c.a << " " << c.b;
            EXPECT_EQ(a.compare(c.b, kCompareIgnoreCase), c.ignoring) << c.a << " " << c.b;
            EXPECT_EQ(a.compare(c.b, kCompareByDefault), rule ? c.sensitive : c.ignoring)
                << c.a << " " << c.b;
            EXPECT_EQ(a.compareString(b, kCompareByDefault), rule ? c.sensitive : c.ignoring) << c.a;
            // Comparisons without a mode never follow the default rule.
            EXPECT_EQ(a == c.b, c.sensitive == 0) << c.a << " " << c.b;
            EXPECT_EQ(a != b, c.sensitive != 0) << c.a << " " << c.b;
        }
    }
}

TEST(StringCompare, EmptyTextsOrderTheSameWithOrWithoutBlock)
{
    String noBlock, withBlock;
    ASSERT_TRUE(withBlock.resize(1));
    for (const String* empty : {&noBlock, &withBlock}) {
        EXPECT_EQ(empty->compare("abc"), -1);
        EXPECT_EQ(empty->compare(nullptr), 0);
        EXPECT_EQ(String("abc").compareString(*empty), 1);
        EXPECT_EQ(empty->compareN("abc", 3), -1);
        EXPECT_EQ(empty->compareN("abc", 0), 0);
        EXPECT_EQ(empty->compareNString(String("abc"), 2), -1);
    }
}

TEST(StringCompare, PrefixComparisons)
{
    struct Case {
        const char* a;
        const char* b;
        int32_t n;
        int32_t mode;
        int32_t result;
    };
    const Case cases[] = {
        {"abc", "abcd", 3, kCompareCaseSensitive, 0},  {"abc", "abcd", -1, kCompareCaseSensitive, -1},
        {"abcd", "abc", -1, kCompareCaseSensitive, 0}, {"abcd", "abc", 4, kCompareCaseSensitive, 1},
        {"abc", "abd", 2, kCompareCaseSensitive, 0},   {"abc", "abd", 3, kCompareCaseSensitive, -1},
        {"ABC", "abd", 2, kCompareIgnoreCase, 0},      {"ABC", "abd", 2, kCompareCaseSensitive, -1},
        {"abc", "abc", 10, kCompareCaseSensitive, 0},  {"", "", -1, kCompareCaseSensitive, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.a).compareNString(String(c.b), c.n, c.mode), c.result)
            << c.a << " " << c.b << " " << c.n;
        EXPECT_EQ(String(c.a).compareN(c.b, c.n, c.mode), c.result) << c.a << " " << c.b << " " << c.n;
    }
    const FStringPrefix prefix{"ABCx", 3};
    EXPECT_EQ(prefix.compare("abcy", kCompareIgnoreCase), 0);
    EXPECT_EQ(prefix.compare("abcy", kCompareCaseSensitive), -1);
    EXPECT_EQ(prefix.compare(String("ABD")), -1);
    EXPECT_EQ(prefix.compare(String("AB")), 1);
}

TEST(StringCompare, ObjectEqualityIgnoresADefaultRuleFlippedElsewhere)
{
    DefaultRuleGuard guard;
    CmString upper("Abc"), lower("abc"), same("Abc");
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        while (!stop.load())
            String::setCaseSensitiveByDefault(!String::isCaseSensitiveByDefault());
    });
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        wrong += upper.isEqual(&lower) || !upper.isEqual(&same) || upper.compare(&lower) >= 0 ||
                 String("Abc") == "abc";
    }
    stop = true;
    flipper.join();
    EXPECT_EQ(wrong, 0);
}

TEST(StringParts, SubstringRangeAndCopy)
{
    const String abc("abc");
    struct Sub {
        int32_t start, n;
        const char* result;
    };
    const Sub subs[] = {{1, 10, "bc"}, {3, 1, ""}, {0, -1, "abc"}, {-1, 2, ""}, {1, 1, "b"}, {2, -5, "c"}};
    for (const auto& c : subs)
        EXPECT_STREQ(abc.substring(c.start, c.n).getText(), c.result) << c.start << "," << c.n;

    struct Range {
        int32_t start, n, expectStart, expectLength;
    };
    const Range ranges[] = {{1, 10, 1, 2}, {-5, 2, 0, 2}, {9, 2, 2, 1}, {0, -1, 0, 0}};
    for (const auto& c : ranges) {
        const FStringRange r = abc.range(c.start, c.n);
        EXPECT_EQ(r.start - abc.getText(), c.expectStart) << c.start << "," << c.n;
        EXPECT_EQ(r.length, c.expectLength) << c.start << "," << c.n;
        EXPECT_EQ(r.owner, &abc);
    }
    EXPECT_EQ(String().range(3, 3).length, 0);

    char buffer[8];
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(abc.copyTo(buffer, 1, 2), 2);
    EXPECT_STREQ(buffer, "bc");
    EXPECT_EQ(abc.copyTo(buffer, 0, -1), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(abc.copyTo(buffer, 1, -1), 2);
    EXPECT_STREQ(buffer, "bc");
    EXPECT_EQ(abc.copyTo(buffer, 2, 5), 0);
    EXPECT_EQ(abc.copyTo(buffer, -1, 1), 0);
    EXPECT_EQ(abc.copyTo(nullptr, 0, 1), 0);

    char fixed[4];
    const FTextBuffer fill{fixed, 4, 77};
    EXPECT_EQ(fill.assign("ab"), 77);
    EXPECT_EQ(std::string(fixed, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(fill.assign(String("abcdef")), 77);
    EXPECT_EQ(std::string(fixed, 4), "abcd"); // no terminator when the text fills it
    EXPECT_EQ(fill.assign("abcdef", 1), 77);
    EXPECT_EQ(std::string(fixed, 4), std::string("a\0\0\0", 4));
    EXPECT_EQ(fill.assign(String("xyz").range(1, 5)), 77);
    EXPECT_EQ(std::string(fixed, 4), std::string("yz\0\0", 4));
}

TEST(StringNumbers, Int64ConversionSaturates)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  -17xyz", -17},
        {"+5", 5},
        {"12.9", 12},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999999", INT64_MIN},
        {"00000000000000000000000000012", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).toInt64(), c.value) << c.text;
    EXPECT_EQ(String().toInt64(), 0);
}

TEST(StringNumbers, ScanIntStartsAtTheFirstDigit)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"track -12", true, 12},
        {"7", true, 7},
        {"a1b2", true, 1},
        {"no digits", false, 0},
        {"", false, 0},
        {"x2147483647", true, INT32_MAX},
        {"x2147483648", false, INT32_MAX}, // does not fit: refused, never wrapped
        {"99999999999999999999", false, INT32_MAX},
    };
    for (const auto& c : cases) {
        int32_t out = -1;
        EXPECT_EQ(String(c.text).scanInt(out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(StringWide, ConvertsThroughTheCodePage)
{
    String s;
    ASSERT_TRUE(s.assignWide(u"caf\u00E9 \u20AC \u4E2D\U0001F600", -1));
    EXPECT_STREQ(s.getText(), "caf\xE9 \x80 ??");
    ASSERT_TRUE(s.assignWide(u"abcdef", 3));
    EXPECT_STREQ(s.getText(), "abc");
    ASSERT_TRUE(s.assignWide(u"ab", 50)); // the count stops at the terminator
    EXPECT_STREQ(s.getText(), "ab");
    ASSERT_TRUE(s.assignWide(u"abc", 0));
    EXPECT_TRUE(s.isEmpty());

    char16_t wide[8];
    const String euro("\x80x\x81");
    ASSERT_TRUE(euro.copyToWide(wide, 8));
    EXPECT_EQ(std::u16string(wide), u"\u20ACx\u0081");
    EXPECT_TRUE(euro.copyToWide(wide, 4));
    EXPECT_FALSE(euro.copyToWide(wide, 3)); // no room for the terminator
    EXPECT_TRUE(euro.copyToWide(wide, -1));
    EXPECT_FALSE(euro.copyToWide(nullptr, 8));
    ASSERT_TRUE(String().copyToWide(wide, 1));
    EXPECT_EQ(wide[0], 0);

    ASSERT_TRUE(s.assignUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xFF"));
    EXPECT_STREQ(s.getText(), "\xE9t\xE9 \x80 ?");
    ASSERT_TRUE(s.assignUtf8(nullptr));
    EXPECT_TRUE(s.isEmpty());
}

TEST(StringWide, LowBytesAndWideBytes)
{
    String s;
    ASSERT_TRUE(s.assignWideLowBytes(u"A\u0142\u00E9", -1)); // 0x0142 keeps 0x42
    EXPECT_STREQ(s.getText(), "AB\xE9");
    ASSERT_TRUE(s.assignWideLowBytes(u"abcdef", 4)); // capacity counts the terminator
    EXPECT_STREQ(s.getText(), "abc");
    ASSERT_TRUE(s.assignWideLowBytes(u"ab", 0));
    EXPECT_TRUE(s.isEmpty());
    ASSERT_TRUE(s.assignWideLowBytes(u"a\u0100b", -1)); // a low byte of 0 ends the text
    EXPECT_STREQ(s.getText(), "a");

    char16_t wide[6];
    std::fill(std::begin(wide), std::end(wide), char16_t(0x7777));
    ASSERT_TRUE(String("\xE9z").copyToWideBytes(wide, -1));
    EXPECT_EQ(wide[0], 0x00E9); // zero-extended, never 0xFFE9
    EXPECT_EQ(wide[1], u'z');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(wide[3], 0x7777);
    ASSERT_TRUE(String("abcdef").copyToWideBytes(wide, 3));
    EXPECT_EQ(std::u16string(wide), u"ab");
    ASSERT_TRUE(String().copyToWideBytes(wide, 6));
    EXPECT_EQ(wide[0], 0);
    EXPECT_FALSE(String("a").copyToWideBytes(wide, 0)); // no room even for the terminator
    EXPECT_FALSE(String("a").copyToWideBytes(nullptr, 4));

    EXPECT_EQ(String::wideLength(u"abc", -1), 4);
    EXPECT_EQ(String::wideLength(u"abc", 2), 3);
    EXPECT_EQ(String::wideLength(u"abc", 0), 0);
    EXPECT_EQ(String::wideLength(nullptr, -1), 0);
}

TEST(StringStream, StoredFormInBothByteOrders)
{
    struct Case {
        const char* text; // null: a string without block
        int16_t swap;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"ab", 0, {3, 0, 0, 0, 0x61, 0x62, 0}},
        {"ab", 1, {0, 0, 0, 3, 0x61, 0x62, 0}},
        {nullptr, 0, {0, 0, 0, 0}},
        {"", 0, {1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        String s;
        if (c.text != nullptr) {
            s.assign(c.text);
            if (*c.text == 0) {
                ASSERT_TRUE(s.resize(1)); // empty, but with its block
            }
        }
        VectorStream out;
        out.setSwap(c.swap);
        ASSERT_TRUE(s.writeToStream(out));
        EXPECT_EQ(out.bytes(), c.bytes) << (c.text ? c.text : "null");

        VectorStream in(c.bytes);
        in.setSwap(c.swap);
        String back("previous");
        ASSERT_TRUE(back.readFromStream(in));
        EXPECT_STREQ(back.getText(), c.text ? c.text : "");
        VectorStream again;
        again.setSwap(c.swap);
        ASSERT_TRUE(back.writeToStream(again));
        EXPECT_EQ(again.bytes(), c.bytes) << "the stored form survives a round trip";
    }
}

TEST(StringStream, RefusesBadLengths)
{
    // Over 50000: skipped, refused, the text kept.
    std::vector<uint8_t> big = {0x60, 0xEA, 0, 0}; // 60000
    big.resize(4 + 60000, 'x');
    big.push_back(0x2A);
    VectorStream in(big);
    String s("kept");
    EXPECT_FALSE(s.readFromStream(in));
    EXPECT_STREQ(s.getText(), "kept");
    EXPECT_EQ(in.tell(), 4 + 60000);

    VectorStream negative({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(s.readFromStream(negative));
    EXPECT_TRUE(s.isEmpty());

    s = "kept";
    VectorStream noLength({1, 0});
    EXPECT_FALSE(s.readFromStream(noLength));
    EXPECT_STREQ(s.getText(), "kept");

    // A length the stream cannot hold: what arrived, terminated, and false.
    for (bool seekable : {true, false}) {
        VectorStream shortStream({0x50, 0xC3, 0, 0, 'a', 'b'}, seekable); // 50000 claimed
        EXPECT_FALSE(s.readFromStream(shortStream));
        EXPECT_STREQ(s.getText(), "ab");
    }
}

TEST(StringStream, TruncatedInputNeverReadsPastWhatArrived)
{
    VectorStream good;
    ASSERT_TRUE(String("hello").writeToStream(good));
    const auto& bytes = good.bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        VectorStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
        String s("previous");
        EXPECT_FALSE(s.readFromStream(in)) << "cut at " << cut;
        const std::string expected = cut < 4 ? "previous" : std::string("hello").substr(0, cut - 4);
        EXPECT_EQ(std::string(s.getText()), expected) << "cut at " << cut;
    }
    VectorStream zeroInside({4, 0, 0, 0, 'a', 0, 'b', 0});
    String s;
    EXPECT_TRUE(s.readFromStream(zeroInside));
    EXPECT_STREQ(s.getText(), "a");
    EXPECT_EQ(s.length(), 1);
}

TEST(CmStringObject, IdentityEqualityAndHash)
{
    CmString ab("AB");
    EXPECT_EQ(ab.hashCode(1000), 226); // (65 * 64 + 66) mod 1000
    EXPECT_EQ(ab.hashCode(1), 0);
    EXPECT_EQ(ab.hashCode(0), 0);
    EXPECT_EQ(ab.hashCode(-5), 0);
    EXPECT_EQ(CmString().hashCode(1000), 0);
    CmString high("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
    const int32_t h = high.hashCode(INT32_MAX);
    EXPECT_GE(h, 0);

    EXPECT_STREQ(ab.getClassName(), "CmString");
    EXPECT_TRUE(ab.isA("CmString"));
    EXPECT_TRUE(ab.isA("CmObject"));
    EXPECT_EQ(castTo<CmString>(&ab), &ab);

    CmString ab2("AB"), ac("AC");
    EXPECT_TRUE(ab.isEqual(&ab2));
    EXPECT_FALSE(ab.isEqual(&ac));
    EXPECT_EQ(ab.compare(&ac), -1);
    EXPECT_EQ(ac.compare(&ab), 1);
    EXPECT_EQ(ab.compare(&ab2), 0);
    EXPECT_EQ(ab.compare("AB", kCompareCaseSensitive), 0); // the string's own compare stays reachable

    CmObject plain;
    EXPECT_FALSE(ab.isEqual(&plain));
    EXPECT_NE(ab.compare(&plain), 0);

    CmObject* copy = ab.clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isA("CmString"));
    EXPECT_TRUE(copy->isEqual(&ab));
    EXPECT_NE(static_cast<CmString*>(copy)->getText(), ab.getText());
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->releaseReference();
}

TEST(TextSink, TakesTextAndCountsReferences)
{
    auto* sink = new FTextSink;
    void* obj = nullptr;
    ASSERT_EQ(sink->queryInterface(Orvantide::ITextSink::iid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(obj, static_cast<Orvantide::ITextSink*>(sink));
    ASSERT_EQ(sink->queryInterface(Orvantide::FUnknown::iid, &obj), Orvantide::kResultOk);
    const Orvantide::TUID other = {1};
    EXPECT_EQ(sink->queryInterface(other, &obj), Orvantide::kNoInterface);
    EXPECT_EQ(obj, nullptr);

    auto* asInterface = static_cast<Orvantide::ITextSink*>(sink);
    EXPECT_EQ(asInterface->setText("from a component"), Orvantide::kResultOk);
    EXPECT_STREQ(sink->getString().getText(), "from a component");
    EXPECT_EQ(asInterface->setText(nullptr), Orvantide::kResultOk);
    EXPECT_TRUE(sink->getString().isEmpty());

    EXPECT_EQ(sink->release(), 2u);
    EXPECT_EQ(sink->release(), 1u);
    EXPECT_EQ(sink->release(), 0u); // freed here; the sanitizer sees a leak or a double free

    // The identifier's bytes in the FUID layout of 550798BC 872049DB 84920A15 3B50B7A8.
    const uint8_t expected[16] = {0xBC, 0x98, 0x07, 0x55, 0x20, 0x87, 0xDB, 0x49,
                                  0x84, 0x92, 0x0A, 0x15, 0x3B, 0x50, 0xB7, 0xA8};
    EXPECT_EQ(std::memcmp(Orvantide::ITextSink::iid, expected, 16), 0);
}

}  // namespace strings_test
