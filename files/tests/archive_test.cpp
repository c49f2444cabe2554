#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files/archive/fcompressionstream.h"
#include "files/archive/ffilearchivenode.h"
#include "files/archive/fresourcearchive.h"
#include "files/archive/fresourceentry.h"
#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/fnfilesystem.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "foundation/util/pzlibengine.h"
#include "files/tests/scopedtmpdir.h"
#include "platform/tests/tempfolder.h"

namespace archive_test {

namespace {

const std::string kScript = std::string(WS_TEST_DATA) + "/resarchive.py";

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return output;
}

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string readStream(FStream& stream)
{
    std::string out;
    char buffer[4096];
    int64_t got = 0;
    while ((got = stream.read(buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(got));
    return out;
}

FNPath native(const std::string& text, int16_t kind = FPath::kFile)
{
    return FNPath(text.c_str(), kind);
}

// Points the temporary folder (and so every cache folder) into the test's own folder.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { FResourceArchive::registerFileType(); }
    std::string path(const std::string& name) const { return m_temp.file(name); }
    void makeFolder(const std::string& name) const { ::mkdir(path(name).c_str(), 0755); }

    // Builds an archive of a folder; answers the archive file's path.
    std::string buildFrom(const std::string& folder, uint32_t flags, const char* name = "a.orf")
    {
        const FNPath archivePath = native(path(name));
        FResourceArchive archive(&archivePath);
        EXPECT_TRUE(archive.build(native(path(folder), FPath::kFolder), flags, nullptr, nullptr))
            << static_cast<int32_t>(archive.getLastError());
        return path(name);
    }

    std::string readEntry(FFileArchive& archive, const char* inner)
    {
        auto stream = archive.openFile(FPath(inner, FPath::kFile), FFileSystem::kInternalRead, nullptr);
        if (!stream)
            return "<none>";
        std::string content = readStream(*stream);
        (void)archive.closeStream(*stream);
        return content;
    }

    TempFolder m_temp;
    ScopedTmpDir m_tmpDir{m_temp.path()};
};

// A resource file made byte by byte: records, directory and footer, for hostile cases.
struct RawArchive {
    std::string data = FResourceArchive::kHeader;
    std::string directory;
    int32_t count = 0;

    static std::string le32(int32_t v)
    {
        std::string s(4, '\0');
        std::memcpy(s.data(), &v, 4);
        return s;
    }
    void record(int32_t kind, int32_t offset, int32_t size, const std::string& name, int32_t unpacked = 0)
    {
        directory += le32(kind) + le32(offset) + le32(size);
        if (kind & 4)
            directory += le32(unpacked);
        directory += name + std::string(1, '\0');
        ++count;
    }
    std::string bytes(int32_t storedCount = -1, const char* engine = nullptr) const
    {
        std::string out = data + directory;
        const int32_t n = storedCount < 0 ? count : storedCount;
        if (engine) {
            out += std::string(engine, 32);
            out += le32(static_cast<int32_t>(directory.size())) + le32(n) + le32(48) + "ORF2";
        } else
            out += le32(static_cast<int32_t>(directory.size())) + le32(n) + le32(16) + "ORFF";
        return out;
    }
};

} // namespace

// --- format

TEST_F(ArchiveTest, EmptyFolderGivesThe41ByteArchive)
{
    makeFolder("empty");
    const std::string bytes = readBytes(buildFrom("empty", 0));
    const std::string expected = std::string("Orvantide Resource File\r\n") + RawArchive::le32(0) + RawArchive::le32(0) +
                                 RawArchive::le32(16) + "ORFF";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 41u);
}

TEST_F(ArchiveTest, OneFileFolderGivesItsThreeRecords)
{
    makeFolder("src");
    makeFolder("src/sub");
    writeBytes(path("src/sub/ten.txt"), "0123456789");
    const std::string file = buildFrom("src", FResourceArchive::kIncludeSubFolders);
    EXPECT_EQ(run("python3 " + kScript + " decode '" + file + "'"),
              "version 1 engine - count 3\n"
              "1 0 0 0 /sub -\n"
              "2 25 10 10 /sub/ten.txt 30313233343536373839\n"
              "1 0 0 0 .. -\n");
}

