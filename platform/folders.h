#pragma once

#include <string>

// Where the program finds its own files and keeps the user's, after the XDG base directories.
namespace platform {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string configHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string dataHome();
// $XDG_CACHE_HOME, else $HOME/.cache.
std::string cacheHome();
// $TMPDIR, else /tmp.
std::string tempFolder();
std::string homeFolder();
// The folder holding the running program, from /proc/self/exe.
std::string programFolder();
std::string programPath();
// The program's installed data folder: share/<product> beside the folder holding the program
// (bin/../share/<product>); empty when the program's folder is unknown or the product names none.
std::string dataFolder(const std::string& product);

} // namespace platform
