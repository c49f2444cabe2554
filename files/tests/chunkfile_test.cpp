#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "files/stream/fbufferedstream.h"
#include "files/stream/fchunkarchive.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace chunkfile_test {

namespace {

// A stored object with a number and some bytes, so that archives have a size worth cutting.
class ChunkTestItem : public CmObject {
    CM_DECLARE_CLASS(ChunkTestItem, CmObject)
public:
    ChunkTestItem() = default;
    ChunkTestItem(int32_t value, std::string text) : m_value(value), m_text(std::move(text)) {}
    ChunkTestItem(const ChunkTestItem&) = default;

    bool writeObject(FObjectArchiveBase& archive) override
    {
        FStream* s = archive.getStream();
        return s->writeInt32(m_value) && s->writeInt32(static_cast<int32_t>(m_text.size())) &&
               s->write(m_text.data(), static_cast<int64_t>(m_text.size())) == static_cast<int64_t>(m_text.size());
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        FStream* s = archive.getStream();
        int32_t size = 0;
        if (!s->readInt32(m_value) || !s->readInt32(size) || size < 0 || size > archive.getBytesLeft())
            return false;
        m_text.assign(static_cast<size_t>(size), '\0');
        return s->read(m_text.data(), size) == size;
    }

    int32_t m_value = 0;
    std::string m_text;
};

CM_REGISTER_CLASS(ChunkTestItem, 1)
CM_REGISTER_PERSISTENT(ChunkTestItem)

template <class T>
Orvantide::IPtr<T> make(T* object)
{
    return Orvantide::IPtr<T>::adopt(object);
}

std::string bytesOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

Orvantide::IPtr<FMemoryStream> streamOf(const std::string& bytes)
{
    auto stream = make(new FMemoryStream);
    EXPECT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    stream->rewind();
    return stream;
}

// A project-like file: "Version", "Arrangement1" and "Pool1".
std::string writeSmallArchive()
{
    auto stream = make(new FMemoryStream);
    auto a = make(new ChunkTestItem(7, "four"));
    auto b = make(new ChunkTestItem(-3, std::string(41, 'q')));
    auto c = make(new ChunkTestItem(100, ""));
    FChunkArchive archive(stream.get());
    EXPECT_TRUE(archive.addObject("Version", a.get()));
    EXPECT_TRUE(archive.addObject("Arrangement1", b.get()));
    EXPECT_TRUE(archive.addObject("Pool1", c.get()));
    EXPECT_TRUE(archive.write(FChunkArchive::kZeph));
    return bytesOf(*stream);
}

void putBE32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

uint32_t getBE32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

bool indexes(const std::string& bytes)
{
    auto stream = streamOf(bytes);
    FChunkArchive archive(stream.get());
    return archive.readIndex(FChunkArchive::kZeph);
}

std::string runPython(const std::string& arguments)
{
    const std::string command = "python3 '" WS_TEST_DATA "/chunkfile.py' " + arguments;
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return output;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(platform::writeFileReplacing(path, bytes.data(), static_cast<int64_t>(bytes.size())));
}

} // namespace

TEST(ChunkFile, EmptyArchiveIsExactlyTheFormHeader)
{
    auto stream = make(new FMemoryStream);
    FChunkArchive archive(stream.get());
    ASSERT_TRUE(archive.write(FChunkArchive::kZeph));
    EXPECT_EQ(bytesOf(*stream), std::string("RIFF\0\0\0\0ZEPH", 12));

    FChunkArchive reader(stream.get());
    EXPECT_TRUE(reader.readIndex(FChunkArchive::kZeph));
    EXPECT_EQ(reader.countEntries(), 0);
}

