#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/mmidisysex.h"
#include "midi/events/pmidievent.h"
#include "midi/events/psysexchunk.h"

namespace sysex_test {

namespace {

std::vector<uint8_t> bytesOf(const PSysexChunk& chunk)
{
    return {chunk.bytes().begin(), chunk.bytes().end()};
}

// A chunk's binary form as a reader meets it inside an archive record.
bool readChunkFrom(const std::vector<uint8_t>& bytes, PSysexChunk& chunk, int32_t& error)
{
    FMemoryStream stream;
    if (!bytes.empty() && stream.write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        return false;
    stream.rewind();
    FObjectArchive reader(&stream, false);
    const bool read = chunk.readObject(reader);
    error = reader.getError();
    return read;
}

std::vector<uint8_t> countsThenBytes(uint32_t first, uint32_t second, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> form(8);
    std::memcpy(form.data(), &first, 4);
    std::memcpy(form.data() + 4, &second, 4);
    form.insert(form.end(), bytes.begin(), bytes.end());
    return form;
}

} // namespace

TEST(SysexChunk, MeasuresUpToTheEndMarkWithinItsBuffer)
{
    const std::vector<uint8_t> message = {0xF0, 0x41, 0x10, 0xF7, 0x99, 0x98};
    PSysexChunk chunk;
    ASSERT_TRUE(chunk.setData(message, 0));
    EXPECT_EQ(bytesOf(chunk), std::vector<uint8_t>(message.begin(), message.begin() + 4));
    ASSERT_TRUE(chunk.setData(message, -5));
    EXPECT_EQ(chunk.getByteCount(), 4);

    // No end mark inside the given bytes: refused, the chunk keeps its message.
    const std::vector<uint8_t> open = {0xF0, 0x41, 0x10, 0x42};
    EXPECT_FALSE(chunk.setData(open, 0));
    EXPECT_EQ(chunk.getByteCount(), 4);
    EXPECT_FALSE(chunk.setData({}, 0));

    ASSERT_TRUE(chunk.setData(message, 2));
    EXPECT_EQ(bytesOf(chunk), (std::vector<uint8_t>{0xF0, 0x41})) << "set replaces the message";
    ASSERT_TRUE(chunk.setData(open, 100));
    EXPECT_EQ(bytesOf(chunk), open) << "a length beyond the buffer takes the buffer";

    EXPECT_EQ(chunk.getByte(3), 0x42);
    EXPECT_EQ(chunk.getByte(chunk.getByteCount()), 0);
    EXPECT_EQ(chunk.getByte(-1), 0);
    ASSERT_TRUE(chunk.appendByte(0xF7));
    EXPECT_EQ(chunk.getByteCount(), 5);
    EXPECT_FALSE(chunk.appendData(open, -1));
}

TEST(SysexChunk, RestoresNumberedPieces)
{
    struct Case {
        const char* name;
        bool hasCounter;
        int32_t counter;
        int32_t pieces; // numbered pairs present
        bool restored;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> piece0 = {0xF0, 0x43};
    const std::vector<uint8_t> piece1 = {0x12, 0xF7};
    const std::vector<uint8_t> both = {0xF0, 0x43, 0x12, 0xF7};
    const std::vector<Case> cases = {
        {"absent", false, 0, 1, true, piece0},
        {"zero", true, 0, 2, true, {}},
        {"one", true, 1, 2, true, piece0},
        {"two", true, 2, 2, true, both},
        {"more than stored", true, 3, 2, false, {}},
        {"hostile", true, 0x7FFFFFFF, 2, false, {}},
    };
    for (const Case& c : cases) {
        FAttributes attributes;
        if (c.hasCounter)
            attributes.setInt64("ChunkCounter", c.counter);
        for (int32_t i = 0; i < c.pieces; ++i) {
            const auto& piece = i == 0 ? piece0 : piece1;
            const std::string digit(1, static_cast<char>('0' + i));
            attributes.setInt64(("ChunkSize" + digit).c_str(), static_cast<int64_t>(piece.size()));
            attributes.setBinary(("Chunk" + digit).c_str(), piece.data(), static_cast<int32_t>(piece.size()));
        }
        PSysexChunk chunk;
        EXPECT_EQ(chunk.restoreAttributes(attributes), c.restored) << c.name;
        EXPECT_EQ(bytesOf(chunk), c.expected) << c.name;
    }

    // A size that disagrees with its data is refused.
    FAttributes lying;
    lying.setInt64("ChunkSize0", 1000);
    lying.setBinary("Chunk0", piece0.data(), 2);
    PSysexChunk chunk;
    EXPECT_FALSE(chunk.restoreAttributes(lying));
    EXPECT_EQ(chunk.getByteCount(), 0);

    // What a chunk stores, it restores.
    ASSERT_TRUE(chunk.setData(both, 4));
    FAttributes stored;
    ASSERT_TRUE(chunk.storeAttributes(stored));
    EXPECT_FALSE(stored.contains("ChunkCounter"));
    PSysexChunk again;
    ASSERT_TRUE(again.restoreAttributes(stored));
    EXPECT_EQ(bytesOf(again), both);
}

TEST(SysexChunk, RefusesBadCountsInTheBinaryForm)
{
    const std::vector<uint8_t> message = {0xF0, 0x7E, 0x00, 0xF7};
    struct Case {
        const char* name;
        std::vector<uint8_t> form;
        bool read;
    };
    const std::vector<Case> cases = {
        {"good", countsThenBytes(4, 4, message), true},
        {"empty", countsThenBytes(0, 0, {}), true},
        {"counts differ", countsThenBytes(4, 5, message), false},
        {"huge", countsThenBytes(0xFFFFFFFF, 0xFFFFFFFF, message), false},
        {"short", countsThenBytes(6, 6, message), false},
        {"no second count", std::vector<uint8_t>{4, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        PSysexChunk chunk;
        ASSERT_TRUE(chunk.setData(std::vector<uint8_t>{0xF0, 0x01, 0xF7}, 0));
        const std::vector<uint8_t> before = bytesOf(chunk);
        int32_t error = 0;
        EXPECT_EQ(readChunkFrom(c.form, chunk, error), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(error, FObjectArchiveBase::kNoError);
            EXPECT_EQ(chunk.getByteCount(), c.name[0] == 'g' ? 4 : 0);
        } else {
            EXPECT_NE(error, FObjectArchiveBase::kNoError) << c.name;
            EXPECT_EQ(bytesOf(chunk), before) << c.name;
        }
    }
}

TEST(SysexEvent, CopiesShareTheirBytes)
{
    const std::vector<uint8_t> message = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
    auto first = Orvantide::IPtr<MMidiSysex>::adopt(new MMidiSysex(message, 0));
    EXPECT_EQ(first->getChannel(), 240);
    first->setChannel(3);
    EXPECT_EQ(first->getChannel(), 240) << "a SysEx event's channel byte is its status";
    auto copy = Orvantide::IPtr<MMidiSysex>::adopt(castTo<MMidiSysex>(first->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getChunk(), first->getChunk());

    Orvantide::IMidiSysex* face = nullptr;
    ASSERT_EQ(copy->queryInterface(Orvantide::IMidiSysex::iid, reinterpret_cast<void**>(&face)), Orvantide::kResultOk);
    EXPECT_TRUE(face->appendByte(0x00));
    EXPECT_EQ(first->getSize(), 6) << "appending through a copy lengthens the first event's message";
    EXPECT_EQ(face->getByte(face->getSize()), 0);
    EXPECT_FALSE(face->setData(message.data(), 0)) << "a bare pointer cannot be measured";
    EXPECT_FALSE(face->setData(nullptr, 4));
    EXPECT_TRUE(face->setData(message.data(), 3));
    EXPECT_EQ(first->getSize(), 3);
    Orvantide::IMidiEvent* asEvent = nullptr;
    ASSERT_EQ(face->queryInterface(Orvantide::IMidiEvent::iid, reinterpret_cast<void**>(&asEvent)), Orvantide::kResultOk);
    EXPECT_EQ(asEvent->getStatus(), 240);
    asEvent->release();
    face->release();

    // An independent message is a new chunk.
    auto own = Orvantide::IPtr<PSysexChunk>::adopt(new PSysexChunk);
    copy->setChunk(own.get());
    EXPECT_TRUE(copy->appendByte(0xF0));
    EXPECT_EQ(first->getSize(), 3);

    // Without a chunk every call answers 0 or false.
    copy->setChunk(nullptr);
    EXPECT_EQ(copy->getSize(), 0);
    EXPECT_FALSE(copy->appendByte(1));
    EXPECT_EQ(copy->getByte(0), 0);

    // The engine event of a SysEx event shares the chunk too.
    PSysexEvent port(first->getChunk());
    EXPECT_EQ(port.getByteCount(), 3);
    auto portCopy = port.cloneEvent();
    EXPECT_EQ(castTo<PSysexEvent>(portCopy.get())->getChunk(), first->getChunk());
}

TEST(SysexEvent, RestoresItsChannelAndBytesFromBothForms)
{
    const std::vector<uint8_t> message = {0xF0, 0x00, 0x20, 0x33, 0xF7};
    MMidiSysex sysex(message, 0);
    sysex.setStart(960);
    FAttributes attributes;
    ASSERT_TRUE(sysex.storeAttributes(attributes));
    int64_t channel = 0;
    ASSERT_TRUE(attributes.getInt64("Channel", channel));
    EXPECT_EQ(channel, 240);
    MMidiSysex restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(bytesOf(*restored.getChunk()), message);
    EXPECT_EQ(restored.getStart(), 960.0);
}

} // namespace sysex_test
