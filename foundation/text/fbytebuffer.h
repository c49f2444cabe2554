#pragma once

#include <cstdint>

// The growable byte block in which text and binary data are collected. A plain value; the block
// comes from the C heap. length <= capacity always. When an allocation fails the buffer keeps its
// block and contents and the operation answers false. Not shared between threads.
class FByteBuffer {
public:
    static constexpr uint32_t kDefaultGrowth = 4096;

    FByteBuffer() = default;
    // A copy of the bytes in a block of that size; the length stays 0.
    FByteBuffer(const void* bytes, uint32_t size);
    // Copies the whole block, the length and the growth step.
    FByteBuffer(const FByteBuffer& other);
    FByteBuffer& operator=(const FByteBuffer& other);
    ~FByteBuffer();

    uint8_t* getData() { return m_data; }
    const uint8_t* getData() const { return m_data; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getLength() const { return m_length; }
    uint32_t getGrowth() const { return m_growth; }

    // Makes the block exactly that size (0 frees it); bytes added are zero. The length is cut to
    // the capacity.
    [[nodiscard]] bool setSize(uint32_t size);
    // setSize when the block is smaller; never shrinks.
    [[nodiscard]] bool reserve(uint32_t size);
    // False when n exceeds the capacity.
    [[nodiscard]] bool setLength(uint32_t n);
    // Length 0; the block is kept.
    void clear() { m_length = 0; }
    // Appends one byte, growing by the growth step when full.
    [[nodiscard]] bool putChar(uint8_t byte);
    // Appends n bytes, growing to the larger of length + n and capacity + growth + n when needed.
    [[nodiscard]] bool append(const void* bytes, uint32_t n);

private:
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint32_t m_growth = kDefaultGrowth;
};
