#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fbufferstream.h"
#include "foundation/stream/fendianibstream.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstreamcounter.h"
#include "foundation/stream/fstreamsection.h"
#include "foundation/text/cmbuffer.h"

namespace streams_test {

// Growth failures are provoked with sizes no allocator can give; let every sanitizer's allocator
// answer null for them as the C library's does, rather than stop the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" const char* __msan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes contentOf(const FMemoryStream& stream)
{
    if (!stream.getData())
        return {};
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// An owning memory stream holding the bytes, rewound.
void fill(FMemoryStream& stream, const Bytes& bytes)
{
    ASSERT_TRUE(stream.setSize(0));
    if (!bytes.empty()) {
        ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())),
                  static_cast<int64_t>(bytes.size()));
    }
    stream.rewind();
}

// ---- typed values against Python's struct ----

struct TypedRow {
    std::string type;
    std::string value;
    Bytes little;
    Bytes big;
};

std::vector<TypedRow> loadTypedTable()
{
    std::ifstream file(std::string(WS_TEST_DATA) + "/streams_typed.txt");
    std::vector<TypedRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        TypedRow row;
        std::string little, big;
        fields >> row.type >> row.value >> little >> big;
        row.little = fromHex(little);
        row.big = fromHex(big);
        rows.push_back(row);
    }
    return rows;
}

constexpr uint8_t kUntouched = 0xA5;

// One typed value parsed from the table, written and read through the type's own operations.
struct TypedValue {
    std::string type;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0;

    TypedValue(const std::string& t, const std::string& text) : type(t)
    {
        if (type == "float" || type == "double")
            d = std::strtod(text.c_str(), nullptr);
        else if (type[0] == 'u')
            u = std::stoull(text);
        else
            s = std::stoll(text);
    }

    bool write(FEndianStream& out) const
    {
        if (type == "int8")
            return out.writeInt8(static_cast<int8_t>(s));
        if (type == "uint8")
            return out.writeUInt8(static_cast<uint8_t>(u));
        if (type == "int16")
            return out.writeInt16(static_cast<int16_t>(s));
        if (type == "uint16")
            return out.writeUInt16(static_cast<uint16_t>(u));
        if (type == "int32")
            return out.writeInt32(static_cast<int32_t>(s));
        if (type == "uint32")
            return out.writeUInt32(static_cast<uint32_t>(u));
        if (type == "int64")
            return out.writeInt64(s);
        if (type == "uint64")
            return out.writeUInt64(u);
        if (type == "float")
            return out.writeFloat(static_cast<float>(d));
        if (type == "double")
            return out.writeDouble(d);
        if (type == "bool")
            return out.writeBool(s != 0);
        ADD_FAILURE() << "unknown type " << type;
        return false;
    }

    // Reads one value; answers whether it is this value (byte for byte), and in ok what the reader said.
    bool readMatches(FEndianStream& in, bool& ok) const
    {
        if (type == "int8")
            return readAs<int8_t>(in, &FEndianStream::readInt8, static_cast<int8_t>(s), ok);
        if (type == "uint8")
            return readAs<uint8_t>(in, &FEndianStream::readUInt8, static_cast<uint8_t>(u), ok);
        if (type == "int16")
            return readAs<int16_t>(in, &FEndianStream::readInt16, static_cast<int16_t>(s), ok);
        if (type == "uint16")
            return readAs<uint16_t>(in, &FEndianStream::readUInt16, static_cast<uint16_t>(u), ok);
        if (type == "int32")
            return readAs<int32_t>(in, &FEndianStream::readInt32, static_cast<int32_t>(s), ok);
        if (type == "uint32")
            return readAs<uint32_t>(in, &FEndianStream::readUInt32, static_cast<uint32_t>(u), ok);
        if (type == "int64")
            return readAs<int64_t>(in, &FEndianStream::readInt64, s, ok);
        if (type == "uint64")
            return readAs<uint64_t>(in, &FEndianStream::readUInt64, u, ok);
        if (type == "float")
            return readAs<float>(in, &FEndianStream::readFloat, static_cast<float>(d), ok);
        if (type == "double")
            return readAs<double>(in, &FEndianStream::readDouble, d, ok);
        if (type == "bool")
            return readAs<bool>(in, &FEndianStream::readBool, s != 0, ok);
        ADD_FAILURE() << "unknown type " << type;
        ok = false;
        return false;
    }

    template <class T>
    static bool readAs(FEndianStream& in, bool (FEndianStream::*reader)(T&), T expected, bool& ok)
    {
        T v;
        std::memset(&v, kUntouched, sizeof(T)); // shows whether a failed reader stored anything
        ok = (in.*reader)(v);
        return std::memcmp(&v, &expected, sizeof(T)) == 0;
    }
};

