#include "foundation/value/fnodeid.h"

#include <cstring>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FNodeID, 0)
CM_REGISTER_PERSISTENT(FNodeID)

bool FNodeID::isEqual(const CmObject* other) const
{
    if (!other || !other->isA(FNodeID::kClassName))
        return CmObject::isEqual(other);
    const auto* id = static_cast<const FNodeID*>(other);
    if (getSize() != id->getSize())
        return false;
    return getSize() == 0 || std::memcmp(getData(), id->getData(), static_cast<size_t>(getSize())) == 0;
}
