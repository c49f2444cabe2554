#include <gtest/gtest.h>

#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/codecattributes.h"
#include "project/audiofiles/pattributes.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace waveparsing_test {

using namespace aftest;

std::vector<uint8_t> samples16(int32_t frames)
{
    std::vector<uint8_t> b;
    for (int32_t i = 0; i < frames; ++i)
        put16(b, static_cast<uint16_t>(i * 37));
    return b;
}

TEST(WaveParsing, OddChunksWithAndWithoutPadBytes)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        bool pad;
        bool forceAlignment;
    };
    const Case cases[] = {{"odd chunk with its pad byte", true, true},
                          {"older file, odd chunk without pad", false, false}};
    for (const Case& c : cases) {
        const std::string path = folder.file("p.wav");
        writeAll(path, buildRiff({{"junk", {1, 2, 3}, c.pad},
                                  {"fmt ", fmtBody(1, 1, 44100, 16)},
                                  {"data", samples16(100)}}));
        auto file = openFile(path);
        ASSERT_TRUE(file->isAvailable()) << c.what;
        EXPECT_EQ(file->getFrameCount(), 100) << c.what;
        int64_t force = 0;
        EXPECT_EQ(file->attributes().findInt("AudioWAVForceAlignment", force) && force == 1, c.forceAlignment)
            << c.what;
        AudioAccessStream* stream = file->openAccess(5);
        ASSERT_NE(stream, nullptr);
        std::vector<uint8_t> back(200);
        EXPECT_EQ(stream->read(100, back.data()), 100);
        EXPECT_EQ(back, samples16(100)) << c.what;
        (void)stream->close();
        stream->releaseAccess();
    }
}

TEST(WaveParsing, NonWaveFilesAreNotAvailable)
{
    ScratchFolder folder;
    const std::vector<std::vector<uint8_t>> files = {
        std::vector<uint8_t>(64, 'x'), buildRiff({{"fmt ", fmtBody(1, 1, 44100, 16)}}), // no data
        buildRiff({{"data", samples16(10)}}),                                           // no format
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = folder.file("n.wav");
        writeAll(path, files[i]);
        auto file = openFile(path);
        EXPECT_FALSE(file->isAvailable()) << "file " << i;
        EXPECT_EQ(readAll(path), files[i]) << "file " << i;
    }
}

