#include "foundation/text/cmbuffer.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmBuffer, 0)

CmBuffer::CmBuffer(const void* data, uint32_t size) : m_buffer(data, size) {}

bool CmBuffer::isEqual(const CmObject* other) const
{
    return other && other->isA("CmBuffer") && m_buffer.isEqual(static_cast<const CmBuffer*>(other)->m_buffer);
}