TEST(TypedValues, StoreTheBytesPythonStructPacksInEitherOrder)
{
    const auto rows = loadTypedTable();
    ASSERT_GT(rows.size(), 40u);
    for (const auto& row : rows) {
        const TypedValue value(row.type, row.value);
        for (int16_t swap : {0, 1}) {
            const Bytes& expected = swap ? row.big : row.little;
            FMemoryStream out;
            out.setSwap(swap);
            EXPECT_TRUE(value.write(out)) << row.type << " " << row.value;
            EXPECT_EQ(contentOf(out), expected) << row.type << " " << row.value << " swap " << swap;

            FMemoryStream in;
            fill(in, expected);
            in.setSwap(swap);
            bool ok = false;
            EXPECT_TRUE(value.readMatches(in, ok)) << row.type << " " << row.value << " swap " << swap;
            EXPECT_TRUE(ok);
            EXPECT_EQ(in.tell(), static_cast<int64_t>(expected.size()));
        }
    }
}

TEST(TypedValues, ArraysStoreTheElementsOneAfterAnother)
{
    const auto rows = loadTypedTable();
    for (int16_t swap : {0, 1}) {
        Bytes i32Bytes, f64Bytes, u16Bytes;
        std::vector<int32_t> i32;
        std::vector<double> f64;
        std::vector<uint16_t> u16;
        for (const auto& row : rows) {
            const Bytes& b = swap ? row.big : row.little;
            const TypedValue v(row.type, row.value);
            if (row.type == "int32") {
                i32.push_back(static_cast<int32_t>(v.s));
                i32Bytes.insert(i32Bytes.end(), b.begin(), b.end());
            } else if (row.type == "double") {
                f64.push_back(v.d);
                f64Bytes.insert(f64Bytes.end(), b.begin(), b.end());
            } else if (row.type == "uint16") {
                u16.push_back(static_cast<uint16_t>(v.u));
                u16Bytes.insert(u16Bytes.end(), b.begin(), b.end());
            }
        }
        // Long enough to cross the blocks in which swapped arrays are written.
        for (int i = 0; i < 9; ++i) {
            i32.insert(i32.end(), i32.begin(), i32.begin() + 5);
            i32Bytes.insert(i32Bytes.end(), i32Bytes.begin(), i32Bytes.begin() + 20);
        }
        FMemoryStream out;
        out.setSwap(swap);
        EXPECT_TRUE(out.writeInt32Array(i32.data(), static_cast<int32_t>(i32.size())));
        EXPECT_TRUE(out.writeDoubleArray(f64.data(), static_cast<int32_t>(f64.size())));
        EXPECT_TRUE(out.writeUInt16Array(u16.data(), static_cast<int32_t>(u16.size())));
        Bytes expected = i32Bytes;
        expected.insert(expected.end(), f64Bytes.begin(), f64Bytes.end());
        expected.insert(expected.end(), u16Bytes.begin(), u16Bytes.end());
        EXPECT_EQ(contentOf(out), expected) << "swap " << swap;

        out.rewind();
        std::vector<int32_t> i32In(i32.size());
        std::vector<double> f64In(f64.size());
        std::vector<uint16_t> u16In(u16.size());
        EXPECT_TRUE(out.readInt32Array(i32In.data(), static_cast<int32_t>(i32In.size())));
        EXPECT_TRUE(out.readDoubleArray(f64In.data(), static_cast<int32_t>(f64In.size())));
        EXPECT_TRUE(out.readUInt16Array(u16In.data(), static_cast<int32_t>(u16In.size())));
        EXPECT_EQ(i32In, i32);
        EXPECT_EQ(std::memcmp(f64In.data(), f64.data(), f64.size() * sizeof(double)), 0);
        EXPECT_EQ(u16In, u16);
    }
}

TEST(TypedValues, ZeroOrNegativeArrayCountsSucceedWithoutTouchingTheStream)
{
    FMemoryStream stream;
    int32_t value = 7;
    EXPECT_TRUE(stream.writeInt32Array(&value, 0));
    EXPECT_TRUE(stream.readInt32Array(&value, -3));
    EXPECT_EQ(stream.getSize(), 0);
    EXPECT_EQ(value, 7);
}

// ---- truncated input ----

TEST(TruncatedInput, EveryReaderFailsWithZeroAtEveryCut)
{
    for (const auto& row : loadTypedTable()) {
        for (size_t cut = 0; cut < row.little.size(); ++cut) {
            FMemoryStream in;
            fill(in, Bytes(row.little.begin(), row.little.begin() + static_cast<long>(cut)));
            bool ok = true;
            // Failed readers store zero; only the 8-bit ones leave the output as it was.
            const char* left = row.type == "int8" ? "-91" : row.type == "uint8" ? "165" : "0";
            const TypedValue expected(row.type, left);
            EXPECT_TRUE(expected.readMatches(in, ok)) << row.type << " cut at " << cut;
            EXPECT_FALSE(ok) << row.type << " cut at " << cut;
        }
    }
}

