#include "platform/system.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/folders.h"

namespace platform {

namespace {

struct ShellFolderKey {
    const char* windowsName;
    const char* userDirsKey;   // null: a base directory
};

constexpr ShellFolderKey kShellFolders[] = {
    {"Desktop", "XDG_DESKTOP_DIR"},     {"Personal", "XDG_DOCUMENTS_DIR"},
    {"My Music", "XDG_MUSIC_DIR"},      {"My Pictures", "XDG_PICTURES_DIR"},
    {"My Video", "XDG_VIDEOS_DIR"},     {"Templates", "XDG_TEMPLATES_DIR"},
    {"AppData", nullptr},               {"Local AppData", nullptr},
    {"Cache", nullptr},
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of `key` in the file's shell syntax: KEY="$HOME/Music" or KEY="/absolute"; anything
// else (other variables, relative paths) is not a folder.
bool userDirsValue(std::string_view text, std::string_view key, std::string_view home, std::string& path)
{
    bool found = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.substr(0, key.size()) != key)
            continue;
        line = trimmed(line.substr(key.size()));
        if (line.empty() || line.front() != '=')
            continue;
        line = trimmed(line.substr(1));
        if (line.size() < 2 || line.front() != '"' || line.back() != '"')
            continue;
        line = line.substr(1, line.size() - 2);
        std::string value;
        if (line.substr(0, 5) == "$HOME" && (line.size() == 5 || line[5] == '/')) {
            value = std::string(home) + std::string(line.substr(5));
        } else if (!line.empty() && line.front() == '/') {
            value = std::string(line);
        } else {
            continue;
        }
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        path = value;   // the last line of the key wins, as the shell would have it
        found = true;
    }
    if (!found)
        return false;
    // A folder set to the home folder itself is switched off.
    std::string bareHome(home);
    while (bareHome.size() > 1 && bareHome.back() == '/')
        bareHome.pop_back();
    return !path.empty() && path != bareHome;
}

} // namespace

int32_t windowsVersionClass()
{
    return kWindowsVersionClass;
}

bool userName(std::string& name)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_name)
        return false;
    const size_t length = std::strlen(result->pw_name);
    if (length == 0 || length > kSystemNameLimit)
        return false;
    name.assign(result->pw_name, length);
    return true;
}

bool computerName(std::string& name)
{
    char buffer[kSystemNameLimit + 2] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        return false;
    buffer[sizeof(buffer) - 1] = 0;
    const size_t length = std::strlen(buffer);
    if (length == 0 || length > kSystemNameLimit)
        return false;
    name.assign(buffer, length);
    return true;
}

bool shellFolderFrom(std::string_view userDirs, std::string_view home, std::string_view name, std::string& path)
{
    for (const ShellFolderKey& folder : kShellFolders) {
        if (name != folder.windowsName)
            continue;
        if (!folder.userDirsKey)
            break;
        std::string found;
        if (home.empty() || !userDirsValue(userDirs, folder.userDirsKey, home, found))
            return false;
        path = found;
        return true;
    }
    return false;
}

bool shellFolder(std::string_view name, std::string& path)
{
    std::string found;
    if (name == "AppData")
        found = configHome();
    else if (name == "Local AppData")
        found = dataHome();
    else if (name == "Cache")
        found = cacheHome();
    if (!found.empty()) {
        path = found;
        return true;
    }
    const std::string config = configHome();
    if (config.empty())
        return false;
    std::ifstream file(config + "/user-dirs.dirs", std::ios::binary);
    if (!file)
        return false;
    // The file is a few lines; a huge one is not ours.
    constexpr size_t kLimit = 64 * 1024;
    std::string text(kLimit + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    const size_t got = size_t(file.gcount());
    if (got > kLimit)
        return false;
    text.resize(got);
    return shellFolderFrom(text, homeFolder(), name, path);
}

int32_t lastErrorCode()
{
    return errno;
}

std::string lastErrorText()
{
    const int error = errno;
    char buffer[256] = {};
    // The GNU form may answer a static text instead of filling the buffer.
    const char* text = strerror_r(error, buffer, sizeof(buffer));
    errno = error;
    return text ? std::string(text) : std::string();
}

} // namespace platform
