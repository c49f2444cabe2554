#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/text/fbytebuffer.h"

// The reference-counted object form of a byte buffer; streams and archives fill and read its
// buffer directly. Owned by whoever holds references; one thread at a time.
class CmBuffer : public CmObject {
    CM_DECLARE_CLASS(CmBuffer, CmObject)
public:
    CmBuffer() = default;
    // A block of that size holding a copy of the bytes.
    CmBuffer(const void* data, uint32_t size);
    CmBuffer(const CmBuffer&) = default;

    FByteBuffer& getBuffer() { return m_buffer; }
    const FByteBuffer& getBuffer() const { return m_buffer; }

private:
    FByteBuffer m_buffer;
};