TEST(TruncatedInput, ArrayReadersKeepWhatCameAndZeroTheFailedElement)
{
    const int32_t values[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    FMemoryStream full;
    ASSERT_TRUE(full.writeInt32Array(values, 4));
    const Bytes all = contentOf(full);
    for (size_t cut = 0; cut < all.size(); ++cut) {
        FMemoryStream in;
        fill(in, Bytes(all.begin(), all.begin() + static_cast<long>(cut)));
        int32_t got[4] = {-1, -1, -1, -1};
        EXPECT_FALSE(in.readInt32Array(got, 4)) << "cut at " << cut;
        const size_t complete = cut / 4;
        for (size_t i = 0; i < 4; ++i) {
            const int32_t expected = i < complete ? values[i] : i == complete ? 0 : -1;
            EXPECT_EQ(got[i], expected) << "cut at " << cut << " element " << i;
        }
    }
}

TEST(TruncatedInput, TextsCutAnywhereReadAsNull)
{
    FMemoryStream full;
    ASSERT_TRUE(full.writeStringWithLength("hello"));
    const Bytes all = contentOf(full);
    ASSERT_EQ(all.size(), 10u);
    for (size_t cut = 0; cut < all.size(); ++cut) {
        FMemoryStream in;
        fill(in, Bytes(all.begin(), all.begin() + static_cast<long>(cut)));
        EXPECT_EQ(in.readStringWithLength(), nullptr) << "cut at " << cut;
    }
    full.rewind();
    auto text = full.readStringWithLength();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "hello");
}

TEST(TruncatedInput, HostileTextLengthsAreRefusedBeforeAllocating)
{
    struct Case {
        int32_t length;
        const char* why;
    };
    const Case cases[] = {
        {0x7FFFFFFF, "far more than the stream holds"},
        {-1, "negative"},
        {INT32_MIN, "most negative"},
        {0, "zero"},
        {5, "one byte more than the stream holds"},
    };
    for (const auto& c : cases) {
        FMemoryStream in;
        ASSERT_TRUE(in.writeInt32(c.length));
        ASSERT_EQ(in.write("abcd", 4), 4);
        in.rewind();
        EXPECT_EQ(in.readStringWithLength(), nullptr) << c.why;
    }
}

TEST(TruncatedInput, TextWithoutTerminatorIsStillTerminated)
{
    FMemoryStream in;
    ASSERT_TRUE(in.writeInt32(3));
    ASSERT_EQ(in.write("abcXYZ", 6), 6);
    in.rewind();
    auto text = in.readStringWithLength();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "abc");
    EXPECT_EQ(in.tell(), 7);
}

// ---- length-prefixed texts ----

TEST(LengthPrefixedText, StoredFormCountsTheTerminator)
{
    struct Case {
        const char* text;
        Bytes stored;
    };
    const Case cases[] = {
        {nullptr, {0, 0, 0, 0}},
        {"", {1, 0, 0, 0, 0}},
        {"ab", {3, 0, 0, 0, 'a', 'b', 0}},
    };
    for (const auto& c : cases) {
        FMemoryStream out;
        EXPECT_TRUE(out.writeStringWithLength(c.text));
        EXPECT_EQ(contentOf(out), c.stored) << (c.text ? c.text : "(null)");
        EXPECT_EQ(FStream::storedStringSize(c.text), static_cast<int64_t>(c.stored.size()));
    }
    FMemoryStream big;
    big.setSwap(1);
    EXPECT_TRUE(big.writeStringWithLength("ab"));
    EXPECT_EQ(contentOf(big), (Bytes{0, 0, 0, 3, 'a', 'b', 0}));
}

// ---- size sections ----

TEST(StreamSection, EndWriteStoresTheContentSizeBeforeIt)
{
    for (int16_t swap : {0, 1}) {
        FMemoryStream out;
        out.setSwap(swap);
        FStreamSection section(out);
        EXPECT_TRUE(section.beginWrite());
        ASSERT_EQ(out.write("0123456789AB", 12), 12);
        EXPECT_EQ(section.endWrite(), 12);
        EXPECT_EQ(out.tell(), 16);
        const Bytes all = contentOf(out);
        const Bytes size(all.begin(), all.begin() + 4);
        EXPECT_EQ(size, swap ? (Bytes{0, 0, 0, 12}) : (Bytes{12, 0, 0, 0}));
    }
}

