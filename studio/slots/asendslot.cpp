#include "studio/slots/asendslot.h"

#include <climits>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykengineowner.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopoutputpatcher.h"

CM_REGISTER_CLASS(ASendSlot, 1)

ASendSlot::ASendSlot()
{
    // Internal buses carry negative numbers; 0 means none.
    m_busValue.setMin(INT_MIN + 1);
    m_busValue.setMax(INT_MAX);
    m_busValue.setValue(0);
}

ZykOpBus* ASendSlot::getDestination() const
{
    return m_outputPatcher && m_outputPatcher->getAttachedBus() == m_destination ? m_destination : nullptr;
}

void ASendSlot::refreshDestination()
{
    const int32_t uid = m_busValue.getValue();
    ZykOpBus* reached = m_outputPatcher ? m_outputPatcher->getAttachedBus() : nullptr;
    m_destination = reached && uid != 0 && reached->getBusUID() == uid ? reached : nullptr;
    m_displayName = m_destination ? m_destination->getName() : "";
    deferChanged(UValue::kMessageChanged);
    if (IZykEngineOwner* owner = IZykEngineOwner::get())
        owner->markRoutingChanged();
    m_busValue.changed(UValue::kMessageChanged);
}
