#include "project/mobjfilter.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MObjFilter, 0)

bool MObjFilter::accept(MEvent* event)
{
    if (!event || !m_target)
        return false;
    return event == m_target || static_cast<const CmObject*>(event->getNode()) == m_target;
}