TEST(WaveParsing, FrameRepairTouchesOnlySizeFields)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        int64_t declaredBytes;
        int32_t present;
    };
    const Case cases[] = {{"declares more than present", 400, 100}, {"declares none", 0, 100}};
    for (const Case& c : cases) {
        const std::string path = folder.file("r.wav");
        auto bytes = buildRiff(
            {{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", samples16(c.present), true, c.declaredBytes}});
        writeAll(path, bytes);
        auto file = openFile(path);
        ASSERT_TRUE(file->isAvailable()) << c.what;
        EXPECT_EQ(file->getFrameCount(), c.present) << c.what;
        EXPECT_FALSE(file->hasFileFlag(AudioFile::kHeaderDirty));
        const auto after = readAll(path);
        ASSERT_EQ(after.size(), bytes.size()) << c.what;
        uint32_t dataSize = 0;
        std::memcpy(&dataSize, &after[12 + 8 + 16 + 4], 4);
        EXPECT_EQ(dataSize, static_cast<uint32_t>(c.present * 2)) << c.what;
        // Everything but the data size field is as it was.
        std::vector<uint8_t> masked = after;
        std::memcpy(&masked[12 + 8 + 16 + 4], &bytes[12 + 8 + 16 + 4], 4);
        EXPECT_EQ(masked, bytes) << c.what;
    }
}

TEST(WaveParsing, AcidAndSliceChunksGiveTempoAndHitpoints)
{
    ScratchFolder folder;
    std::vector<uint8_t> acid;
    put32(acid, 0x2); // root note given
    put32(acid, 62);  // D
    put32(acid, 0);
    put32(acid, 8); // beats
    put16(acid, 4); // denominator
    put16(acid, 4); // numerator
    const float tempo = 128.0f;
    uint32_t tempoBits = 0;
    std::memcpy(&tempoBits, &tempo, 4);
    put32(acid, tempoBits);
    std::vector<uint8_t> strc;
    put32(strc, 0);
    put32(strc, 3); // three records
    for (int i = 0; i < 5; ++i)
        put32(strc, 0);
    const uint32_t records[3][3] = {{2, 100, 1}, {1, 200, 1}, {2, 300, 0}}; // type, position, positive
    for (const auto& r : records) {
        put32(strc, r[0]);
        put32(strc, 0);
        put32(strc, r[1]);
        put32(strc, 0);
        put32(strc, r[2]);
        put32(strc, 0);
        put16(strc, 0);
        put16(strc, 0);
        put32(strc, 0);
    }
    const std::string path = folder.file("acid.wav");
    writeAll(
        path,
        buildRiff(
            {{"fmt ", fmtBody(1, 1, 44100, 16)}, {"acid", acid}, {"strc", strc}, {"data", samples16(10)}}));
    auto file = openFile(path);
    ASSERT_TRUE(file->isAvailable());
    auto& set = file->attributes();
    double t = 0;
    int64_t key = 0, beats = 0;
    EXPECT_TRUE(set.findFloat("MusicalTempo", t));
    EXPECT_DOUBLE_EQ(t, 128.0);
    EXPECT_TRUE(set.findInt("MusicalRootKey", key));
    EXPECT_EQ(key, 2);
    EXPECT_TRUE(set.findInt("MusicalBeats", beats));
    EXPECT_EQ(beats, 8);
    ASSERT_NE(set.findString("AudioInfo"), nullptr);
    EXPECT_STREQ(set.findString("AudioInfo"), "ACID: 4/4 - 128 bpm- 2 bars");
    auto* hits = castTo<OvMedia::PAttributeList>(cmObjectOf(set.findObject("AudioHitpointList")));
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(hits->count(), 1) << "type 1 and non-positive records are no hitpoints";
    double start = 0;
    hits->at(0)->findFloat("AudioMarkerStart", start);
    EXPECT_DOUBLE_EQ(start, 100.0);
}

TEST(WaveParsing, CompressedFormatsKeepTheirDescriptionForACodec)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        uint16_t extSize;
        size_t extBytes;
        size_t kept;
    };
    const Case cases[] = {{"whole extension", 12, 12, 12}, {"extension size beyond the chunk", 65535, 6, 6}};
    for (const Case& c : cases) {
        std::vector<uint8_t> fmt = fmtBody(0x55, 2, 44100, 0);
        put16(fmt, c.extSize);
        for (size_t i = 0; i < c.extBytes; ++i)
            fmt.push_back(static_cast<uint8_t>(i + 1));
        const std::string path = folder.file("mp3.wav");
        writeAll(path, buildRiff({{"fmt ", fmt}, {"data", std::vector<uint8_t>(100, 0x11)}}));
        auto file = openFile(path);
        EXPECT_FALSE(file->isAvailable()) << c.what << ": decoding needs a codec";
        auto* codec = castTo<CodecAttributes>(cmObjectOf(file->attributes().findObject("Codec Attributes")));
        ASSERT_NE(codec, nullptr) << c.what;
        EXPECT_EQ(codec->formatTag, 0x55u);
        ASSERT_EQ(codec->extraData.size(), c.kept) << c.what;
        EXPECT_EQ(codec->extraData.back(), static_cast<uint8_t>(c.kept));
    }
}

