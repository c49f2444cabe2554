#include "foundation/archive/findexedobjectarchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"

namespace indexedarchive_test {

using Orvantide::IPtr;

namespace {

// An int32 and two nested objects, both written shared.
class IndexedTestPair : public CmObject {
    CM_DECLARE_CLASS(IndexedTestPair, CmObject)
public:
    IndexedTestPair() = default;
    IndexedTestPair(int32_t value, CmObject* first, CmObject* second)
        : m_value(value), m_first(first), m_second(second)
    {
        if (m_first)
            m_first->addReference();
        if (m_second)
            m_second->addReference();
    }
    ~IndexedTestPair() override
    {
        if (m_first)
            m_first->releaseReference();
        if (m_second)
            m_second->releaseReference();
    }

    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->writeInt32(m_value) && archive.writeObject(m_first) &&
               archive.writeObject(m_second);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        readVersion = archive.getVersion();
        if (!archive.getStream()->readInt32(m_value))
            return false;
        m_first = archive.readObject(nullptr).take();
        m_second = archive.readObject(nullptr).take();
        return true;
    }

    int32_t m_value = 0;
    CmObject* m_first = nullptr;
    CmObject* m_second = nullptr;
    int16_t readVersion = -1;
};

// Refuses to read; its data is one int32.
class IndexedTestRefuser : public CmObject {
    CM_DECLARE_CLASS(IndexedTestRefuser, CmObject)
public:
    bool readObject(FObjectArchiveBase&) override { return false; }
};

// Reads two int32s whatever its record holds.
class IndexedTestGreedy : public CmObject {
    CM_DECLARE_CLASS(IndexedTestGreedy, CmObject)
public:
    bool readObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->readInt32(first) && archive.getStream()->readInt32(second);
    }
    int32_t first = -1;
    int32_t second = -1;
};

} // namespace

CM_REGISTER_CLASS(IndexedTestPair, 4)
CM_REGISTER_PERSISTENT(IndexedTestPair)
CM_REGISTER_CLASS(IndexedTestRefuser, 0)
CM_REGISTER_PERSISTENT(IndexedTestRefuser)
CM_REGISTER_CLASS(IndexedTestGreedy, 0)
CM_REGISTER_PERSISTENT(IndexedTestGreedy)

namespace {

using Bytes = std::vector<uint8_t>;

// Builds archive bytes by hand, in either byte order.
struct Encoder {
    bool big = false;
    Bytes bytes;

    Encoder& i16(int32_t v)
    {
        put(static_cast<uint32_t>(v), 2);
        return *this;
    }
    Encoder& i32(int64_t v)
    {
        put(static_cast<uint32_t>(v), 4);
        return *this;
    }
    Encoder& text(const char* s)
    {
        const auto n = static_cast<int32_t>(std::strlen(s) + 1);
        i32(n);
        bytes.insert(bytes.end(), s, s + n);
        return *this;
    }
    // The current header with one class entry per {name, first size, version}.
    Encoder& header(int32_t total, std::initializer_list<std::tuple<const char*, int32_t, int32_t>> classes)
    {
        i32(0x61526348).i32(total).i32(static_cast<int32_t>(classes.size()));
        for (const auto& [name, size, version] : classes)
            text(name).i32(size).i16(version);
        return *this;
    }
    void put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * (big ? n - 1 - i : i))));
    }
};

// Pair 1 holding pair 2 twice: the second occurrence is a back reference to object index 1.
Bytes expectedSample(bool big)
{
    Encoder e{big, {}};
    e.header(68, {{"IndexedTestPair", 24, 4}});
    e.i16(0).i32(24).i32(1);                        // pair 1: class 0, 24 bytes
    e.i16(0).i32(8).i32(2).i16(0xFFFE).i16(0xFFFE); // pair 2: class 0, 8 bytes, two nulls
    e.i16(0xFFFF).i32(1);                           // pair 2 again
    return e.bytes;
}

Bytes contentOf(FMemoryStream& stream)
{
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

FMemoryStream* streamOf(const Bytes& bytes, bool big)
{
    auto* stream = new FMemoryStream;
    stream->setSwap(big ? 1 : 0);
    EXPECT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream->rewind();
    return stream;
}

} // namespace

TEST(IndexedArchive, WritesHeaderAndRecordsInBothByteOrders)
{
    for (const bool big : {false, true}) {
        auto inner = IPtr<IndexedTestPair>::adopt(new IndexedTestPair(2, nullptr, nullptr));
        auto outer = IPtr<IndexedTestPair>::adopt(new IndexedTestPair(1, inner.get(), inner.get()));
        FMemoryStream stream;
        stream.setSwap(big ? 1 : 0);
        FIndexedObjectArchive archive(&stream, true);
        ASSERT_TRUE(archive.writeObject(outer.get()));
        EXPECT_EQ(contentOf(stream), expectedSample(big)) << "big-endian " << big;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.getData()), 4), big ? "aRcH" : "HcRa");
    }
}

