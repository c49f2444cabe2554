#include "foundation/value/icontroller.h"

void IController::destroyAndDelete()
{
    delete this;
}

int32_t IController::handleMessage(FMessage& message)
{
    (void)message;
    return 0;
}

bool IController::checkCondition(const char* name)
{
    (void)name;
    return false;
}

CmObject* IController::findObject(const char* name)
{
    (void)name;
    return nullptr;
}

UView* IController::createView(UIDescriptionNode* description, UView* parent)
{
    (void)description;
    (void)parent;
    return nullptr;
}

UView* IController::adjustView(UView* view, UIDescriptionNode* description)
{
    (void)description;
    return view;
}

void IController::viewCreated(UView* view, UIDescriptionNode* description)
{
    (void)view;
    (void)description;
}