// Damaged files: a clear refusal or a file read inside its bounds, never a crash, never a change
// beyond the size fields that the frame repair may correct.
TEST(WaveParsing, DamagedHeadersAreRefusedOrReadInsideTheFile)
{
    ScratchFolder folder;
    auto fmtWith = [](uint16_t tag, uint16_t channels, uint16_t align, uint16_t bits, int extSize,
                      size_t extBytes) {
        std::vector<uint8_t> b;
        put16(b, tag);
        put16(b, channels);
        put32(b, 44100);
        put32(b, 44100u * align);
        put16(b, align);
        put16(b, bits);
        if (extSize >= 0) {
            put16(b, static_cast<uint16_t>(extSize));
            b.resize(b.size() + extBytes, 0);
        }
        return b;
    };
    std::vector<uint8_t> deepIXML;
    for (int i = 0; i < 100000; ++i)
        deepIXML.insert(deepIXML.end(), {'<', 'a', '>'});
    const std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE BWFXML [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                             "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><BWFXML><NOTE>&b;&b;&b;</NOTE></BWFXML>";
    const std::string broken = "<BWFXML><NOTE>x</TAKE></BWFXML>";
    std::vector<uint8_t> strcHuge;
    put32(strcHuge, 0);
    put32(strcHuge, 0x80000000u);
    for (int i = 0; i < 5; ++i)
        put32(strcHuge, 0);
    std::vector<uint8_t> acid(24, 0);
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
        bool available;
    };
    const std::vector<Case> cases = {
        {"data size 0xFFFFFFFF",
         {{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", samples16(10), true, 0xFFFFFFFF}},
         true},
        {"data size 0xFFFFFFF8",
         {{"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", samples16(10), true, 0xFFFFFFF8}},
         true},
        {"fmt size 0xFFFFFFFF",
         {{"fmt ", fmtBody(1, 1, 44100, 16), true, 0xFFFFFFFF}, {"data", samples16(10)}},
         false},
        {"junk size 0xFFFFFFF8",
         {{"junk", {1, 2}, true, 0xFFFFFFF8}, {"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", samples16(10)}},
         false},
        {"0 channels", {{"fmt ", fmtWith(1, 0, 2, 16, -1, 0)}, {"data", samples16(10)}}, false},
        {"0 block align", {{"fmt ", fmtWith(1, 1, 0, 16, -1, 0)}, {"data", samples16(10)}}, false},
        {"0 bits", {{"fmt ", fmtWith(1, 1, 2, 0, -1, 0)}, {"data", samples16(10)}}, false},
        {"extension size 65535",
         {{"fmt ", fmtWith(0xFFFE, 1, 2, 16, 65535, 4)}, {"data", samples16(10)}},
         false},
        {"extensible under 22 bytes",
         {{"fmt ", fmtWith(0xFFFE, 1, 2, 16, 10, 10)}, {"data", samples16(10)}},
         false},
        {"10-byte bext",
         {{"bext", std::vector<uint8_t>(10, 'A')},
          {"fmt ", fmtBody(1, 1, 44100, 16)},
          {"data", samples16(10)}},
         true},
        {"strc count 2^31",
         {{"fmt ", fmtBody(1, 1, 44100, 16)}, {"acid", acid}, {"strc", strcHuge}, {"data", samples16(10)}},
         true},
        {"iXML 100000 deep",
         {{"fmt ", fmtBody(1, 1, 44100, 16)}, {"iXML", deepIXML}, {"data", samples16(10)}},
         true},
        {"iXML entity bomb",
         {{"fmt ", fmtBody(1, 1, 44100, 16)},
          {"iXML", std::vector<uint8_t>(bomb.begin(), bomb.end())},
          {"data", samples16(10)}},
         true},
        {"iXML not well formed",
         {{"fmt ", fmtBody(1, 1, 44100, 16)},
          {"iXML", std::vector<uint8_t>(broken.begin(), broken.end())},
          {"data", samples16(10)}},
         true},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file("bad.wav");
        const auto bytes = buildRiff(c.chunks);
        writeAll(path, bytes);
        auto file = openFile(path);
        EXPECT_EQ(file->isAvailable(), c.available) << c.what;
        if (c.available) {
            EXPECT_EQ(file->getFrameCount(), 10) << c.what;
            EXPECT_EQ(file->attributes().findString("AudioNotes"), nullptr) << c.what;
        }
        const auto after = readAll(path);
        ASSERT_EQ(after.size(), bytes.size()) << c.what;
    }
}

TEST(WaveParsing, EveryTruncationIsRefusedOrReadUpToItsEnd)
{
    ScratchFolder folder;
    const std::string good = folder.file("good.wav");
    ASSERT_TRUE(writeWave(good, 16, 2, 48000, encode(signal(20, 2), 16), [](AudioFile& f) {
        f.attributes().setInt("ChunkBroadast", 1, 1);
        f.attributes().setString("AudioBWFDescription", "cut", 0);
    }));
    const auto whole = readAll(good);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::string path = folder.file("cut.wav");
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        writeAll(path, part);
        auto file = openFile(path);
        if (file->isAvailable()) {
            const int64_t frames = file->getFrameCount();
            EXPECT_LE(frames * 4 + file->getHandler()->getDataOffset(), static_cast<int64_t>(cut))
                << "cut at " << cut;
            AudioAccessStream* stream = file->openAccess(5);
            ASSERT_NE(stream, nullptr) << "cut at " << cut;
            std::vector<uint8_t> buffer(100 * 4);
            EXPECT_EQ(stream->read(100, buffer.data()), frames) << "cut at " << cut;
            (void)stream->close();
            stream->releaseAccess();
        }
        EXPECT_EQ(readAll(path).size(), cut) << "cut at " << cut;
    }
}

} // namespace waveparsing_test
