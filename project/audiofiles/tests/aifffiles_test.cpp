#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "project/audiofiles/achunklist.h"
#include "project/audiofiles/aifffilehandler.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace aifffiles_test {

using namespace aftest;

constexpr int32_t kFrames = 1001;

void registerAiff()
{
    AIFFFileHandler::registerHandler();
}

// Little-endian samples as the converter makes them, turned into the big-endian order of AIFF.
std::vector<uint8_t> bigEndian(std::vector<uint8_t> bytes, int32_t width)
{
    for (size_t i = 0; i + static_cast<size_t>(width) <= bytes.size(); i += static_cast<size_t>(width))
        std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                     bytes.begin() + static_cast<std::ptrdiff_t>(i) + width);
    return bytes;
}

void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putBE16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t getBE32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint16_t getBE16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

// Where a chunk starts in a file, walking with pad bytes; npos when absent.
size_t findChunk(const std::vector<uint8_t>& b, const char* id)
{
    size_t at = 12;
    while (at + 8 <= b.size()) {
        if (std::memcmp(b.data() + at, id, 4) == 0)
            return at;
        const uint32_t size = getBE32(b, at + 4);
        at += 8 + size + (size & 1);
    }
    return std::string::npos;
}

struct IffChunk {
    std::string id;
    std::vector<uint8_t> body;
    bool pad = true;
};

