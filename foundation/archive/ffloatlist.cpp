#include "foundation/archive/ffloatlist.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FFloatList)

bool FFloatList::next(double& value)
{
    const int32_t index = takeNextIndex();
    if (index < 0)
        return false;
    value = m_values[static_cast<std::size_t>(index)];
    return true;
}
