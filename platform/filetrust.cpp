#include "platform/filetrust.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool trustedEntry(const std::string& path, bool folder, std::string& why)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = "cannot examine " + path;
        return false;
    }
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        why = (folder ? "not a folder: " : "not a plain file: ") + path;
        return false;
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        why = "belongs to another user: " + path;
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = "writable by other users: " + path;
        return false;
    }
    return true;
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

} // namespace

bool isTrustedCodeFile(const std::string& path, std::string& why)
{
    why.clear();
    if (path.empty() || path[0] != '/') {
        why = "not an absolute path: " + path;
        return false;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        why = "cannot resolve " + path;
        return false;
    }
    // The folder of the name given too: whoever can write there can replace a link.
    return trustedEntry(resolved, false, why) && trustedEntry(parentOf(resolved), true, why) &&
           trustedEntry(parentOf(path), true, why);
}

} // namespace platform
