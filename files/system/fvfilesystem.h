#pragma once

#include <cstdint>

#include "files/system/ffilesystem.h"
#include "foundation/object/funknown.h"

class FFileType;
class FNPath;

// Makes a new file system for an archive file of a registered type, or null.
using FVfsCreator = Orvantide::IPtr<FFileSystem> (*)(const FPath& archivePath);

// A mountable archive format: its file type and the creator of its file systems. Handlers live in
// one global list in registration order, from start-up to the end of the program.
class FVfsHandler : public CmObject {
    CM_DECLARE_CLASS(FVfsHandler, CmObject)
public:
    FVfsHandler() = default;
    FVfsHandler(const FFileType* fileType, FVfsCreator creator) : m_fileType(fileType), m_creator(creator) {}

    const FFileType* getFileType() const { return m_fileType; }
    FVfsCreator getCreator() const { return m_creator; }

private:
    const FFileType* m_fileType = nullptr; // registered, static
    FVfsCreator m_creator = nullptr;
};

// Appends a handler; a null type or creator is ignored. Any thread; the list locks.
void registerVfsHandler(const FFileType* fileType, FVfsCreator creator);

// A folder, or an archive file, presented as a file system of its own whose root is that folder
// or archive. Virtual paths are relative to the mount point ("bitmaps/knob.bmp" or
// "/bitmaps/knob.bmp"); every operation maps them onto the file system underneath and maps results
// back. A virtual path never leaves the mount point: components "." and ".." are refused, and a
// rename takes a plain name only. Changing operations need the changes-allowed bit.
// Used on the user-interface thread.
class FVFileSystem : public FFileSystem {
    CM_DECLARE_CLASS(FVFileSystem, FFileSystem)
public:
    static constexpr uint8_t kReadOnly = 0x1;
    static constexpr uint8_t kReadWrite = 0x3;
    static constexpr uint8_t kChangesAllowed = 0x2;

    FVFileSystem() = default;
    // The file system is used as it is (no mapping); a reference is held.
    FVFileSystem(FFileSystem* fileSystem, bool readOnly);
    // A folder (FNPath of kind folder) mounts the disk below it; any other path is offered to the
    // handlers whose file type matches the path's.
    FVFileSystem(const FPath& path, bool readOnly);
    // Shares mount path, file system and base path.
    FVFileSystem(const FVFileSystem& other);
    FVFileSystem& operator=(const FVFileSystem&) = delete;
    ~FVFileSystem() override = default;

    Orvantide::IPtr<FStream> createFile(const FPath& path, uint32_t mode, int32_t* error) override;
    Orvantide::IPtr<FStream> openFile(const FPath& path, uint32_t mode, int32_t* error) override;
    [[nodiscard]] bool closeStream(FStream& stream) override;
    [[nodiscard]] bool removeFile(const FPath& path) override;
    bool fileExists(const FPath& path) override;
    [[nodiscard]] bool renameEntry(FPath& path, const char* newName) override;
    [[nodiscard]] bool moveFile(FPath& source, const FPath& destination, bool adopt) override;
    // Answers the caller's virtual destination on success.
    Orvantide::IPtr<FPath> copyFile(const FPath& source, const FPath& destination, UProgressHook* progress,
                                    uint32_t openFlags) override;
    [[nodiscard]] bool createFolder(FPath& path) override;
    [[nodiscard]] bool removeFolder(const FPath& path, bool recursive) override;
    bool getFileTimes(const FPath& path, int64_t* modified, int64_t* created) override;
    int64_t getStreamSize(FStream& stream) override;
    int64_t getFileSize(const FPath& path) override;
    bool makeValidFileName(Orvantide::String& name, char replacement) override;
    Orvantide::IPtr<FFileIterator> newIterator(const FPath& folder, int32_t flags) override;
    // Walks the listing.
    int64_t countEntries(const FPath& folder, bool countFolders, bool recursive, int64_t* totalSize) override;

    virtual bool isMounted() const { return static_cast<bool>(m_underlying); }
    virtual void setChangesAllowed(bool allowed);
    // A new path of the underlying file system, or null for a path that would leave the mount.
    virtual Orvantide::IPtr<FPath> mapPath(const FPath& path) const;
    // A new virtual path for a path of the underlying file system.
    virtual Orvantide::IPtr<FPath> unmapPath(const FPath& path) const;

    // Copies every entry below the folder (recursively) from one file system to the same paths in
    // another, overwriting. True when all copies succeeded or the folder cannot be listed.
    static bool copyAllEntries(FFileSystem& source, const FPath& folder, FFileSystem& destination,
                               UProgressHook* progress);

    FFileSystem* getUnderlying() const { return m_underlying.get(); }
    FPath* getMountPath() const { return m_mountPath.get(); }
    uint8_t getAccess() const { return m_access; }

private:
    bool changesAllowed() const { return m_underlying && (m_access & kChangesAllowed) != 0; }

    Orvantide::IPtr<FPath> m_mountPath;
    Orvantide::IPtr<FFileSystem> m_underlying;
    Orvantide::IPtr<FNPath> m_basePath;
    uint8_t m_access = kReadOnly;
};
