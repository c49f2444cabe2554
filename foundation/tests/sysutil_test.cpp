#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmrational.h"
#include "foundation/object/funknown.h"
#include "foundation/text/widetextbuffer.h"
#include "foundation/util/expressionchars.h"
#include "foundation/util/fatomiccounter.h"
#include "foundation/util/processorinfo.h"

namespace sysutil_test {

TEST(AtomicCounter, AnswersPreviousValues)
{
    int32_t value = 5;
    EXPECT_EQ(atomicIncrement(value), 5);
    EXPECT_EQ(atomicDecrement(value), 6);
    EXPECT_EQ(atomicAdd(value, -10), 5);
    EXPECT_EQ(value, -5);
    EXPECT_FALSE(atomicCompareExchange(value, 4, 9));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(atomicCompareExchange(value, -5, 9));
    EXPECT_EQ(value, 9);
}

TEST(AtomicCounter, LosesNoCountAcrossThreads)
{
    alignas(4) int32_t value = 0;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([&value] {
            for (int32_t i = 0; i < 20000; ++i) {
                atomicIncrement(value);
                atomicAdd(value, 2);
                atomicDecrement(value);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(value, 4 * 20000 * 2);
}

TEST(ProcessorInfo, TestsEveryProcessorOfTheSet)
{
    // Only the second processor, and one past the first 32, which a 32-bit mask would fold onto 1.
    const ProcessorInfo info(64, {1, 33});
    EXPECT_EQ(info.getProcessorCount(), 64);
    EXPECT_EQ(info.getUsableCount(), 2);
    struct Case { int32_t index; bool usable; };
    const Case cases[] = {{0, false}, {1, true}, {32, false}, {33, true}, {64, false}, {-1, false}, {65, false}};
    for (const auto& c : cases)
        EXPECT_EQ(info.isProcessorUsable(c.index), c.usable) << c.index;

    const ProcessorInfo system;
    EXPECT_GE(system.getProcessorCount(), 1);
    EXPECT_GE(system.getUsableCount(), 1);
    EXPECT_LE(system.getUsableCount(), system.getProcessorCount());
    int32_t usable = 0;
    for (int32_t i = 0; i < system.getProcessorCount(); ++i)
        usable += system.isProcessorUsable(i) ? 1 : 0;
    EXPECT_EQ(usable, system.getUsableCount());
}

std::u16string textOf(const char16_t* buffer)
{
    return std::u16string(buffer);
}

TEST(WideTextBuffer, CopiesWithinItsCapacity)
{
    char16_t storage[8];
    WideTextBuffer buffer(storage, 8);
    struct Case { const char16_t* text; int32_t count; std::u16string expected; };
    const Case cases[] = {
        {u"abcdefghij", -1, u"abcdefg"}, // 10 characters into 8: 7 and the terminator
        {u"abcdefghij", 100, u"abcdefg"},
        {u"abcdefghij", 3, u"abc"},      // ends after the count, not on older characters
        {u"ab", -1, u"ab"},
        {nullptr, -1, u""},
    };
    for (const auto& c : cases) {
        std::fill(std::begin(storage), std::end(storage), u'#');
        buffer.assign(c.text, c.count);
        EXPECT_EQ(textOf(storage), c.expected) << c.count;
        EXPECT_EQ(storage[7], 0);
        EXPECT_EQ(buffer.getLength(), static_cast<int32_t>(c.expected.size()));
    }
    buffer.assign(u"abc");
    buffer.append(u"defghij");
    EXPECT_EQ(textOf(storage), u"abcdefg");
    buffer.append(u"x");
    EXPECT_EQ(textOf(storage), u"abcdefg");

    char16_t small[4];
    buffer.copyTo(small, 4);
    EXPECT_EQ(textOf(small), u"abc");
    // A buffer the caller filled without a terminator is never read past its capacity.
    char16_t full[3] = {u'x', u'y', u'z'};
    WideTextBuffer unterminated(full, 3);
    EXPECT_EQ(unterminated.getLength(), 3);
    char16_t out[8];
    unterminated.copyTo(out, 8);
    EXPECT_EQ(textOf(out), u"xyz");
}

TEST(WideTextBuffer, ConvertsThroughTheCodePage)
{
    char16_t storage[16];
    WideTextBuffer buffer(storage, 16);
    buffer.fromAscii("Caf\xE9 \x80 5");
    EXPECT_EQ(textOf(storage), u"Caf\u00E9 \u20AC 5"); // never sign-extended into 0xFFxx
    char narrow[16];
    EXPECT_EQ(buffer.toAscii(narrow, 16), 8);
    EXPECT_STREQ(narrow, "Caf\xE9 \x80 5");
    EXPECT_EQ(buffer.toAscii(narrow, 4), 3);
    EXPECT_STREQ(narrow, "Caf");
    buffer.assign(u"\u4E2D!");
    EXPECT_EQ(buffer.toAscii(narrow, 16), 2);
    EXPECT_STREQ(narrow, "?!");
    buffer.fromAscii("abcdef", 2);
    EXPECT_EQ(textOf(storage), u"ab");
}

TEST(WideTextBuffer, ReadsAndWritesNumbers)
{
    char16_t storage[16];
    WideTextBuffer buffer(storage, 16);
    struct Case { double value; std::u16string text; };
    const Case cases[] = {{1.5, u"1.5000"}, {-0.00004, u"-0.0000"}, {12345.678951, u"12345.6790"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(buffer.printFloat(c.value));
        EXPECT_EQ(textOf(storage), c.text) << c.value;
    }
    char16_t tiny[5];
    WideTextBuffer cut(tiny, 5);
    EXPECT_TRUE(cut.printFloat(1.5));
    EXPECT_EQ(textOf(tiny), u"1.50");

    struct Scan { const char16_t* text; bool ok; double value; };
    const Scan scans[] = {{u"  2.25", true, 2.25}, {u"+3e2x", true, 300.0}, {u"-1", true, -1.0},
                          {u"abc", false, 0.0},    {u"", false, 0.0}};
    for (const auto& s : scans) {
        buffer.assign(s.text);
        double value = 0.0;
        EXPECT_EQ(buffer.scanFloat(value), s.ok);
        if (s.ok) {
            EXPECT_EQ(value, s.value);
        }
    }
}

// In a locale whose decimal separator is a comma, numbers keep the point both ways.
TEST(WideTextBuffer, NumbersIgnoreTheLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    char16_t storage[16];
    WideTextBuffer buffer(storage, 16);
    EXPECT_TRUE(buffer.printFloat(1.5));
    const std::u16string printed = textOf(storage);
    buffer.assign(u"2.75");
    double value = 0.0;
    const bool scanned = buffer.scanFloat(value);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_STREQ(check, "1,5"); // the locale really is in force
    EXPECT_EQ(printed, u"1.5000");
    EXPECT_TRUE(scanned);
    EXPECT_EQ(value, 2.75);
}

TEST(ExpressionChars, ClassifiesEachCharacter)
{
    struct Case { char c; int32_t kind; };
    const Case cases[] = {{' ', 4}, {'\t', 4}, {'\n', 4}, {'(', 2}, {'[', 2}, {'{', 2}, {')', 3}, {']', 3},
                          {'}', 3}, {'+', 1}, {'-', 1}, {'*', 1}, {'/', 1}, {'&', 1}, {'|', 1}, {'=', 1},
                          {'<', 1}, {'>', 1}, {'!', 1}, {'~', 1}, {'\0', 1}, {'a', 0}, {'7', 0}, {'.', 0},
                          {'\xE9', 0}, {'^', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(classifyExpressionChar(c.c), c.kind) << static_cast<int>(c.c);
}

TEST(Rational, ComparesByQuotientAndEqualsByFields)
{
    const CmRational half(1, 2), twoQuarters(2, 4), third(1, 3);
    EXPECT_FALSE(half.isEqual(&twoQuarters));
    EXPECT_TRUE(half.isEqual(&half));
    EXPECT_TRUE(half.equals(CmRational(1, 2)));
    struct Case { const CmRational* a; const CmRational* b; int32_t result; };
    const Case cases[] = {{&half, &twoQuarters, 0}, {&third, &half, -1}, {&half, &third, 1}, {&half, &half, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.a->compare(c.b), c.result) << c.a->getNumerator() << "/" << c.a->getDenominator();
    // Large numerators keep apart in extended precision.
    const CmRational big(INT64_C(9007199254740993), 1), bigger(INT64_C(9007199254740994), 1);
    EXPECT_EQ(big.compare(&bigger), -1);
    CmObject other;
    EXPECT_FALSE(half.isEqual(&other));
    EXPECT_FALSE(half.isEqual(nullptr));

    CmRational copy;
    EXPECT_EQ(copy.getNumerator(), 0);
    EXPECT_EQ(copy.getDenominator(), 1);
    copy = third;
    EXPECT_TRUE(copy.equals(third));
}

TEST(Rational, StoresAndRestoresAttributes)
{
    CmRational source(-7, 3);
    FAttributes attributes;
    EXPECT_TRUE(source.storeAttributes(attributes));
    CmRational target;
    EXPECT_TRUE(target.restoreAttributes(attributes));
    EXPECT_TRUE(target.equals(source));

    FAttributes numeratorOnly;
    ASSERT_TRUE(numeratorOnly.setInt64("Numerator", 5));
    CmRational partial(1, 9);
    EXPECT_FALSE(partial.restoreAttributes(numeratorOnly));
    EXPECT_EQ(partial.getNumerator(), 5);
    EXPECT_EQ(partial.getDenominator(), 9);

    FAttributes empty;
    CmRational untouched(2, 3);
    EXPECT_FALSE(untouched.restoreAttributes(empty));
    EXPECT_TRUE(untouched.equals(CmRational(2, 3)));

    // A binary archive keeps both fields as well.
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive out(stream.get(), true);
        ASSERT_TRUE(out.writeObject(&source));
    }
    stream->rewind();
    FObjectArchive in(stream.get(), false);
    auto back = in.readObject("CmRational");
    ASSERT_TRUE(back);
    ASSERT_TRUE(castTo<CmRational>(back.get()));
    EXPECT_TRUE(castTo<CmRational>(back.get())->equals(source));

    auto made = CmRational::ownClassInfo()->createInstance();
    ASSERT_TRUE(made);
    auto* rational = castTo<CmRational>(made.get());
    ASSERT_NE(rational, nullptr);
    EXPECT_TRUE(rational->equals(CmRational(0, 1)));
}

} // namespace sysutil_test
