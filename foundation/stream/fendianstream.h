#pragma once

#include <cstdint>

// The byte-order-aware typed reader and writer. A concrete stream supplies the four primitives;
// every multi-byte value is byte-reversed on its way to and from the stream while the swap flag is
// set (on the little-endian machines the program runs on: set means big-endian data).
// Writers answer true only when every byte of the value was written; readers answer true only when
// every byte was read, and store zero on a short read (the 8-bit readers leave the output alone).
// Array operations stop at the first failing element; a count of zero or less succeeds at once.
// No locking: one thread at a time, as the concrete stream says.
class FEndianStream {
public:
    static constexpr int32_t kSeekSet = 0;
    static constexpr int32_t kSeekCurrent = 1;
    static constexpr int32_t kSeekEnd = 2;

    FEndianStream() = default;
    FEndianStream(const FEndianStream&) = default;
    FEndianStream& operator=(const FEndianStream&) = default;
    virtual ~FEndianStream() = default;

    // Answer the number of bytes moved (0 or more), or the new position.
    virtual int64_t read(void* buffer, int64_t count) = 0;
    virtual int64_t write(const void* buffer, int64_t count) = 0;
    virtual int64_t seek(int64_t offset, int32_t mode) = 0;
    virtual int64_t tell() = 0;

    int16_t getSwap() const { return m_swap; }
    // Owners set 1 before reading or writing a big-endian format; 0 is the machine's order.
    void setSwap(int16_t swap) { m_swap = swap; }

    [[nodiscard]] bool writeInt8(int8_t value);
    [[nodiscard]] bool writeUInt8(uint8_t value);
    [[nodiscard]] bool writeInt16(int16_t value);
    [[nodiscard]] bool writeUInt16(uint16_t value);
    [[nodiscard]] bool writeInt32(int32_t value);
    [[nodiscard]] bool writeUInt32(uint32_t value);
    [[nodiscard]] bool writeInt64(int64_t value);
    [[nodiscard]] bool writeUInt64(uint64_t value);
    [[nodiscard]] bool writeFloat(float value);
    [[nodiscard]] bool writeDouble(double value);
    // Stored as a 16-bit word holding 0 or 1.
    [[nodiscard]] bool writeBool(bool value);

    [[nodiscard]] bool readInt8(int8_t& value);
    [[nodiscard]] bool readUInt8(uint8_t& value);
    [[nodiscard]] bool readInt16(int16_t& value);
    [[nodiscard]] bool readUInt16(uint16_t& value);
    [[nodiscard]] bool readInt32(int32_t& value);
    [[nodiscard]] bool readUInt32(uint32_t& value);
    [[nodiscard]] bool readInt64(int64_t& value);
    [[nodiscard]] bool readUInt64(uint64_t& value);
    [[nodiscard]] bool readFloat(float& value);
    [[nodiscard]] bool readDouble(double& value);
    // True for any non-zero 16-bit word.
    [[nodiscard]] bool readBool(bool& value);

    [[nodiscard]] bool writeInt16Array(const int16_t* values, int32_t count);
    [[nodiscard]] bool writeUInt16Array(const uint16_t* values, int32_t count);
    [[nodiscard]] bool writeInt32Array(const int32_t* values, int32_t count);
    [[nodiscard]] bool writeUInt32Array(const uint32_t* values, int32_t count);
    [[nodiscard]] bool writeInt64Array(const int64_t* values, int32_t count);
    [[nodiscard]] bool writeUInt64Array(const uint64_t* values, int32_t count);
    [[nodiscard]] bool writeFloatArray(const float* values, int32_t count);
    [[nodiscard]] bool writeDoubleArray(const double* values, int32_t count);

    [[nodiscard]] bool readInt16Array(int16_t* values, int32_t count);
    [[nodiscard]] bool readUInt16Array(uint16_t* values, int32_t count);
    [[nodiscard]] bool readInt32Array(int32_t* values, int32_t count);
    [[nodiscard]] bool readUInt32Array(uint32_t* values, int32_t count);
    [[nodiscard]] bool readInt64Array(int64_t* values, int32_t count);
    [[nodiscard]] bool readUInt64Array(uint64_t* values, int32_t count);
    [[nodiscard]] bool readFloatArray(float* values, int32_t count);
    [[nodiscard]] bool readDoubleArray(double* values, int32_t count);

protected:
    int16_t m_swap = 0;

private:
    bool writeArray(const void* values, int32_t count, int32_t width);
    bool readArray(void* values, int32_t count, int32_t width);
};
