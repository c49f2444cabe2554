#pragma once

#include <cstdint>

#include "foundation/stream/fstream.h"

// A growable in-memory stream, owning its block or working on a block the caller lends it.
// Reads past the end answer a short count; a failed growth sets a lasting error flag (every later
// write answers 0, isValid false) but keeps the data written so far. Bytes skipped by seeking past
// the end and then writing read as zero. Owned by one thread at a time.
class FMemoryStream : public FStream {
    CM_DECLARE_CLASS(FMemoryStream, FStream)
public:
    // Host class identifier (0E7533ED 80DA4E2B 9DC36529 C304A5DF) answered with hostUnknown().
    static const Orvantide::TUID classIid;

    FMemoryStream();
    // Copies byte order and file type, then writes the other's data: the position ends at the end.
    FMemoryStream(const FMemoryStream& other);
    FMemoryStream& operator=(const FMemoryStream& other);
    ~FMemoryStream() override;

    // Works on the caller's block from now on: size and capacity are that size, position 0, not
    // owning. The block must outlive the stream's use of it; it cannot grow.
    void constructOnMemory(void* block, int32_t size);
    // Takes over the other's block, counts, ownership, position and swap flag; the other is left
    // empty and owning.
    void takeFrom(FMemoryStream& other);

    uint8_t* getData() { return m_block; }
    const uint8_t* getData() const { return m_block; }
    int64_t getSize() const { return m_size; }
    int64_t getCapacity() const { return m_capacity; }
    bool ownsMemory() const { return m_ownsMemory; }

    // 0 or less frees an owned block and zeroes every count. Otherwise the capacity grows to a
    // multiple of 4096 (never shrinks); bytes added read as zero. False (error flag set, stream
    // unchanged) when the block cannot grow: a lent block, or no memory.
    [[nodiscard]] bool setSize(int64_t newSize);
    // Reduces the capacity to the size; false for a lent block.
    bool shrinkToFit();
    // The size becomes the position, then shrinkToFit.
    bool truncate();

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // Mode 2 limits the result to the size; modes 0 and 1 do not limit.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }

    void rewind() override { m_position = 0; }
    bool isValid() const override { return !m_error; }
    [[nodiscard]] bool writeTo(FStream& destination) override;

    // Stored as an int32 byte count in the archive stream's order, then the bytes. Reading checks
    // the count against the archive's bytes left before anything is allocated, and rewinds.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The binary value "Data", referring to the bytes without copying them.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The small interface the host class registry hands out; its references are the stream's.
    Orvantide::FUnknown* hostUnknown() { return &m_hostUnknown; }

private:
    void freeBlock();
    bool grow(int64_t newSize); // keeps the old bytes when it fails

    Orvantide::InnerInterface<Orvantide::FUnknown> m_hostUnknown{*this};
    uint8_t* m_block = nullptr;
    int64_t m_capacity = 0;
    int64_t m_size = 0;
    bool m_ownsMemory = true;
    bool m_error = false;
    int64_t m_position = 0;
};
