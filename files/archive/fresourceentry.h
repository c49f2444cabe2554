#pragma once

#include <cstdint>

#include "files/archive/ffilearchivenode.h"
#include "foundation/object/fstring.h"

class FEndianStream;

// An entry of a resource archive: the node with the record's kind, offset, sizes and name.
// Record: kind (int32: 1 folder, 2 file, bit 2 packed), offset and size (int32 in versions 1 and 2,
// int64 in version 3), unpackedSize (same width, only when packed), name with a zero byte
// (at most 255 characters). Little-endian as the archive. One thread, as its archive.
class FResourceEntry : public FFileArchiveNode {
    CM_DECLARE_CLASS(FResourceEntry, FFileArchiveNode)
public:
    static constexpr int32_t kFolder = 1;
    static constexpr int32_t kFile = 2;
    static constexpr int32_t kPacked = 4;
    static constexpr int32_t kMaxNameLength = 255;

    explicit FResourceEntry(int32_t kind = kFile) : m_kind(kind) {}

    bool isFolder() const override { return (m_kind & kFolder) != 0; }
    void getName(Orvantide::String& name) const override { name.assignString(m_name); }
    // Cut to kMaxNameLength characters.
    void setName(const char* name) override;
    int64_t getOffset() const override { return m_offset; }
    int64_t getSize() const override { return m_size; }
    int64_t getUnpackedSize() const override { return m_unpackedSize; }

    // Writes the record in the stream's byte order; wide: 64-bit offset and sizes (version 3).
    [[nodiscard]] bool write(FEndianStream& stream, bool wide) const;
    // Reads a record from a block; answers the bytes used, 0 when the block ends inside the record
    // or the name has no terminator within 256 bytes. Values are taken as they are; the reader checks them.
    int32_t read(const uint8_t* data, int64_t available, bool wide);

    int32_t getKind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }
    bool isPacked() const { return (m_kind & kPacked) != 0; }
    void setOffset(int64_t offset) { m_offset = offset; }
    void setSize(int64_t size) { m_size = size; }
    void setUnpackedSize(int64_t size) { m_unpackedSize = size; }
    const FString& name() const { return m_name; }

private:
    int32_t m_kind = kFile;
    int64_t m_offset = 0;
    int64_t m_size = 0;
    int64_t m_unpackedSize = 0;
    FString m_name;
};
