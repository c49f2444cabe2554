#include "studio/slots/aslotfolder.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/slots/apluginslot.h"
#include "studio/slots/asendslot.h"

CM_REGISTER_CLASS(ASlotFolder, 1)

ASlotFolder::~ASlotFolder()
{
    reset();
}

APluginSlot* ASlotFolder::addPluginSlot()
{
    auto slot = Orvantide::IPtr<APluginSlot>::adopt(new APluginSlot(getSlotCount()));
    APluginSlot* made = slot.get();
    m_slots.push_back(std::move(slot));
    return made;
}

ASendSlot* ASlotFolder::addSendSlot(int32_t kind, bool preFader)
{
    auto slot = Orvantide::IPtr<ASendSlot>::adopt(new ASendSlot(kind, getSlotCount(), preFader));
    ASendSlot* made = slot.get();
    m_slots.push_back(std::move(slot));
    return made;
}

CmObject* ASlotFolder::getSlot(int32_t index) const
{
    return index >= 0 && index < getSlotCount() ? m_slots[static_cast<size_t>(index)].get() : nullptr;
}

IZykChannelSlot* ASlotFolder::getChannelSlot(int32_t index) const
{
    return dynamic_cast<IZykChannelSlot*>(getSlot(index));
}

void ASlotFolder::reset()
{
    // Last first, so that the slots still listed keep their indices while one goes.
    while (!m_slots.empty())
        m_slots.pop_back();
}
