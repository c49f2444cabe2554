#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/path/fnpath.h"
#include "files/system/fnfileiterator.h"
#include "files/system/fnfilesystem.h"
#include "files/system/fnfolderwalker.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffilestream.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace filesystem_test {

namespace {

template <class T>
Orvantide::IPtr<T> make(T* object)
{
    return Orvantide::IPtr<T>::adopt(object);
}

FNPath pathOf(const std::string& text, int16_t kind = FPath::kFile)
{
    FNPath path;
    path.setSystemText(text, kind);
    return path;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(platform::writeFileReplacing(path, bytes.data(), static_cast<int64_t>(bytes.size())));
}

std::string contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(platform::readWholeFile(path, bytes, 1 << 24));
    return bytes;
}

std::set<std::string> listNames(FFileIterator& iterator)
{
    std::set<std::string> names;
    while (FPath* entry = iterator.next())
        names.insert(entry->getName().getText());
    return names;
}

// Cancels once the progress passes a value.
class CancellingHook : public UProgressHook {
public:
    explicit CancellingHook(int32_t at) : m_at(at) {}
    void setProgress(int32_t value) override
    {
        UProgressHook::setProgress(value);
        if (value >= m_at && getCancelFlag())
            getCancelFlag()->store(true);
    }
    int32_t m_at;
};

} // namespace

// ---------------------------------------------------------------- file stream

TEST(FileStream, KeepsTheFirstErrorAndReadsZeroAtTheEnd)
{
    TempFolder temp;
    writeFile(temp.file("a"), "12345");
    FNFileSystem fs;
    int32_t error = 0;
    Orvantide::IPtr<FStream> stream = fs.openFile(pathOf(temp.file("a")), FFileSystem::kInternalRead, &error);
    ASSERT_TRUE(stream);
    auto* file = castTo<FFileStream>(stream.get());
    ASSERT_NE(file, nullptr);
    char buffer[10];
    EXPECT_EQ(file->read(buffer, 10), 5);
    EXPECT_EQ(file->read(buffer, 10), 0);
    EXPECT_FALSE(file->hasError());
    EXPECT_EQ(file->isAtEnd(), 1);
    ASSERT_EQ(file->seek(4, FEndianStream::kSeekSet), 4);
    EXPECT_EQ(file->isAtEnd(), 0);

    EXPECT_EQ(file->write("x", 1), 0) << "opened for reading";
    const int first = file->lastError();
    EXPECT_NE(first, 0);
    EXPECT_EQ(file->seek(-10, FEndianStream::kSeekSet), -1);
    EXPECT_EQ(file->lastError(), first) << "a later failure never overwrites the first";
    EXPECT_LT(file->getError(false), 0);
    file->clearError();
    Orvantide::String text;
    file->getErrorText(text);
    EXPECT_STREQ(text.getText(), "No error occurred.");

    EXPECT_FALSE(fs.openFile(pathOf(temp.file("missing")), FFileSystem::kInternalRead, &error));
    EXPECT_EQ(platform::fileErrorCode(error), -2002);
}