TEST(StreamSection, NestedSectionsAndSkippingAfterAPartialRead)
{
    FMemoryStream out;
    {
        FStreamSection outer(out);
        ASSERT_TRUE(outer.beginWrite());
        ASSERT_TRUE(out.writeInt32(1));
        FStreamSection inner(out);
        ASSERT_TRUE(inner.beginWrite());
        ASSERT_TRUE(out.writeInt32(2));
        ASSERT_TRUE(out.writeInt32(3));
        EXPECT_EQ(inner.endWrite(), 8);
        ASSERT_TRUE(out.writeInt32(4));
        EXPECT_EQ(outer.endWrite(), 4 + 4 + 8 + 4);
    }
    ASSERT_TRUE(out.writeInt32(99));

    out.rewind();
    FStreamSection outer(out);
    EXPECT_EQ(outer.beginRead(), 20);
    int32_t v = 0;
    ASSERT_TRUE(out.readInt32(v));
    EXPECT_EQ(v, 1);
    FStreamSection inner(out);
    EXPECT_EQ(inner.beginRead(), 8);
    ASSERT_TRUE(out.readInt32(v)); // reads 2, leaves 3 unread
    EXPECT_EQ(inner.skipToEnd(), 20);
    ASSERT_TRUE(out.readInt32(v));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(outer.skipToEnd(), 24);
    ASSERT_TRUE(out.readInt32(v));
    EXPECT_EQ(v, 99);
}

TEST(StreamSection, MissingSizesAndUnbegunSections)
{
    FMemoryStream in;
    ASSERT_EQ(in.write("ab", 2), 2);
    in.rewind();
    FStreamSection section(in);
    EXPECT_EQ(section.skipToEnd(), -1);
    EXPECT_EQ(section.endWrite(), -1);
    EXPECT_EQ(section.beginRead(), 0);
    EXPECT_EQ(section.getMark(), 4);
}

// ---- FMemoryStream: size, growth, seek and read rules ----

TEST(MemoryStream, SizeGrowsInWholePagesAndNeverShrinksItsCapacity)
{
    FMemoryStream stream;
    EXPECT_TRUE(stream.setSize(5000));
    EXPECT_EQ(stream.getCapacity(), 8192);
    EXPECT_EQ(stream.getSize(), 5000);
    EXPECT_EQ(contentOf(stream), Bytes(5000, 0));
    EXPECT_TRUE(stream.setSize(100));
    EXPECT_EQ(stream.getCapacity(), 8192);
    EXPECT_EQ(stream.getSize(), 100);
    stream.seek(50, FEndianStream::kSeekSet);
    EXPECT_TRUE(stream.setSize(0));
    EXPECT_EQ(stream.getData(), nullptr);
    EXPECT_EQ(stream.getCapacity(), 0);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_TRUE(stream.ownsMemory());
}

TEST(MemoryStream, LentBlockTakesWritesWithinAndRefusesToGrow)
{
    uint8_t block[100] = {};
    FMemoryStream stream;
    stream.constructOnMemory(block, 100);
    EXPECT_EQ(stream.getSize(), 100);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_FALSE(stream.ownsMemory());
    EXPECT_EQ(stream.write("xyz", 3), 3);
    EXPECT_EQ(block[2], 'z');
    EXPECT_TRUE(stream.isValid());

    stream.seek(98, FEndianStream::kSeekSet);
    EXPECT_EQ(stream.write("1234", 4), 0);
    EXPECT_FALSE(stream.isValid());
    EXPECT_EQ(stream.getData(), block);
    EXPECT_EQ(stream.getSize(), 100);
    stream.rewind();
    EXPECT_EQ(stream.write("a", 1), 0); // the error lasts

    FMemoryStream other;
    other.constructOnMemory(block, 100);
    EXPECT_FALSE(other.setSize(50));
    EXPECT_FALSE(other.isValid());
    EXPECT_EQ(other.getSize(), 100);
}

TEST(MemoryStream, FailedGrowthKeepsTheData)
{
    FMemoryStream stream;
    ASSERT_EQ(stream.write("precious", 8), 8);
    EXPECT_FALSE(stream.setSize(int64_t(1) << 52));
    EXPECT_FALSE(stream.isValid());
    EXPECT_EQ(contentOf(stream), bytesOf("precious"));
    EXPECT_EQ(stream.tell(), 8);

    FMemoryStream viaWrite;
    ASSERT_EQ(viaWrite.write("precious", 8), 8);
    viaWrite.seek(int64_t(1) << 52, FEndianStream::kSeekSet);
    EXPECT_EQ(viaWrite.write("x", 1), 0);
    EXPECT_FALSE(viaWrite.isValid());
    EXPECT_EQ(contentOf(viaWrite), bytesOf("precious"));

    FMemoryStream overflow;
    EXPECT_FALSE(overflow.setSize(INT64_MAX));
    overflow.seek(INT64_MAX - 2, FEndianStream::kSeekSet);
    EXPECT_EQ(overflow.write("abcd", 4), 0);
}

