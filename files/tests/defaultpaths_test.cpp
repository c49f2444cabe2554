#include <gtest/gtest.h>

#include <cstdlib>

#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/fstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "platform/tests/tempfolder.h"

namespace defaultpaths_test {

namespace {

// The stored defaults write under the user's settings folder: keep it private to this program.
const TempFolder& configFolder()
{
    static TempFolder s_folder;
    return s_folder;
}
const bool s_configSet = ::setenv("XDG_CONFIG_HOME", configFolder().path().c_str(), 1) == 0;

std::string fullText(const FNPath& path)
{
    Orvantide::String text;
    EXPECT_TRUE(path.getFullPath(text));
    return text.getText();
}

} // namespace

TEST(DefaultPaths, StoreAndLoadKeepTheLoadingPathsKind)
{
    FNPath stored(FPath::kFile);
    stored.setFullPath("/home/user/Projects/Song.kpr", FPath::kFile);
    stored.storeDefaultPath("Default Path for \".kpr\" Files");

    FNPath folder(FPath::kFolder);
    folder.setAttributeBits(FPath::kHiddenBit);
    ASSERT_TRUE(folder.loadDefaultPath("Default Path for \".kpr\" Files"));
    EXPECT_TRUE(folder.isFolder()) << "the loading path keeps its own kind";
    EXPECT_EQ(folder.getAttributeBits(), FPath::kHiddenBit);
    EXPECT_EQ(fullText(folder).rfind("/home/user/Projects/Song.kpr", 0), 0u) << fullText(folder);
}

TEST(DefaultPaths, NothingStoredLeavesThePathAndEmptyKeysStoreNothing)
{
    FNPath path(FPath::kFile);
    path.setFullPath("/tmp/a.wav", FPath::kFile);
    EXPECT_FALSE(path.loadDefaultPath("Default Path for \".never\" Files"));
    EXPECT_EQ(fullText(path), "/tmp/a.wav");

    path.storeDefaultPath("");
    FDefaults* set = FDefaultPool::global().getDefaults(FNPath::kDefaultPathsSet, 0, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getString(""), nullptr);
    EXPECT_FALSE(path.loadDefaultPath(""));
}

TEST(DefaultPaths, TheGlobalDefaultTravelsWithTheStoredDefaults)
{
    ASSERT_TRUE(s_configSet);
    FDefaultPool& pool = FDefaultPool::global();
    pool.finishLoading();
    FNFileSystem::global().globalDefaultPath().setFullPath("/home/user/Samples/", FPath::kFolder);
    ASSERT_TRUE(pool.save(true)) << "the save hooks store the global default first";
    FDefaults* set = pool.getDefaults(FNPath::kDefaultPathsSet, 0, false);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->getString("Global Default"), nullptr);
    EXPECT_EQ(std::string(set->getString("Global Default")).rfind("/home/user/Samples", 0), 0u);

    FNFileSystem::global().globalDefaultPath().setFullPath("/elsewhere/", FPath::kFolder);
    pool.finishLoading();
    EXPECT_EQ(fullText(FNFileSystem::global().globalDefaultPath()).rfind("/home/user/Samples", 0), 0u);
}

}  // namespace defaultpaths_test