TEST(FileStream, SetSizeKeepsThePositionAndReportsFailure)
{
    TempFolder temp;
    FNFileSystem fs;
    Orvantide::IPtr<FStream> stream = fs.createFile(pathOf(temp.file("b")), FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    ASSERT_TRUE(stream);
    auto* file = castTo<FFileStream>(stream.get());
    ASSERT_EQ(file->write("0123456789", 10), 10);
    EXPECT_TRUE(file->setSize(4));
    EXPECT_EQ(file->tell(), 10);
    EXPECT_EQ(file->getSize(), 4);
    EXPECT_FALSE(file->setSize(-1));
    EXPECT_TRUE(file->hasError());
    EXPECT_TRUE(fs.closeStream(*file));
}

TEST(FileStream, ReportsProgressAndCancels)
{
    TempFolder temp;
    writeFile(temp.file("c"), std::string(100, 'c'));
    auto file = make(new FFileStream);
    ASSERT_TRUE(file->open(temp.file("c"), platform::OpenMode::Read));
    auto hook = make(new UProgressHook);
    std::atomic<bool> cancel{false};
    hook->setCancelFlag(&cancel);
    file->setProgressHook(hook.get());
    char buffer[40];
    EXPECT_EQ(file->read(buffer, 40), 40);
    EXPECT_EQ(hook->getProgress(), 40);
    cancel = true;
    EXPECT_EQ(file->read(buffer, 40), -1);
    EXPECT_EQ(file->tell(), 40) << "nothing transferred after the cancel";
}

// ---------------------------------------------------------------- copying

TEST(FileSystem, CopyNeverOverwrites)
{
    TempFolder temp;
    writeFile(temp.file("src"), "new bytes");
    writeFile(temp.file("dst"), "old");
    FNFileSystem fs;
    EXPECT_FALSE(fs.copyFile(pathOf(temp.file("src")), pathOf(temp.file("dst")), nullptr, 0));
    EXPECT_EQ(contents(temp.file("dst")), "old");

    Orvantide::IPtr<FPath> copied = fs.copyFile(pathOf(temp.file("src")), pathOf(temp.file("fresh")), nullptr, 0);
    ASSERT_TRUE(copied);
    EXPECT_EQ(contents(temp.file("fresh")), "new bytes");

    // Into a folder: a file of the source's name inside it, once.
    ASSERT_TRUE(platform::makeFolder(temp.file("into")));
    EXPECT_TRUE(fs.copyFile(pathOf(temp.file("src")), pathOf(temp.file("into"), FPath::kFolder), nullptr, 0));
    EXPECT_EQ(contents(temp.file("into/src")), "new bytes");
    EXPECT_FALSE(fs.copyFile(pathOf(temp.file("src")), pathOf(temp.file("into"), FPath::kFolder), nullptr, 0));
    EXPECT_FALSE(fs.copyFile(pathOf(temp.file("into"), FPath::kFolder), pathOf(temp.file("x")), nullptr, 0));
}

TEST(FileSystem, CancelledCopyRemovesThePartialTarget)
{
    TempFolder temp;
    writeFile(temp.file("big"), std::string(1 << 20, 'b'));
    FNFileSystem fs;
    auto hook = make(new CancellingHook(200000));
    EXPECT_FALSE(fs.copyFile(pathOf(temp.file("big")), pathOf(temp.file("copy")), hook.get(), 0));
    EXPECT_EQ(platform::entryType(temp.file("copy")), platform::EntryType::Missing);
    EXPECT_EQ(hook->getCancelFlag(), nullptr) << "the lent cancel flag is taken back";
    EXPECT_EQ(hook->getDepth(), 0);
    EXPECT_EQ(hook->getText(), "Copying File: big");
}

TEST(FileSystem, CopyProgressScalesPast2GiB)
{
    TempFolder temp;
    const std::string big = temp.file("sparse");
    {
        platform::File file;
        ASSERT_TRUE(file.open(big, platform::OpenMode::Create));
        ASSERT_TRUE(file.truncate(int64_t{3} << 30));   // 3 GiB with no data blocks
        ASSERT_TRUE(file.close());
    }
    FNFileSystem fs;
    auto hook = make(new CancellingHook(1 << 20));   // stop early: the test need not copy 3 GiB
    EXPECT_FALSE(fs.copyFile(pathOf(big), pathOf(temp.file("copy")), hook.get(), 0));
    EXPECT_EQ(hook->getScale(), 2);
    EXPECT_EQ(hook->getMaximum(), static_cast<int32_t>((int64_t{3} << 30) / 2));
    EXPECT_EQ(platform::entryType(temp.file("copy")), platform::EntryType::Missing);
}

// ---------------------------------------------------------------- names and entries

TEST(FileSystem, MakesValidFileNames)
{
    FNFileSystem fs;
    struct Case {
        std::string in;
        char replacement;
        std::string out;
        bool changed;
    };
    const Case cases[] = {
        {"Mix 1", 0, "Mix 1", false},
        {"a\\b*c?d/e:f<g>h|i\"j", 0, "a_b_c_d_e_f_g_h_i_j", true},
        {"x:y", '-', "x-y", true},
        {std::string(300, 'n'), 0, std::string(260, 'n'), true},
    };
    for (const Case& c : cases) {
        Orvantide::String name(c.in.c_str());
        EXPECT_EQ(fs.makeValidFileName(name, c.replacement), c.changed) << c.in;
        EXPECT_EQ(std::string(name.getText()), c.out);
    }
}

TEST(FileSystem, WritesFileSizeTexts)
{
    TempFolder temp;
    FNFileSystem fs;
    struct Case {
        int64_t size;
        int32_t largest;
        const char* text;
    };
    const Case cases[] = {
        {1536, 4, "1.500 KB"},
        {500, 4, "0.500 Bytes"},
        {1536, 1, "1.536 Bytes"},
        {3 * 1024 * 1024 + 1, 2, "3072.001 KB"},
        {int64_t{5} << 30, 4, "5.000 GB"},
    };
    for (const Case& c : cases) {
        platform::File file;
        ASSERT_TRUE(file.open(temp.file("s"), platform::OpenMode::Create));
        ASSERT_TRUE(file.truncate(c.size));
        ASSERT_TRUE(file.close());
        Orvantide::String text;
        EXPECT_TRUE(fs.getFileSizeText(pathOf(temp.file("s")), text, c.largest));
        EXPECT_STREQ(text.getText(), c.text) << c.size;
    }
    writeFile(temp.file("empty"), "");
    Orvantide::String text;
    EXPECT_FALSE(fs.getFileSizeText(pathOf(temp.file("empty")), text, 4));
}

TEST(FileSystem, RenamesAndMovesWithoutReplacing)
{
    TempFolder temp;
    writeFile(temp.file("one"), "1");
    writeFile(temp.file("two"), "2");
    FNFileSystem fs;
    FNPath one = pathOf(temp.file("one"));
    EXPECT_FALSE(fs.renameEntry(one, "two"));
    EXPECT_EQ(contents(temp.file("two")), "2");
    ASSERT_TRUE(fs.renameEntry(one, "three"));
    EXPECT_EQ(one.getSystemText(), temp.file("three"));
    EXPECT_EQ(contents(temp.file("three")), "1");

    FNPath three = pathOf(temp.file("three"));
    EXPECT_FALSE(fs.moveFile(three, pathOf(temp.file("two")), true));
    ASSERT_TRUE(fs.moveFile(three, pathOf(temp.file("four")), true));
    EXPECT_EQ(three.getSystemText(), temp.file("four"));
    EXPECT_FALSE(fs.fileExists(pathOf(temp.file("three"))));
}

TEST(FileSystem, CreatesFoldersWithTheirParents)
{
    TempFolder temp;
    FNFileSystem fs;
    FNPath deep = pathOf(temp.file("a/b/c"), FPath::kFolder);
    ASSERT_TRUE(fs.createFolder(deep));
    FNPath check = pathOf(temp.file("a/b/c"));
    EXPECT_TRUE(fs.folderExists(check));
    EXPECT_TRUE(check.isFolder());
    FNPath file = pathOf(temp.file("x/y/file.txt"));
    ASSERT_TRUE(fs.createFolder(file));   // a file path makes its folder
    EXPECT_EQ(platform::entryType(temp.file("x/y")), platform::EntryType::Folder);
    EXPECT_EQ(platform::entryType(temp.file("x/y/file.txt")), platform::EntryType::Missing);
}

TEST(FileSystem, RecursiveRemoveNeverFollowsALink)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolders(temp.file("keep/inner")));
    writeFile(temp.file("keep/inner/precious"), "p");
    ASSERT_TRUE(platform::makeFolders(temp.file("gone/sub")));
    writeFile(temp.file("gone/sub/f"), "f");
    ASSERT_EQ(::symlink(temp.file("keep").c_str(), temp.file("gone/link").c_str()), 0);
    ASSERT_EQ(::symlink(temp.file("keep/inner/precious").c_str(), temp.file("gone/sub/filelink").c_str()), 0);

    FNFileSystem fs;
    EXPECT_TRUE(fs.removeFolder(pathOf(temp.file("gone"), FPath::kFolder), true));
    EXPECT_EQ(platform::entryType(temp.file("gone")), platform::EntryType::Missing);
    EXPECT_EQ(contents(temp.file("keep/inner/precious")), "p");

    // A link given as the folder itself is refused rather than walked.
    ASSERT_EQ(::symlink(temp.file("keep").c_str(), temp.file("alias").c_str()), 0);
    EXPECT_FALSE(fs.removeFolder(pathOf(temp.file("alias"), FPath::kFolder), true));
    EXPECT_EQ(contents(temp.file("keep/inner/precious")), "p");
}

