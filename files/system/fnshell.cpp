#include "files/system/fnshell.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/trash.h"

bool FNShell::moveToRecycleBin(const FPath& path, FNFileSystem& fileSystem)
{
    const std::string text = FNPath::systemTextOf(path);
    if (text.empty() || !platform::moveToTrash(text))
        return false;
    fileSystem.notifyChange(FFileSystem::kChangeRemoved, path, nullptr);
    return true;
}

bool FNShell::openDocument(const FPath* program, const FPath& path)
{
    const std::string text = FNPath::systemTextOf(path);
    if (text.empty())
        return false;
    if (!program)
        return platform::openWithDesktop(text);
    const std::string programText = FNPath::systemTextOf(*program);
    if (programText.empty() || programText[0] != '/')
        return false;
    return platform::startDetached(programText, {text});
}

bool FNShell::showInExplorer(const FPath& path)
{
    std::string text = FNPath::systemTextOf(path);
    if (text.empty())
        return false;
    if (!path.isFolder() || !platform::folderExists(text)) {
        if (path.isFolder() || !platform::fileExists(text))
            return false;
        // No file manager can be asked portably to select an entry: its folder is shown.
        const size_t slash = text.rfind('/');
        text = slash == 0 ? "/" : text.substr(0, slash);
    }
    return platform::openWithDesktop(text);
}

bool FNShell::changeFileType(FPath& path, const FFileType& type, FNFileSystem& fileSystem)
{
    auto* native = castTo<FNPath>(&path);
    if (!native)
        return false;
    FNPath renamed(*native);
    renamed.setFileType(type);
    renamed.appendTypeExtension(true);
    if (!(renamed.getName() == native->getName().getText())) {
        FNPath moving(*native);
        if (!fileSystem.renameEntry(moving, renamed.getName().getText()))
            return false;
    }
    *native = renamed;
    return true;
}

bool FNShell::createShortcut(const FPath& target, FPath& shortcut)
{
    const std::string targetText = FNPath::systemTextOf(target);
    auto* native = castTo<FNPath>(&shortcut);
    if (targetText.empty() || !native || !native->makeUniqueName())
        return false;
    if (::symlink(targetText.c_str(), native->getSystemText().c_str()) != 0)
        return false;
    native->setKind(FPath::kShortcut);
    return true;
}

bool FNShell::resolveShortcut(FPath& path)
{
    auto* native = castTo<FNPath>(&path);
    if (!native)
        return false;
    const std::string text = native->getSystemText();
    struct stat entry {};
    if (text.empty() || ::lstat(text.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return false;
    char resolved[PATH_MAX];
    struct stat found {};
    if (!::realpath(text.c_str(), resolved) || ::stat(resolved, &found) != 0)
        return false;
    native->setSystemText(resolved, S_ISDIR(found.st_mode) ? FPath::kFolder : FPath::kFile);
    return true;
}
