#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files through POSIX descriptors. Paths are native UTF-8 paths. Every call reports failure; errors
// carry the errno value so callers can map them to their own codes.
namespace platform {

enum class OpenMode {
    Read,        // existing file, read only
    ReadWrite,   // existing file
    Create,      // create or truncate, read and write
    CreateNew,   // create; fails when the file exists
};

class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    [[nodiscard]] bool open(const std::string& path, OpenMode mode);
    // Closes and reports whether the close succeeded (a failed close can lose written data).
    [[nodiscard]] bool close();
    bool isOpen() const { return m_fd >= 0; }

    // Short only at the end of the file; -1 on error.
    [[nodiscard]] int64_t read(void* buffer, int64_t count);
    [[nodiscard]] int64_t readAt(int64_t offset, void* buffer, int64_t count);
    // Writes everything or fails; a partial write answers false.
    [[nodiscard]] bool write(const void* buffer, int64_t count);
    [[nodiscard]] bool writeAt(int64_t offset, const void* buffer, int64_t count);
    // whence: 0 from the start, 1 from the current position, 2 from the end; the new position or -1.
    int64_t seek(int64_t offset, int whence);
    int64_t tell() const;
    int64_t size() const;
    [[nodiscard]] bool truncate(int64_t size);
    [[nodiscard]] bool sync();

    int lastError() const { return m_error; }
    // The file system's preferred transfer size for this file (its block size), or 0.
    int32_t blockSize() const;
    // A hint that the file is read front to back; answers whether the system took it.
    bool adviseSequential();

private:
    int m_fd = -1;
    int m_error = 0;
};

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Modification time in nanoseconds since the epoch, or -1.
int64_t modificationTime(const std::string& path);
int64_t fileSize(const std::string& path);
[[nodiscard]] bool renameFile(const std::string& from, const std::string& to);
[[nodiscard]] bool removeFile(const std::string& path);
// Creates the folder and any missing parents.
[[nodiscard]] bool makeFolders(const std::string& path);
// Makes a rename inside the folder durable.
[[nodiscard]] bool syncFolder(const std::string& path);
// Names of the entries of a folder, without "." and "..", in no particular order.
[[nodiscard]] bool listFolder(const std::string& path, std::vector<std::string>& names);

// Writes the bytes to a temporary file beside the target, syncs it and renames it over the target,
// so that the target is never left half-written.
[[nodiscard]] bool writeFileReplacing(const std::string& path, const void* data, int64_t count);
[[nodiscard]] bool readWholeFile(const std::string& path, std::string& contents, int64_t limit);

// --- Entries, folders and errors for the file layer. Nothing here follows a symbolic link unless
// it says so: an entry that is a link is reported, removed or copied as the link itself.

enum class EntryType { Missing, File, Folder, SymbolicLink, Other };

// The entry itself (lstat): a link is SymbolicLink whatever it points to.
EntryType entryType(const std::string& path);
// Follows links (stat): what a program opening the path would meet.
EntryType targetType(const std::string& path);

struct FolderEntry {
    std::string name;
    EntryType type = EntryType::Missing;
    int64_t size = 0;   // files only; 0 for the others
};

// Lists a folder one entry at a time, without "." and "..". Types come from the directory entry,
// or from lstat where the file system does not give them; an entry that vanished in between is
// skipped. One thread at a time.
class FolderReader {
public:
    FolderReader() = default;
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;
    ~FolderReader();

    [[nodiscard]] bool open(const std::string& path);
    void close();
    bool isOpen() const { return m_dir != nullptr; }
    // False at the end or on an error (lastError tells which: 0 at the end).
    [[nodiscard]] bool next(FolderEntry& entry);
    int lastError() const { return m_error; }

private:
    void* m_dir = nullptr;   // DIR*
    std::string m_path;
    int m_error = 0;
};

// One level; fails when the parent is missing or the entry exists. errno-style code in *error.
[[nodiscard]] bool makeFolder(const std::string& path, int* error = nullptr);
// An empty folder.
[[nodiscard]] bool removeFolder(const std::string& path, int* error = nullptr);
// Unlinks a file or a symbolic link (never what a link points to).
[[nodiscard]] bool removeEntry(const std::string& path, int* error = nullptr);
// Moves an entry; fails with EEXIST instead of replacing an existing destination.
[[nodiscard]] bool renameNoReplace(const std::string& from, const std::string& to, int* error = nullptr);
// Copies a file's bytes into a new file that must not exist yet, and syncs it. A failed copy
// leaves no destination behind.
[[nodiscard]] bool copyFileData(const std::string& from, const std::string& to, int* error = nullptr);

// Whether the entry's owner write bit is set (its read-only flag is clear).
bool isWritable(const std::string& path);
// Making writable sets the owner's write bit; making read-only clears every write bit.
[[nodiscard]] bool setWritable(const std::string& path, bool writable, int* error = nullptr);
// Times in nanoseconds since the epoch; the creation time is the birth time where the file system
// keeps one, else the last status change. False when the entry cannot be examined.
[[nodiscard]] bool fileTimes(const std::string& path, int64_t& modified, int64_t& created);
// The preferred transfer size of the file system holding the path, or 0.
int32_t blockSizeOf(const std::string& path);

// The file layer's result codes for an errno value: 0 none, -2002 not found, -2006 access denied,
// -2001 device fault, -2004 disk full, -2003 invalid name, -2005 read-only, -2000 any other.
int32_t fileErrorCode(int error);
// The system's own message for an errno value ("" for 0).
std::string errorText(int error);

std::string parentFolder(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

} // namespace platform
