#include "platform/trash.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace trash_test {

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Points $XDG_DATA_HOME at a fresh folder for the test and restores it afterwards.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("XDG_DATA_HOME", m_folder.file("data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadOld)
            ::setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string trash() const { return m_folder.file("data/Trash"); }

    TempFolder m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

} // namespace

TEST_F(TrashTest, TwoFilesOfOneNameGetTwoEntries)
{
    EXPECT_EQ(platform::trashFolder(), trash());
    ASSERT_EQ(::mkdir(m_folder.file("a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(m_folder.file("b").c_str(), 0700), 0);
    writeText(m_folder.file("a/take.txt"), "first");
    writeText(m_folder.file("b/take.txt"), "second");

    std::string firstName, secondName;
    ASSERT_TRUE(platform::moveToTrash(m_folder.file("a/take.txt"), &firstName));
    ASSERT_TRUE(platform::moveToTrash(m_folder.file("b/take.txt"), &secondName));
    EXPECT_EQ(firstName, "take.txt");
    EXPECT_EQ(secondName, "take.2.txt");
    EXPECT_FALSE(platform::fileExists(m_folder.file("a/take.txt")));
    EXPECT_FALSE(platform::fileExists(m_folder.file("b/take.txt")));
    EXPECT_EQ(readText(trash() + "/files/take.txt"), "first");
    EXPECT_EQ(readText(trash() + "/files/take.2.txt"), "second");

    const std::string info = readText(trash() + "/info/take.2.txt.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + platform::encodeTrashPath(m_folder.file("b/take.txt")) +
                             "\nDeletionDate=",
                         0),
              0u)
        << info;
    // DeletionDate=YYYY-MM-DDThh:mm:ss in local time
    const size_t date = info.find("DeletionDate=") + 13;
    ASSERT_EQ(info.size(), date + 20) << info;
    EXPECT_EQ(info[date + 4], '-');
    EXPECT_EQ(info[date + 10], 'T');
    EXPECT_EQ(info[date + 16], ':');
    EXPECT_EQ(info.back(), '\n');
}

TEST_F(TrashTest, MovesFoldersAndLinksThemselves)
{
    const std::string folder = m_folder.file("songs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    writeText(folder + "/take", "x");
    const std::string link = m_folder.file("link");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);

    ASSERT_TRUE(platform::moveToTrash(link));
    EXPECT_TRUE(platform::fileExists(folder + "/take")) << "the link's target stays";
    ASSERT_TRUE(platform::moveToTrash(folder + "/"));
    EXPECT_EQ(readText(trash() + "/files/songs/take"), "x");
    EXPECT_EQ(
        readText(trash() + "/info/songs.trashinfo").find("Path=" + platform::encodeTrashPath(folder) + "\n"),
        13u);
}

TEST_F(TrashTest, LeavesEntriesWithoutInfoAlone)
{
    // Left by another program: a trashed entry whose info file is gone.
    ASSERT_EQ(::mkdir(m_folder.file("data").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(trash().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((trash() + "/files").c_str(), 0700), 0);
    writeText(trash() + "/files/take", "orphan");
    writeText(m_folder.file("take"), "new");

    std::string name;
    ASSERT_TRUE(platform::moveToTrash(m_folder.file("take"), &name));
    EXPECT_EQ(name, "take.2");
    EXPECT_EQ(readText(trash() + "/files/take"), "orphan");
    EXPECT_EQ(readText(trash() + "/files/take.2"), "new");
    EXPECT_FALSE(platform::fileExists(trash() + "/info/take.trashinfo")) << "the reservation is given back";
}

TEST_F(TrashTest, RefusesWhatItCannotMove)
{
    std::string name = "unchanged";
    EXPECT_FALSE(platform::moveToTrash(m_folder.file("missing"), &name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_FALSE(platform::moveToTrash(""));
    EXPECT_FALSE(platform::moveToTrash("/"));
    EXPECT_FALSE(platform::moveToTrash(m_folder.path() + "/.."));
    // Nothing of the trash itself goes into the trash.
    writeText(m_folder.file("f"), "x");
    ASSERT_TRUE(platform::moveToTrash(m_folder.file("f")));
    EXPECT_FALSE(platform::moveToTrash(trash() + "/files/f"));
    EXPECT_FALSE(platform::moveToTrash(trash()));
    // A failed move leaves no info file behind.
    EXPECT_FALSE(platform::fileExists(trash() + "/info/missing.trashinfo"));
}

TEST(TrashPath, EncodesLikeUrls)
{
    struct Case {
        const char* path;
        const char* encoded;
    };
    const Case cases[] = {
        {"/home/u/a b.txt", "/home/u/a%20b.txt"},
        {"/x/100%/y", "/x/100%25/y"},
        {"/\xC3\xA4", "/%C3%A4"},
        {"/a-b_c.d~e", "/a-b_c.d~e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::encodeTrashPath(c.path), c.encoded) << c.path;
}

}  // namespace trash_test