TEST(MemoryStream, SeekLimitsOnlyFromTheEnd)
{
    FMemoryStream stream;
    ASSERT_TRUE(stream.setSize(50));
    EXPECT_EQ(stream.seek(10, FEndianStream::kSeekEnd), 50);
    EXPECT_EQ(stream.seek(-60, FEndianStream::kSeekEnd), -10);
    int64_t position = 0;
    EXPECT_EQ(stream.ibStream()->seek(-60, FEndianStream::kSeekEnd, &position), Orvantide::kResultFalse);
    EXPECT_EQ(position, -10);
    char c;
    EXPECT_EQ(stream.read(&c, 1), 0); // no read before the block
    EXPECT_EQ(stream.seek(5, FEndianStream::kSeekCurrent), -5);

    EXPECT_EQ(stream.seek(100, FEndianStream::kSeekSet), 100);
    EXPECT_EQ(stream.write("abcd", 4), 4);
    EXPECT_EQ(stream.getSize(), 104);
    // The bytes skipped over read as zero.
    const Bytes all = contentOf(stream);
    EXPECT_EQ(Bytes(all.begin() + 50, all.begin() + 100), Bytes(50, 0));
}

TEST(MemoryStream, ReadsPastTheEndAnswerWhatRemains)
{
    FMemoryStream stream;
    ASSERT_TRUE(stream.setSize(50));
    stream.seek(45, FEndianStream::kSeekSet);
    char buffer[10];
    EXPECT_EQ(stream.read(buffer, 10), 5);
    EXPECT_EQ(stream.read(buffer, 10), 0);
    EXPECT_EQ(stream.tell(), 50);
    stream.seek(70, FEndianStream::kSeekSet);
    EXPECT_EQ(stream.read(buffer, 10), 0);
    EXPECT_EQ(stream.tell(), 50);
    EXPECT_EQ(stream.read(buffer, -4), 0);
}

TEST(MemoryStream, CopyAssignTakeAndShrink)
{
    FMemoryStream a;
    a.setSwap(1);
    ASSERT_EQ(a.write("content", 7), 7);
    a.rewind();

    FMemoryStream copy(a);
    EXPECT_EQ(contentOf(copy), bytesOf("content"));
    EXPECT_EQ(copy.tell(), 7);
    EXPECT_EQ(copy.getSwap(), 1);

    FMemoryStream assigned;
    ASSERT_EQ(assigned.write("old stuff", 9), 9);
    assigned = a;
    EXPECT_EQ(contentOf(assigned), bytesOf("content"));
    EXPECT_EQ(assigned.getSwap(), 1);

    FMemoryStream taker;
    a.seek(3, FEndianStream::kSeekSet);
    taker.takeFrom(a);
    EXPECT_EQ(contentOf(taker), bytesOf("content"));
    EXPECT_EQ(taker.tell(), 3);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_TRUE(a.ownsMemory());

    EXPECT_TRUE(taker.truncate());
    EXPECT_EQ(contentOf(taker), bytesOf("con"));
    EXPECT_EQ(taker.getCapacity(), 3);

    std::unique_ptr<CmObject, void (*)(CmObject*)> cloned(copy.clone(), [](CmObject* o) { o->release(); });
    auto* clonedStream = castTo<FMemoryStream>(cloned.get());
    ASSERT_NE(clonedStream, nullptr);
    EXPECT_EQ(contentOf(*clonedStream), bytesOf("content"));
}

TEST(MemoryStream, ArchiveRoundTripKeepsBytesAndByteOrder)
{
    FMemoryStream source;
    ASSERT_EQ(source.write("archived bytes", 14), 14);
    FMemoryStream carrier;
    {
        FObjectArchive archive(&carrier, true);
        EXPECT_TRUE(source.writeObject(archive));
    }
    EXPECT_EQ(carrier.getSize(), 4 + 14);

    carrier.rewind();
    FMemoryStream target;
    target.setSwap(1);
    {
        FObjectArchive archive(&carrier, false);
        EXPECT_TRUE(target.readObject(archive));
    }
    EXPECT_EQ(contentOf(target), bytesOf("archived bytes"));
    EXPECT_EQ(target.tell(), 0);
    EXPECT_EQ(target.getSwap(), 1);
}

