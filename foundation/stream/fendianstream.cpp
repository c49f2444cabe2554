#include "foundation/stream/fendianstream.h"

#include <algorithm>
#include <cstring>

namespace {

void reverseElements(uint8_t* bytes, int64_t count, int32_t width)
{
    switch (width) {
    case 2:
        for (int64_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, bytes + i * 2, 2);
            v = __builtin_bswap16(v);
            std::memcpy(bytes + i * 2, &v, 2);
        }
        break;
    case 4:
        for (int64_t i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, bytes + i * 4, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytes + i * 4, &v, 4);
        }
        break;
    case 8:
        for (int64_t i = 0; i < count; ++i) {
            uint64_t v;
            std::memcpy(&v, bytes + i * 8, 8);
            v = __builtin_bswap64(v);
            std::memcpy(bytes + i * 8, &v, 8);
        }
        break;
    default:
        for (int64_t i = 0; i < count; ++i)
            std::reverse(bytes + i * width, bytes + (i + 1) * width);
        break;
    }
}

// Swapped arrays go through a small block on the stack so that a large array costs few calls.
constexpr int32_t kArrayBlockBytes = 1024;

} // namespace

namespace {

// Fixed widths keep the copies and reversals inline; these run once per stored value.
template <int32_t Width> bool writeFixed(FEndianStream& stream, const void* value, bool swap)
{
    uint8_t bytes[Width];
    std::memcpy(bytes, value, Width);
    if (swap)
        std::reverse(bytes, bytes + Width);
    return stream.write(bytes, Width) == Width;
}

template <int32_t Width> bool readFixed(FEndianStream& stream, void* value, bool swap)
{
    uint8_t bytes[Width] = {};
    if (stream.read(bytes, Width) != Width) {
        std::memset(value, 0, Width);
        return false;
    }
    if (swap)
        std::reverse(bytes, bytes + Width);
    std::memcpy(value, bytes, Width);
    return true;
}

} // namespace

bool FEndianStream::writeArray(const void* values, int32_t count, int32_t width)
{
    if (count <= 0)
        return true;
    const auto* source = static_cast<const uint8_t*>(values);
    const int64_t total = static_cast<int64_t>(count) * width;
    if (!m_swap)
        return write(source, total) == total;
    uint8_t block[kArrayBlockBytes];
    for (int64_t done = 0; done < total;) {
        const int64_t n = std::min<int64_t>(kArrayBlockBytes, total - done);
        std::memcpy(block, source + done, static_cast<size_t>(n));
        reverseElements(block, n / width, width);
        if (write(block, n) != n)
            return false;
        done += n;
    }
    return true;
}

bool FEndianStream::readArray(void* values, int32_t count, int32_t width)
{
    if (count <= 0)
        return true;
    auto* target = static_cast<uint8_t*>(values);
    const int64_t total = static_cast<int64_t>(count) * width;
    // Some streams deliver less than asked before their end: keep asking until nothing comes.
    int64_t got = 0;
    while (got < total) {
        const int64_t n = read(target + got, total - got);
        if (n <= 0)
            break;
        got += n;
    }
    const int64_t complete = got / width;
    if (m_swap)
        reverseElements(target, complete, width);
    if (got == total)
        return true;
    // The element that failed reads as zero; those after it are left alone.
    std::memset(target + complete * width, 0, static_cast<size_t>(width));
    return false;
}

bool FEndianStream::writeInt8(int8_t value)
{
    return write(&value, 1) == 1;
}

bool FEndianStream::writeUInt8(uint8_t value)
{
    return write(&value, 1) == 1;
}

