// The zlib engine, checked against Python's zlib in both directions, and its refusals of bad data
// and failing streams.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/util/pzlibengine.h"

namespace compression_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Words drawn from a small vocabulary: compresses well, but not trivially.
Bytes textData(size_t size, uint32_t seed = 1)
{
    static const char* const words[] = {"tempo ", "marker ", "track ", "audio ",
                                        "event ", "\n",      "mixer ", "part "};
    Bytes bytes;
    uint32_t state = seed;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        for (const char* c = words[(state >> 24) % 8]; *c && bytes.size() < size; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
    }
    return bytes;
}

// Does not compress: the output grows past several 65536-byte blocks.
Bytes noiseData(size_t size, uint32_t seed = 7)
{
    Bytes bytes(size);
    uint32_t state = seed;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state);
    }
    return bytes;
}

Bytes contentOf(const FMemoryStream& stream)
{
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

// Writes the data in pieces of at most `piece` bytes; the bool is every call's answer together.
bool compressInto(FStream& target, const Bytes& data, float level, size_t piece = 10000)
{
    PZlibEngine engine;
    auto compressor = engine.createCompressor();
    if (!compressor || !compressor->open(target, level))
        return false;
    bool ok = true;
    for (size_t at = 0; at < data.size(); at += piece) {
        const size_t n = std::min(piece, data.size() - at);
        ok = compressor->write(data.data() + at, static_cast<int32_t>(n)) && ok;
    }
    return compressor->finish() && ok;
}

Bytes compress(const Bytes& data, float level)
{
    FMemoryStream target;
    EXPECT_TRUE(compressInto(target, data, level));
    return contentOf(target);
}

struct Decompressed {
    bool opened = false;
    Bytes data;
    bool closed = false; // close()'s verdict
    bool readFailed = false; // a read answered -1
    bool readAfterFailure = false; // a later read answered something else
};

Decompressed decompress(const Bytes& compressed, int32_t readSize = 4096)
{
    FMemoryStream source;
    if (!compressed.empty()) {
        EXPECT_EQ(source.write(compressed.data(), static_cast<int64_t>(compressed.size())),
                  static_cast<int64_t>(compressed.size()));
    }
    source.rewind();
    Decompressed result;
    PZlibEngine engine;
    auto decompressor = engine.createDecompressor();
    result.opened = decompressor->open(source);
    if (!result.opened)
        return result;
    Bytes buffer(static_cast<size_t>(readSize));
    for (;;) {
        const int32_t n = decompressor->read(buffer.data(), readSize);
        EXPECT_GE(n, -1);
        EXPECT_LE(n, readSize);
        if (n < 0) {
            result.readFailed = true;
            result.readAfterFailure = decompressor->read(buffer.data(), readSize) != -1;
        }
        if (n <= 0)
            break;
        result.data.insert(result.data.end(), buffer.begin(), buffer.begin() + n);
    }
    result.closed = decompressor->close();
    EXPECT_EQ(result.closed, !result.readFailed) << "close() and read() agree";
    return result;
}

// A scratch folder removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/compression_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~ScratchFolder()
    {
        if (!m_path.empty())
            (void)std::system(("rm -rf '" + m_path + "'").c_str());
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    bool ok() const { return !m_path.empty(); }

    void put(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes get(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the script with the folder as its argument; answers what it printed.
    std::string runPython(const std::string& script) const
    {
        put("script.py", Bytes(script.begin(), script.end()));
        const std::string command = "python3 '" + file("script.py") + "' '" + m_path + "'";
        const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
        std::string output;
        if (!pipe)
            return output;
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), pipe.get())) > 0)
            output.append(chunk, n);
        return output;
    }

private:
    std::string m_path;
};

struct DataCase {
    const char* name;
    Bytes data;
};

std::vector<DataCase> dataCases()
{
    return {
        {"empty", {}},
        {"short", textData(10)},
        {"text", textData(300000)},
        {"noise", noiseData(200000)}, // several full output blocks at every level
    };
}

