#include "ui/menu/upluginmenutarget.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/menu/umenu.h"

CM_CLASS_WITHOUT_RECORD(UPluginMenuTarget)

UPluginMenuTarget::UPluginMenuTarget(Orvantide::IMenuTarget* target) : m_target(target)
{
    if (m_target)
        m_target->addRef();
}

UPluginMenuTarget::UPluginMenuTarget(const UPluginMenuTarget& other) : CmObject(other), m_target(other.m_target)
{
    if (m_target)
        m_target->addRef();
}

UPluginMenuTarget::~UPluginMenuTarget()
{
    if (m_target)
        m_target->release();
}

int32_t UPluginMenuTarget::notify(FMessage& message)
{
    const bool selecting = message.hasName("MenuSelect");
    if (!selecting && !message.hasName("MenuCanSelect"))
        return 0;
    if (!m_target)
        return -1;
    UMenuItem* item = castTo<UMenuItem>(message.getObjectArg("MenuItem"));
    if (selecting) {
        if (item)
            (void)m_target->select(item->getItemInterface());
        return 1;
    }
    if (!item)
        return 0;
    const Orvantide::tresult answer = m_target->canSelect(item->getItemInterface());
    if (answer == Orvantide::kResultOk)
        return 1;
    return answer == Orvantide::kNotImplemented ? 100 : 0;
}