TEST(MemoryStream, ArchiveCountBeyondTheInputIsRefused)
{
    for (int32_t count : {0x7FFFFFFF, 15, -1}) {
        FMemoryStream carrier;
        ASSERT_TRUE(carrier.writeInt32(count));
        ASSERT_EQ(carrier.write("archived bytes", 14), 14);
        carrier.rewind();
        FMemoryStream target;
        FObjectArchive archive(&carrier, false);
        EXPECT_FALSE(target.readObject(archive)) << count;
        EXPECT_EQ(target.getCapacity(), 0) << count;
    }
}

TEST(FileType, TravelsWithCopiesOfAStream)
{
    static const FFileType text("Text File", "TEXT", "txt", "txt", "text/plain", nullptr);
    EXPECT_EQ(text.getMacType(), 0x54455854u);
    EXPECT_EQ(FFileType::makeMacType("AB"), 0u);
    FMemoryStream stream;
    EXPECT_EQ(stream.getFileType().getMimeType(), nullptr);
    stream.setFileType(text);
    const FMemoryStream copy(stream);
    EXPECT_STREQ(copy.getFileType().getMimeType(), "text/plain");
    EXPECT_EQ(copy.getFileType().getMacType(), text.getMacType());
    EXPECT_EQ(copy.getFileType().getAlternativeMimeType(), nullptr);
}

// ---- lines ----

TEST(ReadLine, EndsAtLineFeedsDroppingAPrecedingCarriageReturn)
{
    struct Case {
        std::string input;
        int64_t bufferSize;
        std::string line;
        std::string rest;
    };
    const Case cases[] = {
        {"ab\r\ncd", 64, "ab", "cd"},
        {"ab\ncd", 64, "ab\n", "cd"},
        {"ab\rcd", 64, "ab\rcd", ""},
        {"last", 64, "last", ""},
        {std::string("ab\0cd", 5), 64, "ab", "cd"},
        {"abcdef", 3, "ab", "cdef"}, // a full buffer drops nothing
        {"", 64, "", ""},
    };
    for (const auto& c : cases) {
        FMemoryStream in;
        fill(in, bytesOf(c.input));
        std::vector<char> buffer(static_cast<size_t>(c.bufferSize), 'X');
        const int64_t length = in.readLine(buffer.data(), c.bufferSize);
        EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(length)), c.line) << c.input;
        EXPECT_EQ(buffer[static_cast<size_t>(length)], 0) << c.input;
        std::string rest(static_cast<size_t>(in.getSize() - in.tell()), ' ');
        if (!rest.empty()) {
            ASSERT_EQ(in.read(rest.data(), static_cast<int64_t>(rest.size())),
                      static_cast<int64_t>(rest.size()));
        }
        EXPECT_EQ(rest, c.rest) << c.input;
    }
    FMemoryStream in;
    fill(in, bytesOf("abc"));
    char one = 'X';
    EXPECT_EQ(in.readLine(&one, 1), 0);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(in.readLine(&one, 0), 0);
    EXPECT_EQ(in.tell(), 0);
}

std::vector<std::string> readAllTextLines(FStream& in, int32_t trimMode)
{
    std::vector<std::string> lines;
    CmBuffer target;
    while (in.readTextLine(target, trimMode) && lines.size() < 100) {
        const FByteBuffer& b = target.getBuffer();
        EXPECT_EQ(b.getData()[b.getLength()], 0);
        lines.emplace_back(reinterpret_cast<const char*>(b.getData()), b.getLength());
    }
    return lines;
}

TEST(ReadTextLine, SplitsOnAnyBreakSkippingEmptyLinesAndTrims)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string input;
        int32_t trimMode;
        Lines lines;
    };
    const Case cases[] = {
        {"  x y \t\r\n\r\nz", 1, {"x y", "z"}},
        {"  x y \t\r\n\r\nz", 0, {"  x y \t", "z"}},
        {"a\rb\nc\r\n\n\rd", 0, {"a", "b", "c", "d"}},
        {"abc", 0, {"abc"}},
        {" \t \nq", 1, {"", "q"}},
        {"text\n", 2, {""}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        FMemoryStream memory;
        fill(memory, bytesOf(c.input));
        EXPECT_EQ(readAllTextLines(memory, c.trimMode), c.lines) << c.input;
        EXPECT_EQ(memory.tell(), memory.getSize()) << c.input;

        // A buffer stream ends its reading loop the same way.
        CmBuffer holder(c.input.data(), static_cast<uint32_t>(c.input.size()));
        FBufferStream buffer(&holder);
        EXPECT_EQ(readAllTextLines(buffer, c.trimMode), c.lines) << c.input;
    }
}