// A memory stream that records the size of every write and takes at most `limit` bytes in all.
class RecordingStream : public FMemoryStream {
public:
    explicit RecordingStream(int64_t limit = std::numeric_limits<int64_t>::max()) : m_limit(limit) {}
    using FMemoryStream::write;
    int64_t write(const void* buffer, int64_t count) override
    {
        m_writes.push_back(count);
        const int64_t allowed = std::min(count, m_limit - getSize());
        return allowed > 0 ? FMemoryStream::write(buffer, allowed) : 0;
    }
    const std::vector<int64_t>& writes() const { return m_writes; }

private:
    int64_t m_limit;
    std::vector<int64_t> m_writes;
};

} // namespace

TEST(ZlibEngine, IsFoundByItsIdentifier)
{
    runStartupFunctions();
    Orvantide::FUnknown* unknown = createHostClassObject(PZlibEngine::engineID().data());
    ASSERT_NE(unknown, nullptr);
    CmObject* object = nullptr;
    ASSERT_EQ(unknown->queryInterface(CmObject::cmObjectIid, reinterpret_cast<void**>(&object)),
              Orvantide::kResultOk);
    auto* engine = castTo<FCompressionEngine>(object);
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->getClassName(), "FCompressionEngine");
    EXPECT_TRUE(engine->isAvailable());
    FUID id;
    engine->getEngineID(id);
    EXPECT_EQ(id, FUID(0x443752F1, 0x5680439C, 0xAC5CB48A, 0x13A8D6DE));
    EXPECT_NE(engine->createCompressor(), nullptr);
    EXPECT_NE(engine->createDecompressor(), nullptr);
    unknown->release();

    FCompressionEngine base;
    EXPECT_EQ(base.createCompressor(), nullptr);
    EXPECT_EQ(base.createDecompressor(), nullptr);
    FUID untouched(1, 2, 3, 4);
    base.getEngineID(untouched);
    EXPECT_EQ(untouched, FUID(1, 2, 3, 4));
}

TEST(ZlibCompressor, PythonReadsWhatWeWrite)
{
    // The level runs from 0 to 1 and becomes zlib's 0..9, truncated.
    struct Level {
        float level;
        int zlibLevel;
    };
    const Level levels[] = {{0.0f, 0}, {0.1f, 0}, {0.12f, 1}, {0.25f, 2}, {0.5f, 4},
                            {0.7f, 6}, {0.8f, 7}, {0.95f, 8}, {1.0f, 9}};
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    std::string manifest;
    int index = 0;
    for (const auto& data : dataCases()) {
        folder.put(data.name, data.data);
        for (const auto& level : levels) {
            folder.put(std::to_string(index) + ".z", compress(data.data, level.level));
            manifest +=
                std::to_string(index) + " " + data.name + " " + std::to_string(level.zlibLevel) + "\n";
            ++index;
        }
    }
    folder.put("manifest", Bytes(manifest.begin(), manifest.end()));
    const std::string report = folder.runPython(R"(
import sys, zlib
d = sys.argv[1]
for line in open(d + '/manifest'):
    i, name, level = line.split()
    raw = open(d + '/' + name, 'rb').read()
    ours = open(d + '/' + i + '.z', 'rb').read()
    try:
        back = zlib.decompress(ours)
    except zlib.error:
        back = None
    theirs = zlib.compress(raw, int(level))
    print(i, name, level, int(back == raw), int(ours[:2] == theirs[:2]), ours[:2].hex(), theirs[:2].hex(),
          int(ours == theirs), zlib.ZLIB_RUNTIME_VERSION)
)");
    std::istringstream lines(report);
    int seen = 0;
    std::string i, name, level, oursHeader, theirsHeader, version;
    int same = 0, header = 0, identical = 0;
    while (lines >> i >> name >> level >> same >> header >> oursHeader >> theirsHeader >> identical >>
           version) {
        ++seen;
        const std::string what = name + " at zlib level " + level;
        EXPECT_EQ(same, 1) << "Python could not read " << what;
        EXPECT_EQ(header, 1) << what << ": header " << oursHeader << ", Python's " << theirsHeader;
        // The same zlib makes the same bytes, however the input was split; only stored blocks
        // (level 0) follow the pieces the input came in.
        if (version == zlibVersion() && level != "0") {
            EXPECT_EQ(identical, 1) << what;
        }
    }
    EXPECT_EQ(seen, index) << "python3 is needed as the oracle; it said:\n" << report;
}