// ---------------------------------------------------------------- iteration

TEST(FileIterator, ListsEntriesAsTheyStand)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolder(temp.file("README")));
    writeFile(temp.file("ReadMe.txt"), "");
    writeFile(temp.file("README.TXT"), "");
    writeFile(temp.file("Song.LNK"), "");
    writeFile(temp.file(".hidden"), "");
    ASSERT_EQ(::symlink(temp.file("README").c_str(), temp.file("link").c_str()), 0);

    FNFileIterator iterator(pathOf(temp.path(), FPath::kFolder), 0);
    std::set<std::string> names;
    while (FPath* entry = iterator.next()) {
        const std::string name = entry->getName().getText();
        names.insert(name);
        if (name == "README") {
            EXPECT_TRUE(entry->isFolder());
        }
        if (name == "Song.LNK" || name == "link") {
            EXPECT_TRUE(entry->isShortcut()) << name;
        }
        if (name == "ReadMe.txt") {
            EXPECT_TRUE(entry->isFile());
        }
        EXPECT_EQ(entry->isVisible(), name != ".hidden") << name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"README", "ReadMe.txt", "README.TXT", "Song.LNK", ".hidden", "link"}));

    // A copy continues at the same place with a listing of its own.
    iterator.reset();
    ASSERT_NE(iterator.next(), nullptr);
    auto copy = make(static_cast<FNFileIterator*>(iterator.clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(listNames(*copy), listNames(iterator));

    FNFileIterator missing(pathOf(temp.file("nothing"), FPath::kFolder), 0);
    EXPECT_EQ(missing.current(), nullptr);
}

// Every name the system lists is reached again as itself: no conversion folds two names into one.
TEST(FileIterator, EveryListedNameReachesItsOwnFile)
{
    TempFolder temp;
    const std::vector<std::string> names = {
        "\xE6\x97\xA5\xE6\x9C\xAC.txt", // Japanese
        "??.txt",                       // what a conversion to the code page would make of it
        "Caf\xC3\xA9.txt",              // accented, inside the code page
        "Caf\xE9.txt",                  // the same name in code-page bytes: no UTF-8
        "bad\xFF\xFE.txt",              // no UTF-8 at all
        "back\\slash.txt",              // a backslash is a character of the name here
    };
    for (const std::string& name : names)
        writeFile(temp.file(name), "content of " + name);

    FNFileSystem fs;
    std::vector<FNPath> listed;
    FNFileIterator iterator(pathOf(temp.path(), FPath::kFolder), 0);
    while (FPath* entry = iterator.next())
        listed.push_back(*castTo<FNPath>(entry));
    std::set<std::string> seen;
    for (const FNPath& entry : listed)
        seen.insert(entry.getName().getText());
    ASSERT_EQ(seen, std::set<std::string>(names.begin(), names.end()));

    for (FNPath& entry : listed) {
        const std::string name = entry.getName().getText();
        EXPECT_EQ(entry.getSystemText(), temp.file(name));
        Orvantide::IPtr<FStream> stream = fs.openFile(entry, FFileSystem::kRead, nullptr);
        ASSERT_TRUE(stream) << name;
        char buffer[64] = {};
        const int64_t got = stream->read(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(got < 0 ? 0 : got)), "content of " + name);
        stream = {};
        ASSERT_TRUE(fs.renameEntry(entry, (name + ".moved").c_str())) << name;
        EXPECT_EQ(contents(temp.file(name + ".moved")), "content of " + name);
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::string name = listed[i].getName().getText();
        ASSERT_TRUE(fs.removeFile(listed[i])) << name;
        EXPECT_EQ(platform::entryType(temp.file(name)), platform::EntryType::Missing) << name;
        for (size_t j = i + 1; j < listed.size(); ++j) {
            const std::string other = listed[j].getName().getText();
            EXPECT_EQ(platform::entryType(temp.file(other)), platform::EntryType::File) << other << " after " << name;
        }
    }
}

