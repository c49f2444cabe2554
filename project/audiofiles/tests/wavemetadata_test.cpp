#include <gtest/gtest.h>

#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "project/audiofiles/abroadcastchunkhandler.h"
#include "project/audiofiles/aixmlhandler.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/pattributes.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace wavemetadata_test {

using namespace aftest;

// The body of the first chunk with this identifier, walking with pad bytes.
std::vector<uint8_t> chunkBody(const std::vector<uint8_t>& file, const char* id)
{
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &file[pos + 4], 4);
        if (std::memcmp(&file[pos], id, 4) == 0 && pos + 8 + size <= file.size())
            return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                                        file.begin() + static_cast<std::ptrdiff_t>(pos + 8 + size));
        pos += 8 + size + (size & 1);
    }
    return {};
}

std::vector<uint8_t> dataBytes(const std::vector<uint8_t>& file)
{
    return chunkBody(file, "data");
}

const std::string kHistory =
    std::string("A=PCM,F=48000,W=24,M=stereo,T=original") + std::string(262, '.'); // odd, over 200

void broadcastSetup(AudioFile& f)
{
    auto& set = f.attributes();
    set.setInt("ChunkBroadast", 1, 1);
    set.setString("AudioBWFDescription", "Dawn chorus", 0);
    set.setString("MediaAuthor", "Field Recorder", 0);
    set.setString("AudioBWFOrigRef", "GBXYZ0000000001", 2);
    set.setString("AudioBWFCodingHistory", kHistory.c_str(), 2);
    set.setFloat("AudioOriginTime", 2.0, 0);
    set.setInt("AudioRecordDate", CmTime(CmDate(15, 3, 2024), 10, 20, 30).seconds(), 2);
}

TEST(BroadcastWave, ToolsShowTheFields)
{
    if (!haveTool("sndfile-metadata-get") || !haveTool("mediainfo"))
        GTEST_SKIP() << "sndfile-metadata-get and mediainfo are needed";
    ScratchFolder folder;
    const std::string path = folder.file("bwf.wav");
    ASSERT_TRUE(writeWave(path, 24, 2, 48000, encode(signal(480, 2), 24), broadcastSetup));
    const std::string sf = run("sndfile-metadata-get --bext-description --bext-originator --bext-orig-ref "
                               "--bext-coding-hist --bext-orig-date --bext-orig-time " +
                               path + " 2>&1");
    EXPECT_NE(sf.find("Dawn chorus"), std::string::npos) << sf;
    EXPECT_NE(sf.find("Field Recorder"), std::string::npos) << sf;
    EXPECT_NE(sf.find("GBXYZ0000000001"), std::string::npos) << sf;
    EXPECT_NE(sf.find("2024:03:15"), std::string::npos) << sf;
    EXPECT_NE(sf.find("10:20:30"), std::string::npos) << sf;
    EXPECT_NE(sf.find("A=PCM,F=48000"), std::string::npos) << sf;
    const std::string mi = run("mediainfo " + path);
    EXPECT_NE(mi.find("Dawn chorus"), std::string::npos) << mi;
    EXPECT_NE(mi.find("Field Recorder"), std::string::npos) << mi;
    if (haveTool("python3")) {
        int status = 0;
        const std::string walk = run("python3 " + riffWalker(folder) + " " + path + " 2>&1", &status);
        EXPECT_EQ(status, 0) << "an odd coding history keeps its pad byte\n" << walk;
    }
    const auto bext = chunkBody(readAll(path), "bext");
    ASSERT_GE(bext.size(), 602u);
    uint32_t reference = 0;
    std::memcpy(&reference, &bext[338], 4);
    EXPECT_EQ(reference, 96000u) << "2 s at 48 kHz";
}

TEST(BroadcastWave, ChunkSizesAndTimeReference)
{
    struct Case {
        size_t history;
        int32_t body;
    };
    const Case cases[] = {{0, 802}, {300, 902}, {150, 802}};
    for (const Case& c : cases) {
        OvMedia::PAttributes set;
        if (c.history)
            set.setString("AudioBWFCodingHistory", std::string(c.history, 'h').c_str(), 2);
        ABroadcastChunkHandler bext(set);
        EXPECT_EQ(bext.bodySize(), c.body) << c.history;
        FMemoryStream stream;
        ASSERT_TRUE(bext.write(stream, -1));
        EXPECT_EQ(stream.getSize(), c.body) << c.history;
    }

    OvMedia::PAttributes out;
    out.setFloat("AudioSampleRate", 48000, 2);
    out.setFloat("AudioOriginTime", 1.0, 0);
    out.setString("AudioMUID", std::string(64, 'A').c_str(), 2); // 32 bytes, the rest zero
    FMemoryStream stream;
    ASSERT_TRUE(ABroadcastChunkHandler(out).write(stream, 603));
    ASSERT_EQ(stream.getSize(), 603);
    uint32_t low = 0;
    std::memcpy(&low, stream.getData() + 338, 4);
    EXPECT_EQ(low, 48000u);

    OvMedia::PAttributes in;
    in.setFloat("AudioSampleRate", 48000, 2);
    stream.rewind();
    ASSERT_TRUE(ABroadcastChunkHandler(in).read(stream, 603));
    double origin = 0;
    EXPECT_TRUE(in.findFloat("AudioOriginTime", origin));
    EXPECT_DOUBLE_EQ(origin, 1.0);
    ASSERT_NE(in.findString("AudioMUID"), nullptr);
    EXPECT_EQ(std::strlen(in.findString("AudioMUID")), 64u);
    EXPECT_EQ(in.findString("AudioBWFCodingHistory"), nullptr) << "one zero byte of history is none";
}

