#include "platform/trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/folders.h"

namespace platform {

namespace {

// Made 0700, as the trash must be: it holds what the user threw away.
bool makePrivateFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The absolute form of a path without following its last component (that may be a link).
bool absolutePath(const std::string& path, std::string& absolute)
{
    std::string text = path;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return false;
    absolute = resolved;
    if (absolute.back() != '/')
        absolute += '/';
    absolute += name;
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// "name", "name.2", "stem.2.ext" ...: the extension stays last so the entry keeps its type.
std::string numberedName(const std::string& name, int number)
{
    if (number == 1)
        return name;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name + "." + std::to_string(number);
    return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

} // namespace

std::string trashFolder()
{
    return dataHome() + "/Trash";
}

std::string encodeTrashPath(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool moveToTrash(const std::string& path, std::string* trashedName)
{
    std::string absolute;
    struct stat entry {};
    if (!absolutePath(path, absolute) || ::lstat(absolute.c_str(), &entry) != 0)
        return false;
    const std::string trash = trashFolder();
    const std::string filesFolder = trash + "/files";
    const std::string infoFolder = trash + "/info";
    if (!makePrivateFolders(filesFolder) || !makePrivateFolders(infoFolder))
        return false;
    // Refused rather than copied: a copy of a large folder across devices is not a quick delete.
    struct stat trashInfo {};
    if (::stat(filesFolder.c_str(), &trashInfo) != 0 || trashInfo.st_dev != entry.st_dev)
        return false;
    if (absolute.rfind(trash + "/", 0) == 0 || absolute == trash)
        return false;

    const std::string name = absolute.substr(absolute.rfind('/') + 1);
    const std::string record =
        "[Trash Info]\nPath=" + encodeTrashPath(absolute) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int number = 1; number < 100000; ++number) {
        const std::string candidate = numberedName(name, number);
        if (candidate.size() + 10 > NAME_MAX)
            return false;
        // Creating the info file exclusively reserves the name, even against another program.
        const std::string infoPath = infoFolder + "/" + candidate + ".trashinfo";
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeAll(fd, record);
        const bool closed = ::close(fd) == 0;
        const std::string target = filesFolder + "/" + candidate;
        if (!written || !closed) {
            ::unlink(infoPath.c_str());
            return false;
        }
        int error = 0;
        if (renameNoReplace(absolute, target, &error)) {
            if (trashedName)
                *trashedName = candidate;
            return true;
        }
        ::unlink(infoPath.c_str());
        if (error != EEXIST)
            return false;
        // An entry of that name without an info file: leave it alone and try the next name.
    }
    return false;
}

} // namespace platform
