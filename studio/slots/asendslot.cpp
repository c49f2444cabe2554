#include "studio/slots/asendslot.h"

#include <climits>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykengineowner.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykprocesschannel.h"

CM_REGISTER_CLASS(ASendSlot, 1)

ASendSlot::ASendSlot()
{
    // Internal buses carry negative numbers; 0 means none.
    m_busValue.setMin(INT_MIN + 1);
    m_busValue.setMax(INT_MAX);
    m_busValue.setValue(0);
}

ASendSlot::ASendSlot(int32_t kind, int32_t index, bool preFader) : ASendSlot()
{
    m_kind = kind == kOutput || kind == kFoldback ? kind : kSend;
    m_index = index < 0 ? 0 : index;
    m_preFader = preFader;
    m_ownPatcher = std::make_unique<ZykOpOutputPatcher>("send patcher");
    m_outputPatcher = m_ownPatcher.get();
}

ASendSlot::~ASendSlot()
{
    // The unit lets go of the patcher before it goes.
    if (m_unit && m_ownPatcher) {
        m_destinationBus = nullptr;
        m_unit->update(this, 1000);
    }
}

ZykOpPatcher* ASendSlot::getSlotPatcher()
{
    return m_outputPatcher;
}

void ASendSlot::tellUnit(int32_t message)
{
    if (m_unit)
        m_unit->update(this, message);
}

void ASendSlot::setDestinationBus(ZykOpBus* bus)
{
    m_destinationBus = bus;
    tellUnit(1000);
}

void ASendSlot::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    tellUnit(on ? 1003 : 1004);
}

void ASendSlot::setLevel(float level)
{
    m_level = level;
    tellUnit(1005);
}

void ASendSlot::setPreFader(bool preFader)
{
    if (preFader == m_preFader)
        return;
    m_preFader = preFader;
    tellUnit(1002);
}

void ASendSlot::setPanner(ZykOperator* panner)
{
    m_panner = panner;
    tellUnit(1001);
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
