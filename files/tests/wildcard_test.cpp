#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "files/ui/cmregularexpression.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"

namespace wildcard_test {

namespace {

// The matching rule written down step by step, as recursion; only for short inputs.
bool referenceMatchAt(const std::string& text, size_t i, const std::string& pattern, size_t p, bool starAsQuestion)
{
    const size_t n = text.size();
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (c == '*' && !starAsQuestion) {
            if (i == n && p == pattern.size() - 1)
                return true;
            for (size_t k = i; k < n; ++k) {
                if (referenceMatchAt(text, k, pattern, p, true))
                    return true;
            }
            return false;
        }
        if (c == '?' || c == '*') {
            return referenceMatchAt(text, i, pattern, p + 1, false) ||
                   (i < n && referenceMatchAt(text, i + 1, pattern, p + 1, false));
        }
        starAsQuestion = false;
        if (c == '\\') {
            ++p;
            if (p == pattern.size())
                return false;
        }
        if (i >= n || pattern[p] != text[i])
            return false;
        ++p;
        ++i;
    }
    return i == n;
}

bool reference(const std::string& text, const std::string& pattern)
{
    return referenceMatchAt(text, 0, pattern, 0, false);
}

} // namespace

TEST(Wildcard, FollowsTheRulesTable)
{
    struct Case {
        const char* pattern;
        bool caseSensitive;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*", true, "", true},
        {"*", true, "anything at all", true},
        {"", true, "", true},
        {"", true, "a", false},
        {"a?c", true, "ac", true},
        {"a?c", true, "abc", true},
        {"a?c", true, "abbc", false},
        {"a*c", true, "ac", true},
        {"a*c", true, "abc", true},
        {"a*c", true, "abbc", true},
        {"a*c", true, "abbd", false},
        {"*.wav", false, "Loop.WAV", true},
        {"*.wav", true, "Loop.WAV", false},
        {"LOOP*", false, "loop\xC9", true},
        {"*\xE9", false, "Caf\xC9", true},   // the code page's own letters fold too
        {"a\\*b", true, "a*b", true},
        {"a\\*b", true, "axb", false},
        {"a\\?", true, "a?", true},
        {"a\\?", true, "a", false},
        {"a**b", true, "a**b", true},       // "**": compared as a whole
        {"a**b", true, "axxb", false},
        {"a**b", false, "A**B", true},
        {"\\**", true, "*tail", true},      // first star escaped: wildcards again
        {"\\**", true, "tail", false},
        {"abc\\", true, "abc\\", false},    // a final backslash matches nothing
        {"abc\\", true, "abc", false},
        {"a*?", true, "a", false},          // a star at the end of the name must be last
        {"a*?", true, "ab", true},
        {"?", true, "", true},
        {"??", true, "abc", false},
        {"*a*b*", true, "xxaxxbxx", true},
        {"*a*b*", true, "xxbxxaxx", false},
    };
    for (const Case& c : cases) {
        const CmRegularExpression expression(c.pattern, c.caseSensitive);
        EXPECT_EQ(expression.matches(c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

TEST(Wildcard, AgreesWithTheStepByStepRule)
{
    std::mt19937 random(20240611);
    const char patternAlphabet[] = {'a', 'b', '*', '?', '\\'};
    const char textAlphabet[] = {'a', 'b', '*', '?', '\\'};
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        std::string text;
        const int patternLength = static_cast<int>(random() % 7);
        const int textLength = static_cast<int>(random() % 7);
        for (int i = 0; i < patternLength; ++i)
            pattern += patternAlphabet[random() % sizeof(patternAlphabet)];
        for (int i = 0; i < textLength; ++i)
            text += textAlphabet[random() % sizeof(textAlphabet)];
        bool doubleStar = false;
        for (size_t i = 0; i + 1 < pattern.size(); ++i)
            doubleStar |= pattern[i] == '*' && pattern[i + 1] == '*' && (i == 0 || pattern[i - 1] != '\\');
        const bool expected = doubleStar ? text == pattern : reference(text, pattern);
        EXPECT_EQ(CmRegularExpression(pattern.c_str(), true).matches(text.c_str()), expected)
            << "pattern " << pattern << " text " << text;
    }
}

TEST(Wildcard, LongNamesAndNullNames)
{
    const std::string name(5000, 'a');
    EXPECT_TRUE(CmRegularExpression("*a?a*a", true).matches(name.c_str()));
    EXPECT_FALSE(CmRegularExpression("*b*", true).matches(name.c_str()));
    EXPECT_TRUE(CmRegularExpression("*", true).matches(nullptr));
    EXPECT_FALSE(CmRegularExpression("?a", true).matches(nullptr));
}

TEST(Wildcard, StoresPatternAndCaseRule)
{
    CmRegularExpression original("*.wav", false);
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(original.writeObject(writer));
    }
    EXPECT_EQ(stream.getSize(), 4 + 6 + 2);
    stream.rewind();
    FObjectArchive reader(&stream, false);
    CmRegularExpression back;
    EXPECT_TRUE(back.isCaseSensitive());
    ASSERT_TRUE(back.readObject(reader));
    EXPECT_STREQ(back.getPattern().getText(), "*.wav");
    EXPECT_FALSE(back.isCaseSensitive());

    for (int64_t cut = 0; cut < stream.getSize(); ++cut) {
        FMemoryStream shortStream;
        ASSERT_EQ(shortStream.write(stream.getData(), cut), cut);
        shortStream.rewind();
        FObjectArchive shortReader(&shortStream, false);
        CmRegularExpression kept("keep", true);
        EXPECT_FALSE(kept.readObject(shortReader)) << cut;
        EXPECT_STREQ(kept.getPattern().getText(), "keep") << cut;
    }
}

}  // namespace wildcard_test