TEST(ChunkFile, RootChunkHoldsNameAndClassFollowedByArch)
{
    auto stream = make(new FMemoryStream);
    auto item = make(new ChunkTestItem(1, "x"));
    FChunkArchive archive(stream.get());
    ASSERT_TRUE(archive.addObject("Pool1", item.get()));
    ASSERT_TRUE(archive.write(FChunkArchive::kZeph));
    const std::string bytes = bytesOf(*stream);

    EXPECT_EQ(getBE32(bytes, 4), bytes.size() - 12);
    EXPECT_EQ(bytes.substr(12, 4), "ROOT");
    const std::string className = "ChunkTestItem";
    EXPECT_EQ(getBE32(bytes, 16), 8 + 5 + className.size());
    EXPECT_EQ(getBE32(bytes, 20), 5u);
    EXPECT_EQ(bytes.substr(24, 5), "Pool1");
    EXPECT_EQ(getBE32(bytes, 29), className.size());
    EXPECT_EQ(bytes.substr(33, className.size()), className);
    const size_t arch = 33 + className.size();
    EXPECT_EQ(bytes.substr(arch, 4), "ARCH");
    EXPECT_EQ(arch + 8 + getBE32(bytes, arch + 4), bytes.size());
}

TEST(ChunkFile, ReadsObjectsByNameAndAnswersTheSameObjectTwice)
{
    auto stream = streamOf(writeSmallArchive());
    FChunkArchive archive(stream.get());
    ASSERT_TRUE(archive.readIndex(FChunkArchive::kZeph));
    ASSERT_EQ(archive.countEntries(), 3);

    auto first = archive.readObject("Arrangement1");
    auto* item = castTo<ChunkTestItem>(first.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_value, -3);
    EXPECT_EQ(item->m_text, std::string(41, 'q'));
    EXPECT_EQ(archive.readObject("Arrangement1").get(), first.get());

    auto version = archive.readObject("Version");
    ASSERT_NE(castTo<ChunkTestItem>(version.get()), nullptr);
    EXPECT_EQ(castTo<ChunkTestItem>(version.get())->m_text, "four");
    EXPECT_FALSE(archive.readObject("Missing"));
    EXPECT_FALSE(indexes(writeSmallArchive().replace(8, 4, "WAVE")));   // another form type
}

TEST(ChunkFile, NamesFollowTheProgramsDefaultComparison)
{
    auto stream = streamOf(writeSmallArchive());
    FChunkArchive archive(stream.get());
    ASSERT_TRUE(archive.readIndex(FChunkArchive::kZeph));
    const bool saved = Orvantide::String::isCaseSensitiveByDefault();
    Orvantide::String::setCaseSensitiveByDefault(false);
    EXPECT_EQ(archive.findEntry("pool1"), 2);
    Orvantide::String::setCaseSensitiveByDefault(true);
    EXPECT_EQ(archive.findEntry("pool1"), -1);
    Orvantide::String::setCaseSensitiveByDefault(saved);
}

