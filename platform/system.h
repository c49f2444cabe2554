#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the program asks of the system about itself: the version class it reports, the user's and
// the computer's names, the user's shell folders and the calling thread's last error. Any thread.
namespace platform {

// The class of Windows version the program reports everywhere: the newest it knows.
constexpr int32_t kWindowsVersionClass = 8;
int32_t windowsVersionClass();

// Names of at most kSystemNameLimit characters; false when the system cannot say or the name is
// longer.
constexpr size_t kSystemNameLimit = 256;
bool userName(std::string& name);
bool computerName(std::string& name);

// A shell folder by its Windows name ("Desktop", "Personal", "My Music", "My Pictures",
// "My Video", "Templates", "AppData", "Local AppData", "Cache") from the XDG user directories
// ($XDG_CONFIG_HOME/user-dirs.dirs) and base directories; false for an unknown name or an empty,
// unset or disabled folder.
bool shellFolder(std::string_view name, std::string& path);
// The same from a user-dirs.dirs text and a home folder.
bool shellFolderFrom(std::string_view userDirs, std::string_view home, std::string_view name, std::string& path);

// The calling thread's last error (errno) and the system's text for it.
int32_t lastErrorCode();
std::string lastErrorText();

} // namespace platform
