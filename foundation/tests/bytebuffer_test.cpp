#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/text/fbytebuffer.h"

namespace bytebuffer_test {

namespace {

std::vector<uint8_t> blockOf(const FByteBuffer& b)
{
    return std::vector<uint8_t>(b.getData(), b.getData() + b.getCapacity());
}

std::string runPython(const std::string& script)
{
    std::string out;
    FILE* pipe = ::popen(("python3 -c '" + script + "'").c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace

TEST(ByteBuffer, GrowsByTheGrowthStepBeyondWhatIsNeeded)
{
    FByteBuffer b;
    ASSERT_TRUE(b.append("x", 1));
    EXPECT_EQ(b.getCapacity(), 4097u);
    EXPECT_EQ(b.getLength(), 1u);

    ASSERT_TRUE(b.setLength(b.getCapacity()));
    ASSERT_TRUE(b.putChar('y'));
    EXPECT_EQ(b.getCapacity(), 4097u + 4096u) << "putChar on a full buffer grows by one step";
    EXPECT_EQ(b.getData()[4097], 'y');

    // A large append grows to exactly what it needs when that exceeds one step.
    FByteBuffer big;
    const std::vector<uint8_t> bytes(10000, 0x5A);
    ASSERT_TRUE(big.append(bytes.data(), 10000));
    EXPECT_EQ(big.getCapacity(), 14096u) << "capacity + growth + n";
    EXPECT_FALSE(big.append(nullptr, 1));
}

TEST(ByteBuffer, AppendsItsOwnBytesEvenWhenTheBlockMoves)
{
    FByteBuffer b(8);
    ASSERT_TRUE(b.append("abcdefgh", 8));
    ASSERT_TRUE(b.append(b.getData(), 8)); // must grow: the source moves with the block
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.getData()), b.getLength()), "abcdefghabcdefgh");
}

TEST(ByteBuffer, SetSizeZeroFreesTheBlock)
{
    FByteBuffer b(100, 0x11);
    ASSERT_TRUE(b.setLength(50));
    ASSERT_TRUE(b.setSize(0));
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_EQ(b.getCapacity(), 0u);
    EXPECT_EQ(b.getLength(), 0u);
    EXPECT_FALSE(b.setLength(1));
    uint8_t* dummy = b.at(0);
    EXPECT_EQ(*dummy, 0);

    // Shrinking cuts the length; growing keeps the bytes and zeroes the new ones.
    FByteBuffer c(10, 0x22);
    ASSERT_TRUE(c.setLength(10));
    ASSERT_TRUE(c.setSize(4));
    EXPECT_EQ(c.getLength(), 4u);
    ASSERT_TRUE(c.resize(6, 0x33, false));
    EXPECT_EQ(blockOf(c), (std::vector<uint8_t>{0x22, 0x22, 0x22, 0x22, 0x33, 0x33}));
    ASSERT_TRUE(c.resize(3, 0x44, true));
    EXPECT_EQ(blockOf(c), (std::vector<uint8_t>{0x44, 0x44, 0x44}));
}

TEST(ByteBuffer, HexMatchesPythonBothWays)
{
    FByteBuffer all(256);
    for (uint32_t i = 0; i < 256; ++i)
        *all.at(i) = static_cast<uint8_t>(i);
    Orvantide::String hex;
    ASSERT_TRUE(all.toHex(hex));
    // Python gives the upper-case form and a lower-case one to read back.
    const std::string both = runPython("b = bytes(range(256)); print(b.hex().upper() + b.hex())");
    ASSERT_EQ(both.size(), 1024u) << "python3 is needed as the oracle";
    EXPECT_EQ(std::string(hex.getText()), both.substr(0, 512));

    FByteBuffer back;
    ASSERT_TRUE(back.fromHex(both.substr(512).c_str()));
    EXPECT_TRUE(back.isEqual(all));

    const uint8_t pair[] = {0x0A, 0xFF};
    FByteBuffer two(pair, 2);
    ASSERT_TRUE(two.toHex(hex));
    EXPECT_STREQ(hex.getText(), "0AFF");
    FByteBuffer parsed;
    ASSERT_TRUE(parsed.fromHex("0aFF"));
    EXPECT_EQ(blockOf(parsed), (std::vector<uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(parsed.getLength(), 0u) << "the length is not changed";
}

TEST(ByteBuffer, RefusesTextThatIsNotHex)
{
    FByteBuffer b;
    for (const char* bad : {"", "0", "abc", "0G", "g0"})
        EXPECT_FALSE(b.fromHex(bad)) << bad;
    EXPECT_FALSE(b.fromHex(nullptr));
    ASSERT_FALSE(b.fromHex("AB0G"));
    EXPECT_EQ(*b.at(0), 0xAB) << "the bytes before the bad digit are kept";

    FByteBuffer empty;
    Orvantide::String hex("keep");
    EXPECT_FALSE(empty.toHex(hex));
    EXPECT_STREQ(hex.getText(), "keep");
}

TEST(ByteBuffer, MovesOverlappingRangesAsThroughACopy)
{
    struct Case {
        uint32_t from, to, n;
    };
    const Case cases[] = {
        {0, 3, 10}, {3, 0, 10}, {5, 6, 8}, {6, 5, 8}, {0, 0, 16}, {10, 14, 6}, // the last one grows the block
    };
    for (const Case& c : cases) {
        FByteBuffer b(16);
        for (uint32_t i = 0; i < 16; ++i)
            *b.at(i) = static_cast<uint8_t>(i + 1);
        std::vector<uint8_t> expected = blockOf(b);
        const std::vector<uint8_t> copy(expected.begin() + c.from, expected.begin() + c.from + c.n);
        if (c.to + c.n > expected.size())
            expected.resize(c.to + c.n, 0);
        std::copy(copy.begin(), copy.end(), expected.begin() + c.to);
        ASSERT_TRUE(b.moveBytes(c.from, c.to, c.n)) << c.from << "->" << c.to;
        EXPECT_EQ(blockOf(b), expected) << c.from << "->" << c.to << " n " << c.n;
    }
    FByteBuffer b(16);
    EXPECT_FALSE(b.moveBytes(0, 1, 0));
    EXPECT_FALSE(b.moveBytes(10, 0, 7)) << "the source passes the end of the block";
}

TEST(ByteBuffer, AtOutsideTheBlockAnswersAZeroDummy)
{
    FByteBuffer b(4, 0x7F);
    uint8_t* outside = b.at(4);
    EXPECT_EQ(*outside, 0);
    *outside = 0x55; // must land nowhere in the block
    EXPECT_EQ(*b.at(4), 0) << "reset on every stray access";
    EXPECT_EQ(blockOf(b), (std::vector<uint8_t>(4, 0x7F)));
    EXPECT_EQ(*b.at(UINT32_MAX), 0);
}

TEST(ByteBuffer, InsertsInFrontOfTheContents)
{
    FByteBuffer b;
    ASSERT_TRUE(b.appendText("world"));
    const uint32_t capacity = b.getCapacity();
    ASSERT_TRUE(b.insertText("hello "));
    ASSERT_TRUE(b.insertByte('>'));
    ASSERT_TRUE(b.insertSpace(2, true));
    EXPECT_EQ(b.getCapacity(), capacity + 9);
    EXPECT_EQ(b.getLength(), 14u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.getData()), b.getLength()),
              std::string("\0\0>hello world", 14));
    EXPECT_FALSE(b.insertText(""));
    EXPECT_FALSE(b.appendText(nullptr));

    FByteBuffer s;
    ASSERT_TRUE(s.appendString(Orvantide::String()));
    ASSERT_TRUE(s.appendString(Orvantide::String("ab")));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.getData()), s.getLength()), std::string("\0ab\0", 4));
}

