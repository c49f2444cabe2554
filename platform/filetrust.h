#pragma once

#include <string>

// Whether code may be loaded from a file: the file and the folder holding it must belong to the
// running user or to root, and neither may be writable by the group or by others. Checked on the
// entries themselves, the file's link target included, so that no one else can swap the code.
namespace platform {

// False with a reason in why when the file must not be loaded.
[[nodiscard]] bool isTrustedCodeFile(const std::string& path, std::string& why);

} // namespace platform
