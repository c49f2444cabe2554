#include "project/meventclassfilter.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MEventClassFilter, 0)

bool MEventClassFilter::accept(MEvent* event)
{
    return event && event->isClass(m_className.c_str());
}