TEST_F(ArchiveTest, PythonReadsWhatIsPackedAndEmptyFilesStay)
{
    makeFolder("src");
    makeFolder("src/deep");
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "la la la ";
    writeBytes(path("src/song.txt"), text);
    writeBytes(path("src/empty.bin"), "");
    writeBytes(path("src/deep/noise.bin"), std::string("\x01\x9f\x33\xc8", 4));
    const std::string file = buildFrom("src", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine);

    const std::string decoded = run("python3 " + kScript + " decode '" + file + "'");
    EXPECT_EQ(decoded.find("version 2 engine 443752F15680439CAC5CB48A13A8D6DE count 5\n"), 0u);
    EXPECT_NE(decoded.find("/song.txt " + hex(text)), std::string::npos);
    EXPECT_NE(decoded.find(" 0 0 /empty.bin -\n"), std::string::npos);
    EXPECT_NE(decoded.find("/deep/noise.bin 019f33c8"), std::string::npos);

    const FNPath archivePath = native(file);
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(readEntry(archive, "/song.txt"), text);
    EXPECT_EQ(readEntry(archive, "/deep/noise.bin"), std::string("\x01\x9f\x33\xc8", 4));
    EXPECT_TRUE(archive.fileExists(FPath("/empty.bin", FPath::kFile)));
    EXPECT_EQ(readEntry(archive, "/empty.bin"), "");
}

TEST_F(ArchiveTest, ReadsArchivesOfEveryVersionThatPythonBuilds)
{
    const std::string spec = "/a.txt\t68656c6c6f\n/Folder/b.bin\t000102\tpack\n/Folder/Inner/c\t-\n";
    for (int version = 1; version <= 3; ++version) {
        std::string specForVersion = version == 1 ? "/a.txt\t68656c6c6f\n/Folder/Inner/c\t-\n" : spec;
        writeBytes(path("spec"), specForVersion);
        const std::string file = path("v" + std::to_string(version) + ".orf");
        run("python3 " + kScript + " build '" + file + "' " + std::to_string(version) + " < '" + path("spec") + "'");
        const FNPath archivePath = native(file);
        FResourceArchive archive(&archivePath);
        ASSERT_TRUE(archive.open()) << "version " << version << " error "
                                    << static_cast<int32_t>(archive.getLastError());
        EXPECT_EQ(archive.getVersion(), version);
        EXPECT_EQ(readEntry(archive, "/a.txt"), "hello");
        EXPECT_EQ(readEntry(archive, "/FOLDER/inner/C"), "") << "lookup ignores case";
        if (version > 1) {
            EXPECT_EQ(readEntry(archive, "/Folder/b.bin"), std::string("\0\1\2", 3));
        }
    }
}

TEST_F(ArchiveTest, NameOf255CharactersSurvives)
{
    makeFolder("src");
    const std::string name(255, 'n');
    writeBytes(path("src/" + name), "x");
    const FNPath archivePath = native(buildFrom("src", 0));
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(readEntry(archive, ("/" + name).c_str()), "x");
}

// --- hostile files

TEST_F(ArchiveTest, RefusesEntryNamesThatLeaveTheirFolder)
{
    const char* names[] = {"..", "a\\..\\..\\x", "/etc/x", "C:x", "", "a/b", "."};
    for (const char* name : names) {
        RawArchive raw;
        raw.data += "abc";
        raw.record(2, 25, 3, name);
        writeBytes(path("bad.orf"), raw.bytes());
        const FNPath archivePath = native(path("bad.orf"));
        FResourceArchive archive(&archivePath);
        EXPECT_FALSE(archive.open()) << name;
        EXPECT_TRUE(archive.getLastError() == FResourceArchive::kErrorUnsafeName ||
                    archive.getLastError() == FResourceArchive::kErrorDirectory)
            << name;
        EXPECT_FALSE(archive.getRoot());
    }
}