TEST(FileSystem, CountsEntries)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolders(temp.file("a/b")));
    writeFile(temp.file("top"), "1234");
    writeFile(temp.file("a/mid"), "12");
    writeFile(temp.file("a/b/low"), "1");
    ASSERT_EQ(::symlink(temp.file("a").c_str(), temp.file("a/b/loop").c_str()), 0);
    FNFileSystem fs;
    const FNPath root = pathOf(temp.path(), FPath::kFolder);
    int64_t total = 0;
    EXPECT_EQ(fs.countEntries(root, false, true, &total), 4) << "files and the link, at every depth";
    EXPECT_EQ(total, 7);
    EXPECT_EQ(fs.countEntries(root, true, true, nullptr), 6);
    EXPECT_EQ(fs.countEntries(root, true, false, nullptr), 2);
}

TEST(FolderWalker, EntersNeitherHiddenFoldersNorLinksNorSystemTrees)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolders(temp.file("music/.cache")));
    writeFile(temp.file("music/.cache/inside"), "");
    ASSERT_TRUE(platform::makeFolders(temp.file("music/take")));
    writeFile(temp.file("music/take/one.wav"), "");
    ASSERT_EQ(::symlink(temp.path().c_str(), temp.file("music/up").c_str()), 0);
    ASSERT_EQ(::symlink("/proc", temp.file("music/proc").c_str()), 0);

    const FNPath root = pathOf(temp.file("music"), FPath::kFolder);
    FNFolderWalker walker(&root);
    std::set<std::string> seen;
    while (FNPath* entry = walker.next())
        seen.insert(entry->getSystemText().substr(temp.path().size()));
    EXPECT_EQ(seen, (std::set<std::string>{"/music/.cache", "/music/take", "/music/take/one.wav", "/music/up",
                                           "/music/proc"}));

    walker.reset();
    int32_t again = 0;
    while (walker.next())
        ++again;
    EXPECT_EQ(again, 5);

    EXPECT_TRUE(FNFolderWalker::isSystemFolder("/proc"));
    EXPECT_TRUE(FNFolderWalker::isSystemFolder("/sys/kernel"));
    EXPECT_FALSE(FNFolderWalker::isSystemFolder("/devices"));
    const FNPath proc = pathOf("/proc", FPath::kFolder);
    FNFolderWalker none(&proc);
    EXPECT_EQ(none.next(), nullptr);
}

