#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/archive/farchivemanager.h"
#include "files/archive/fresourcearchive.h"
#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fstream.h"
#include "files/tests/scopedtmpdir.h"
#include "platform/tests/tempfolder.h"

namespace redirection_test {

namespace {

const char* kId = "00112233445566778899AABBCCDDEEFF";

// A content URL as an FNPath, the way the program hands them to the native file system.
FNPath url(const std::string& inside, int16_t kind = FPath::kFile)
{
    const std::string text = std::string("zyksound://") + kId + inside;
    const size_t cut = text.find_last_of('/');
    FNPath path(kind);
    path.setFolder(text.substr(0, cut + 1).c_str());
    path.setName(text.c_str() + cut + 1);
    path.setKind(kind);
    return path;
}

std::string fullText(const FPath& path)
{
    FString s;
    path.getFullPath(s);
    return s.getText();
}

std::string readAll(FStream& stream)
{
    std::string bytes;
    char block[64];
    for (int64_t got; (got = stream.read(block, sizeof block)) > 0;)
        bytes.append(block, static_cast<size_t>(got));
    return bytes;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A packed archive with Drums/Kick.wav and Drums/Snare.wav, registered under kId; the working
// folder is an empty folder, so that a content URL taken for a relative disk path would show.
class Redirection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::mkdir(m_temp.file("src").c_str(), 0755);
        ::mkdir(m_temp.file("src/Drums").c_str(), 0755);
        ::mkdir(m_temp.file("cwd").c_str(), 0755);
        ::mkdir(m_temp.file("out").c_str(), 0755);
        std::ofstream(m_temp.file("src/Drums/Kick.wav")) << "kick-bytes";
        std::ofstream(m_temp.file("src/Drums/Snare.wav")) << "snare";
        m_archivePath = FNPath(m_temp.file("pack.orf").c_str(), FPath::kFile);
        m_archive = Orvantide::IPtr<FResourceArchive>::adopt(new FResourceArchive(&m_archivePath));
        ASSERT_TRUE(m_archive->build(FNPath(m_temp.file("src").c_str(), FPath::kFolder),
                                     FResourceArchive::kIncludeSubFolders, nullptr, nullptr));
        FUID id;
        ASSERT_TRUE(id.fromString(kId));
        ASSERT_TRUE(FArchiveManager::instance().registerArchive(m_archive.get(), "zyksound", id));
        ASSERT_EQ(::getcwd(m_savedCwd, sizeof m_savedCwd), m_savedCwd);
        ASSERT_EQ(::chdir(m_temp.file("cwd").c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(::chdir(m_savedCwd), 0);
        FArchiveManager::releaseInstance();
    }

    bool workingFolderEmpty() const
    {
        FNFileSystem disk;
        return disk.isFolderEmpty(FNPath(m_temp.file("cwd").c_str(), FPath::kFolder));
    }

    TempFolder m_temp;
    ScopedTmpDir m_tmpDir{m_temp.path()};
    FNPath m_archivePath;
    Orvantide::IPtr<FResourceArchive> m_archive;
    char m_savedCwd[4096] = {};
    FNFileSystem m_fs;
};

} // namespace

TEST_F(Redirection, OpensArchiveEntriesReadOnly)
{
    for (uint32_t mode : {FFileSystem::kInternalRead, FFileSystem::kRead | FFileSystem::kWrite, 0u}) {
        int32_t error = -1;
        auto stream = m_fs.openFile(url("/Drums/Kick.wav"), mode, &error);
        ASSERT_TRUE(stream) << "mode " << mode;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(readAll(*stream), "kick-bytes");
        EXPECT_NE(stream->write("x", 1), 1) << "an archive entry is never written";
        (void)m_fs.closeStream(*stream);
    }
    int32_t error = 0;
    EXPECT_FALSE(m_fs.openFile(url("/Drums/Kick.wav"), FFileSystem::kInternalRead | FFileSystem::kDirect, &error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(m_fs.openFile(url("/Drums/Missing.wav"), FFileSystem::kInternalRead, nullptr));
    auto kick = m_fs.openFile(url("/drums/KICK.wav"), FFileSystem::kInternalRead, nullptr);
    ASSERT_TRUE(kick) << "names inside the archive ignore case";
    EXPECT_EQ(readAll(*kick), "kick-bytes");
}

TEST_F(Redirection, AnswersExistenceSizesAndDatesFromTheArchive)
{
    EXPECT_TRUE(m_fs.fileExists(url("/Drums/Snare.wav")));
    EXPECT_FALSE(m_fs.fileExists(url("/Drums/Clap.wav")));
    EXPECT_EQ(m_fs.getFileSize(url("/Drums/Kick.wav")), 10);
    EXPECT_EQ(m_fs.getFileSize(url("/Drums/Clap.wav")), 0);
    FNPath drums = url("/Drums");
    EXPECT_TRUE(m_fs.folderExists(drums));
    EXPECT_TRUE(drums.isFolder());
    FNPath nowhere = url("/Nowhere");
    EXPECT_FALSE(m_fs.folderExists(nowhere));
    int64_t modified = -1;
    EXPECT_TRUE(m_fs.getFileTimes(url("/Drums/Kick.wav"), &modified, nullptr));
    EXPECT_FALSE(m_fs.getFileTimes(url("/Drums/Clap.wav"), &modified, nullptr));

    // A content URL of no registered archive reaches nothing, and above all not the disk.
    const FNPath stranger(std::string("vorlantise://FFFF/Drums/Kick.wav").c_str(), FPath::kFile);
    EXPECT_FALSE(m_fs.fileExists(stranger));
    EXPECT_FALSE(m_fs.openFile(stranger, FFileSystem::kInternalRead, nullptr));
}

TEST_F(Redirection, IteratesAndCountsAsContentUrls)
{
    auto iterator = m_fs.newIterator(url("/Drums", FPath::kFolder), 1);
    ASSERT_TRUE(iterator);
    std::set<std::string> seen;
    while (FPath* entry = iterator->next())
        seen.insert(fullText(*entry));
    const std::string prefix = std::string("zyksound://") + kId + "/Drums/";
    EXPECT_EQ(seen, (std::set<std::string>{prefix + "Kick.wav", prefix + "Snare.wav"}));

    int64_t total = 0;
    EXPECT_EQ(m_fs.countEntries(url("", FPath::kFolder), true, true, &total), 3);
    EXPECT_EQ(total, 15);
}

TEST_F(Redirection, CopiesOutOfTheArchive)
{
    const FNPath outFolder(m_temp.file("out").c_str(), FPath::kFolder);
    auto copy = m_fs.copyFile(url("/Drums/Kick.wav"), outFolder, nullptr, 0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(fileText(m_temp.file("out/Kick.wav")), "kick-bytes");
    const FNPath named(m_temp.file("out/k2.wav").c_str(), FPath::kFile);
    EXPECT_TRUE(m_fs.copyFile(url("/Drums/Snare.wav"), named, nullptr, FFileSystem::kDirect));
    EXPECT_EQ(fileText(m_temp.file("out/k2.wav")), "snare");
    EXPECT_FALSE(m_fs.copyFile(url("/Drums/Clap.wav"), outFolder, nullptr, 0));
    EXPECT_FALSE(m_fs.copyFile(named, url("/Drums/", FPath::kFolder), nullptr, 0)) << "into an archive";
}

TEST_F(Redirection, RefusesEveryChange)
{
    FNPath kick = url("/Drums/Kick.wav");
    FNPath folder = url("/New", FPath::kFolder);
    const FNPath outside(m_temp.file("out/moved.wav").c_str(), FPath::kFile);
    EXPECT_FALSE(m_fs.createFile(url("/Drums/New.wav"), FFileSystem::kWrite, nullptr));
    EXPECT_FALSE(m_fs.removeFile(kick));
    EXPECT_FALSE(m_fs.renameEntry(kick, "Other.wav"));
    EXPECT_FALSE(m_fs.moveFile(kick, outside, false));
    EXPECT_FALSE(m_fs.createFolder(folder));
    EXPECT_FALSE(m_fs.removeFolder(url("/Drums", FPath::kFolder), true));
    EXPECT_FALSE(m_fs.setWritable(kick, false));
    EXPECT_TRUE(m_fs.fileExists(kick));
    EXPECT_TRUE(workingFolderEmpty()) << "a content URL was taken for a relative disk path";
}

TEST_F(Redirection, OnlyTheGlobalFileSystemReleasesTheRegistry)
{
    {
        FNFileSystem local;
        EXPECT_TRUE(local.fileExists(url("/Drums/Kick.wav")));
    }
    EXPECT_TRUE(FArchiveManager::instance().isRegisteredName(kId));
    EXPECT_TRUE(FNFileSystem::global().fileExists(url("/Drums/Kick.wav")));
}

}  // namespace redirection_test
