#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>

#include "files/archive/farchivemanager.h"
#include "files/archive/fresourcearchive.h"
#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "foundation/stream/fstream.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"
#include "files/tests/scopedtmpdir.h"
#include "platform/tests/tempfolder.h"

namespace contenturl_test {

namespace {

const char* kId = "0123456789ABCDEF0123456789ABCDEF";

FPath url(const char* text, int16_t kind = FPath::kFile)
{
    FPath path;
    FString s(text);
    const int32_t cut = s.findLastChar('/') > s.findLastChar('\\') ? s.findLastChar('/') : s.findLastChar('\\');
    path.setFolder(FString(text, cut + 1).getText());
    path.setName(text + cut + 1);
    path.setKind(kind);
    return path;
}

std::string text(const FPath& path)
{
    FString s;
    path.getFullPath(s);
    return s.getText();
}

} // namespace

TEST(ContentUrl, ParsesSchemeNameAndInnerPath)
{
    struct Case {
        const char* text;
        bool content;
        const char* scheme;
        const char* name;
        const char* inner;
        bool root;
    };
    const Case cases[] = {
        {"zyksound://0123abcd/Drums/Kick.wav", true, "zyksound", "0123ABCD", "/Drums/Kick.wav", false},
        {"vorlantise:\\\\ABCD\\Loops\\a.wav", true, "vorlantise", "ABCD", "/Loops/a.wav", false},
        {"vorlantise://ABCD", true, "vorlantise", "ABCD", "/", true},
        {"vorlantise://ABCD/", true, "vorlantise", "ABCD", "/", true},
        {"other://ABCD/x", false, "other", "ABCD", nullptr, false},
        {"/Audio/zyksound/x.wav", false, nullptr, nullptr, nullptr, false},
        {"C:/Audio/x.wav", false, nullptr, nullptr, nullptr, false},
        {"zyksound://ABCD/../../etc/passwd", true, "zyksound", "ABCD", nullptr, false},
    };
    for (const Case& c : cases) {
        const FPath path = url(c.text);
        EXPECT_EQ(FArchiveManager::isContentUrl(path), c.content) << c.text;
        FString scheme;
        FString name;
        EXPECT_EQ(FArchiveManager::getScheme(path, scheme), c.scheme != nullptr) << c.text;
        if (c.scheme) {
            EXPECT_STREQ(scheme.getText(), c.scheme) << c.text;
        }
        EXPECT_EQ(FArchiveManager::getArchiveName(path, name), c.name != nullptr) << c.text;
        if (c.name) {
            EXPECT_STREQ(name.getText(), c.name) << c.text;
        }
        auto inner = FArchiveManager::getInnerPath(path);
        EXPECT_EQ(static_cast<bool>(inner), c.inner != nullptr) << c.text;
        if (inner && c.inner) {
            EXPECT_EQ(text(*inner), c.inner) << c.text;
        }
        EXPECT_EQ(FArchiveManager::isArchiveRoot(path), c.root) << c.text;
    }
}

TEST(ContentUrl, RegistryFindsArchivesWhateverTheCase)
{
    FArchiveManager manager;
    FUID id;
    ASSERT_TRUE(id.fromString(kId));
    FFileSystem fileSystem;
    EXPECT_FALSE(manager.registerArchive(nullptr, "zyksound", id));
    EXPECT_FALSE(manager.registerArchive(&fileSystem, "", id));
    EXPECT_FALSE(manager.registerArchive(&fileSystem, "zyksound", FUID()));
    EXPECT_TRUE(manager.registerArchive(&fileSystem, "zyksound", id));
    EXPECT_FALSE(manager.registerArchive(&fileSystem, "vorlantise", id)) << "registered twice";

    EXPECT_TRUE(manager.isRegisteredName("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(manager.isRegisteredUrl("zyksound://0123456789abcdef0123456789abcdef/x.wav"));
    EXPECT_EQ(manager.getFileSystem(url("zyksound://0123456789abcdef0123456789abcdef/x.wav")), &fileSystem);
    EXPECT_EQ(manager.getFileSystem(url("zyksound://FFFF/x.wav")), nullptr);
    auto root = manager.makeRootPath(kId);
    ASSERT_TRUE(root);
    EXPECT_EQ(text(*root), std::string("zyksound://") + kId);
    CmArray roots;
    (void)roots.setOwnership(CmContainer::kOwned);
    manager.listRoots(roots);
    EXPECT_EQ(roots.count(), 1);
}

TEST(ContentUrl, IteratorAnswersContentUrls)
{
    TempFolder temp;
    const ScopedTmpDir tmpDir(temp.path());
    ::mkdir(temp.file("src").c_str(), 0755);
    ::mkdir(temp.file("src/Drums").c_str(), 0755);
    std::ofstream(temp.file("src/Drums/Kick.wav")) << "kick";
    std::ofstream(temp.file("src/Drums/Snare.wav")) << "snare";
    const FNPath archivePath(temp.file("pack.orf").c_str(), FPath::kFile);
    FResourceArchive archive(&archivePath);
    ASSERT_TRUE(archive.build(FNPath(temp.file("src").c_str(), FPath::kFolder), FResourceArchive::kIncludeSubFolders,
                              nullptr, nullptr));
    FArchiveManager manager;
    FUID id;
    ASSERT_TRUE(id.fromString(kId));
    ASSERT_TRUE(manager.registerArchive(&archive, "zyksound", id));

    auto iterator = manager.newIterator(url((std::string("zyksound://") + kId + "/Drums").c_str(), FPath::kFolder));
    ASSERT_TRUE(iterator);
    std::set<std::string> seen;
    while (FPath* entry = iterator->next())
        seen.insert(text(*entry));
    const std::string prefix = std::string("zyksound://") + kId + "/Drums/";
    EXPECT_EQ(seen, (std::set<std::string>{prefix + "Kick.wav", prefix + "Snare.wav"}));

    auto inner = FArchiveManager::getInnerPath(url((prefix + "kick.WAV").c_str()));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(manager.getFileSystem(url((prefix + "kick.WAV").c_str()))->fileExists(*inner));
}

}  // namespace contenturl_test
