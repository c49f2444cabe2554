#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// One owned, zero-initialised block of sample memory (raw bytes, used as floats by most users).
// A failed allocation leaves capacity 0; users test it. Owned by one thread at a time.
class AudioBuffer : public CmObject {
    CM_DECLARE_CLASS(AudioBuffer, CmObject)
public:
    explicit AudioBuffer(uint64_t bytes = 0);
    // A copy owns a block of its own with the same bytes, never the same block.
    AudioBuffer(const AudioBuffer& other);
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    ~AudioBuffer() override;

    uint8_t* data() const { return m_data; }
    float* floats() const { return reinterpret_cast<float*>(m_data); }
    uint64_t capacity() const { return m_capacity; }

    // Grows to at least bytes (zeroed; the old contents are not kept). False when that failed, and
    // the buffer is then empty.
    bool reserve(uint64_t bytes);
    // Takes over the other's block; the other is left empty.
    void adopt(AudioBuffer& other);
    // Hands the block out (the caller frees it with freeBlock) and leaves the buffer empty.
    uint8_t* detach(uint64_t& capacity);
    // Takes a block made by allocateBlock.
    void attach(uint8_t* data, uint64_t capacity);
    void free();

    static uint8_t* allocateBlock(uint64_t bytes);
    static void freeBlock(uint8_t* data);

private:
    uint8_t* m_data = nullptr;
    uint64_t m_capacity = 0;
};