std::vector<uint8_t> buildForm(const char* form, const std::vector<IffChunk>& chunks)
{
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    out.insert(out.end(), form, form + 4);
    for (const IffChunk& c : chunks) {
        out.insert(out.end(), c.id.begin(), c.id.end());
        putBE32(out, static_cast<uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
        if (c.pad && (c.body.size() & 1))
            out.push_back(0);
    }
    const auto size = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return out;
}

std::vector<uint8_t> commBody(uint16_t channels, uint32_t frames, uint16_t bits, double rate,
                              const char* compression = nullptr, const std::string& name = {})
{
    std::vector<uint8_t> b;
    putBE16(b, channels);
    putBE32(b, frames);
    putBE16(b, bits);
    uint8_t ext[10];
    AIFFFileHandler::encodeExtended(rate, ext);
    b.insert(b.end(), ext, ext + 10);
    if (compression) {
        b.insert(b.end(), compression, compression + 4);
        b.push_back(static_cast<uint8_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        if ((1 + name.size()) & 1)
            b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> ssndBody(const std::vector<uint8_t>& samples)
{
    std::vector<uint8_t> b(8, 0);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

std::vector<uint8_t> markBody(const std::vector<std::pair<uint16_t, uint32_t>>& markers, uint16_t count)
{
    std::vector<uint8_t> b;
    putBE16(b, count);
    for (const auto& m : markers) {
        putBE16(b, m.first);
        putBE32(b, m.second);
        const std::string name = "m" + std::to_string(m.first); // two letters: count byte + 2 + pad
        b.push_back(static_cast<uint8_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> instBody(uint16_t s0, uint16_t s1, uint16_t r0, uint16_t r1)
{
    std::vector<uint8_t> b(8, 0);
    for (uint16_t v : {uint16_t(1), s0, s1, uint16_t(1), r0, r1})
        putBE16(b, v);
    return b;
}

Orvantide::IPtr<AudioFile> openAiff(const std::string& path)
{
    registerAiff();
    return Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
}

// Creates an AIFF file through the audio file object; the samples are in the file's byte order.
bool writeAiff(const std::string& path, int32_t bits, int32_t channels, double rate, const std::vector<uint8_t>& data,
               const std::function<void(AudioFile&)>& setup = {})
{
    registerAiff();
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), true));
    file->setSampleRate(static_cast<float>(rate));
    file->setSampleSize(bits);
    file->setChannelCount(channels);
    if (bits == 32)
        file->setSampleFormat(2);
    if (setup)
        setup(*file);
    AudioAccessStream* stream = file->createAccess(15);
    if (!stream)
        return false;
    const int32_t frameSize = channels * bits / 8;
    const auto frames = static_cast<int32_t>(data.size() / static_cast<size_t>(frameSize));
    const bool ok = stream->write(frames, data.data()) == frames;
    const bool closed = stream->close();
    stream->releaseAccess();
    return ok && closed;
}

std::vector<uint8_t> readFrames(AudioFile& file, int32_t frames)
{
    AudioAccessStream* stream = file.openAccess(5);
    if (!stream)
        return {};
    std::vector<uint8_t> back(static_cast<size_t>(frames + 8) * static_cast<size_t>(file.getFrameSize()));
    const int32_t got = stream->read(frames + 8, back.data());
    back.resize(static_cast<size_t>(std::max(got, 0)) * static_cast<size_t>(file.getFrameSize()));
    (void)stream->close();
    stream->releaseAccess();
    return back;
}

// ---------------------------------------------------------------------------------------------- rate

TEST(AiffSampleRate, ExtendedFormRoundTripsAndMatchesKnownBytes)
{
    uint8_t bytes[10];
    AIFFFileHandler::encodeExtended(44100.0, bytes);
    const uint8_t k44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, k44100, 10), 0);

    AIFFFileHandler::encodeExtended(0.0, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), std::vector<uint8_t>(10, 0));

    for (double tooLarge : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        AIFFFileHandler::encodeExtended(tooLarge, bytes);
        EXPECT_EQ(bytes[0] & 0x7F, 0x7F);
        EXPECT_EQ(bytes[1], 0xFF);
        EXPECT_EQ(std::vector<uint8_t>(bytes + 2, bytes + 10), std::vector<uint8_t>(8, 0));
        EXPECT_TRUE(std::isinf(AIFFFileHandler::decodeExtended(bytes)));
    }
    for (double rate : {8000.0, 11025.5, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 0.001, -44100.0,
                        1e300, 4e-300}) {
        AIFFFileHandler::encodeExtended(rate, bytes);
        EXPECT_EQ(AIFFFileHandler::decodeExtended(bytes), rate);
    }
}

// ---------------------------------------------------------------------------------------------- writing

TEST(AiffWriting, ToolsReadTheSamplesWritten)
{
    if (!haveTool("soxi") || !haveTool("sox") || !haveTool("python3"))
        GTEST_SKIP() << "sox and python3 are needed";
    ScratchFolder folder;
    for (int32_t bits : {16, 24, 32}) {
        for (int32_t channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const std::string path = folder.file("w" + std::to_string(bits) + std::to_string(channels) + ".aif");
            const auto little = encode(signal(kFrames, channels), bits);
            const auto data = bigEndian(little, bits / 8);
            ASSERT_TRUE(writeAiff(path, bits, channels, 48000, data));

            EXPECT_EQ(run("soxi -r " + path), "48000\n");
            EXPECT_EQ(run("soxi -c " + path), std::to_string(channels) + "\n");
            EXPECT_EQ(run("soxi -b " + path), std::to_string(bits) + "\n");
            EXPECT_EQ(run("soxi -s " + path), std::to_string(kFrames) + "\n");
            const std::string raw = run("sox " + path + " -t f32 - 2>/dev/null");
            const auto expected = decode(little, bits);
            ASSERT_EQ(raw.size(), expected.size() * 4);
            std::vector<float> got(expected.size());
            std::memcpy(got.data(), raw.data(), raw.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], expected[i], 1e-6) << "sample " << i;

            const auto bytes = readAll(path);
            if (bits == 32) {
                // A float file is AIFF-C "fl32" and its COMM keeps the sample size it was made with.
                EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "AIFC");
                const size_t comm = findChunk(bytes, "COMM");
                ASSERT_NE(comm, std::string::npos);
                EXPECT_EQ(getBE16(bytes, comm + 8 + 6), 32);
                EXPECT_EQ(std::string(bytes.begin() + comm + 26, bytes.begin() + comm + 30), "fl32");
            } else {
                EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "AIFF");
                const std::string py = "python3 -W ignore -c \"import aifc,sys; a=aifc.open(sys.argv[1]); "
                                       "print(a.getnchannels(), a.getsampwidth(), a.getframerate(), a.getnframes()); "
                                       "sys.stdout.buffer.write(a.readframes(a.getnframes()))\" " +
                                       path;
                const std::string out = run(py);
                const std::string head = std::to_string(channels) + " " + std::to_string(bits / 8) + " 48000 " +
                                         std::to_string(kFrames) + "\n";
                ASSERT_GE(out.size(), head.size());
                EXPECT_EQ(out.substr(0, head.size()), head);
                EXPECT_EQ(out.substr(head.size()), std::string(data.begin(), data.end()));
            }
            // The form size covers the file exactly.
            EXPECT_EQ(getBE32(bytes, 4) + 8, bytes.size());
        }
    }
}