TEST(FileSystem, TreeOperations)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolders(temp.file("src/a/b")));
    ASSERT_TRUE(platform::makeFolders(temp.file("src/c")));
    writeFile(temp.file("src/a/file"), "f");
    FNFileSystem fs;
    const FNPath src = pathOf(temp.file("src"), FPath::kFolder);

    ASSERT_TRUE(fs.mirrorFolderTree(src, pathOf(temp.file("mirror"), FPath::kFolder)));
    EXPECT_EQ(platform::entryType(temp.file("mirror/a/b")), platform::EntryType::Folder);
    EXPECT_EQ(platform::entryType(temp.file("mirror/c")), platform::EntryType::Folder);
    EXPECT_EQ(platform::entryType(temp.file("mirror/a/file")), platform::EntryType::Missing);

    ASSERT_TRUE(platform::makeFolder(temp.file("copy")));
    EXPECT_TRUE(fs.copyFolderContents(src, pathOf(temp.file("copy"), FPath::kFolder), -1));
    EXPECT_EQ(contents(temp.file("copy/a/file")), "f");
    EXPECT_FALSE(fs.copyFolderContents(src, pathOf(temp.file("copy"), FPath::kFolder), -1))
        << "a file that is already there is not overwritten, and that is reported";

    // A copy into its own subfolder ends.
    EXPECT_TRUE(fs.copyFolderContents(src, pathOf(temp.file("src/c"), FPath::kFolder), -1));

    CmArray results(0, 10);
    results.setOwnership(CmContainer::kOwned);
    EXPECT_TRUE(fs.findFiles("file", pathOf(temp.path(), FPath::kFolder), results));
    EXPECT_EQ(results.count(), 3);   // src/a/file, copy/a/file, src/c/a/file

    FNPath emptyRoot = pathOf(temp.file("mirror"), FPath::kFolder);
    EXPECT_TRUE(fs.removeEmptyFolders(emptyRoot));
    EXPECT_EQ(platform::entryType(temp.file("mirror/a")), platform::EntryType::Missing);
    EXPECT_EQ(platform::entryType(temp.file("mirror")), platform::EntryType::Folder);
    EXPECT_TRUE(fs.isFolderEmpty(emptyRoot));
    EXPECT_FALSE(fs.removeEmptyFolders(src));
    EXPECT_EQ(platform::entryType(temp.file("src/a")), platform::EntryType::Folder);
}

