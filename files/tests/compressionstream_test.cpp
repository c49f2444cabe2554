#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/archive/fcompressionstream.h"
#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstreamcounter.h"
#include "foundation/util/pzlibengine.h"
#include "platform/tests/tempfolder.h"

namespace compressionstream_test {

using Orvantide::IPtr;
using Bytes = std::vector<uint8_t>;

Bytes randomBytes(size_t size, uint32_t seed, int32_t alphabet = 256)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
    return bytes;
}

IPtr<FMemoryStream> memoryOf(const Bytes& bytes)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (!bytes.empty()) {
        EXPECT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    }
    stream->rewind();
    return stream;
}

Bytes contentOf(FMemoryStream& stream)
{
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

struct Zlib {
    IPtr<PZlibEngine> engine = IPtr<PZlibEngine>::adopt(new PZlibEngine);

    Bytes pack(const Bytes& data, float level = 0.6f) const
    {
        auto target = IPtr<FMemoryStream>::adopt(new FMemoryStream);
        FCompressionStream packer(target.get(), engine.get());
        EXPECT_TRUE(packer.beginCompression(level));
        if (!data.empty()) {
            EXPECT_EQ(packer.write(data.data(), static_cast<int64_t>(data.size())), static_cast<int64_t>(data.size()));
        }
        EXPECT_EQ(packer.tell(), static_cast<int64_t>(data.size()));
        EXPECT_TRUE(packer.endCompression());
        return contentOf(*target);
    }

    // What a stream told the size (or none) reads, and whether it stayed valid.
    Bytes unpack(const Bytes& packed, int64_t expectedSize, bool* valid = nullptr) const
    {
        auto source = memoryOf(packed);
        FCompressionStream unpacker(source.get(), engine.get());
        Bytes out;
        if (unpacker.beginDecompression(expectedSize)) {
            uint8_t block[5000];
            for (int64_t got; (got = unpacker.read(block, sizeof block)) > 0;)
                out.insert(out.end(), block, block + got);
        }
        if (valid)
            *valid = unpacker.isValid();
        return out;
    }
};

TEST(CompressionStream, RoundTripsRandomData)
{
    Zlib zlib;
    const size_t sizes[] = {0, 1, 4999, 65536, 200000};
    const float levels[] = {0.0f, 0.5f, 1.0f};
    for (size_t size : sizes) {
        for (float level : levels) {
            const Bytes data = randomBytes(size, static_cast<uint32_t>(size), size % 2 ? 256 : 7);
            const Bytes packed = zlib.pack(data, level);
            bool valid = false;
            EXPECT_EQ(zlib.unpack(packed, static_cast<int64_t>(size), &valid), data) << size << " at " << level;
            EXPECT_EQ(zlib.unpack(packed, FCompressionStream::kUnknownSize, &valid), data) << size;
            EXPECT_TRUE(valid) << size;
        }
    }
}

TEST(CompressionStream, RefusesDamagedOrShortData)
{
    Zlib zlib;
    const Bytes data = randomBytes(30000, 3, 16);
    const Bytes packed = zlib.pack(data);
    for (size_t cut = 0; cut < packed.size(); cut += 1 + cut / 8) {
        const Bytes shortened(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
        bool valid = true;
        (void)zlib.unpack(shortened, FCompressionStream::kUnknownSize, &valid);
        EXPECT_FALSE(valid) << "cut at " << cut;
        auto source = memoryOf(shortened);
        FMemoryStream sink;
        EXPECT_FALSE(decompressStream(*source, sink, zlib.engine.get(), nullptr, 1000)) << "cut at " << cut;
    }
    Bytes damaged = packed;
    damaged[damaged.size() / 2] ^= 0x55;
    bool valid = true;
    (void)zlib.unpack(damaged, FCompressionStream::kUnknownSize, &valid);
    EXPECT_FALSE(valid);
    // A size told larger than the data hold is found out, not padded.
    EXPECT_TRUE(zlib.unpack(packed, 30001, &valid).size() < 30001u);
    EXPECT_FALSE(valid);
}

TEST(CompressionStream, SeeksByUnpacking)
{
    Zlib zlib;
    const Bytes data = randomBytes(100000, 9);
    auto source = memoryOf(zlib.pack(data));
    FCompressionStream stream(source.get(), zlib.engine.get());
    ASSERT_TRUE(stream.beginDecompression(static_cast<int64_t>(data.size())));
    uint8_t five[5];
    ASSERT_EQ(stream.read(five, 5), 5);
    EXPECT_EQ(stream.seek(10, FStream::kSeekCurrent), 15);
    uint8_t byte = 0;
    ASSERT_EQ(stream.read(&byte, 1), 1);
    EXPECT_EQ(byte, data[15]);
    // Backwards starts again where the packed data began, and lands on the target.
    EXPECT_EQ(stream.seek(3, FStream::kSeekSet), 3);
    ASSERT_EQ(stream.read(&byte, 1), 1);
    EXPECT_EQ(byte, data[3]);
    EXPECT_EQ(stream.seek(-1, FStream::kSeekEnd), 99999);
    ASSERT_EQ(stream.read(&byte, 1), 1);
    EXPECT_EQ(byte, data.back());
    EXPECT_EQ(stream.seek(1, FStream::kSeekEnd), -1);
    EXPECT_EQ(stream.seek(0, 7), -1);
}

TEST(CompressionStream, UnpacksFromTheSourcesCurrentPosition)
{
    Zlib zlib;
    const Bytes data = randomBytes(2000, 4);
    Bytes file = {'H', 'E', 'A', 'D'};
    const Bytes packed = zlib.pack(data);
    file.insert(file.end(), packed.begin(), packed.end());
    auto source = memoryOf(file);
    ASSERT_EQ(source->seek(4, FStream::kSeekSet), 4);
    FCompressionStream stream(source.get(), zlib.engine.get());
    ASSERT_TRUE(stream.beginDecompression(FCompressionStream::kUnknownSize));
    Bytes out(3000);
    ASSERT_EQ(stream.read(out.data(), 3000), 2000);
    out.resize(2000);
    EXPECT_EQ(out, data);
    stream.rewind();
    uint8_t first = 0;
    ASSERT_EQ(stream.read(&first, 1), 1);
    EXPECT_EQ(first, data[0]);
}

TEST(CompressionStream, ClonesStartInNeitherDirection)
{
    Zlib zlib;
    auto target = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    auto stream = IPtr<FCompressionStream>::adopt(new FCompressionStream(target.get(), zlib.engine.get()));
    ASSERT_TRUE(stream->beginCompression(1.0f));
    auto copy = IPtr<CmObject>::adopt(stream->clone());
    auto* clone = castTo<FCompressionStream>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->isValid());
    EXPECT_EQ(clone->write("x", 1), 0);
    EXPECT_EQ(clone->getSource(), target.get());
    stream = nullptr; // finishes the packed data
    copy = nullptr;
    EXPECT_TRUE(zlib.unpack(contentOf(*target), FCompressionStream::kUnknownSize).empty());
}

// A hook that asks to stop once it has seen the given progress.
class StoppingHook : public UProgressHook {
public:
    explicit StoppingHook(int32_t stopAt) : m_stopAt(stopAt) { setCancelFlag(&m_cancel); }
    void setProgress(int32_t value) override
    {
        UProgressHook::setProgress(value);
        reports.push_back(value);
        if (m_stopAt >= 0 && value >= m_stopAt)
            m_cancel = true;
    }
    std::vector<int32_t> reports;

private:
    std::atomic<bool> m_cancel{false};
    int32_t m_stopAt;
};

TEST(CompressionStream, CopiesWholeStreamsWithProgressAndCancellation)
{
    Zlib zlib;
    const Bytes data = randomBytes(200000, 5, 50);
    auto source = memoryOf(data);
    FMemoryStream packed;
    StoppingHook progress(-1);
    progress.setScale(1000);
    ASSERT_TRUE(compressStream(*source, packed, zlib.engine.get(), 0.7f, &progress));
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), 200);

    auto packedSource = memoryOf(contentOf(packed));
    FMemoryStream unpacked;
    StoppingHook unpackProgress(-1);
    ASSERT_TRUE(decompressStream(*packedSource, unpacked, zlib.engine.get(), &unpackProgress, 0));
    EXPECT_EQ(contentOf(unpacked), data);
    EXPECT_EQ(unpackProgress.reports.back(), 200000);

    // Cancelled after the first block: false, and what was written is still a whole packed stream.
    source->rewind();
    FMemoryStream partial;
    StoppingHook stopper(1);
    EXPECT_FALSE(compressStream(*source, partial, zlib.engine.get(), 0.7f, &stopper));
    EXPECT_EQ(stopper.reports.size(), 1u);
    bool valid = false;
    EXPECT_EQ(zlib.unpack(contentOf(partial), FCompressionStream::kUnknownSize, &valid),
              Bytes(data.begin(), data.begin() + 65536));
    EXPECT_TRUE(valid);

    packedSource->rewind();
    FMemoryStream cut;
    StoppingHook unpackStopper(1);
    EXPECT_FALSE(decompressStream(*packedSource, cut, zlib.engine.get(), &unpackStopper, 4096));
    EXPECT_EQ(cut.getSize(), 4096);
}

