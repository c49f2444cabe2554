#include "foundation/value/fcontrollerentry.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/icontroller.h"

CM_CLASS_WITHOUT_RECORD(FControllerEntry)

FControllerEntry::FControllerEntry(const char* name, IController* controller, bool isList)
    : m_name(name), m_controller(controller), m_isList(isList)
{
    if (m_controller)
        m_controller->retain();
}

FControllerEntry::~FControllerEntry()
{
    if (m_controller)
        m_controller->releaseController();
}
