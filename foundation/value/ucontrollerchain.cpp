#include "foundation/value/ucontrollerchain.h"

#include <vector>

namespace {

// A snapshot, so that a member may add or remove members while it is asked.
std::vector<IController*> membersOf(const CmTLinkedList<IController*>& list)
{
    std::vector<IController*> members;
    members.reserve(static_cast<size_t>(list.count()));
    for (auto it = list.newIterator(); !it->isDone();)
        members.push_back(it->next());
    return members;
}

} // namespace

UControllerChain::UControllerChain(IController* first, bool owns) : m_owns(owns)
{
    addController(first);
}

UControllerChain::~UControllerChain()
{
    if (m_owns) {
        for (IController* member : membersOf(m_members))
            member->releaseController();
    }
    m_members.removeAll();
}

void UControllerChain::addController(IController* controller)
{
    if (!controller)
        return;
    (void)m_members.append(controller);
    if (m_owns)
        controller->retain();
}

void UControllerChain::removeController(IController* controller)
{
    if (!controller || !m_members.remove(controller))
        return;
    if (m_owns)
        controller->releaseController();
}

void UControllerChain::retain()
{
    ++m_refCount;
}

void UControllerChain::releaseController()
{
    if (--m_refCount <= 0)
        destroyAndDelete();
}

CmObject* UControllerChain::getOwner()
{
    return m_members.count() > 0 ? m_members.first()->getOwner() : nullptr;
}

int32_t UControllerChain::handleMessage(FMessage& message)
{
    for (IController* member : membersOf(m_members)) {
        if (const int32_t handled = member->handleMessage(message))
            return handled;
    }
    return 0;
}

UValue* UControllerChain::findValue(const char* name)
{
    for (IController* member : membersOf(m_members)) {
        if (UValue* value = member->findValue(name))
            return value;
    }
    return nullptr;
}

bool UControllerChain::checkCondition(const char* name)
{
    for (IController* member : membersOf(m_members)) {
        if (member->checkCondition(name))
            return true;
    }
    return false;
}

CmObject* UControllerChain::findObject(const char* name)
{
    for (IController* member : membersOf(m_members)) {
        if (CmObject* object = member->findObject(name))
            return object;
    }
    return nullptr;
}

UView* UControllerChain::createView(UIDescriptionNode* description, UView* parent)
{
    for (IController* member : membersOf(m_members)) {
        if (UView* view = member->createView(description, parent))
            return view;
    }
    return nullptr;
}

UView* UControllerChain::adjustView(UView* view, UIDescriptionNode* description)
{
    for (IController* member : membersOf(m_members)) {
        UView* adjusted = member->adjustView(view, description);
        if (adjusted != view)
            return adjusted;
    }
    return view;
}

void UControllerChain::viewCreated(UView* view, UIDescriptionNode* description)
{
    for (IController* member : membersOf(m_members))
        member->viewCreated(view, description);
}