TEST(BroadcastWave, ShortChunksAreReadOnlyAsFarAsTheyGo)
{
    // A 10-byte chunk followed by other bytes: nothing past the chunk counts.
    std::vector<uint8_t> bytes(10, 'D');
    bytes.resize(700, 'Z');
    FMemoryStream stream;
    ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream.rewind();
    OvMedia::PAttributes set;
    ASSERT_TRUE(ABroadcastChunkHandler(set).read(stream, 10));
    ASSERT_NE(set.findString("AudioBWFDescription"), nullptr);
    EXPECT_STREQ(set.findString("AudioBWFDescription"), "DDDDDDDDDD");
    EXPECT_EQ(set.findString("MediaAuthor"), nullptr);
    EXPECT_EQ(stream.tell(), 10);
}

TEST(BroadcastWave, ShortChunkInAFileIsNeverRewrittenPastItsEnd)
{
    ScratchFolder folder;
    const std::string path = folder.file("short.wav");
    std::vector<uint8_t> data;
    for (int i = 0; i < 20; ++i)
        put16(data, static_cast<uint16_t>(i));
    const auto bytes = buildRiff(
        {{"bext", std::vector<uint8_t>(10, 'A')}, {"fmt ", fmtBody(1, 1, 44100, 16)}, {"data", data}});
    writeAll(path, bytes);
    auto file = openFile(path);
    ASSERT_TRUE(file->isAvailable());
    file->setStringAttribute("AudioBWFDescription", "a much longer description than ten bytes", 0);
    EXPECT_TRUE(file->flushHeader(false));
    EXPECT_EQ(readAll(path), bytes) << "the short chunk and everything after it stay";
}

TEST(IXmlChunk, TextsSurviveRewritesAndDocumentsStayWellFormed)
{
    ScratchFolder folder;
    const std::string path = folder.file("ixml.wav");
    const std::string notes = "Caf\xC3\xA9 \xE2\x9C\x93 <take> & \xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_TRUE(writeWave(path, 16, 2, 48000, encode(signal(300, 2), 16), [&](AudioFile& f) {
        broadcastSetup(f);
        f.attributes().setInt("ChunkIXML", 1, 1);
        f.attributes().setString("AudioNotes", notes.c_str(), 0);
        f.attributes().setString("AudioScene", "12A", 0);
        f.attributes().setInt("Rating", 4, 0);
        f.attributes().setFloat("MediaFrameRate", 30000.0 / 1001.0, 0);
    }));
    const auto samples = dataBytes(readAll(path));
    ASSERT_EQ(samples.size(), 1200u);
    for (int round = 0; round < 3; ++round) {
        auto file = openFile(path);
        ASSERT_TRUE(file->isAvailable()) << "round " << round;
        ASSERT_NE(file->findStringAttribute("AudioNotes"), nullptr) << "round " << round;
        EXPECT_EQ(std::string(file->findStringAttribute("AudioNotes")), notes) << "round " << round;
        int64_t rating = 0;
        EXPECT_TRUE(file->findIntAttribute("Rating", rating));
        EXPECT_EQ(rating, 4);
        file->setChunkPresent(0x49584D4C, true); // "IXML"
        file->setStringAttribute("AudioTake", ("take " + std::to_string(round)).c_str(), 0);
        ASSERT_TRUE(file->flushHeader(true)) << "round " << round;
        const auto bytes = readAll(path);
        EXPECT_EQ(dataBytes(bytes), samples) << "round " << round;
        if (haveTool("python3")) {
            int status = 0;
            const std::string walk = run("python3 " + riffWalker(folder) + " " + path + " 2>&1", &status);
            EXPECT_EQ(status, 0) << walk;
        }
        const auto xml = chunkBody(bytes, "iXML");
        ASSERT_FALSE(xml.empty());
        EXPECT_EQ(xml.size() % 2, 0u);
        const std::string text(xml.begin(), xml.end());
        EXPECT_NE(text.find("<MASTER_SPEED>30000/1001</MASTER_SPEED>"), std::string::npos) << text;
        EXPECT_NE(text.find("&lt;take&gt; &amp;"), std::string::npos) << text;
        if (haveTool("xmllint")) {
            const std::string xmlPath = folder.file("chunk.xml");
            writeAll(xmlPath, xml);
            int status = 0;
            const std::string out = run("xmllint --noout " + xmlPath + " 2>&1", &status);
            EXPECT_EQ(status, 0) << out << text;
        }
    }
}

