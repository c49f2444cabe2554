#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"
#include "platform/volumes.h"

class CmContainer;
class FPath;

// The volumes of the native file system: which exist, their kind, label, space and root. A volume
// is a mount of the kernel's mount table; its root is the mount point, so a path's volume is the
// mount holding it. Paths inside mounted archives (content URLs) are volumes of kind kArchive.
// Holds a snapshot of the mount table, taken at construction: make a new one to see later mounts.
// Used on the user-interface thread.
class FNVolumes {
public:
    // Kinds as bits, combined into masks.
    static constexpr uint32_t kHardDisk = platform::kVolumeHardDisk;
    static constexpr uint32_t kRemovable = platform::kVolumeRemovable;
    static constexpr uint32_t kCompactDisc = platform::kVolumeCompactDisc;
    static constexpr uint32_t kRamDisk = platform::kVolumeRamDisk;
    static constexpr uint32_t kNetwork = platform::kVolumeNetwork;
    static constexpr uint32_t kArchive = 64;
    static constexpr uint32_t kAllKinds = 126;

    // The system's mount table.
    FNVolumes();
    // A given table (tests, or a table read once for many questions).
    explicit FNVolumes(std::vector<platform::MountEntry> table);

    // With kArchive, the roots of the mounted archives first; then a new folder path for the mount
    // point of every volume whose kind is in the mask. The container is switched to owning its
    // entries. True.
    bool listVolumes(CmContainer& volumes, uint32_t mask) const;
    // 0 when the path is on no known volume.
    uint32_t getVolumeKind(const FPath& path) const;
    // The translated name of a kind, or null for kinds without one.
    static const char* volumeKindName(uint32_t kind);
    // A new folder path: the mount point holding the path; for other paths a copy ascended as far as
    // it goes. Null when there is none.
    Orvantide::IPtr<FPath> getVolumeRoot(const FPath& path) const;
    // 64-bit bytes available to the user and total bytes; both 0 and false when the query fails.
    [[nodiscard]] bool getFreeSpace(const FPath& path, int64_t& freeBytes, int64_t* totalBytes) const;
    // The entry exists and may be written, and its file system takes writes (not a compact disc, not
    // mounted read-only, not a pseudo file system); asked of the entry, whatever the mount table says.
    bool isWritableVolume(const FPath& path) const;
    // The volume label lower-cased; without one the translated kind name; the archive's name for
    // paths in archives. False when nothing gives a text.
    [[nodiscard]] bool getVolumeName(const FPath& path, Orvantide::String& name) const;
    // The file system identifier of the volume; 0 when it cannot be read.
    uint64_t getVolumeSerialNumber(const FPath& path) const;
    // Links are entries of kind shortcut; no path is an alias of another kind here.
    static bool isAlias(const FPath&) { return false; }

private:
    bool findMount(const FPath& path, platform::MountEntry& found) const;

    std::vector<platform::MountEntry> m_table;
};
