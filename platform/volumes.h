#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The mounted volumes: names, kinds and labels from the kernel's mount table; space and
// writability from the file system itself (statvfs, statfs). Any thread.
namespace platform {

// Kinds as bits, so that callers can combine them into masks.
enum VolumeKind : uint32_t {
    kVolumeUnknown = 0, // pseudo file systems (proc, sysfs, cgroup, ...): not volumes of files
    kVolumeHardDisk = 2,
    kVolumeRemovable = 4,
    kVolumeCompactDisc = 8,
    kVolumeRamDisk = 16,
    kVolumeNetwork = 32,
};

struct MountEntry {
    std::string mountPoint; // unescaped, absolute
    std::string source;     // "/dev/sda1", "server:/export", "tmpfs", ...
    std::string fsType;     // "ext4", "nfs4", "fuse.sshfs", ...
    bool readOnly = false;  // mounted read-only
};

// Parses the text of a mountinfo file ("\040"-style octal escapes undone); lines that do not have
// the fields are skipped. A mount point mounted over keeps only its last (visible) entry.
std::vector<MountEntry> parseMountInfo(std::string_view text);
// /proc/self/mountinfo, parsed; empty when it cannot be read.
std::vector<MountEntry> readMountTable();

// The kind from the file system type, and for block devices whether the kernel calls them removable.
uint32_t volumeKindOf(const MountEntry& entry);
// The entry whose mount point is the longest folder prefix of an absolute path; false when none.
bool findMount(const std::vector<MountEntry>& table, const std::string& path, MountEntry& found);

// Bytes available to this user and total bytes of the file system holding the path (64-bit).
[[nodiscard]] bool volumeSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes);
// Whether the file system holding the path takes writes, from the folder itself and not from the
// mount table (a chroot or a container has no line for its root): not mounted read-only, not a
// compact disc, not a pseudo file system. Access rights of the user are not looked at.
bool isWritableFileSystem(const std::string& path);
// The file system identifier of the volume holding the path; 0 when it cannot be read.
uint64_t volumeSerial(const std::string& path);
// The label of a block device from /dev/disk/by-label; empty when it has none.
std::string volumeLabel(const MountEntry& entry);

// Watches the kernel's mount table: the table file flags every mount and unmount to a reader that
// keeps it open. One thread at a time.
class MountMonitor {
public:
    MountMonitor() = default;
    MountMonitor(const MountMonitor&) = delete;
    MountMonitor& operator=(const MountMonitor&) = delete;
    ~MountMonitor();

    // Opens the table and answers its present state.
    [[nodiscard]] bool open(std::vector<MountEntry>& table);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // Without waiting: true, with the new table, when mounts changed since the last read.
    [[nodiscard]] bool readIfChanged(std::vector<MountEntry>& table);

private:
    bool readTable(std::vector<MountEntry>& table);

    int m_fd = -1;
};

} // namespace platform