TEST(ChunkFile, AnIndependentParserReadsWhatIsWritten)
{
    TempFolder temp;
    writeFile(temp.file("small.zpr"), writeSmallArchive());
    const std::string listing = runPython("list '" + temp.file("small.zpr") + "'");
    // Each archive: class record, size, the item's 4 + 4 + n bytes.
    EXPECT_NE(listing.find("Version ChunkTestItem"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Arrangement1 ChunkTestItem"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Pool1 ChunkTestItem"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("damaged"), std::string::npos) << listing;
}

TEST(ChunkFile, ReadsFilesWithUnknownAndOddLengthChunks)
{
    TempFolder temp;
    writeFile(temp.file("plain.zpr"), writeSmallArchive());
    runPython("interleave '" + temp.file("plain.zpr") + "' '" + temp.file("mixed.zpr") + "'");
    std::string mixed;
    ASSERT_TRUE(platform::readWholeFile(temp.file("mixed.zpr"), mixed, 1 << 20));
    ASSERT_GT(mixed.size(), writeSmallArchive().size());

    auto stream = streamOf(mixed);
    FChunkArchive archive(stream.get());
    ASSERT_TRUE(archive.readIndex(FChunkArchive::kZeph));
    ASSERT_EQ(archive.countEntries(), 3);
    auto pool = archive.readObject("Pool1");
    ASSERT_NE(castTo<ChunkTestItem>(pool.get()), nullptr);
    EXPECT_EQ(castTo<ChunkTestItem>(pool.get())->m_value, 100);
    auto arrangement = archive.readObject("Arrangement1");
    ASSERT_NE(castTo<ChunkTestItem>(arrangement.get()), nullptr);
    EXPECT_EQ(castTo<ChunkTestItem>(arrangement.get())->m_text.size(), 41u);
}

TEST(ChunkFile, RefusesAFileCutAtAnyOffset)
{
    const std::string good = writeSmallArchive();
    ASSERT_TRUE(indexes(good));
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(indexes(good.substr(0, cut))) << "cut at " << cut;
}

TEST(ChunkFile, RefusesAWriteCutOffBeforeItsFormSize)
{
    // The form size still reads 0 while entries follow: damaged, not an empty project.
    std::string cut = writeSmallArchive();
    putBE32(cut, 4, 0);
    EXPECT_FALSE(indexes(cut));
}

TEST(ChunkFile, RefusesLengthsThatDisagreeWithTheFile)
{
    const std::string good = writeSmallArchive();
    const uint32_t rootLength = getBE32(good, 16);
    const size_t archHeader = 20 + rootLength;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"form size one short", 4, static_cast<uint32_t>(good.size() - 13)},
        {"form size one long", 4, static_cast<uint32_t>(good.size() - 11)},
        {"form size huge", 4, 0xFFFFFFF0u},
        {"root length past the file", 16, 0xFFFFFFF0u},
        {"root length past the chunk's texts", 16, rootLength + 1},
        {"root name length past the chunk", 20, rootLength},
        {"root name length huge", 20, 0xFFFFFFFFu},
        {"root class length past the chunk", 20 + 4 + 7, 0x7FFFFFFFu},
        {"arch header of another kind", archHeader, static_cast<uint32_t>(riffFourCC('J', 'U', 'N', 'K'))},
        {"arch length past the file", archHeader + 4, 0x7FFFFFFFu},
        {"arch length one long", archHeader + 4, getBE32(good, archHeader + 4) + 1},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        putBE32(bad, c.offset, c.value);
        EXPECT_FALSE(indexes(bad)) << c.what;
    }
}

TEST(ChunkFile, ReadsAnObjectOnlyInsideItsArchChunk)
{
    // An archive that claims more bytes than its chunk holds reads no object.
    auto stream = make(new FMemoryStream);
    auto item = make(new ChunkTestItem(5, "abcdef"));
    auto next = make(new ChunkTestItem(6, "ghijkl"));
    {
        FChunkArchive archive(stream.get());
        ASSERT_TRUE(archive.addObject("A", item.get()));
        ASSERT_TRUE(archive.addObject("B", next.get()));
        ASSERT_TRUE(archive.write(FChunkArchive::kZeph));
    }
    std::string bytes = bytesOf(*stream);
    const size_t textLength = bytes.find("abcdef") - 4;
    putBE32(bytes, textLength, 30);   // would run into entry B
    auto damaged = streamOf(bytes);
    FChunkArchive reader(damaged.get());
    ASSERT_TRUE(reader.readIndex(FChunkArchive::kZeph));
    EXPECT_FALSE(reader.readObject("A"));
    auto b = reader.readObject("B");
    ASSERT_NE(castTo<ChunkTestItem>(b.get()), nullptr);
    EXPECT_EQ(castTo<ChunkTestItem>(b.get())->m_text, "ghijkl");
}

TEST(ChunkFile, RefusesAFileOf4GiBOrMore)
{
    TempFolder temp;
    const std::string path = temp.file("huge.zpr");
    writeFile(path, writeSmallArchive());
    {
        platform::File file;
        ASSERT_TRUE(file.open(path, platform::OpenMode::ReadWrite));
        ASSERT_TRUE(file.truncate(int64_t{1} << 32));   // sparse: nothing is written
        ASSERT_TRUE(file.close());
    }
    auto stream = make(new FFileStream);
    ASSERT_TRUE(stream->open(path, platform::OpenMode::Read));
    FChunkArchive archive(stream.get());
    EXPECT_FALSE(archive.readIndex(FChunkArchive::kZeph));
}

