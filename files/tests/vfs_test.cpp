#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/archive/fresourcearchive.h"
#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/fvfilesystem.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "files/tests/scopedtmpdir.h"
#include "platform/tests/tempfolder.h"

namespace vfs_test {

namespace {

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readAll(FFileSystem& fs, const FPath& path)
{
    auto stream = fs.openFile(path, FFileSystem::kInternalRead, nullptr);
    if (!stream)
        return "<none>";
    std::string out;
    char buffer[256];
    int64_t got = 0;
    while ((got = stream->read(buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(got));
    (void)fs.closeStream(*stream);
    return out;
}

std::string text(const FPath& path)
{
    FString s;
    path.getFullPath(s);
    return s.getText();
}

class VfsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::mkdir(m_temp.file("Skins").c_str(), 0755);
        ::mkdir(m_temp.file("Skins/Dark").c_str(), 0755);
        ::mkdir(m_temp.file("Skins/Dark/bitmaps").c_str(), 0755);
        writeBytes(m_temp.file("Skins/Dark/bitmaps/knob.bmp"), "knob");
        writeBytes(m_temp.file("Skins/Dark/skin.xml"), "<skin/>");
        writeBytes(m_temp.file("secret"), "outside");
    }
    FNPath mountFolder() const { return FNPath(m_temp.file("Skins/Dark").c_str(), FPath::kFolder); }

    TempFolder m_temp;
    ScopedTmpDir m_tmpDir{m_temp.path()};
};

} // namespace

TEST_F(VfsTest, MapsVirtualPathsIntoTheMountedFolder)
{
    FVFileSystem vfs(mountFolder(), true);
    ASSERT_TRUE(vfs.isMounted());
    struct Case {
        const char* virtualPath;
        int16_t kind;
        std::string mapped;
    };
    const Case cases[] = {
        {"bitmaps/knob.bmp", FPath::kFile, m_temp.file("Skins/Dark/bitmaps/knob.bmp")},
        {"/bitmaps/knob.bmp", FPath::kFile, m_temp.file("Skins/Dark/bitmaps/knob.bmp")},
        {"bitmaps\\knob.bmp", FPath::kFile, m_temp.file("Skins/Dark/bitmaps/knob.bmp")},
        {"/", FPath::kFolder, m_temp.file("Skins/Dark")},
        {"bitmaps", FPath::kFolder, m_temp.file("Skins/Dark/bitmaps")},
    };
    for (const Case& c : cases) {
        auto mapped = vfs.mapPath(FPath(c.virtualPath, c.kind));
        ASSERT_TRUE(mapped) << c.virtualPath;
        EXPECT_EQ(text(*mapped), c.mapped) << c.virtualPath;
    }
    EXPECT_EQ(readAll(vfs, FPath("bitmaps/knob.bmp", FPath::kFile)), "knob");
}

TEST_F(VfsTest, NeverLeavesTheMountPoint)
{
    FVFileSystem vfs(mountFolder(), false);
    for (const char* escape : {"../../secret", "bitmaps/../../../secret", "./skin.xml", "..\\..\\secret"}) {
        EXPECT_FALSE(vfs.mapPath(FPath(escape, FPath::kFile))) << escape;
        EXPECT_EQ(readAll(vfs, FPath(escape, FPath::kFile)), "<none>") << escape;
        EXPECT_FALSE(vfs.removeFile(FPath(escape, FPath::kFile))) << escape;
    }
    FPath skin("skin.xml", FPath::kFile);
    EXPECT_FALSE(vfs.renameEntry(skin, "../moved.xml"));
    EXPECT_FALSE(vfs.renameEntry(skin, (m_temp.file("moved.xml")).c_str()));
    EXPECT_EQ(::access(m_temp.file("secret").c_str(), F_OK), 0);
    EXPECT_NE(::access(m_temp.file("Skins/moved.xml").c_str(), F_OK), 0);
}

TEST_F(VfsTest, ReadOnlyMountRefusesChanges)
{
    FVFileSystem vfs(mountFolder(), true);
    EXPECT_FALSE(vfs.createFile(FPath("new.txt", FPath::kFile), FFileSystem::kWrite, nullptr));
    EXPECT_FALSE(vfs.removeFile(FPath("skin.xml", FPath::kFile)));
    FPath folder("made", FPath::kFolder);
    EXPECT_FALSE(vfs.createFolder(folder));
    EXPECT_EQ(::access(m_temp.file("Skins/Dark/skin.xml").c_str(), F_OK), 0);
    vfs.setChangesAllowed(true);
    EXPECT_TRUE(vfs.removeFile(FPath("skin.xml", FPath::kFile)));
}

TEST_F(VfsTest, ListingAnswersVirtualPaths)
{
    FVFileSystem vfs(mountFolder(), true);
    auto iterator = vfs.newIterator(FPath("/", FPath::kFolder), 0);
    ASSERT_TRUE(iterator);
    std::set<std::string> seen;
    while (FPath* entry = iterator->next())
        seen.insert(text(*entry) + (entry->isFolder() ? " folder" : ""));
    EXPECT_EQ(seen, (std::set<std::string>{"/bitmaps folder", "/skin.xml"}));
    EXPECT_EQ(vfs.countEntries(FPath("/", FPath::kFolder), false, true, nullptr), 2);
}

TEST_F(VfsTest, UnknownTypeStaysUnmounted)
{
    writeBytes(m_temp.file("thing.xyz"), "nothing");
    FVFileSystem vfs(FNPath(m_temp.file("thing.xyz").c_str(), FPath::kFile), true);
    EXPECT_FALSE(vfs.isMounted());
    EXPECT_FALSE(vfs.fileExists(FPath("/", FPath::kFolder)));
    EXPECT_EQ(readAll(vfs, FPath("a", FPath::kFile)), "<none>");
}

TEST_F(VfsTest, MountsResourceArchivesAndCopiesIntoThem)
{
    FResourceArchive::registerFileType();
    const FNPath archivePath(m_temp.file("pack.orf").c_str(), FPath::kFile);
    {
        FResourceArchive builder(&archivePath);
        ASSERT_TRUE(builder.build(mountFolder(), FResourceArchive::kIncludeSubFolders, nullptr, nullptr));
    }
    writeBytes(m_temp.file("Skins/Dark/skin.xml"), "<skin version='2'/>");
    FVFileSystem folder(mountFolder(), true);
    FVFileSystem archive(archivePath, false);
    ASSERT_TRUE(archive.isMounted());
    EXPECT_EQ(readAll(archive, FPath("bitmaps/knob.bmp", FPath::kFile)), "knob");
    EXPECT_EQ(readAll(archive, FPath("skin.xml", FPath::kFile)), "<skin/>");
    EXPECT_TRUE(FVFileSystem::copyAllEntries(folder, FPath("/", FPath::kFolder), archive, nullptr));
    EXPECT_EQ(readAll(archive, FPath("skin.xml", FPath::kFile)), "<skin version='2'/>");
}

}  // namespace vfs_test