TEST(AiffWriting, PlainFileAlignsItsSamplesAtByte64AndReadsBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("plain.aiff");
    const auto data = bigEndian(encode(signal(kFrames, 2), 16), 2);
    ASSERT_TRUE(writeAiff(path, 16, 2, 44100, data));
    const auto bytes = readAll(path);
    const size_t anno = findChunk(bytes, "ANNO");
    ASSERT_EQ(anno, 38u);
    EXPECT_EQ(getBE32(bytes, anno + 4), 2u);
    EXPECT_EQ(getBE16(bytes, anno + 8), 0);
    EXPECT_EQ(findChunk(bytes, "SSND"), 48u);

    auto file = openAiff(path);
    EXPECT_EQ(file->getStatus(), 0);
    EXPECT_EQ(file->getHandler()->getDataOffset(), 64);
    EXPECT_EQ(file->getFrameCount(), kFrames);
    EXPECT_EQ(file->getByteOrder(), 1);
    EXPECT_EQ(file->getSampleFormat(), 1);
    EXPECT_DOUBLE_EQ(file->getSampleRate(), 44100.0);
    EXPECT_EQ(readFrames(*file, kFrames), data);
}

TEST(AiffWriting, SliceListBecomesRexChunkAndReadsBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("slices.aif");
    const auto data = bigEndian(encode(signal(kFrames, 1), 16), 2);
    ASSERT_TRUE(writeAiff(path, 16, 1, 44100, data, [](AudioFile& f) {
        auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
        for (int i = 0; i < 10; ++i) {
            auto slice = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
            slice->setFloat("AudioMarkerStart", 100.0 * i, 0);
            slice->setFloat("AudioMarkerEnd", 100.0 * i + 99, 0);
            slice->setFloat("AudioMarkerRefTime", 1536.0 * i, 0);
            list->append(slice);
        }
        f.attributes().setObject("AudioREXSliceList", static_cast<CmObject*>(list.get()), 0);
        f.attributes().setFloat("MusicalTempo", 120.5, 0);
        f.attributes().setInt("MusicalPPQBase", 15360, 1);
    }));
    const auto bytes = readAll(path);
    const size_t appl = findChunk(bytes, "APPL");
    ASSERT_NE(appl, std::string::npos);
    EXPECT_EQ(getBE32(bytes, appl + 4), 1140u);
    EXPECT_EQ(std::string(bytes.begin() + appl + 8, bytes.begin() + appl + 12), "REX ");
    EXPECT_EQ(getBE32(bytes, appl + 12), AIFFFileHandler::kRexMagic);

    auto file = openAiff(path);
    EXPECT_EQ(file->getFrameCount(), kFrames);
    EXPECT_TRUE(file->isReadOnly()); // a loop file is read, never written
    int64_t rex = 0, base = 0;
    double tempo = 0;
    EXPECT_TRUE(file->findIntAttribute("ChunkREX", rex) && rex == 1);
    EXPECT_TRUE(file->findIntAttribute("MusicalPPQBase", base) && base == 15360);
    EXPECT_TRUE(file->findDoubleAttribute("MusicalTempo", tempo) && tempo == 120.5);
    auto* list = castTo<OvMedia::PAttributeList>(file->findObjectAttribute("AudioREXSliceList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 10);
    double start = 0, end = 0, ref = 0;
    ASSERT_TRUE(list->at(7)->findFloat("AudioMarkerStart", start) && list->at(7)->findFloat("AudioMarkerEnd", end) &&
                list->at(7)->findFloat("AudioMarkerRefTime", ref));
    EXPECT_EQ(start, 700);
    EXPECT_EQ(end, 799);
    EXPECT_EQ(ref, 1536.0 * 7);
    EXPECT_EQ(readFrames(*file, kFrames), data);
}

// ---------------------------------------------------------------------------------------------- rewriting

TEST(AiffRewrite, SowtFileKeepsCompressionNameAndSamples)
{
    ScratchFolder folder;
    const std::string path = folder.file("sowt.aifc");
    const auto little = encode(signal(kFrames, 2), 16); // "sowt" samples are little-endian
    // An empty name is shorter than "not compressed": writing that would run into the next chunk.
    const auto original = buildForm("AIFC", {{"COMM", commBody(2, kFrames, 16, 44100, "sowt", "")},
                                             {"ANNO", {'k', 'e', 'e', 'p'}},
                                             {"SSND", ssndBody(little)}});
    writeAll(path, original);
    {
        auto file = openAiff(path);
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getByteOrder(), 0);
        EXPECT_EQ(file->getFrameCount(), kFrames);
        EXPECT_EQ(readFrames(*file, kFrames), little);
        EXPECT_TRUE(file->flushHeader(true));
    }
    EXPECT_EQ(readAll(path), original);
    auto again = openAiff(path);
    EXPECT_EQ(again->getByteOrder(), 0);
    EXPECT_EQ(readFrames(*again, kFrames), little);

    if (haveTool("python3")) {
        // The standard reader hands "sowt" frames back big-endian.
        const std::string out =
            run("python3 -W ignore -c \"import aifc,sys; a=aifc.open(sys.argv[1]); "
                "sys.stdout.buffer.write(a.readframes(a.getnframes()))\" " + path);
        const auto big = bigEndian(little, 2);
        EXPECT_EQ(out, std::string(big.begin(), big.end()));
    }
}

TEST(AiffRewrite, FloatFileKeepsItsSampleSizeAcrossRewrites)
{
    ScratchFolder folder;
    const std::string path = folder.file("float.aif");
    const auto data = bigEndian(encode(signal(64, 1), 32), 4);
    ASSERT_TRUE(writeAiff(path, 32, 1, 96000, data));
    const auto written = readAll(path);
    {
        auto file = openAiff(path);
        EXPECT_EQ(file->getSampleFormat(), 2);
        EXPECT_EQ(file->getSampleSize(), 32);
        EXPECT_TRUE(file->flushHeader(true));
    }
    EXPECT_EQ(readAll(path), written);
}

TEST(AiffRewrite, LoopsMoveTheirMarkersAndKeepNames)
{
    if (!haveTool("python3"))
        GTEST_SKIP() << "python3 is needed";
    ScratchFolder folder;
    const std::string path = folder.file("loops.aif");
    const auto data = bigEndian(encode(signal(kFrames, 1), 16), 2);
    writeAll(path, buildForm("AIFF", {{"COMM", commBody(1, kFrames, 16, 44100)},
                                      {"MARK", markBody({{7, 1}, {8, 2}, {9, 3}, {5, 4}}, 4)},
                                      {"SSND", ssndBody(data)}}));
    {
        auto file = openAiff(path);
        ASSERT_EQ(file->getLoopCount(), 2);
        EXPECT_TRUE(file->setLoop(0, 10, 20));
        EXPECT_TRUE(file->setLoop(1, 300, 400));
        EXPECT_TRUE(file->flushHeader(false));
    }
    const std::string out = run("python3 -W ignore -c \"import aifc,sys; a=aifc.open(sys.argv[1]); "
                                "print(a.getmarkers())\" " + path);
    EXPECT_EQ(out, "[(1, 10, b'm7'), (2, 20, b'm8'), (3, 300, b'm9'), (4, 400, b'm5')]\n");
    auto file = openAiff(path);
    ASSERT_EQ(file->getLoopCount(), 2);
    int64_t start = 0, end = 0;
    ASSERT_TRUE(file->getLoop(1, start, end));
    EXPECT_EQ(start, 300);
    EXPECT_EQ(end, 400);
    EXPECT_EQ(readFrames(*file, kFrames), data);
}

// ---------------------------------------------------------------------------------------------- parsing

TEST(AiffParsing, LoopsFromMarkersAndInstrumentChunk)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> markers;
        bool inst;
        uint16_t s0, s1, r0, r1;
        int32_t loops;
        bool mirrored;
    };
    const std::vector<std::pair<uint16_t, uint32_t>> four = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
    const Case cases[] = {
        {"four markers pair up", four, false, 0, 0, 0, 0, 2, false},
        {"three markers make none", {{1, 10}, {2, 20}, {3, 30}}, false, 0, 0, 0, 0, 0, false},
        {"sustain only", four, true, 1, 2, 0, 0, 1, false},
        {"sustain and release", four, true, 1, 2, 3, 4, 2, false},
        {"same markers mirror", four, true, 1, 2, 1, 2, 1, true},
        {"sustain marker missing", four, true, 1, 9, 3, 4, 0, false},
    };
    ScratchFolder folder;
    const auto data = bigEndian(encode(signal(100, 1), 16), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IffChunk> chunks = {{"COMM", commBody(1, 100, 16, 44100)},
                                        {"MARK", markBody(c.markers, static_cast<uint16_t>(c.markers.size()))}};
        if (c.inst)
            chunks.push_back({"INST", instBody(c.s0, c.s1, c.r0, c.r1)});
        chunks.push_back({"SSND", ssndBody(data)});
        const std::string path = folder.file(std::string("l") + std::to_string(&c - cases) + ".aif");
        writeAll(path, buildForm("AIFF", chunks));
        auto file = openAiff(path);
        EXPECT_EQ(file->getLoopCount(), c.loops);
        EXPECT_EQ(file->hasFileFlag(AudioFile::kLoopMirrored), c.mirrored);
        int64_t start = 0, end = 0;
        if (c.loops > 0) {
            ASSERT_TRUE(file->getLoop(0, start, end));
            EXPECT_EQ(start, 10);
            EXPECT_EQ(end, 20);
        }
    }
}