TEST(ZlibDecompressor, ReadsWhatPythonWrites)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    const auto cases = dataCases();
    for (const auto& data : cases)
        folder.put(data.name, data.data);
    const std::string report = folder.runPython(R"(
import sys, zlib
d = sys.argv[1]
for name in ['empty', 'short', 'text', 'noise']:
    raw = open(d + '/' + name, 'rb').read()
    for level in range(10):
        open('%s/%s.%d.z' % (d, name, level), 'wb').write(zlib.compress(raw, level))
print('done')
)");
    ASSERT_EQ(report, "done\n") << "python3 is needed as the oracle";
    for (const auto& data : cases) {
        for (int level = 0; level < 10; ++level) {
            const Bytes compressed = folder.get(std::string(data.name) + "." + std::to_string(level) + ".z");
            for (const int32_t readSize : {1, 4093, 1 << 20}) {
                if (readSize == 1 && data.data.size() > 20000)
                    continue; // byte by byte only where it stays quick
                const auto result = decompress(compressed, readSize);
                EXPECT_TRUE(result.opened);
                EXPECT_TRUE(result.closed) << data.name << " level " << level << " read " << readSize;
                EXPECT_TRUE(result.data == data.data)
                    << data.name << " level " << level << " read " << readSize;
            }
        }
    }
}

