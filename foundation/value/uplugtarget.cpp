#include "foundation/value/uplugtarget.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/ivalueeditlistener.h"
#include "foundation/value/uvalue.h"

// Components cannot make one by name: it is only useful around a listener.
CM_CLASS_WITHOUT_RECORD(UPlugTarget)

void UPlugTarget::update(CmObject* sender, int32_t message)
{
    (void)message;
    UValue* value = castTo<UValue>(sender);
    if (!value || !m_listener)
        return;
    // The listener's change operation is known only by its slot.
    static_cast<IValueChangeListener*>(m_listener)->valueChanged(value->getInterface(), value->getTag());
}

int32_t UPlugTarget::notify(FMessage& message)
{
    const bool begin = message.hasName("BeginEdit");
    if (!begin && !message.hasName("EndEdit"))
        return 0;
    UValue* value = castTo<UValue>(message.getObjectArg("Value"));
    if (!value || !m_listener)
        return 1;
    void* found = nullptr;
    if (m_listener->queryInterface(IValueEditListener::iid, &found) != Orvantide::kResultOk || !found)
        return 1;
    auto* editListener = static_cast<IValueEditListener*>(found);
    if (begin)
        editListener->beginEdit(value->getInterface());
    else
        editListener->endEdit(value->getInterface());
    editListener->release();
    return 1;
}
