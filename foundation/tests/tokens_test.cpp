#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/funknown.h"
#include "foundation/text/cmtokens.h"

namespace tokens_test {

struct Step {
    std::string token;
    char lastDelimiter;
};

std::vector<Step> split(const char* text, const char* delimiters, int32_t calls)
{
    CmTokens tokens(text);
    std::vector<Step> steps;
    for (int32_t i = 0; i < calls; ++i) {
        const std::string token = tokens.nextToken(delimiters);
        steps.push_back({token, tokens.getLastDelimiter()});
    }
    return steps;
}

TEST(Tokens, SplitsAtAnyDelimiter)
{
    struct Case { const char* text; const char* delimiters; std::vector<Step> steps; };
    const Case cases[] = {
        {"a,,b", ",", {{"a", ','}, {"b", 0}, {"", 0}}},
        {"a,", ",", {{"a", ','}, {"", ','}, {"", 0}}},
        {"", ",", {{"", 0}, {"", 0}}},
        {",,lead; tail", ",;", {{"lead", ';'}, {" tail", 0}}},
        {"Arial, Helvetica", ",", {{"Arial", ','}, {" Helvetica", 0}}},
        {"no delimiters at all", ",", {{"no delimiters at all", 0}, {"", 0}}},
        {"x", "", {{"x", 0}}},
    };
    for (const auto& c : cases) {
        const auto steps = split(c.text, c.delimiters, static_cast<int32_t>(c.steps.size()));
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].token, c.steps[i].token) << c.text << " call " << i;
            EXPECT_EQ(steps[i].lastDelimiter, c.steps[i].lastDelimiter) << c.text << " call " << i;
        }
    }
    EXPECT_EQ(CmTokens("x").getLastDelimiter(), 10); // before the first call
    EXPECT_EQ(CmTokens(nullptr).nextToken(","), std::string());
}

TEST(Tokens, DelimiterSetsChangeBetweenCalls)
{
    CmTokens tokens("a;b,c");
    EXPECT_STREQ(tokens.nextToken(";"), "a");
    // The ';' that ended "a" is not in this call's set, so it starts the next token.
    EXPECT_STREQ(tokens.nextToken(","), ";b");
    EXPECT_EQ(tokens.getLastDelimiter(), ',');
    EXPECT_STREQ(tokens.nextToken(","), "c");
    tokens.reset();
    EXPECT_EQ(tokens.getPosition(), 0);
    EXPECT_STREQ(tokens.nextToken(";,"), "a");
}

TEST(Tokens, HandlesLargeTexts)
{
    std::string big(1 << 20, 'x');
    CmTokens whole(big.c_str());
    EXPECT_EQ(std::string(whole.nextToken(",")).size(), big.size());
    EXPECT_EQ(whole.getLastDelimiter(), 0);

    std::string many;
    for (int32_t i = 0; i < 100000; ++i)
        many += "ab,";
    CmTokens list(many.c_str());
    int32_t count = 0;
    while (list.getLastDelimiter() != 0)
        if (*list.nextToken(",") != 0)
            ++count;
    EXPECT_EQ(count, 100000);
}

TEST(Tokens, CopiesCompareAndHashByText)
{
    CmTokens a("x,y");
    (void)a.nextToken(",");
    auto copy = Orvantide::IPtr<CmObject>::adopt(a.clone());
    auto* b = castTo<CmTokens>(copy.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPosition(), 0);
    EXPECT_STREQ(b->getToken(), "x");
    EXPECT_EQ(b->getLastDelimiter(), ',');
    EXPECT_STREQ(b->nextToken(","), "x"); // starts again at the beginning
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_EQ(a.compare(b), 0);
    EXPECT_EQ(a.hashCode(97), b->hashCode(97));

    CmTokens c("x,z");
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_LT(a.compare(&c), 0);
    c = a;
    EXPECT_TRUE(c.isEqual(&a));
    EXPECT_EQ(c.getPosition(), 0);
    const CmTokens& same = c;
    c = same;
    EXPECT_STREQ(c.getText(), "x,y");

    auto made = CmTokens::ownClassInfo()->createInstance();
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->getClassName(), "CmTokens");
    EXPECT_EQ(castTo<CmTokens>(made.get())->nextToken(","), std::string());
}

} // namespace tokens_test