TEST(ByteBuffer, CopiesTakesOverAndDetaches)
{
    FByteBuffer a(6, 0x01);
    ASSERT_TRUE(a.setLength(3));
    a.setGrowth(16);
    FByteBuffer copy(a);
    EXPECT_TRUE(copy.isEqual(a));
    EXPECT_EQ(copy.getLength(), 3u);
    EXPECT_EQ(copy.getGrowth(), 16u);
    *copy.at(5) = 0x02;
    EXPECT_FALSE(copy.isEqual(a)) << "equality covers the whole block, not only the length";

    FByteBuffer assigned;
    ASSERT_TRUE(assigned.assign(copy));
    EXPECT_TRUE(assigned.isEqual(copy));
    ASSERT_TRUE(assigned.assign(assigned));

    FByteBuffer taker(2);
    taker.takeOver(copy);
    EXPECT_EQ(copy.getData(), nullptr);
    EXPECT_EQ(copy.getCapacity(), 0u);
    EXPECT_EQ(taker.getCapacity(), 6u);
    EXPECT_EQ(taker.getLength(), 3u);

    uint8_t* block = taker.detach();
    EXPECT_EQ(taker.getCapacity(), 0u);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[5], 0x02);
    std::free(block);

    FByteBuffer f(4, 0x00);
    ASSERT_TRUE(f.setLength(1));
    f.fillRest(0xEE);
    EXPECT_EQ(blockOf(f), (std::vector<uint8_t>{0x00, 0xEE, 0xEE, 0xEE}));
    f.fill(0x09);
    EXPECT_EQ(blockOf(f), (std::vector<uint8_t>(4, 0x09)));
}

}  // namespace bytebuffer_test