TEST(AiffParsing, OddChunkWithoutPadByteAndShortData)
{
    ScratchFolder folder;
    const auto data = bigEndian(encode(signal(600, 1), 16), 2);
    // An odd "ANNO" without its pad byte: the byte after it starts the next chunk.
    const std::string odd = folder.file("odd.aif");
    writeAll(odd, buildForm("AIFF", {{"COMM", commBody(1, 600, 16, 22050)},
                                     {"ANNO", {1, 2, 3}, false},
                                     {"SSND", ssndBody(data)}}));
    auto a = openAiff(odd);
    EXPECT_EQ(a->getFrameCount(), 600);
    EXPECT_EQ(a->getHandler()->getDataOffset(), 12 + 26 + 11 + 16);
    EXPECT_EQ(readFrames(*a, 600), data);

    // COMM promises more frames than the file holds: the count follows the data, also on disk.
    const std::string shortFile = folder.file("short.aif");
    writeAll(shortFile, buildForm("AIFF", {{"COMM", commBody(1, 1000, 16, 22050)}, {"SSND", ssndBody(data)}}));
    auto b = openAiff(shortFile);
    EXPECT_EQ(b->getFrameCount(), 600);
    const auto bytes = readAll(shortFile);
    EXPECT_EQ(getBE32(bytes, findChunk(bytes, "COMM") + 10), 600u);
}

