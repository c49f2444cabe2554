#include "foundation/value/udelegatingcontroller.h"

void UDelegatingController::retain()
{
    if (m_delegate)
        m_delegate->retain();
}

void UDelegatingController::releaseController()
{
    if (m_delegate)
        m_delegate->releaseController();
}

CmObject* UDelegatingController::getOwner()
{
    return m_delegate ? m_delegate->getOwner() : nullptr;
}

int32_t UDelegatingController::handleMessage(FMessage& message)
{
    return m_delegate ? m_delegate->handleMessage(message) : 0;
}

UValue* UDelegatingController::findValue(const char* name)
{
    return m_delegate ? m_delegate->findValue(name) : nullptr;
}

bool UDelegatingController::checkCondition(const char* name)
{
    return m_delegate ? m_delegate->checkCondition(name) : false;
}

CmObject* UDelegatingController::findObject(const char* name)
{
    return m_delegate ? m_delegate->findObject(name) : nullptr;
}

UView* UDelegatingController::createView(UIDescriptionNode* description, UView* parent)
{
    return m_delegate ? m_delegate->createView(description, parent) : nullptr;
}

UView* UDelegatingController::adjustView(UView* view, UIDescriptionNode* description)
{
    return m_delegate ? m_delegate->adjustView(view, description) : view;
}

void UDelegatingController::viewCreated(UView* view, UIDescriptionNode* description)
{
    if (m_delegate)
        m_delegate->viewCreated(view, description);
}
