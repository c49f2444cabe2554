#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/iringbuffer.h"

// A byte ring buffer: storage of capacity + 1 bytes, empty when both positions are equal, full when
// the write position is one behind the read position. One writer and one reader may run on two
// threads: the writer moves only the write position, the reader only the read position, each
// publishing with release; setSize, reset and copying belong to the owner while neither runs.
class CmRingBuffer : public CmObject, public Orvantide::IRingBuffer {
    CM_DECLARE_CLASS(CmRingBuffer, CmObject)
public:
    // A capacity of 0 or less leaves the buffer without storage.
    explicit CmRingBuffer(int32_t capacity = 0);
    CmRingBuffer(const CmRingBuffer& other);
    CmRingBuffer& operator=(const CmRingBuffer& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // A capacity of 0 or less drops the storage; kInvalidArgument beyond 2^31 - 2.
    Orvantide::tresult setSize(int32_t capacity) override;
    int32_t getCapacity() const override;
    int32_t getFreeSpace() const override;
    int32_t getUsedSpace() const override;
    int32_t write(const void* bytes, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    // Writes `count` copies of the byte, as write does.
    int32_t fill(uint8_t value, int32_t count);
    void reset() override;

private:
    // Moves n bytes in at most two pieces around the storage end, from the position given.
    template <class Piece>
    int32_t transfer(std::atomic<int32_t>& position, int32_t n, Piece piece);

    std::vector<uint8_t> m_storage;
    std::atomic<int32_t> m_write{0};
    std::atomic<int32_t> m_read{0};
};

// Registers the ring buffer's creator under the interface's identifier (start-up does it once).
void registerRingBuffer();
