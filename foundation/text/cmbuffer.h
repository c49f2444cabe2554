#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/text/fbytebuffer.h"

// The reference-counted object form of a byte buffer; streams and archives fill and read its
// buffer directly. Stored as capacity and fill length (unsigned 32-bit) and the whole block. Owned by
// whoever holds references; one thread at a time.
class CmBuffer : public CmObject {
    CM_DECLARE_CLASS(CmBuffer, CmObject)
public:
    CmBuffer() = default;
    // A block of that size holding a copy of the bytes.
    CmBuffer(const void* data, uint32_t size);
    explicit CmBuffer(uint32_t size) : m_buffer(size) {}
    CmBuffer(uint32_t size, uint8_t fill) : m_buffer(size, fill) {}
    CmBuffer(const CmBuffer&) = default;

    // Another CmBuffer of the same capacity and bytes over the whole block; fill lengths aside.
    bool isEqual(const CmObject* other) const override;
    // A capacity larger than the bytes left in the stream, or a fill length past the capacity, is
    // refused and changes nothing.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

    FByteBuffer& getBuffer() { return m_buffer; }
    const FByteBuffer& getBuffer() const { return m_buffer; }

private:
    FByteBuffer m_buffer;
};
