#include "transport/time/ttempotab.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TTempoTab, 0)

int32_t TTempoTab::compare(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return CmObject::compare(other);
    const auto* point = static_cast<const TTempoTab*>(other);
    if (m_seconds == point->m_seconds && m_ticks == point->m_ticks && m_secondsPerBeat == point->m_secondsPerBeat &&
        m_type == point->m_type)
        return 0;
    return point->m_ticks < m_ticks ? 1 : -1;
}
