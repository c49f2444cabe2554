#pragma once

#include <string>

// The user's trash after the freedesktop.org rules: $XDG_DATA_HOME/Trash with "files/" holding the
// entries and "info/<name>.trashinfo" recording where each came from and when. Any thread.
namespace platform {

// $XDG_DATA_HOME/Trash (without a trailing slash).
std::string trashFolder();

// Moves a file, folder or link (never what a link points to) into the trash. A name already in the
// trash gets a number ("a.2.txt"). The info file is written before the move and removed again when
// the move fails. Entries on another file system than the trash are refused (no copying). On
// success the name given in the trash is put into trashedName when it is not null.
[[nodiscard]] bool moveToTrash(const std::string& path, std::string* trashedName = nullptr);

// "%"-encodes a path for the info file's "Path=" key (bytes outside the unreserved set and '/').
std::string encodeTrashPath(const std::string& path);

} // namespace platform