TEST(ZlibCompressor, WritesWholeBlocksThenTheRest)
{
    RecordingStream target;
    ASSERT_TRUE(compressInto(target, noiseData(300000), 0.0f));
    const auto& writes = target.writes();
    ASSERT_GE(writes.size(), 5u); // 300000 stored bytes and their block headers
    for (size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_EQ(writes[i], 65536) << "write " << i;
    EXPECT_GT(writes.back(), 0);
    EXPECT_LT(writes.back(), 65536);
    EXPECT_TRUE(decompress(contentOf(target)).data == noiseData(300000));
}

TEST(ZlibCompressor, EmptyInputMakesAShortValidStream)
{
    const Bytes empty = compress({}, 0.5f);
    EXPECT_GE(empty.size(), 8u); // header, an empty final block, Adler-32
    EXPECT_LE(empty.size(), 16u);
    const auto back = decompress(empty);
    EXPECT_TRUE(back.closed);
    EXPECT_TRUE(back.data.empty());
}

TEST(ZlibCompressor, ReportsATargetThatFallsShort)
{
    const Bytes data = noiseData(200000);
    const int64_t whole = static_cast<int64_t>(compress(data, 0.5f).size());
    // Short in a full block written by write(), in the last block written by finish(), by one byte.
    for (const int64_t limit : {int64_t(0), int64_t(1000), int64_t(65536 + 10), whole - 1}) {
        RecordingStream target(limit);
        PZlibEngine engine;
        auto compressor = engine.createCompressor();
        ASSERT_TRUE(compressor->open(target, 0.5f));
        bool writes = true;
        for (size_t at = 0; at < data.size(); at += 50000)
            writes = compressor->write(data.data() + at, 50000) && writes;
        const bool finished = compressor->finish();
        EXPECT_FALSE(writes && finished) << "limit " << limit;
        EXPECT_FALSE(finished) << "limit " << limit;
        // Once failed, it stays failed.
        EXPECT_FALSE(compressor->write(data.data(), 10)) << "limit " << limit;
    }
    RecordingStream enough(whole);
    EXPECT_TRUE(compressInto(enough, data, 0.5f, 50000));
}

TEST(ZlibCompressor, RefusesLevelsOutsideZeroToOne)
{
    for (const float level : {-0.01f, -1.0f, 1.01f, 20.0f, std::nanf(""), INFINITY, -INFINITY}) {
        FMemoryStream target;
        PZlibEngine engine;
        auto compressor = engine.createCompressor();
        EXPECT_FALSE(compressor->open(target, level)) << level;
        EXPECT_FALSE(compressor->write("abc", 3)) << level;
        EXPECT_FALSE(compressor->finish()) << level;
        EXPECT_EQ(target.getSize(), 0) << level;
    }
}

TEST(ZlibDecompressor, AnswersTheRestThenNothing)
{
    const Bytes data = textData(1000);
    FMemoryStream source;
    ASSERT_TRUE(compressInto(source, data, 1.0f));
    source.rewind();
    PZlibEngine engine;
    auto decompressor = engine.createDecompressor();
    ASSERT_TRUE(decompressor->open(source));
    Bytes buffer(5000);
    EXPECT_EQ(decompressor->read(buffer.data(), 600), 600);
    EXPECT_EQ(decompressor->read(buffer.data() + 600, 4000), 400);
    EXPECT_TRUE(Bytes(buffer.begin(), buffer.begin() + 1000) == data);
    EXPECT_EQ(decompressor->read(buffer.data(), 4000), 0);
    EXPECT_EQ(decompressor->read(buffer.data(), 4000), 0);
    EXPECT_TRUE(decompressor->close());
}

TEST(ZlibDecompressor, RefusesAnEmptySource)
{
    const auto result = decompress({});
    EXPECT_FALSE(result.opened);
}

TEST(ZlibDecompressor, RefusesATruncatedStream)
{
    const Bytes small = compress(textData(3000), 1.0f);
    ASSERT_GT(small.size(), 100u);
    for (size_t cut = 0; cut < small.size(); ++cut) {
        const auto result = decompress(Bytes(small.begin(), small.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_FALSE(result.opened && result.closed) << "cut at " << cut;
        EXPECT_EQ(result.readFailed, result.opened) << "a read reports the cut; cut at " << cut;
        EXPECT_FALSE(result.readAfterFailure) << "cut at " << cut;
    }
    // A stream of several input blocks, cut at block edges, in the data and in the trailer.
    const Bytes large = compress(noiseData(200000), 0.5f);
    for (const size_t cut :
         {size_t(65536), size_t(65537), size_t(131072), large.size() - 4, large.size() - 1}) {
        const auto result =
            decompress(Bytes(large.begin(), large.begin() + static_cast<ptrdiff_t>(cut)), 1 << 20);
        EXPECT_TRUE(result.opened);
        EXPECT_FALSE(result.closed) << "cut at " << cut;
        EXPECT_TRUE(result.readFailed) << "cut at " << cut;
        EXPECT_TRUE(result.data.empty()) << "the call that meets the cut fails; cut at " << cut;
    }
}

TEST(ZlibDecompressor, RefusesACorruptStream)
{
    const Bytes good = compress(textData(3000), 1.0f);
    for (size_t at = 0; at < good.size(); ++at) {
        for (const uint8_t flip : {uint8_t(0xFF), uint8_t(0x01)}) {
            Bytes bad = good;
            bad[at] ^= flip;
            const auto result = decompress(bad);
            EXPECT_FALSE(result.closed) << "byte " << at << " xor " << int(flip);
            EXPECT_EQ(result.readFailed, result.opened) << "byte " << at << " xor " << int(flip);
        }
    }
}

TEST(ZlibDecompressor, RefusesAStreamThatNeedsAPresetDictionary)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string report = folder.runPython(R"(
import sys, zlib
c = zlib.compressobj(9, zdict=b'tempo marker track audio')
open(sys.argv[1] + '/dict.z', 'wb').write(c.compress(b'tempo marker track audio' * 40) + c.flush())
print('done')
)");
    ASSERT_EQ(report, "done\n") << "python3 is needed as the oracle";
    const auto result = decompress(folder.get("dict.z"));
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.data.empty());
    EXPECT_TRUE(result.readFailed);
    EXPECT_FALSE(result.closed);
}

}  // namespace compression_test