TEST(IXmlChunk, VendorBlockCannotSetTheHandlersAttributes)
{
    const std::string doc =
        "<BWFXML><ORVANTIDE><ATTR_LIST>"
        "<ATTR><TYPE>int</TYPE><NAME>AudioFrameSize</NAME><VALUE>1000</VALUE><FLAGS>1</FLAGS></ATTR>"
        "<ATTR><TYPE>float</TYPE><NAME>AudioSampleRate</NAME><VALUE>1.5</VALUE></ATTR>"
        "<ATTR><TYPE>int</TYPE><NAME>AudioChannels</NAME><VALUE>99</VALUE></ATTR>"
        "<ATTR><TYPE>string</TYPE><NAME>FilePath</NAME><VALUE>/etc/passwd</VALUE></ATTR>"
        "<ATTR><TYPE>int</TYPE><NAME>Rating</NAME><VALUE>3</VALUE><FLAGS>3</FLAGS></ATTR>"
        "</ATTR_LIST></ORVANTIDE></BWFXML>";
    OvMedia::PAttributes set;
    set.setInt("AudioFrameSize", 4, 1);
    set.setFloat("AudioSampleRate", 48000, 2);
    set.setInt("AudioChannels", 2, 2);
    ASSERT_TRUE(AIXmlHandler(&set).readXml(std::vector<uint8_t>(doc.begin(), doc.end())));
    int64_t v = 0;
    double rate = 0;
    EXPECT_TRUE(set.findInt("AudioFrameSize", v));
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(set.findFloat("AudioSampleRate", rate));
    EXPECT_EQ(rate, 48000);
    set.findInt("AudioChannels", v);
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(set.hasAttribute("FilePath"));
    EXPECT_TRUE(set.findInt("Rating", v));
    EXPECT_EQ(v, 3);
    int32_t flags = 0;
    set.getFlags("Rating", flags);
    EXPECT_EQ(flags, 2) << "a file cannot give its values the handlers' flag";
}

TEST(IXmlChunk, RowsReadAndWriteTheirValues)
{
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<BWFXML><SPEED><MASTER_SPEED>30000/1001</MASTER_SPEED></SPEED>"
        "<BEXT><BWF_DESCRIPTION>from ixml</BWF_DESCRIPTION>"
        "<BWF_TIME_REFERENCE_LOW>-2147483648</BWF_TIME_REFERENCE_LOW>"
        "<BWF_TIME_REFERENCE_HIGH>1</BWF_TIME_REFERENCE_HIGH></BEXT>"
        "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT><TRACK><FUNCTION>LEFT</FUNCTION><NAME>L</NAME></TRACK>"
        "<TRACK><FUNCTION>RIGHT</FUNCTION></TRACK></TRACK_LIST>"
        "<SYNC_POINT_LIST><SYNC_POINT><X>1</X></SYNC_POINT></SYNC_POINT_LIST></BWFXML>";
    OvMedia::PAttributes set;
    set.setFloat("AudioSampleRate", 1.0, 2);
    set.setInt("AudioChannels", 2, 2);
    set.setString("AudioBWFDescription", "from bext", 0);
    const std::vector<uint8_t> body(doc.begin(), doc.end());
    ASSERT_TRUE(AIXmlHandler(&set).readXml(body));
    EXPECT_STREQ(set.findString("AudioBWFDescription"), "from bext") << "the broadcast chunk's value wins";
    double speed = 0, origin = 0;
    EXPECT_TRUE(set.findFloat("MediaFrameRate", speed));
    EXPECT_NEAR(speed, 29.97002997, 1e-8);
    EXPECT_TRUE(set.findFloat("AudioOriginTime", origin));
    EXPECT_DOUBLE_EQ(origin, 4294967296.0 + 2147483648.0);
    auto* channels = castTo<OvMedia::PAttributeList>(cmObjectOf(set.findObject("AudioChannelList")));
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->count(), 2);
    int64_t code = 0;
    channels->at(1)->findInt("ChannelType", code);
    EXPECT_EQ(code, 2);

    std::vector<uint8_t> out;
    ASSERT_TRUE(AIXmlHandler(&set).buildXml(&body, out));
    const std::string text(out.begin(), out.end());
    for (const char* expected : {"<BWF_TIME_REFERENCE_LOW>-2147483648</BWF_TIME_REFERENCE_LOW>",
                                 "<BWF_TIME_REFERENCE_HIGH>1</BWF_TIME_REFERENCE_HIGH>",
                                 "<FUNCTION>L-MIX</FUNCTION>", "<FUNCTION>R-MIX</FUNCTION>",
                                 "<MASTER_SPEED>30000/1001</MASTER_SPEED>", "<SYNC_POINT>", "\t<BEXT>\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_FALSE(set.hasAttribute("TempAttrOriginTimeSamples"));
}

} // namespace wavemetadata_test