TEST(CompressionStream, EstimatesRatioFromOneSample)
{
    Zlib zlib;
    struct Case { Bytes data; float low, high; };
    const Case cases[] = {
        {Bytes(), 1.0f, 1.0f},
        {Bytes(100000, 0), 0.0f, 0.05f},
        {randomBytes(100000, 6), 0.95f, 1.1f},
    };
    for (const auto& c : cases) {
        auto source = memoryOf(c.data);
        const float ratio = estimateCompressionRatio(*source, zlib.engine.get(), 1.0f);
        EXPECT_GE(ratio, c.low) << c.data.size();
        EXPECT_LE(ratio, c.high) << c.data.size();
        EXPECT_EQ(source->tell(), std::min<int64_t>(static_cast<int64_t>(c.data.size()), 8192));
    }
}

// An engine that is registered but not of the compressing kind.
class OtherKindEngine : public FCompressionEngine {
public:
    int32_t getEngineType() const override { return 2; }
    CmObject* clone() const override { return new OtherKindEngine; }
};

CmObject* makeOtherKindEngine(CmObject*, FComponentDescription*)
{
    return new OtherKindEngine;
}

TEST(CompressionStream, DefaultEngineIsTheFirstCompressingOne)
{
    FComponentRegistry registry;
    EXPECT_FALSE(findDefaultCompressionEngine(&registry));
    (void)registry.registerClass(FCompressionEngine::kCategory, "Other", FComponentDescription::kManyInstances,
                                 &makeOtherKindEngine, nullptr);
    EXPECT_FALSE(findDefaultCompressionEngine(&registry));
    ASSERT_TRUE(PZlibEngine::registerIn(registry));
    ASSERT_TRUE(PZlibEngine::registerIn(registry)); // once only
    EXPECT_EQ(registry.countInCategory(FCompressionEngine::kCategory), 2);
    auto engine = findDefaultCompressionEngine(&registry);
    ASSERT_TRUE(engine);
    FUID id;
    engine->getEngineID(id);
    EXPECT_TRUE(id == PZlibEngine::engineID());

    // Without any engine a stream cannot start either way.
    auto target = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    FCompressionStream none(target.get(), static_cast<FCompressionEngine*>(nullptr));
    if (!none.getEngine()) {
        EXPECT_FALSE(none.beginCompression(0.5f));
        EXPECT_FALSE(none.beginDecompression(-1));
    }
    auto unknown = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    FCompressionStream byId(unknown.get(), FUID(1, 2, 3, 4));
    EXPECT_EQ(byId.getEngine(), nullptr);
    EXPECT_FALSE(byId.beginCompression(0.5f));

    // What the program's start registers: the zlib engine, by identifier and as the default.
    ASSERT_TRUE(PZlibEngine::registerIn(FComponentRegistry::global()));
    FCompressionStream zlibById(unknown.get(), PZlibEngine::engineID());
    ASSERT_NE(zlibById.getEngine(), nullptr);
    EXPECT_TRUE(zlibById.beginCompression(0.5f));
    FCompressionStream byDefault(unknown.get(), static_cast<FCompressionEngine*>(nullptr));
    EXPECT_NE(byDefault.getEngine(), nullptr);
}