TEST(ChunkFile, ReportsAWriteThatFails)
{
    // A lent block cannot grow: the write runs out of room part way.
    char block[40];
    auto stream = make(new FMemoryStream);
    stream->constructOnMemory(block, sizeof block);
    auto item = make(new ChunkTestItem(1, std::string(100, 'z')));
    FChunkArchive archive(stream.get());
    ASSERT_TRUE(archive.addObject("Version", item.get()));
    EXPECT_FALSE(archive.write(FChunkArchive::kZeph));

    FRiffFile riff(stream.get());
    EXPECT_FALSE(riff.endChunk()) << "no chunk open";
}

TEST(ChunkFile, SavingNeverLeavesAHalfWrittenFileOverAGoodOne)
{
    TempFolder temp;
    const std::string target = temp.file("Song.zpr");
    const std::string good = writeSmallArchive();
    writeFile(target, good);
    FNPath path;
    path.setSystemText(target, FPath::kFile);
    FNPath backup;
    backup.setSystemText(temp.file("Song.bak"), FPath::kFile);

    // An object that fails to write itself half way.
    auto item = make(new ChunkTestItem(1, "new"));
    {
        class Failing : public ChunkTestItem {
        public:
            bool writeObject(FObjectArchiveBase& archive) override
            {
                (void)archive.getStream()->writeInt32(1);
                return false;
            }
        };
        auto failing = make(static_cast<ChunkTestItem*>(new Failing));
        auto none = make(new FMemoryStream);
        FChunkArchive archive(none.get());
        ASSERT_TRUE(archive.addObject("Version", item.get()));
        ASSERT_TRUE(archive.addObject("Arrangement1", failing.get()));
        EXPECT_FALSE(archive.saveToFile(path, FChunkArchive::kZeph, &backup));
    }
    std::string after;
    ASSERT_TRUE(platform::readWholeFile(target, after, 1 << 20));
    EXPECT_EQ(after, good);
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listFolder(temp.path(), names));
    EXPECT_EQ(names.size(), 1u) << "no temporary file left behind";

    // A good save keeps the old file as the backup and replaces the target in one step.
    auto none = make(new FMemoryStream);
    FChunkArchive archive(none.get());
    ASSERT_TRUE(archive.addObject("Version", item.get()));
    ASSERT_TRUE(archive.saveToFile(path, FChunkArchive::kZeph, &backup));
    std::string saved;
    ASSERT_TRUE(platform::readWholeFile(temp.file("Song.bak"), saved, 1 << 20));
    EXPECT_EQ(saved, good);
    auto file = make(new FFileStream);
    ASSERT_TRUE(file->open(target, platform::OpenMode::Read));
    FChunkArchive reader(file.get());
    ASSERT_TRUE(reader.readIndex(FChunkArchive::kZeph));
    ASSERT_EQ(reader.countEntries(), 1);
    auto version = reader.readObject("Version");
    ASSERT_NE(castTo<ChunkTestItem>(version.get()), nullptr);
    EXPECT_EQ(castTo<ChunkTestItem>(version.get())->m_text, "new");
}

TEST(ChunkFile, ReadsThroughABufferedFileStream)
{
    TempFolder temp;
    writeFile(temp.file("p.zpr"), writeSmallArchive());
    auto file = make(new FFileStream);
    ASSERT_TRUE(file->open(temp.file("p.zpr"), platform::OpenMode::Read));
    auto buffered = make(new FBufferedStream(file.get(), 65536, false));
    FChunkArchive archive(buffered.get());
    ASSERT_TRUE(archive.readIndex(FChunkArchive::kZeph));
    auto pool = archive.readObject("Pool1");
    ASSERT_NE(castTo<ChunkTestItem>(pool.get()), nullptr);
    EXPECT_EQ(castTo<ChunkTestItem>(pool.get())->m_value, 100);
}

}  // namespace chunkfile_test