TEST(ReadTextLine, LeavesTheStreamAtTheNextLine)
{
    FMemoryStream in;
    fill(in, bytesOf("  x y \t\r\n\r\nz"));
    CmBuffer target;
    ASSERT_TRUE(in.readTextLine(target, 1));
    EXPECT_EQ(in.tell(), 11);
    char c = 0;
    ASSERT_EQ(in.read(&c, 1), 1);
    EXPECT_EQ(c, 'z');
}

// ---- block copies and comparison ----

Bytes pattern(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST(BlockCopy, CopiesExactCountsAcrossBlocks)
{
    const Bytes data = pattern(3000);
    FMemoryStream source;
    fill(source, data);
    FMemoryStream target;
    EXPECT_TRUE(target.copyFrom(source, 2500));
    EXPECT_EQ(contentOf(target), Bytes(data.begin(), data.begin() + 2500));
    FMemoryStream rest;
    EXPECT_TRUE(source.copyTo(rest, 500));
    EXPECT_EQ(contentOf(rest), Bytes(data.begin() + 2500, data.end()));
}

TEST(BlockCopy, ShortCopiesAreReported)
{
    const Bytes data = pattern(1500);
    FMemoryStream source;
    fill(source, data);
    FMemoryStream target;
    EXPECT_FALSE(target.copyFrom(source, 2000));
    EXPECT_EQ(contentOf(target), data); // what came was written

    uint8_t small[10];
    FMemoryStream lent;
    lent.constructOnMemory(small, 10);
    source.rewind();
    EXPECT_FALSE(source.copyTo(lent, 100));
    EXPECT_FALSE(lent.copyAllFrom(source));
}

TEST(BlockCopy, CopyAllCompareAndWriteTo)
{
    for (size_t n : {size_t(0), size_t(1023), size_t(1024), size_t(2049)}) {
        FMemoryStream source;
        fill(source, pattern(n));
        source.seek(5, FEndianStream::kSeekSet);
        FMemoryStream copy;
        EXPECT_TRUE(copy.copyAllFrom(source)) << n;
        EXPECT_EQ(contentOf(copy), pattern(n)) << n;
        EXPECT_TRUE(copy.isEqualContent(source)) << n;

        FStreamCounter counter;
        EXPECT_TRUE(source.writeTo(counter)) << n;
        EXPECT_EQ(counter.getSize(), static_cast<int64_t>(n));
    }
    FMemoryStream a, b;
    fill(a, pattern(2000));
    Bytes changed = pattern(2000);
    changed[1500] ^= 1;
    fill(b, changed);
    EXPECT_FALSE(a.isEqualContent(b));
    fill(b, pattern(1999));
    EXPECT_FALSE(a.isEqualContent(b));
}

// ---- the component stream interface ----

TEST(StreamInterface, ResultCodesOfReadWriteSeekAndTell)
{
    FMemoryStream stream;
    Orvantide::IBStream& ib = *stream.ibStream();
    int32_t count = -7;
    EXPECT_EQ(ib.write("abcd", 4, &count), Orvantide::kResultOk);
    EXPECT_EQ(count, 4);
    int64_t position = -7;
    EXPECT_EQ(ib.seek(0, 99, &position), Orvantide::kResultOk); // unknown modes count from the start
    EXPECT_EQ(position, 0);
    char buffer[8];
    EXPECT_EQ(ib.read(buffer, 8, &count), Orvantide::kResultOk); // short, but something came
    EXPECT_EQ(count, 4);
    count = -7;
    EXPECT_EQ(ib.read(buffer, 8, &count), Orvantide::kResultFalse);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(ib.tell(nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(ib.tell(&position), Orvantide::kResultOk);
    EXPECT_EQ(position, 4);

    uint8_t small[2];
    FMemoryStream lent;
    lent.constructOnMemory(small, 2);
    count = -7;
    EXPECT_EQ(lent.ibStream()->write("abc", 3, &count), Orvantide::kResultFalse);
    EXPECT_EQ(count, -7);
}

TEST(StreamInterface, QueryInterfaceAnswersTheStreamAndTheHostClassInterface)
{
    auto* stream = new FMemoryStream; // reference counted: released below
    void* obj = nullptr;
    ASSERT_EQ(stream->queryInterface(Orvantide::IBStream::iid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(obj, stream->ibStream());
    EXPECT_EQ(stream->getRefCount(), 2);
    static_cast<Orvantide::IBStream*>(obj)->release();

    ASSERT_EQ(stream->queryInterface(FMemoryStream::classIid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(obj, stream->hostUnknown());
    auto* host = static_cast<Orvantide::FUnknown*>(obj);
    void* back = nullptr;
    ASSERT_EQ(host->queryInterface(Orvantide::IBStream::iid, &back), Orvantide::kResultOk);
    EXPECT_EQ(back, stream->ibStream());
    EXPECT_EQ(stream->getRefCount(), 3);
    static_cast<Orvantide::IBStream*>(back)->release();
    host->release();
    EXPECT_EQ(stream->getRefCount(), 1);
    EXPECT_TRUE(stream->isA("FStream"));
    stream->release();
}

TEST(StreamInterface, TypedValuesThroughAnInterfacePointer)
{
    FMemoryStream backing;
    FEndianIBStream typed(backing.ibStream());
    typed.setSwap(1);
    EXPECT_TRUE(typed.writeInt32(0x01020304));
    EXPECT_TRUE(typed.writeBool(true));
    EXPECT_EQ(contentOf(backing), (Bytes{1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(typed.tell(), 6);
    EXPECT_EQ(typed.seek(0, FEndianStream::kSeekSet), 0);
    int32_t value = 0;
    bool flag = false;
    EXPECT_TRUE(typed.readInt32(value));
    EXPECT_TRUE(typed.readBool(flag));
    EXPECT_EQ(value, 0x01020304);
    EXPECT_TRUE(flag);
    int16_t missing = 5;
    EXPECT_FALSE(typed.readInt16(missing));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(typed.seek(-10, FEndianStream::kSeekSet), -10); // reported as the target gives it

    FEndianIBStream none(nullptr);
    EXPECT_FALSE(none.writeInt32(1));
    EXPECT_EQ(none.seek(0, FEndianStream::kSeekSet), -1);
}

// ---- buffer stream and counter ----

TEST(BufferStream, ReadsTheBlockAndAppendsWrites)
{
    CmBuffer holder("abcdef", 6);
    FBufferStream stream(&holder);
    char buffer[4];
    EXPECT_EQ(stream.read(buffer, 4), 4);
    EXPECT_EQ(stream.tell(), 4);
    EXPECT_EQ(stream.read(buffer, 4), 2);
    EXPECT_EQ(stream.read(buffer, 4), 0);
    EXPECT_EQ(stream.tell(), 6); // stays at the end
    EXPECT_EQ(stream.seek(-2, FEndianStream::kSeekEnd), 4);
    EXPECT_EQ(stream.seek(1, FEndianStream::kSeekEnd), 4);  // beyond the block: refused
    EXPECT_EQ(stream.seek(-1, FEndianStream::kSeekSet), 4); // negative: refused
    EXPECT_EQ(stream.seek(100, FEndianStream::kSeekSet), 100);
    EXPECT_GE(holder.getBuffer().getCapacity(), 100u);

    CmBuffer empty;
    FBufferStream writer(&empty);
    EXPECT_EQ(writer.write("xyz", 3), 3);
    EXPECT_EQ(writer.tell(), 3);
    EXPECT_EQ(std::memcmp(empty.getBuffer().getData(), "xyz", 3), 0);

    FBufferStream holderless;
    EXPECT_EQ(holderless.read(buffer, 4), 0);
    EXPECT_EQ(holderless.write("a", 1), 0);
    EXPECT_EQ(holderless.seek(3, FEndianStream::kSeekSet), 0);
    holderless.rewind();
    EXPECT_EQ(holderless.tell(), 0);
}

TEST(StreamCounter, CountsWithoutStoring)
{
    FStreamCounter counter;
    EXPECT_TRUE(counter.writeInt64(1));
    EXPECT_EQ(counter.writeString("abc", true), 4);
    EXPECT_EQ(counter.tell(), 12);
    counter.seek(2, FEndianStream::kSeekSet);
    EXPECT_TRUE(counter.writeInt16(1));
    EXPECT_EQ(counter.getSize(), 12);
    EXPECT_EQ(counter.seek(-2, FEndianStream::kSeekEnd), 10);
    char c;
    EXPECT_EQ(counter.read(&c, 1), 0);
    EXPECT_TRUE(counter.isA("FStream"));
}

// ---- the byte buffer under the buffer stream ----

TEST(ByteBuffer, GrowsByItsStepAndFreesAtZero)
{
    FByteBuffer buffer;
    EXPECT_TRUE(buffer.append("a", 1));
    EXPECT_EQ(buffer.getCapacity(), 4097u);
    EXPECT_EQ(buffer.getLength(), 1u);
    EXPECT_TRUE(buffer.setLength(4097));
    EXPECT_FALSE(buffer.setLength(4098));
    EXPECT_TRUE(buffer.putChar('b'));
    EXPECT_EQ(buffer.getCapacity(), 4097u + 4096u);
    EXPECT_EQ(buffer.getData()[4097], 'b');
    EXPECT_FALSE(buffer.append(nullptr, 1));
    EXPECT_TRUE(buffer.setSize(0));
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getLength(), 0u);
}

} // namespace

}  // namespace streams_test