TEST(FileSystem, AnnouncesStreamsOpenedForWritingWhenClosed)
{
    class Recording : public FNFileSystem {
    public:
        void notifyChange(int32_t kind, const FPath& path, const FPath*) override
        {
            m_kinds.push_back(kind);
            m_names.push_back(path.getName().getText());
        }
        std::vector<int32_t> m_kinds;
        std::vector<std::string> m_names;
    };
    TempFolder temp;
    writeFile(temp.file("shared"), "s");
    auto fs = make(new Recording);
    Orvantide::IPtr<FStream> reading = fs->openFile(pathOf(temp.file("shared")), FFileSystem::kInternalRead, nullptr);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(fs->closeStream(*reading));
    EXPECT_TRUE(fs->m_kinds.empty());

    // Read access with shared writing counts as written.
    Orvantide::IPtr<FStream> shared = fs->openFile(pathOf(temp.file("shared")), 0x09, nullptr);
    ASSERT_TRUE(shared);
    shared->flush();
    EXPECT_FALSE(castTo<FFileStream>(shared.get())->hasError());
    EXPECT_TRUE(fs->closeStream(*shared));
    ASSERT_EQ(fs->m_kinds.size(), 1u);
    EXPECT_EQ(fs->m_kinds[0], FFileSystem::kChangeWritten);
    EXPECT_EQ(fs->m_names[0], "shared");

    EXPECT_TRUE(fs->removeFile(pathOf(temp.file("shared"))));
    EXPECT_EQ(fs->m_kinds.back(), FFileSystem::kChangeRemoved);
}

}  // namespace filesystem_test
