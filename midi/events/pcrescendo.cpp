#include "midi/events/pcrescendo.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PCrescendo, 0)

PCrescendo::PCrescendo(int32_t startLevel, int32_t endLevel) : m_startLevel(startLevel), m_endLevel(endLevel)
{
    setStatus(kStatus);
}

void PCrescendo::setLevels(int32_t startLevel, int32_t endLevel)
{
    m_startLevel = startLevel;
    m_endLevel = endLevel;
}

void PCrescendo::setRange(double start, double length)
{
    m_rangeStart = start;
    m_rangeLength = length;
}

bool PCrescendo::isEqual(const CmObject* other) const
{
    const auto* crescendo = castTo<PCrescendo>(const_cast<CmObject*>(other));
    return crescendo && crescendo->m_startLevel == m_startLevel && crescendo->m_endLevel == m_endLevel &&
           crescendo->m_rangeStart == m_rangeStart && crescendo->m_rangeLength == m_rangeLength &&
           crescendo->getTime() == getTime() && crescendo->getLength() == getLength();
}
