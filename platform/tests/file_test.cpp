#include "platform/file.h"

#include <gtest/gtest.h>

#include "platform/tests/tempfolder.h"

namespace file_test {

using namespace platform;

TEST(File, WritesReadsAndSeeks)
{
    TempFolder dir;
    File f;
    ASSERT_TRUE(f.open(dir.file("a"), OpenMode::Create));
    ASSERT_TRUE(f.write("hello world", 11));
    EXPECT_EQ(f.size(), 11);
    EXPECT_EQ(f.seek(6, 0), 6);
    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.readAt(0, buf, 5), 5);
    EXPECT_TRUE(f.truncate(3));
    EXPECT_EQ(f.size(), 3);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(fileSize(dir.file("a")), 3);
}

TEST(File, CreateNewRefusesAnExistingFileAndOpenRefusesFolders)
{
    TempFolder dir;
    File f;
    ASSERT_TRUE(f.open(dir.file("a"), OpenMode::CreateNew));
    ASSERT_TRUE(f.close());
    EXPECT_FALSE(f.open(dir.file("a"), OpenMode::CreateNew));
    EXPECT_FALSE(f.open(dir.path(), OpenMode::Read));
    EXPECT_FALSE(f.open(dir.file("missing"), OpenMode::Read));
    EXPECT_NE(f.lastError(), 0);
}

TEST(File, ReplacingKeepsTheOldFileWhenTheWriteCannotHappen)
{
    TempFolder dir;
    const std::string path = dir.file("settings.xml");
    ASSERT_TRUE(writeFileReplacing(path, "old", 3));
    ASSERT_TRUE(writeFileReplacing(path, "newer", 5));
    std::string contents;
    ASSERT_TRUE(readWholeFile(path, contents, 100));
    EXPECT_EQ(contents, "newer");

    // A folder in the way of the temporary file's rename: the target must stay as it was.
    const std::string blocked = dir.file("blocked");
    ASSERT_TRUE(makeFolders(blocked + "/inner"));
    EXPECT_FALSE(writeFileReplacing(blocked, "x", 1));
    EXPECT_TRUE(folderExists(blocked + "/inner"));

    std::vector<std::string> names;
    ASSERT_TRUE(listFolder(dir.path(), names));
    for (const auto& name : names)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "temporary file left behind: " << name;
}

TEST(File, ReadWholeFileHonoursItsLimit)
{
    TempFolder dir;
    ASSERT_TRUE(writeFileReplacing(dir.file("f"), "0123456789", 10));
    std::string contents;
    EXPECT_FALSE(readWholeFile(dir.file("f"), contents, 9));
    EXPECT_TRUE(readWholeFile(dir.file("f"), contents, 10));
}

TEST(File, PathHelpers)
{
    struct Case { const char* path; const char* parent; };
    const Case cases[] = {{"/a/b/c", "/a/b"}, {"/a", "/"}, {"a", ""}, {"a/b", "a"}};
    for (const auto& c : cases)
        EXPECT_EQ(parentFolder(c.path), c.parent) << c.path;
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(joinPath("", "b"), "b");
}

}  // namespace file_test