TEST(IndexedArchive, ReadsBackSharedObjectsAndLeavesTheStreamAtTheEnd)
{
    Bytes twice = expectedSample(false);
    const Bytes one = twice;
    twice.insert(twice.end(), one.begin(), one.end());
    auto stream = IPtr<FMemoryStream>::adopt(streamOf(twice, false));
    FIndexedObjectArchive archive(stream.get(), false);
    for (int run = 0; run < 2; ++run) {
        auto outer = archive.readObject("IndexedTestPair");
        ASSERT_EQ(archive.getError(), 0);
        ASSERT_TRUE(outer);
        auto* pair = static_cast<IndexedTestPair*>(outer.get());
        EXPECT_EQ(pair->m_value, 1);
        EXPECT_EQ(pair->readVersion, 4);
        ASSERT_TRUE(pair->m_first);
        EXPECT_EQ(pair->m_first, pair->m_second);
        EXPECT_EQ(static_cast<IndexedTestPair*>(pair->m_first)->m_value, 2);
        EXPECT_EQ(stream->tell(), static_cast<int64_t>(one.size()) * (run + 1));
    }
}

TEST(IndexedArchive, StringsRoundTripAsArchivesOfTheirOwn)
{
    FMemoryStream stream;
    {
        FIndexedObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeString(Orvantide::String("Take 1")));
    }
    Encoder e;
    e.header(23, {}).text("Take 1");
    EXPECT_EQ(contentOf(stream), e.bytes);
    stream.rewind();
    FIndexedObjectArchive reader(&stream, false);
    Orvantide::String text;
    ASSERT_TRUE(reader.readString(text));
    EXPECT_STREQ(text.getText(), "Take 1");
}

TEST(IndexedArchive, RefusesEveryTruncation)
{
    const Bytes good = expectedSample(false);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        auto stream = IPtr<FMemoryStream>::adopt(streamOf(Bytes(good.begin(), good.begin() + cut), false));
        FIndexedObjectArchive archive(stream.get(), false);
        auto object = archive.readObject(nullptr);
        EXPECT_NE(archive.getError(), 0) << "cut at " << cut;
    }
}

TEST(IndexedArchive, HandMadeRecords)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t error;
        int32_t value; // the greedy object's two numbers as first * 100 + second, -1 for no object
    };
    // The total size field is set to the bytes built.
    auto build = [](auto fill) {
        Encoder e;
        fill(e);
        Encoder total;
        total.i32(static_cast<int64_t>(e.bytes.size()));
        std::copy(total.bytes.begin(), total.bytes.end(), e.bytes.begin() + 4);
        return e.bytes;
    };
    const Case cases[] = {
        {"unknown class skipped as null", build([](Encoder& e) {
             e.header(0, {{"Unheard", 4, 0}}).i16(0).i32(4).i32(7);
         }),
         0, -1},
        {"a class that may not be made from a file", build([](Encoder& e) {
             e.header(0, {{"FStreamCounter", 0, 0}}).i16(0).i32(0);
         }),
         0, -1},
        {"greedy reader gets zeros past its record", build([](Encoder& e) {
             e.header(0, {{"IndexedTestGreedy", 4, 0}}).i16(0).i32(4).i32(5);
         }),
         0, 500},
        {"stored-size bit takes the class's first size", build([](Encoder& e) {
             e.header(0, {{"IndexedTestGreedy", 8, 0}}).i16(0x8000).i32(3).i32(4);
         }),
         0, 304},
        {"class index outside the table", build([](Encoder& e) {
             e.header(0, {{"IndexedTestGreedy", 8, 0}}).i16(1).i32(8).i32(3).i32(4);
         }),
         1, -1},
        {"back reference to no object", build([](Encoder& e) { e.header(0, {}).i16(0xFFFF).i32(0); }), 1, -1},
        {"record larger than the archive", build([](Encoder& e) {
             e.header(0, {{"IndexedTestGreedy", 8, 0}}).i16(0).i32(9).i32(3);
         }),
         1, -1},
        {"total larger than the stream", Encoder().header(1000, {}).i16(0xFFFE).bytes, 1, -1},
        {"class count beyond the header", Encoder().i32(0x61526348).i32(14).i32(1000).i16(0xFFFE).bytes, 1,
         -1},
        {"older header leaves no classes", build([](Encoder& e) {
             e.i32(0x41726368).i32(48).i32(1).text("IndexedTestGreedy").i32(8).i16(0).i16(0).i32(4).i32(3);
         }),
         1, -1},
        {"unknown start", Encoder().i32(0x12345678).i32(12).i32(0).bytes, 1, -1},
        {"object refusing to read", build([](Encoder& e) {
             e.header(0, {{"IndexedTestRefuser", 4, 0}}).i16(0).i32(4).i32(1);
         }),
         -97, -1},
    };
    for (const Case& c : cases) {
        auto stream = IPtr<FMemoryStream>::adopt(streamOf(c.bytes, false));
        FIndexedObjectArchive archive(stream.get(), false);
        auto object = archive.readObject(nullptr);
        EXPECT_EQ(archive.getError(), c.error) << c.what;
        auto* greedy = object && object->isA("IndexedTestGreedy")
                           ? static_cast<IndexedTestGreedy*>(object.get())
                           : nullptr;
        EXPECT_EQ(greedy ? greedy->first * 100 + greedy->second : -1, c.value) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(stream->tell(), static_cast<int64_t>(c.bytes.size())) << c.what;
        }
    }
}

}  // namespace indexedarchive_test
