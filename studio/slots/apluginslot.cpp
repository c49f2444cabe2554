#include "studio/slots/apluginslot.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykoppatcher.h"
#include "studio/engine/zykprocesschannel.h"

CM_REGISTER_CLASS(APluginSlot, 1)

APluginSlot::APluginSlot(int32_t index)
    : m_patcher(std::make_unique<ZykOpPatcher>("insert patcher")), m_index(index < 0 ? 0 : index)
{
}

APluginSlot::~APluginSlot()
{
    // The unit takes the stage out of its chain before the stage goes.
    if (m_unit && m_effect) {
        m_effect = nullptr;
        m_unit->update(this, 1007);
    }
}

void APluginSlot::setEffect(ZykOperator* effect)
{
    if (effect == m_effect)
        return;
    const bool removed = m_effect && !effect;
    m_effect = effect;
    if (m_unit)
        m_unit->update(this, removed ? 1007 : 1006);
}

void APluginSlot::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (m_unit) {
        m_unit->update(this, 1009);
        m_unit->update(this, 1010);
    }
}
