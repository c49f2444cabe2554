#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "files/path/fnpath.h"
#include "files/system/fnpathmapper.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace pathmapper_test {

namespace {

std::string full(const FPath& path)
{
    FString text;
    path.getFullPath(text);
    return text.getText();
}

} // namespace

TEST(PathMapper, LearnsThePrefixThatChanged)
{
    struct Case {
        const char* oldFolder;
        const char* newFolder;
        const char* oldPrefix;
        const char* newPrefix;
        const char* path;
        const char* mapped;
    };
    const Case cases[] = {
        // stored Windows paths lose their drives: "D:\A\X" is "/A/X"
        {"D:\\A\\X", "/B/A/X", "", "/B", "D:\\A\\X\\k.wav", "/B/A/X/k.wav"},
        {"/data/A/X", "/mnt/B/A/X", "/data", "/mnt/B", "/data/A/X/k.wav", "/mnt/B/A/X/k.wav"},
        {"/old/Song", "/new/Song", "/old", "/new", "/OLD/Song/Audio/t.wav", "/new/Song/Audio/t.wav"},
        {"/B/A/X", "/A/X", "/B", "", "/B/A/X/sub/k.wav", "/A/X/sub/k.wav"},
    };
    for (const Case& c : cases) {
        const FNPathMapper mapper(FNPath(c.oldFolder, FPath::kFolder), FNPath(c.newFolder, FPath::kFolder));
        ASSERT_TRUE(mapper.hasMapping()) << c.oldFolder;
        EXPECT_STREQ(mapper.getOldPrefix().getText(), c.oldPrefix) << c.oldFolder;
        EXPECT_STREQ(mapper.getNewPrefix().getText(), c.newPrefix) << c.oldFolder;
        const Orvantide::IPtr<FNPath> mapped = mapper.mapPath(FNPath(c.path, FPath::kFile));
        ASSERT_TRUE(mapped) << c.path;
        EXPECT_EQ(full(*mapped), c.mapped);
        EXPECT_TRUE(mapped->isFile());
    }
}

TEST(PathMapper, NoMappingForFoldersDifferingOnlyInCase)
{
    const FNPathMapper mapper(FNPath("/Data/Song/a.wav", FPath::kFile), FNPath("/data/song/a.wav", FPath::kFile));
    EXPECT_FALSE(mapper.hasMapping());
    EXPECT_FALSE(mapper.mapPath(FNPath("/Data/Song/b.wav", FPath::kFile)));
    ASSERT_EQ(mapper.countSearchFolders(), 1);
    EXPECT_EQ(full(*mapper.getSearchFolder(0)), "/data/song");
}

TEST(PathMapper, ShortOrForeignPathsDoNotMap)
{
    const FNPathMapper mapper(FNPath("/data/A/X", FPath::kFolder), FNPath("/mnt/B/A/X", FPath::kFolder));
    EXPECT_FALSE(mapper.mapPath(FNPath("/da", FPath::kFile)));
    EXPECT_FALSE(mapper.mapPath(FNPath("/other/A/X/k.wav", FPath::kFile)));
    EXPECT_FALSE(mapper.mapPath(FNPath("k.wav", FPath::kFile))); // no folder
}

TEST(PathMapper, FindsTheFirstCandidateThatExists)
{
    TempFolder temp;
    const std::string moved = temp.file("new/Song/Audio");
    const std::string other = temp.file("elsewhere/Audio");
    ASSERT_TRUE(platform::makeFolders(moved));
    ASSERT_TRUE(platform::makeFolders(other));
    std::ofstream(moved + "/a.wav") << "a";
    std::ofstream(other + "/b.wav") << "b";
    std::ofstream(temp.file("elsewhere/c.wav")) << "c";

    FNPathMapper mapper(FNPath((temp.path() + "/old/Song/Audio/a.wav").c_str(), FPath::kFile),
                        FNPath((moved + "/a.wav").c_str(), FPath::kFile));
    mapper.addSearchFolder(FNPath(other.c_str(), FPath::kFolder));
    mapper.addSearchFolder(FNPath(temp.file("elsewhere").c_str(), FPath::kFolder));

    const std::string oldAudio = temp.path() + "/old/Song/Audio/";
    const Orvantide::IPtr<FNPath> a = mapper.findPath(FNPath((oldAudio + "a.wav").c_str(), FPath::kFile), false);
    ASSERT_TRUE(a);
    EXPECT_EQ(full(*a), moved + "/a.wav");
    // b.wav is not where the mapping says; the search folder named like its old folder has it.
    const Orvantide::IPtr<FNPath> b = mapper.findPath(FNPath((oldAudio + "b.wav").c_str(), FPath::kFile), false);
    ASSERT_TRUE(b);
    EXPECT_EQ(full(*b), other + "/b.wav");
    // c.wav lies in a folder of another name: found only with anyParent.
    EXPECT_FALSE(mapper.findPath(FNPath((oldAudio + "c.wav").c_str(), FPath::kFile), false));
    const Orvantide::IPtr<FNPath> c = mapper.findPath(FNPath((oldAudio + "c.wav").c_str(), FPath::kFile), true);
    ASSERT_TRUE(c);
    EXPECT_EQ(full(*c), temp.file("elsewhere/c.wav"));
    EXPECT_FALSE(mapper.findPath(FNPath((oldAudio + "none.wav").c_str(), FPath::kFile), true));

    const FNPathMapper copy(mapper);
    EXPECT_EQ(copy.countSearchFolders(), 3);
    EXPECT_TRUE(copy.findPath(FNPath((oldAudio + "b.wav").c_str(), FPath::kFile), false));
}

TEST(PathMapper, CollectsSubfoldersFourLevelsDown)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolders(temp.file("root/l1/l2/l3/l4/l5")));
    ASSERT_TRUE(platform::makeFolders(temp.file("root/side")));
    std::ofstream(temp.file("root/file.wav")) << "x";
    FNPathMapper mapper(FNPath(temp.file("root").c_str(), FPath::kFolder));
    ASSERT_TRUE(mapper.collectSubfolders(nullptr));
    // root, side, l1 .. l4; l5 is five levels down.
    EXPECT_EQ(mapper.countSearchFolders(), 6);
    for (int32_t i = 0; i < mapper.countSearchFolders(); ++i)
        EXPECT_EQ(full(*mapper.getSearchFolder(i)).find("/l5"), std::string::npos);
    ASSERT_TRUE(mapper.collectSubfolders(nullptr)); // nothing twice
    EXPECT_EQ(mapper.countSearchFolders(), 6);
    const FNPath missing(temp.file("missing").c_str(), FPath::kFolder);
    EXPECT_FALSE(mapper.collectSubfolders(&missing));
}

}  // namespace pathmapper_test
