#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/stream/frifffile.h"
#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"

class CmObject;
class FPath;

// One named top-level object of a chunk archive.
struct FChunkArchiveEntry {
    FString name;
    FString className;
    Orvantide::IPtr<CmObject> object;   // the archive's reference; null before it is read
    uint32_t archOffset = 0;            // reading: position of the entry's "ARCH" chunk header
    uint32_t archLength = 0;            // reading: its data length
};

// A small archive of named top-level objects on a chunk file (projects, pool files): per object a
// "ROOT" chunk (name length, name, class name length, class name; no terminators) followed by an
// "ARCH" chunk holding the object's binary object archive. A reader indexes the entries and then
// reads single objects by name, seeking straight to their archives.
//
// Reading trusts nothing: every length is bounded by its chunk, the form and the file; a "ROOT"
// must be exactly its two texts and be followed by an "ARCH" chunk; a damaged or cut file fails
// readIndex, and an object is read only within its "ARCH" chunk. Files of 4 GiB or more are refused.
//
// Entries hold their own references to their objects; readObject answers a new reference each time.
// Works on a stream it does not own; one thread at a time.
class FChunkArchive : public FRiffFile {
public:
    static constexpr int32_t kZeph = riffFourCC('Z', 'E', 'P', 'H');
    static constexpr int32_t kRoot = riffFourCC('R', 'O', 'O', 'T');
    static constexpr int32_t kArch = riffFourCC('A', 'R', 'C', 'H');

    explicit FChunkArchive(FStream* stream);
    ~FChunkArchive() override;

    // Appends an entry for the object (a reference is taken). False for a null object.
    bool addObject(const char* name, CmObject* object);
    // Writes the whole file from the stream's start; false when any part failed.
    [[nodiscard]] bool write(int32_t formType);
    // Indexes the entries; false for a file that is not a chunk archive of the form type or is damaged.
    [[nodiscard]] bool readIndex(int32_t formType);
    // The first entry whose name equals under the program's default comparison; -1 when none.
    int32_t findEntry(const char* name) const;
    // The object under the name (a new reference for the caller), or null. Reading a name again
    // answers the same object without reading the file again.
    Orvantide::IPtr<CmObject> readObject(const char* name);
    void clearEntries();

    int32_t countEntries() const { return static_cast<int32_t>(m_entries.size()); }
    const FChunkArchiveEntry& getEntry(int32_t index) const { return m_entries[static_cast<size_t>(index)]; }

    // Writes the entries as a file at the target without ever leaving a half-written file there:
    // into a new file beside it, synced, then renamed over the target. With a backup path, an
    // existing target is first copied there (a backup already there is replaced). The target is
    // unchanged when anything fails.
    [[nodiscard]] bool saveToFile(const FPath& target, int32_t formType, const FPath* backup);

private:
    [[nodiscard]] bool writeRootEntry(const FChunkArchiveEntry& entry);
    [[nodiscard]] bool readRootEntry(uint32_t length, FChunkArchiveEntry& entry);

    std::vector<FChunkArchiveEntry> m_entries;
};
