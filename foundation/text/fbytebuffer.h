#pragma once

#include <cstdint>

namespace Orvantide {
class String;
}

// The growable byte block in which text and binary data are collected. A plain value; the block
// comes from the C heap (malloc family). length <= capacity always; the operations that work on
// "the whole block" (fill, toHex, isEqual, copies) cover the capacity, not only the length.
// When an allocation fails the buffer keeps its block and contents and the operation answers false.
// Not shared between threads.
class FByteBuffer {
public:
    static constexpr uint32_t kDefaultGrowth = 4096;

    FByteBuffer() = default;
    // A block of that size, zeroed; capacity 0 when the heap refuses. Length 0.
    explicit FByteBuffer(uint32_t size);
    // As above, every byte set to the given byte.
    FByteBuffer(uint32_t size, uint8_t byte);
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
    void setGrowth(uint32_t growth) { m_growth = growth; }

    // Makes the block exactly that size (0 frees it); bytes added are zero. The length is cut to
    // the capacity.
    [[nodiscard]] bool setSize(uint32_t size);
    // setSize when the block is smaller; never shrinks.
    [[nodiscard]] bool reserve(uint32_t size);
    // setSize, then sets either the whole block or only the bytes added to the byte.
    [[nodiscard]] bool resize(uint32_t size, uint8_t byte, bool fillAll);
    // False when n exceeds the capacity.
    [[nodiscard]] bool setLength(uint32_t n);
    // Length 0; the block is kept.
    void clear() { m_length = 0; }
    // Every byte of the block.
    void fill(uint8_t byte);
    // The bytes from the length up to the capacity.
    void fillRest(uint8_t byte);

    // Appends one byte, growing by the growth step when full.
    [[nodiscard]] bool putChar(uint8_t byte);
    // Appends n bytes, growing to the larger of length + n and capacity + growth + n when needed.
    [[nodiscard]] bool append(const void* bytes, uint32_t n);
    // The text without its terminator; false for null.
    [[nodiscard]] bool appendText(const char* text);
    // The string's text with its terminator; one zero byte for an empty string.
    [[nodiscard]] bool appendString(const Orvantide::String& text);

    // The capacity grows by n and the whole block moves up by n; the length grows by n. With zero
    // set the n bytes at the front become 0, otherwise they keep what was there.
    [[nodiscard]] bool insertSpace(uint32_t n, bool zero);
    // One byte in front of the contents.
    [[nodiscard]] bool insertByte(uint8_t byte);
    // The text (without terminator) in front of the contents; false for a null or empty text.
    [[nodiscard]] bool insertText(const char* text);
    // Copies n bytes from one offset to another as if through a separate copy; grows the block when
    // the target passes its end. False for n = 0 or a source passing the end of the block.
    [[nodiscard]] bool moveBytes(uint32_t from, uint32_t to, uint32_t n);

    // The byte at the index when it lies inside the block; otherwise a dummy byte (reset to 0 on each
    // such call, one per thread), so that a stray index never reaches outside the block.
    uint8_t* at(uint32_t index);

    // Capacity, whole block, length and growth become the other's; false when the heap refuses
    // (the buffer then stays as it was).
    [[nodiscard]] bool assign(const FByteBuffer& other);
    // Frees its own block and takes the other's block, capacity and length; the other is left empty.
    void takeOver(FByteBuffer& other);
    // Hands the block to the caller (free() it) and leaves the buffer empty.
    [[nodiscard]] uint8_t* detach();
    // The same buffer, or the same capacity and the same bytes over the whole block.
    bool isEqual(const FByteBuffer& other) const;

    // Two capital hexadecimal digits per byte of the whole block; false without a block.
    [[nodiscard]] bool toHex(Orvantide::String& text) const;
    // Sets the size to half the text's length and reads digit pairs (high digit first). False for a
    // null, empty or odd-length text, and at the first character that is no hexadecimal digit (the
    // bytes before it are kept). The length is only cut to the new capacity.
    [[nodiscard]] bool fromHex(const char* text);

private:
    // Grows the capacity by n keeping the contents; false on overflow or when the heap refuses.
    bool growBy(uint32_t n);

    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint32_t m_growth = kDefaultGrowth;
};
