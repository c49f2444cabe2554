#include "foundation/object/cmrational.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmRational, 0)

bool CmRational::isEqual(const CmObject* other) const
{
    if (const auto* rational = castTo<CmRational>(const_cast<CmObject*>(other)))
        return equals(*rational);
    return CmObject::isEqual(other);
}

int32_t CmRational::compare(const CmObject* other) const
{
    const auto* rational = castTo<CmRational>(const_cast<CmObject*>(other));
    if (!rational)
        return CmObject::compare(other);
    if (equals(*rational))
        return 0;
    // Extended precision keeps 64-bit numerators exact.
    const long double mine = static_cast<long double>(m_numerator) / static_cast<long double>(m_denominator);
    const long double theirs =
        static_cast<long double>(rational->m_numerator) / static_cast<long double>(rational->m_denominator);
    if (mine > theirs)
        return 1;
    if (mine < theirs)
        return -1;
    return 0;
}
