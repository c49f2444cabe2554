#pragma once

#include <cstdint>
#include <string>

#include "files/system/ffilesystem.h"
#include "files/path/fnpath.h"
#include "foundation/object/funknown.h"

class CmContainer;

// The file system of the disk. Paths must be FNPaths (any other path fails). One instance, made on
// first use, serves the whole program (global()); tests may make their own.
//
// On Linux: names keep their case as the file system has it, share modes are not enforced, the
// hidden bit means a name starting with '.', and a symbolic link is an entry of its own (kind
// shortcut) that no tree operation follows: walking, counting, copying and removing trees treat
// the link, never what it points to.
//
// Content URLs (FContentUrl) are no disk paths: reading, sizes, dates, existence, copying from them
// and iteration go to the archive registered for them (FArchiveManager, through FArchiveHooks),
// always read-only (modes with the direct bit are refused); every change through such a path is
// refused.
// Used on the user-interface thread.
class FNFileSystem : public FFileSystem {
    CM_DECLARE_CLASS(FNFileSystem, FFileSystem)
public:
    FNFileSystem() = default;
    FNFileSystem(const FNFileSystem&) = default;
    // The global one releases the archive registry (FArchiveManager) with it.
    ~FNFileSystem() override;

    static FNFileSystem& global();

    // The folder last chosen in a file dialog when no other default applies; stored as the default
    // path "Global Default" whenever the stored defaults are saved, and loaded back after they load.
    FNPath& globalDefaultPath();

    Orvantide::IPtr<FStream> createFile(const FPath& path, uint32_t mode, int32_t* error) override;
    Orvantide::IPtr<FStream> openFile(const FPath& path, uint32_t mode, int32_t* error) override;
    [[nodiscard]] bool closeStream(FStream& stream) override;
    // Retried once after making the file writable.
    [[nodiscard]] bool removeFile(const FPath& path) override;
    // Files and folders alike; a link counts when it exists itself.
    bool fileExists(const FPath& path) override;
    [[nodiscard]] bool renameEntry(FPath& path, const char* newName) override;
    [[nodiscard]] bool moveFile(FPath& source, const FPath& destination, bool adopt) override;
    // Into a folder that exists: a file of the source's name inside it.
    Orvantide::IPtr<FPath> copyFile(const FPath& source, const FPath& destination, UProgressHook* progress,
                                    uint32_t openFlags) override;
    // A file path makes its folder; the parents are made first. The path's kind becomes folder.
    [[nodiscard]] bool createFolder(FPath& path) override;
    // Recursive removal unlinks links and never descends through them; stops at the first failure.
    [[nodiscard]] bool removeFolder(const FPath& path, bool recursive) override;
    bool getFileTimes(const FPath& path, int64_t* modified, int64_t* created) override;
    int64_t getStreamSize(FStream& stream) override;
    // 0 when the file cannot be examined.
    int64_t getFileSize(const FPath& path) override;
    bool makeValidFileName(Orvantide::String& name, char replacement) override;
    Orvantide::IPtr<FFileIterator> newIterator(const FPath& folder, int32_t flags) override;
    int64_t countEntries(const FPath& folder, bool countFolders, bool recursive, int64_t* totalSize) override;

    // --- tree operations
    // Recreates below the destination every folder below the source, without files. False when a
    // folder cannot be related to the source or made.
    [[nodiscard]] virtual bool mirrorFolderTree(const FPath& source, const FPath& destination);
    // Copies files and, to the depth (-1 unlimited), folders; links and other entries are left out.
    // Goes on past a failure and answers false when any entry failed.
    [[nodiscard]] virtual bool copyFolderContents(const FPath& source, const FPath& destination, int32_t depth);
    // Removes the subfolders that hold nothing but empty folders; the folder itself stays. True when
    // nothing but empty folders was found.
    virtual bool removeEmptyFolders(const FPath& folder);
    virtual bool isFolderEmpty(const FPath& folder);
    // Sets the path's kind to folder when it exists as one (also through a link: only the tree
    // operations refuse to follow links).
    virtual bool folderExists(FPath& path);
    // Adds a copy of every entry below the folder named exactly so to the results; true when any.
    virtual bool findFiles(const char* name, const FPath& folder, CmContainer& results);
    // "%.3f %s" with the largest unit up to the index (1 Bytes .. 4 GB); false for an empty file.
    virtual bool getFileSizeText(const FPath& path, Orvantide::String& text, int32_t largestUnit);
    // False when nothing changed or the change failed; a failure to make writable retries after
    // making the parent folder writable.
    virtual bool setWritable(const FPath& path, bool writable);
    virtual bool isHiddenFile(const FPath& path);
    virtual bool isAbsolutePath(const FPath& path);
    virtual bool isRootPathText(const char* text);

    // The message for a file layer or errno code; "No error occurred." (translated) for 0.
    static void getSystemErrorText(int32_t errnoCode, Orvantide::String& text);

protected:
    // The UTF-8 text of an FNPath, or false for any other path.
    static bool systemText(const FPath& path, std::string& text);

private:
    Orvantide::IPtr<FNPath> m_globalDefaultPath; // made on first use
};
