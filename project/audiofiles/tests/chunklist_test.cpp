#include <gtest/gtest.h>

#include <string>

#include "foundation/stream/fmemorystream.h"
#include "project/audiofiles/achunklist.h"

namespace chunklist_test {

// A file image made of chunks: "id:size" entries, bodies filled with the id's first letter, free
// chunks ("Fake") with blanks. Layout and list are built together, as a header walk would.
struct Layout {
    FMemoryStream stream;
    AChunkList list{false, waveID("Fake"), 2};

    explicit Layout(const std::vector<std::pair<std::string, int64_t>>& chunks)
    {
        int64_t offset = 0;
        for (const auto& [id, size] : chunks) {
            const uint32_t value = waveID(*reinterpret_cast<const char(*)[5]>(id.c_str()));
            AChunkInfo& e = list.addChunk(value, offset, size);
            e.fixed = id == "data";
            EXPECT_EQ(stream.seek(offset, FEndianStream::kSeekSet), offset);
            EXPECT_TRUE(list.writeHeader(e, stream));
            const std::string body(static_cast<size_t>(size), id == "Fake" ? ' ' : id[0]);
            EXPECT_EQ(stream.write(body.data(), size), size);
            offset = list.alignedEnd(e);
        }
    }

    // "id@offset:size" for every entry, in list order.
    std::string describe() const
    {
        std::string out;
        for (const auto& e : list.entries()) {
            const uint32_t v = e.id->value();
            out += std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)} + "@" +
                   std::to_string(e.offset) + ":" + std::to_string(e.size) + " ";
        }
        return out;
    }

    // The same walk over the bytes: the list must agree with the file.
    std::string walk()
    {
        std::string out;
        const int64_t end = list.lastChunkEnd();
        int64_t pos = 0;
        while (pos < end) {
            uint32_t id = 0, size = 0;
            (void)stream.seek(pos, FEndianStream::kSeekSet);
            if (!stream.readUInt32(id) || !stream.readUInt32(size))
                break;
            out += std::string{char(id), char(id >> 8), char(id >> 16), char(id >> 24)} + "@" +
                   std::to_string(pos) + ":" + std::to_string(size) + " ";
            pos += 8 + size + (size & 1);
        }
        return out;
    }
};

TEST(ChunkLists, TruncateAtShortensOrDrops)
{
    struct Case {
        int64_t position;
        const char* expected;
    };
    const Case cases[] = {
        {100, "fmt @0:16 data@24:40 iXML@72:20 "}, // beyond the end: nothing changes
        {80, "fmt @0:16 data@24:40 iXML@72:0 "},   // inside iXML's header region ends its body
        {75, "fmt @0:16 data@24:40 "},             // inside iXML's header: dropped
        {50, "fmt @0:16 data@24:18 "},             // inside data's body: shortened, later ones gone
    };
    for (const Case& c : cases) {
        Layout l({{"fmt ", 16}, {"data", 40}, {"iXML", 20}});
        l.list.truncateAt(c.position);
        EXPECT_EQ(l.describe(), c.expected) << "at " << c.position;
    }
}

TEST(ChunkLists, CompactGathersFreeSpaceBeforeFixedChunks)
{
    struct Case {
        std::vector<std::pair<std::string, int64_t>> chunks;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{{"Fake", 10}, {"Fake", 4}, {"Fake", 6}}, "Fake@0:36 "},
        {{{"Fake", 10}, {"bext", 6}, {"LIST", 4}, {"data", 8}}, "bext@0:6 LIST@14:4 Fake@26:10 data@44:8 "},
        {{{"fmt ", 16}, {"Fake", 2}, {"iXML", 7}, {"Fake", 4}, {"data", 2}},
         "fmt @0:16 iXML@24:7 Fake@40:14 data@62:2 "},
    };
    for (const Case& c : cases) {
        Layout l(c.chunks);
        ASSERT_TRUE(l.list.compact(l.stream));
        EXPECT_EQ(l.describe(), c.expected);
        EXPECT_EQ(l.walk(), c.expected) << "the bytes agree";
    }
}

TEST(ChunkLists, PlaceChunkTakesTheBestFit)
{
    struct Case {
        std::vector<std::pair<std::string, int64_t>> chunks;
        int64_t body;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // The smallest free chunk that fits, not the first; the rest stays free.
        {{{"Fake", 40}, {"data", 4}, {"Fake", 20}}, 10, "Fake@0:40 data@48:4 iXML@60:10 Fake@78:2 "},
        // Too little room left for a free chunk's header: it joins the new chunk as blanks.
        {{{"Fake", 14}, {"data", 4}}, 10, "iXML@0:14 data@22:4 "},
        // Nothing fits and the last chunk is free: the new chunk takes its place.
        {{{"data", 4}, {"Fake", 2}}, 10, "data@0:4 iXML@12:10 "},
        // Nothing fits: appended at the end, at an even position.
        {{{"data", 3}}, 9, "data@0:3 iXML@12:9 "},
    };
    for (const Case& c : cases) {
        Layout l(c.chunks);
        const std::vector<uint8_t> body(static_cast<size_t>(c.body), 'x');
        ASSERT_NE(l.list.placeChunk(l.stream, waveID("iXML"), body), nullptr);
        EXPECT_EQ(l.describe(), c.expected);
        EXPECT_EQ(l.walk(), c.expected) << "the bytes agree";
    }
}

TEST(ChunkLists, BlankedChunksBecomeFreeSpace)
{
    Layout l({{"fmt ", 16}, {"iXML", 6}, {"data", 4}});
    ASSERT_TRUE(l.list.blankChunks(l.stream, waveID("iXML")));
    EXPECT_EQ(l.walk(), "fmt @0:16 Fake@24:6 data@38:4 ");
    (void)l.stream.seek(32, FEndianStream::kSeekSet);
    char body[6] = {};
    ASSERT_EQ(l.stream.read(body, 6), 6);
    EXPECT_EQ(std::string(body, 6), "      ");
}

} // namespace chunklist_test
