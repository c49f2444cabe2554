#include "platform/system.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace system_test {

using namespace platform;

TEST(SystemQueries, ShellFoldersFromTheUserDirectories)
{
    const char* userDirs = "# written by xdg-user-dirs-update\n"
                           "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                           "XDG_DOCUMENTS_DIR=\"$HOME/Documents/\"\n"
                           "XDG_MUSIC_DIR=\"/media/music\"\n"
                           "XDG_PICTURES_DIR=\"$HOME/\"\n"
                           "XDG_VIDEOS_DIR=\"$(rm -rf ~)/Videos\"\n"
                           "XDG_TEMPLATES_DIR=relative/Templates\n"
                           "XDG_DESKTOP_DIRX=\"/wrong\"\n"
                           "  XDG_MUSIC_DIR = \"$HOME/Music\"\r\n";
    struct Row {
        const char* name;
        bool found;
        const char* path;
    };
    const Row rows[] = {
        {"Desktop", true, "/home/ada/Desktop"},
        {"Personal", true, "/home/ada/Documents"},
        {"My Music", true, "/home/ada/Music"},   // the last line wins
        {"My Pictures", false, ""},              // the home folder itself: switched off
        {"My Video", false, ""},                 // no shell expansion
        {"Templates", false, ""},                // neither quoted nor absolute
        {"Downloads", false, ""},                // not a name we know
        {"desktop", false, ""},
    };
    for (const Row& row : rows) {
        std::string path = "untouched";
        EXPECT_EQ(shellFolderFrom(userDirs, "/home/ada", row.name, path), row.found) << row.name;
        EXPECT_EQ(path, row.found ? row.path : "untouched") << row.name;
    }
    std::string path;
    EXPECT_FALSE(shellFolderFrom(userDirs, "", "Desktop", path));
    EXPECT_FALSE(shellFolderFrom("", "/home/ada", "Desktop", path));
}

TEST(SystemQueries, BaseDirectoriesAnswerWithoutTheFile)
{
    std::string path;
    ASSERT_TRUE(shellFolder("AppData", path));
    EXPECT_FALSE(path.empty());
    EXPECT_FALSE(shellFolder("No Such Folder", path));
}

TEST(SystemQueries, NamesVersionAndLastError)
{
    EXPECT_EQ(windowsVersionClass(), 8);
    std::string host;
    ASSERT_TRUE(computerName(host));
    char expected[300] = {};
    ASSERT_EQ(gethostname(expected, sizeof(expected) - 1), 0);
    EXPECT_EQ(host, expected);
    if (const passwd* entry = getpwuid(getuid())) {
        const std::string account = entry->pw_name;
        std::string user;
        ASSERT_TRUE(userName(user));
        EXPECT_EQ(user, account);
    }
    errno = ENOENT;
    EXPECT_EQ(lastErrorCode(), ENOENT);
    EXPECT_FALSE(lastErrorText().empty());
    EXPECT_EQ(errno, ENOENT);
}

} // namespace system_test
