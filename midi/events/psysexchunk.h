#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/object/cmobject.h"

class FAttributes;
class FObjectArchiveBase;

// The bytes of one system-exclusive message, shared by a project SysEx event, its copies and the
// engine events made from it for playback: changing the bytes through one holder changes them for
// all. Whoever needs an independent message clones the chunk.
//
// Stored forms, restored only in place by the event that holds the chunk: binary, the byte count as
// uint32 twice, then the bytes; attributes, "ChunkSize0" and "Chunk0" (older files may split a
// message over "ChunkCounter" numbered pairs).
// Reference counted; the bytes belong to the thread that edits the event.
class PSysexChunk : public CmObject {
    CM_DECLARE_CLASS(PSysexChunk, CmObject)
public:
    PSysexChunk() = default;
    PSysexChunk(const PSysexChunk& other) = default;

    // Replaces the bytes. A length of 0 or less takes the bytes up to and including the first F7
    // within the span; without an F7 there, false and nothing changes. A positive length takes that
    // many bytes, never more than the span holds.
    bool setData(std::span<const uint8_t> bytes, int32_t length);
    // False for a negative length; a length beyond the span takes the span.
    bool appendData(std::span<const uint8_t> bytes, int32_t length);
    bool appendByte(int32_t byte);
    // 0 outside the message.
    int32_t getByte(int32_t position) const;
    int32_t getByteCount() const { return static_cast<int32_t>(m_bytes.size()); }
    const uint8_t* getBytes() const { return m_bytes.data(); }
    std::span<const uint8_t> bytes() const { return m_bytes; }

    // A count beyond what the archive still holds, or two counts that differ, set a record error and
    // leave the bytes as they were.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // Absent "ChunkCounter" counts as 1, below 1 reads nothing. A pair that is missing, or whose size
    // disagrees with its data, refuses the whole restore and keeps the bytes as they were.
    bool restoreAttributes(FAttributes& attributes) override;

    bool isEqual(const CmObject* other) const override;

private:
    std::vector<uint8_t> m_bytes;
};
