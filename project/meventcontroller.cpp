#include "project/meventcontroller.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"
#include "project/mroot.h"

CM_REGISTER_CLASS(MEventController, 0)

MEventController::MEventController(MEvent* event, MContext* context) : m_event(event), m_context(context)
{
    if (m_event)
        m_event->addReference();
}

MEventController::~MEventController()
{
    if (m_event)
        m_event->releaseReference();
}

int32_t MEventController::notify(FMessage& message)
{
    if (message.hasName("TextEditTyping")) {
        if (MRoot* root = m_event ? m_event->getProjectRoot() : nullptr)
            (void)root->notify(message);
        return 1;
    }
    return 0;
}

void MEventController::releaseController()
{
    if (m_retainCount > 0)
        --m_retainCount;
    if (m_retainCount > 0)
        return;
    // The event's attribute holds the cached controller: dropping it lets the controller go.
    const FIntIDAttributeList* attributes = m_event ? m_event->getAttributes() : nullptr;
    if (attributes && attributes->getObject(MEvent::kControllerKey) == this)
        (void)m_event->attributes().remove(MEvent::kControllerKey);
    else
        releaseReference();
}

int32_t MEventController::handleMessage(FMessage& message)
{
    if (message.hasName("Reset State")) {
        resetState(message.getObjectArg("Parent"));
        return 1;
    }
    return IController::handleMessage(message);
}
