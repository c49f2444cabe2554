#include "foundation/object/cmstring.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmString, 0)

bool CmString::isEqual(const CmObject* other) const
{
    if (other != nullptr && other->isA(kClassName))
        return compareString(*static_cast<const CmString*>(other), Orvantide::kCompareCaseSensitive) == 0;
    return CmObject::isEqual(other);
}

int32_t CmString::compare(const CmObject* other) const
{
    if (other != nullptr && other->isA(kClassName))
        return compareString(*static_cast<const CmString*>(other), Orvantide::kCompareCaseSensitive);
    return CmObject::compare(other);
}

int32_t CmString::hashCode(int32_t n) const
{
    if (n <= 0)
        return 0;
    int64_t h = 0;
    for (const char* p = getText(); *p != 0; ++p)
        h = (h * 64 + static_cast<unsigned char>(*p)) % n;
    return static_cast<int32_t>(h);
}