TEST_F(ArchiveTest, RefusesOffsetsSizesCountsAndEnginesOutsideTheFile)
{
    struct Case {
        const char* what;
        int32_t kind, offset, size, storedCount;
        const char* engine;
        FResourceArchive::Error error;
    };
    const char zeros[33] = {};
    const Case cases[] = {
        {"negative offset", 2, -5, 3, -1, nullptr, FResourceArchive::kErrorDirectory},
        {"offset in the header", 2, 3, 3, -1, nullptr, FResourceArchive::kErrorDirectory},
        {"negative size", 2, 25, -1, -1, nullptr, FResourceArchive::kErrorDirectory},
        {"size past the data", 2, 25, 4, -1, nullptr, FResourceArchive::kErrorDirectory},
        {"offset past the file", 2, 0x7fffff00, 3, -1, nullptr, FResourceArchive::kErrorDirectory},
        {"count far beyond the directory", 2, 25, 3, 1000000, nullptr, FResourceArchive::kErrorDirectory},
        {"negative count", 2, 25, 3, -7 - 1, nullptr, FResourceArchive::kErrorFooter},
        {"unknown kind", 9, 25, 3, -1, nullptr, FResourceArchive::kErrorDirectory},
        {"unknown engine", 2, 25, 3, -1, "0123456789ABCDEF0123456789ABCDEF", FResourceArchive::kErrorEngine},
        {"engine text no identifier", 2, 25, 3, -1, "not an identifier at all........", FResourceArchive::kErrorEngine},
        {"packed without engine", 6, 25, 3, -1, zeros, FResourceArchive::kErrorEngine},
    };
    for (const Case& c : cases) {
        RawArchive raw;
        raw.data += "abc";
        raw.record(c.kind, c.offset, c.size, "f", 3);
        std::string bytes = raw.bytes(c.storedCount == -8 ? -1 : c.storedCount, c.engine);
        if (c.storedCount == -8)   // a negative count written over the footer's count
            bytes.replace(bytes.size() - 12, 4, RawArchive::le32(-8));
        writeBytes(path("bad.orf"), bytes);
        const FNPath archivePath = native(path("bad.orf"));
        FResourceArchive archive(&archivePath);
        EXPECT_FALSE(archive.open()) << c.what;
        EXPECT_EQ(archive.getLastError(), c.error) << c.what;
    }
}

TEST_F(ArchiveTest, RefusesNestingDeeperThan64)
{
    for (int depth : {64, 65}) {
        RawArchive raw;
        for (int i = 0; i < depth; ++i)
            raw.record(1, 0, 0, "d");
        for (int i = 0; i < depth; ++i)
            raw.record(1, 0, 0, "..");
        writeBytes(path("deep.orf"), raw.bytes());
        const FNPath archivePath = native(path("deep.orf"));
        FResourceArchive archive(&archivePath);
        EXPECT_EQ(archive.open(), depth == 64) << depth;
    }
}

TEST_F(ArchiveTest, RefusesTruncatedFiles)
{
    makeFolder("src");
    writeBytes(path("src/f"), "content");
    const std::string good = readBytes(buildFrom("src", 0));
    for (size_t cut = 0; cut < good.size(); ++cut) {
        writeBytes(path("cut.orf"), good.substr(0, cut));
        const FNPath archivePath = native(path("cut.orf"));
        FResourceArchive archive(&archivePath);
        EXPECT_FALSE(archive.open()) << "cut at " << cut;
    }
}

TEST_F(ArchiveTest, PathsWithParentStepsNeverReachTheDisk)
{
    makeFolder("src");
    writeBytes(path("src/f"), "content");
    const FNPath archivePath = native(buildFrom("src", 0));
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    for (const char* inner : {"/../../escaped", "/a/../../../escaped", "../escaped"}) {
        EXPECT_FALSE(archive.createFile(FPath(inner, FPath::kFile), FFileSystem::kWrite, nullptr)) << inner;
        EXPECT_FALSE(archive.redirect(FPath(inner, FPath::kFile), nullptr)) << inner;
    }
    FPath entry("/f", FPath::kFile);
    EXPECT_FALSE(archive.renameEntry(entry, "../escaped"));
    EXPECT_FALSE(archive.renameEntry(entry, "x/y"));
    EXPECT_FALSE(::access(path("escaped").c_str(), F_OK) == 0);
    EXPECT_FALSE(::access((m_temp.path() + "/~Cache/escaped").c_str(), F_OK) == 0);
}

// --- cache folder