TEST(DecompressedCopy, CopiesOnlyWhatTheDataHold)
{
    Zlib zlib;
    const Bytes data = randomBytes(70000, 8, 20);
    const Bytes packed = zlib.pack(data);
    struct Case { int64_t told; bool copied; int64_t size; };
    const Case cases[] = {
        {70000, true, 70000},
        {1000, true, 1000},
        {70001, false, 0},                // claims more than the data hold
        {int64_t{1} << 40, false, 0},     // never allocated up front
        {FCompressionStream::kUnknownSize, false, 0},
    };
    for (const auto& c : cases) {
        auto source = memoryOf(packed);
        auto stream = IPtr<FCompressionStream>::adopt(new FCompressionStream(source.get(), zlib.engine.get()));
        ASSERT_TRUE(stream->beginDecompression(c.told));
        FDecompressedCopy copy(*stream);
        EXPECT_EQ(copy.isCopied(), c.copied) << c.told;
        if (c.copied) {
            auto& memory = static_cast<FMemoryStream&>(copy.getStream());
            EXPECT_EQ(contentOf(memory), Bytes(data.begin(), data.begin() + c.size)) << c.told;
        } else {
            EXPECT_EQ(&copy.getStream(), stream.get()) << c.told;
        }
    }
    auto plain = memoryOf(data);
    FDecompressedCopy same(*plain);
    EXPECT_EQ(&same.getStream(), plain.get());
}

