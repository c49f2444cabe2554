#pragma once

class FFileType;
class FNFileSystem;
class FPath;

// Where the file layer hands things to the desktop: the trash, opening documents and folders. The
// system's file dialogs are not used; the program's own file selector stands in for them.
// Used on the user-interface thread.
class FNShell {
public:
    // Into the user's trash (restorable from there). On success the file system is told that the
    // entry was removed. Entries on another device than the trash are refused.
    [[nodiscard]] static bool moveToRecycleBin(const FPath& path, FNFileSystem& fileSystem);
    // With a program: the program, given the path as its one argument; without: the desktop's choice
    // of program for the path. True when the program was started.
    [[nodiscard]] static bool openDocument(const FPath* program, const FPath& path);
    // Opens the folder of a file, or the folder itself, in the desktop's file manager. False, and
    // nothing started, when the entry does not exist.
    [[nodiscard]] static bool showInExplorer(const FPath& path);

    // Gives the file the type and the type's extension in place of the old one, renaming it. The
    // path follows on success and stays as it was on failure.
    [[nodiscard]] static bool changeFileType(FPath& path, const FFileType& type, FNFileSystem& fileSystem);
    // Shortcuts are symbolic links. Makes one at the shortcut path (made unique first; it takes the
    // kind shortcut) pointing at the target's full path.
    [[nodiscard]] static bool createShortcut(const FPath& target, FPath& shortcut);
    // When the path is a link, the entry it finally leads to replaces the path's text (with the
    // kind file or folder). False, and the path unchanged, for anything else or a dangling link.
    [[nodiscard]] static bool resolveShortcut(FPath& path);
};