bool FEndianStream::writeInt16(int16_t value)
{
    return writeFixed<2>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeUInt16(uint16_t value)
{
    return writeFixed<2>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeInt32(int32_t value)
{
    return writeFixed<4>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeUInt32(uint32_t value)
{
    return writeFixed<4>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeInt64(int64_t value)
{
    return writeFixed<8>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeUInt64(uint64_t value)
{
    return writeFixed<8>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeFloat(float value)
{
    return writeFixed<4>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeDouble(double value)
{
    return writeFixed<8>(*this, &value, m_swap != 0);
}

bool FEndianStream::writeBool(bool value)
{
    const uint16_t word = value ? 1 : 0;
    return writeFixed<2>(*this, &word, m_swap != 0);
}

bool FEndianStream::readInt8(int8_t& value)
{
    int8_t v;
    if (read(&v, 1) != 1)
        return false;
    value = v;
    return true;
}

bool FEndianStream::readUInt8(uint8_t& value)
{
    uint8_t v;
    if (read(&v, 1) != 1)
        return false;
    value = v;
    return true;
}

bool FEndianStream::readInt16(int16_t& value)
{
    return readFixed<2>(*this, &value, m_swap != 0);
}

bool FEndianStream::readUInt16(uint16_t& value)
{
    return readFixed<2>(*this, &value, m_swap != 0);
}

bool FEndianStream::readInt32(int32_t& value)
{
    return readFixed<4>(*this, &value, m_swap != 0);
}

bool FEndianStream::readUInt32(uint32_t& value)
{
    return readFixed<4>(*this, &value, m_swap != 0);
}

bool FEndianStream::readInt64(int64_t& value)
{
    return readFixed<8>(*this, &value, m_swap != 0);
}

bool FEndianStream::readUInt64(uint64_t& value)
{
    return readFixed<8>(*this, &value, m_swap != 0);
}

bool FEndianStream::readFloat(float& value)
{
    return readFixed<4>(*this, &value, m_swap != 0);
}

bool FEndianStream::readDouble(double& value)
{
    return readFixed<8>(*this, &value, m_swap != 0);
}

bool FEndianStream::readBool(bool& value)
{
    uint16_t word = 0;
    const bool ok = readFixed<2>(*this, &word, m_swap != 0);
    value = ok && word != 0;
    return ok;
}

bool FEndianStream::writeInt16Array(const int16_t* values, int32_t count)
{
    return writeArray(values, count, 2);
}

bool FEndianStream::writeUInt16Array(const uint16_t* values, int32_t count)
{
    return writeArray(values, count, 2);
}

bool FEndianStream::writeInt32Array(const int32_t* values, int32_t count)
{
    return writeArray(values, count, 4);
}

bool FEndianStream::writeUInt32Array(const uint32_t* values, int32_t count)
{
    return writeArray(values, count, 4);
}

bool FEndianStream::writeInt64Array(const int64_t* values, int32_t count)
{
    return writeArray(values, count, 8);
}

bool FEndianStream::writeUInt64Array(const uint64_t* values, int32_t count)
{
    return writeArray(values, count, 8);
}

bool FEndianStream::writeFloatArray(const float* values, int32_t count)
{
    return writeArray(values, count, 4);
}

bool FEndianStream::writeDoubleArray(const double* values, int32_t count)
{
    return writeArray(values, count, 8);
}

bool FEndianStream::readInt16Array(int16_t* values, int32_t count)
{
    return readArray(values, count, 2);
}

bool FEndianStream::readUInt16Array(uint16_t* values, int32_t count)
{
    return readArray(values, count, 2);
}

bool FEndianStream::readInt32Array(int32_t* values, int32_t count)
{
    return readArray(values, count, 4);
}

bool FEndianStream::readUInt32Array(uint32_t* values, int32_t count)
{
    return readArray(values, count, 4);
}

bool FEndianStream::readInt64Array(int64_t* values, int32_t count)
{
    return readArray(values, count, 8);
}

bool FEndianStream::readUInt64Array(uint64_t* values, int32_t count)
{
    return readArray(values, count, 8);
}

bool FEndianStream::readFloatArray(float* values, int32_t count)
{
    return readArray(values, count, 4);
}

bool FEndianStream::readDoubleArray(double* values, int32_t count)
{
    return readArray(values, count, 8);
}