TEST_F(ArchiveTest, WritingAnEntryCopiesItToTheCacheAndReadsTheCopy)
{
    makeFolder("src");
    writeBytes(path("src/f.txt"), "original");
    const FNPath archivePath = native(buildFrom("src", 0));
    const std::string before = readBytes(archivePath.getSystemText());
    std::string cache;
    {
        FResourceArchive archive(&archivePath);
        ASSERT_TRUE(archive.open());
        auto stream = archive.openFile(FPath("/F.TXT", FPath::kFile), FFileSystem::kRead | FFileSystem::kWrite, nullptr);
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->seek(0, FEndianStream::kSeekEnd), 8);
        ASSERT_EQ(stream->write("+more", 5), 5);
        ASSERT_TRUE(archive.closeStream(*stream));
        EXPECT_EQ(readEntry(archive, "/f.txt"), "original+more");
        cache = archive.getCacheFolder()->getSystemText();
        EXPECT_EQ(readBytes(cache + "/f.txt"), "original+more");

        EXPECT_TRUE(archive.removeFile(FPath("/f.txt", FPath::kFile)));
        EXPECT_FALSE(archive.fileExists(FPath("/f.txt", FPath::kFile)));
        EXPECT_NE(::access((cache + "/f.txt").c_str(), F_OK), 0);
    }
    EXPECT_NE(::access(cache.c_str(), F_OK), 0) << "the cache goes with the archive";
    EXPECT_EQ(readBytes(archivePath.getSystemText()), before);
}

TEST_F(ArchiveTest, TwoArchivesGetTheirOwnCacheFolders)
{
    makeFolder("src");
    writeBytes(path("src/f"), "x");
    const FNPath archivePath = native(buildFrom("src", 0));
    std::string first;
    std::string second;
    {
        FResourceArchive a(&archivePath);
        FResourceArchive b(&archivePath);
        ASSERT_TRUE(a.open() && b.open());
        first = a.getCacheFolder()->getSystemText();
        second = b.getCacheFolder()->getSystemText();
        EXPECT_NE(first, second);
    }
    EXPECT_NE(::access(first.c_str(), F_OK), 0);
    EXPECT_NE(::access(second.c_str(), F_OK), 0);
}

// --- rewrite

TEST_F(ArchiveTest, RewriteDropsRemovedEntriesAndKeepsTheRest)
{
    makeFolder("src");
    writeBytes(path("src/keep"), "kept");
    writeBytes(path("src/drop"), "dropped");
    writeBytes(path("src/empty"), "");
    const FNPath archivePath = native(buildFrom("src", 0));
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    EXPECT_TRUE(archive.removeFile(FPath("/drop", FPath::kFile)));
    ASSERT_TRUE(archive.rewrite(0, nullptr, nullptr)) << static_cast<int32_t>(archive.getLastError());
    EXPECT_FALSE(archive.fileExists(FPath("/drop", FPath::kFile)));
    EXPECT_EQ(readEntry(archive, "/keep"), "kept");
    EXPECT_TRUE(archive.fileExists(FPath("/empty", FPath::kFile)));
    EXPECT_NE(::access(path("~a.orf").c_str(), F_OK), 0);
}

TEST_F(ArchiveTest, FailedRewriteLeavesTheOriginalByteIdentical)
{
    makeFolder("src");
    writeBytes(path("src/one"), "1111");
    writeBytes(path("src/two"), "2222");
    const FNPath archivePath = native(buildFrom("src", 0));
    const std::string before = readBytes(archivePath.getSystemText());
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    auto missing = Orvantide::IPtr<FNPath>::adopt(new FNPath(native(path("gone"))));
    ASSERT_TRUE(archive.redirect(FPath("/two", FPath::kFile), missing.get()));
    EXPECT_FALSE(archive.rewrite(0, nullptr, nullptr));
    EXPECT_EQ(archive.getLastError(), FResourceArchive::kErrorSource);
    EXPECT_EQ(readBytes(archivePath.getSystemText()), before);
    EXPECT_NE(::access(path("~a.orf").c_str(), F_OK), 0) << "the incomplete copy is removed";
    EXPECT_EQ(readEntry(archive, "/one"), "1111") << "the archive stays usable";
}

namespace {

// Takes a fixed number of bytes, then writes short.
class ShortStream : public FMemoryStream {
public:
    explicit ShortStream(int64_t room) : m_room(room) {}
    int64_t write(const void* buffer, int64_t count) override
    {
        const int64_t n = count < m_room ? count : m_room;
        m_room -= n;
        return n > 0 ? FMemoryStream::write(buffer, n) : 0;
    }
    using FMemoryStream::write;

private:
    int64_t m_room;
};

class StreamArchive : public FResourceArchive {
public:
    explicit StreamArchive(FStream* stream)
    {
        setStream(Orvantide::IPtr<FStream>::share(stream), false);
        setRoot(new FResourceEntry(FResourceEntry::kFolder));
    }
};

} // namespace

