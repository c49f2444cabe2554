#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"

class FStream;

// Four-character chunk identifiers as the stream's 32-bit reader yields them: little-endian for RIFF
// files, big-endian for IFF (AIFF) files.
constexpr uint32_t waveID(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}
constexpr uint32_t aiffID(const char (&c)[5])
{
    return uint32_t(uint8_t(c[3])) | uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[1])) << 16 |
           uint32_t(uint8_t(c[0])) << 24;
}

// One chunk identifier and how its header is written: a 32-bit identifier and a 32-bit size that
// counts the body only, both in the stream's byte order.
class IChunkHeader {
public:
    virtual ~IChunkHeader() = default;
    virtual bool isID(uint32_t value) const = 0;
    virtual int32_t idSize() const { return 4; }
    [[nodiscard]] virtual bool writeID(FStream& stream) const = 0;
    virtual int32_t sizeFieldSize() const { return 4; }
    [[nodiscard]] virtual bool writeSize(FStream& stream, uint32_t size) const;
    virtual bool sizeIncludesHeader() const { return false; }
    virtual uint32_t value() const = 0;
};

// The identifier of a RIFF chunk. A value object.
class WaveChunkID : public CmObject, public IChunkHeader {
    CM_DECLARE_CLASS(WaveChunkID, CmObject)
public:
    explicit WaveChunkID(uint32_t id = 0) : m_id(id) {}
    WaveChunkID(const WaveChunkID&) = default;
    bool isID(uint32_t value) const override { return value == m_id; }
    [[nodiscard]] bool writeID(FStream& stream) const override;
    uint32_t value() const override { return m_id; }

private:
    uint32_t m_id;
};

// The identifier of an IFF chunk; behaves as WaveChunkID, in the big-endian stream of its files.
class AiffChunkID : public CmObject, public IChunkHeader {
    CM_DECLARE_CLASS(AiffChunkID, CmObject)
public:
    explicit AiffChunkID(uint32_t id = 0) : m_id(id) {}
    AiffChunkID(const AiffChunkID&) = default;
    bool isID(uint32_t value) const override { return value == m_id; }
    [[nodiscard]] bool writeID(FStream& stream) const override;
    uint32_t value() const override { return m_id; }

private:
    uint32_t m_id;
};

// One chunk of a file: identifier, position of its header, value of its size field. Fixed chunks
// (the RIFF header, the sample data) are never moved.
struct AChunkInfo {
    const IChunkHeader* id = nullptr; // owned by the list
    int64_t offset = 0;
    int64_t size = 0;
    bool fixed = false;
};

// The chunks of a file in file order, with the free space ("Fake" chunks) that header rewrites
// leave: metadata chunks are blanked, gathered and placed best-fit, so a rewrite never moves the
// samples. Works on the stream it is given; stops at the first failed seek, read or write.
// One thread at a time.
class AChunkList {
public:
    using Entries = std::list<AChunkInfo>;

    // The identifiers are made by the factory (WAVE or AIFF kind); alignment 1 (WAVE) or 2 (AIFF).
    AChunkList(bool bigEndian, uint32_t fillerID, int32_t alignment);

    // An identifier object for a value, kept as long as the list.
    const IChunkHeader* idFor(uint32_t value);
    AChunkInfo& addChunk(uint32_t id, int64_t offset, int64_t size);
    AChunkInfo* findChunk(uint32_t id);
    int64_t lastChunkEnd() const;
    [[nodiscard]] bool writeHeader(const AChunkInfo& entry, FStream& stream) const;
    void truncateAt(int64_t position);
    [[nodiscard]] bool blankChunks(FStream& stream, uint32_t id);
    // 1 when something changed, 0 when nothing did, -1 on a failed seek, read or write.
    int32_t mergeFreeChunks(FStream& stream);
    int32_t moveFreeChunksBack(FStream& stream);
    [[nodiscard]] bool compact(FStream& stream);
    // Writes the chunk best-fit into free space, else over trailing free space, else at the end.
    AChunkInfo* placeChunk(FStream& stream, uint32_t id, const std::vector<uint8_t>& body);

    Entries& entries() { return m_entries; }
    const Entries& entries() const { return m_entries; }
    int32_t alignment() const { return m_alignment; }

    int64_t headerSize(const AChunkInfo& e) const { return e.id->idSize() + e.id->sizeFieldSize(); }
    int64_t dataStart(const AChunkInfo& e) const { return e.offset + headerSize(e); }
    int64_t dataSize(const AChunkInfo& e) const
    {
        return e.id->sizeIncludesHeader() ? e.size - headerSize(e) : e.size;
    }
    int64_t chunkEnd(const AChunkInfo& e) const { return e.offset + headerSize(e) + dataSize(e); }
    int64_t alignedEnd(const AChunkInfo& e) const { return alignUp(chunkEnd(e)); }
    bool isFree(const AChunkInfo& e) const { return e.id->isID(m_filler); }

private:
    int64_t alignUp(int64_t v) const { return (v + m_alignment - 1) / m_alignment * m_alignment; }
    [[nodiscard]] bool fill(FStream& stream, int64_t from, int64_t count, uint8_t byte) const;

    bool m_bigEndian;
    uint32_t m_filler;
    int32_t m_alignment;
    Entries m_entries;
    std::vector<std::unique_ptr<IChunkHeader>> m_ids;
};
