#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A binary attribute value that only points at the caller's bytes; the caller keeps them alive.
class FAttrBuffer : public CmObject {
    CM_DECLARE_CLASS(FAttrBuffer, CmObject)
public:
    FAttrBuffer() = default;
    FAttrBuffer(const void* data, int32_t size) : m_data(data), m_size(size > 0 ? size : 0) {}
    FAttrBuffer(const FAttrBuffer&) = default;

    const void* getData() const { return m_data; }
    int32_t getSize() const { return m_size; }

private:
    const void* m_data = nullptr;
    int32_t m_size = 0;
};