TEST_F(ArchiveTest, ShortEntryWriteIsReported)
{
    auto target = Orvantide::IPtr<ShortStream>::adopt(new ShortStream(25 + 100));
    ASSERT_EQ(target->write(FResourceArchive::kHeader, 25), 25);
    StreamArchive archive(target.get());
    auto source = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    const std::string content(1000, 'z');
    ASSERT_EQ(source->write(content.data(), 1000), 1000);
    FResourceEntry entry;
    EXPECT_FALSE(archive.writeEntryData(*source, entry, nullptr));
    EXPECT_EQ(archive.getLastError(), FResourceArchive::kErrorWrite);
}

TEST_F(ArchiveTest, DumpShowsTheTree)
{
    makeFolder("src");
    makeFolder("src/d");
    writeBytes(path("src/d/f"), "12345");
    const FNPath archivePath = native(buildFrom("src", FResourceArchive::kIncludeSubFolders));
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    std::string text;
    archive.dump(text);
    EXPECT_EQ(text, "<root>\n\t<d>\n\t\t\"f\" size = 5 Bytes, offset = 25\n");
}

TEST_F(ArchiveTest, ExtractAllRecreatesTheTree)
{
    makeFolder("src");
    makeFolder("src/d");
    writeBytes(path("src/d/f"), "12345");
    writeBytes(path("src/e"), "");
    const FNPath archivePath = native(buildFrom("src", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.open());
    makeFolder("out");
    ASSERT_TRUE(archive.extractAll(native(path("out"), FPath::kFolder), nullptr));
    EXPECT_EQ(readBytes(path("out/d/f")), "12345");
    EXPECT_EQ(::access(path("out/e").c_str(), F_OK), 0);
}

// A caller that reads an entry to its end without closing sees a damaged one: the read that meets
// a cut or corrupt packed stream fails, the checksum after the data included.
TEST(CompressionStream, TheReadThatMeetsDamageFails)
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += static_cast<char>('a' + (i * 7) % 26);
    auto engine = Orvantide::IPtr<PZlibEngine>::adopt(new PZlibEngine);
    std::string packed;
    {
        FMemoryStream target;
        auto compressor = engine->createCompressor();
        ASSERT_TRUE(compressor->open(target, 1.0f));
        ASSERT_TRUE(compressor->write(data.data(), static_cast<int32_t>(data.size())));
        ASSERT_TRUE(compressor->finish());
        packed.assign(reinterpret_cast<const char*>(target.getData()), static_cast<size_t>(target.getSize()));
    }
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    };
    std::string badChecksum = packed;
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    const Case cases[] = {
        {"whole", packed, true},
        {"cut in the data", packed.substr(0, packed.size() / 2), false},
        {"cut in the checksum", packed.substr(0, packed.size() - 2), false},
        {"bad checksum", badChecksum, false},
    };
    for (const Case& c : cases) {
        for (const int64_t first : {int64_t(5000), int64_t(4000)}) {
            auto source = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
            ASSERT_EQ(source->write(c.bytes.data(), static_cast<int64_t>(c.bytes.size())),
                      static_cast<int64_t>(c.bytes.size()));
            auto stream = Orvantide::IPtr<FCompressionStream>::adopt(
                new FCompressionStream(source.get(), engine.get(), static_cast<int64_t>(data.size())));
            ASSERT_TRUE(stream->start()) << c.what;
            std::string out(data.size(), '\0');
            int64_t got = stream->read(out.data(), first);
            int64_t total = got;
            if (got == first && first < 5000) {
                got = stream->read(out.data() + first, 5000 - first);
                total += got;
            }
            if (c.whole) {
                EXPECT_EQ(total, 5000) << c.what;
                EXPECT_EQ(out, data);
                EXPECT_TRUE(stream->isValid());
            } else {
                EXPECT_EQ(got, 0) << c.what << ", first read " << first;
                EXPECT_FALSE(stream->isValid()) << c.what;
                EXPECT_LT(total, 5000) << c.what;
            }
            EXPECT_EQ(stream->read(out.data(), 1), 0) << c.what;
        }
    }
}

}  // namespace archive_test
