#include "foundation/archive/fxmlobject.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FXmlObject)

bool FXmlObject::isEqual(const CmObject* other) const
{
    const CmObject* object = other;
    if (!object || !object->isA(FXmlObject::kClassName))
        return false;
    return static_cast<const FXmlObject*>(object)->m_id == m_id;
}

int32_t FXmlObject::compare(const CmObject* other) const
{
    if (!other || !other->isA(FXmlObject::kClassName))
        return CmObject::compare(other);
    const auto low = [](int64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id))); };
    const int32_t difference =
        static_cast<int32_t>(static_cast<uint32_t>(low(m_id)) - static_cast<uint32_t>(low(static_cast<const FXmlObject*>(other)->m_id)));
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int32_t FXmlObject::hashCode(int32_t n) const
{
    if (n <= 0)
        return 0;
    const uint64_t shifted = static_cast<uint64_t>(m_id) >> 4;
    return static_cast<int32_t>(shifted % static_cast<uint64_t>(n));
}

int64_t FXmlObject::idOf(const CmObject* object)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
}

CmObject* unwrapXmlObject(CmObject* object)
{
    if (object && object->isA(FXmlObject::kClassName))
        return static_cast<FXmlObject*>(object)->getObject();
    return object;
}