// ---------------------------------------------------------------------------------------------- bad input

TEST(AiffBadInput, CutAtEveryOffsetNeverReadsPastTheFile)
{
    ScratchFolder folder;
    const auto data = bigEndian(encode(signal(40, 2), 16), 2);
    std::vector<uint8_t> rex;
    putBE32(rex, aiffID("REX "));
    putBE32(rex, AIFFFileHandler::kRexMagic);
    putBE16(rex, 999);
    putBE32(rex, 0);
    putBE16(rex, 1);
    putBE32(rex, 120000);
    putBE32(rex, 15360);
    rex.resize(1020, 0);
    for (uint32_t v : {0u, 40u, 0u})
        putBE32(rex, v);
    const auto full = buildForm("AIFF", {{"COMM", commBody(2, 40, 16, 44100)},
                                         {"MARK", markBody({{1, 5}, {2, 9}}, 2)},
                                         {"INST", instBody(1, 2, 0, 0)},
                                         {"APPL", rex},
                                         {"SSND", ssndBody(data)}});
    const std::string path = folder.file("cut.aif");
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        writeAll(path, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        auto file = openAiff(path);
        const int64_t frames = file->getFrameCount();
        ASSERT_GE(frames, 0) << "cut at " << cut;
        ASSERT_LE(frames, 40) << "cut at " << cut;
        if (file->getStatus() == 0) {
            const auto back = readFrames(*file, 40);
            ASSERT_EQ(back.size(), static_cast<size_t>(frames) * 4) << "cut at " << cut;
            ASSERT_TRUE(std::equal(back.begin(), back.end(), data.begin())) << "cut at " << cut;
        }
    }
    writeAll(path, full);
    EXPECT_EQ(openAiff(path)->getFrameCount(), 40);
}

