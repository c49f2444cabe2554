#include "foundation/archive/fintlist.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FIntList)

bool FIntList::next(int64_t& value)
{
    const int32_t index = takeNextIndex();
    if (index < 0)
        return false;
    value = m_values[static_cast<std::size_t>(index)];
    return true;
}

bool FIntList::next(int32_t& value)
{
    int64_t wide = 0;
    if (!next(wide))
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
    return true;
}

bool FIntList::next(int16_t& value)
{
    int64_t wide = 0;
    if (!next(wide))
        return false;
    value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(wide)));
    return true;
}