TEST(CompressionStream, InteroperatesWithPythonZlib)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    Zlib zlib;
    TempFolder temp;
    const Bytes data = randomBytes(150000, 11, 30);
    const std::string ours = temp.file("ours.z"), theirs = temp.file("theirs.z");
    {
        const Bytes packed = zlib.pack(data, 1.0f);
        std::ofstream(ours, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                    static_cast<std::streamsize>(packed.size()));
    }
    // Python unpacks ours and packs the bytes reversed; we unpack that.
    const std::string command = "/usr/bin/python3 -c \"import zlib,sys; d=zlib.decompress(open(sys.argv[1],'rb').read()); "
                                "open(sys.argv[2],'wb').write(zlib.compress(d[::-1], 6))\" '" +
                                ours + "' '" + theirs + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(theirs, std::ios::binary);
    const Bytes fromPython((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool valid = false;
    EXPECT_EQ(zlib.unpack(fromPython, FCompressionStream::kUnknownSize, &valid), Bytes(data.rbegin(), data.rend()));
    EXPECT_TRUE(valid);
}

TEST(StreamCounter, CountsSeeksAndResets)
{
    FStreamCounter counter;
    char bytes[10] = {};
    EXPECT_EQ(counter.write(bytes, 10), 10);
    EXPECT_EQ(counter.seek(4, FStream::kSeekSet), 4);
    EXPECT_EQ(counter.write(bytes, 2), 2);
    EXPECT_EQ(counter.getSize(), 10);
    EXPECT_EQ(counter.tell(), 6);
    struct Case { int64_t offset; int32_t mode; int64_t position; int64_t size; };
    const Case cases[] = {
        {-5, FStream::kSeekSet, 0, 10},
        {25, FStream::kSeekSet, 25, 25},      // a seek past the end raises the size
        {-3, FStream::kSeekCurrent, 22, 25},
        {-2, FStream::kSeekEnd, 23, 25},
        {1, 5, -1, 25},                        // no such mode
    };
    for (const auto& c : cases) {
        EXPECT_EQ(counter.seek(c.offset, c.mode), c.position) << c.offset << " mode " << c.mode;
        EXPECT_EQ(counter.getSize(), c.size) << c.offset;
    }
    FStreamCounter copy(counter);
    EXPECT_EQ(copy.getSize(), 25);
    EXPECT_EQ(copy.tell(), 23);
    ASSERT_EQ(counter.seek(int64_t{1} << 32 | 7, FStream::kSeekSet), (int64_t{1} << 32) + 7);
    EXPECT_EQ(counter.getSize32(), 7);
    counter.reset();
    EXPECT_EQ(counter.getSize(), 0);
    EXPECT_EQ(counter.tell(), 0);
    char out = 0;
    EXPECT_EQ(counter.read(&out, 1), 0);
    int32_t got = -1;
    EXPECT_NE(counter.ibStream()->read(&out, 1, &got), Orvantide::kResultOk);
}

} // namespace compressionstream_test
