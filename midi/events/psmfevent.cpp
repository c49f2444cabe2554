#include "midi/events/psmfevent.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PSmfEvent, 0)

PSmfEvent::PSmfEvent()
{
    setStatus(kStatus);
}

PSmfEvent::PSmfEvent(int32_t metaType, std::span<const uint8_t> data) : PSmfEvent()
{
    setMetaType(metaType);
    setData(data);
}

bool PSmfEvent::isEqual(const CmObject* other) const
{
    const auto* meta = castTo<PSmfEvent>(const_cast<CmObject*>(other));
    return meta && meta->m_metaType == m_metaType && meta->m_data == m_data && meta->m_value == m_value;
}
