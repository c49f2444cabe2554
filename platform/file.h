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

std::string parentFolder(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

} // namespace platform
