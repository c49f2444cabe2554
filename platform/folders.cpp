#include "platform/folders.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/file.h"

namespace platform {

namespace {

std::string envFolder(const char* name)
{
    const char* value = std::getenv(name);
    // The XDG rules ignore relative values.
    if (value && value[0] == '/')
        return value;
    return std::string();
}

} // namespace

std::string homeFolder()
{
    const std::string home = envFolder("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string configHome()
{
    const std::string folder = envFolder("XDG_CONFIG_HOME");
    return folder.empty() ? joinPath(homeFolder(), ".config") : folder;
}

std::string dataHome()
{
    const std::string folder = envFolder("XDG_DATA_HOME");
    return folder.empty() ? joinPath(homeFolder(), ".local/share") : folder;
}

std::string cacheHome()
{
    const std::string folder = envFolder("XDG_CACHE_HOME");
    return folder.empty() ? joinPath(homeFolder(), ".cache") : folder;
}

std::string tempFolder()
{
    const std::string folder = envFolder("TMPDIR");
    return folder.empty() ? std::string("/tmp") : folder;
}

std::string programPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

std::string programFolder()
{
    return parentFolder(programPath());
}

std::string dataFolder(const std::string& product)
{
    const std::string program = programFolder();
    // A product name is one folder name, never a path of its own.
    if (program.empty() || product.empty() || product == "." || product == ".." ||
        product.find('/') != std::string::npos)
        return std::string();
    const std::string above = parentFolder(program);
    if (above.empty())
        return std::string();
    return joinPath(joinPath(above, "share"), product);
}

} // namespace platform