TEST(AiffBadInput, UnusableRatesAreRefused)
{
    ScratchFolder folder;
    const auto data = bigEndian(encode(signal(10, 1), 16), 2);
    std::vector<uint8_t> nan = {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> inf = {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> zero(10, 0);
    for (const auto& rate : {zero, inf, nan}) {
        auto comm = commBody(1, 10, 16, 44100);
        std::copy(rate.begin(), rate.end(), comm.begin() + 8);
        const std::string path = folder.file("rate.aif");
        writeAll(path, buildForm("AIFF", {{"COMM", comm}, {"SSND", ssndBody(data)}}));
        auto file = openAiff(path);
        EXPECT_EQ(file->getStatus(), 4);
        EXPECT_FALSE(file->isAvailable());
    }
}

TEST(AiffBadInput, CountsPastTheirChunkReadOnlyWhatFits)
{
    ScratchFolder folder;
    const auto data = bigEndian(encode(signal(50, 1), 16), 2);
    std::vector<uint8_t> rex;
    putBE32(rex, aiffID("REX "));
    putBE32(rex, AIFFFileHandler::kRexMagic);
    putBE16(rex, 999);
    putBE32(rex, 0);
    putBE16(rex, 500); // room for 2 slices only
    putBE32(rex, 120000);
    putBE32(rex, 15360);
    rex.resize(1020 + 24, 0);
    std::vector<uint8_t> shortInst(10, 0);
    const std::string path = folder.file("counts.aif");
    writeAll(path, buildForm("AIFF", {{"COMM", commBody(1, 50, 16, 44100)},
                                      {"MARK", markBody({{1, 5}, {2, 9}}, 60000)},
                                      {"INST", shortInst},
                                      {"APPL", rex},
                                      {"SSND", ssndBody(data)}}));
    auto file = openAiff(path);
    EXPECT_EQ(file->getStatus(), 0);
    EXPECT_EQ(file->getFrameCount(), 50);
    EXPECT_EQ(file->getLoopCount(), 1); // the two markers that fit
    EXPECT_FALSE(file->hasAttribute("ChunkREX"));
    EXPECT_EQ(readFrames(*file, 50), data);
}

} // namespace aifffiles_test
