#include "foundation/object/cmidlink.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmidlinkedlist.h"

CM_REGISTER_CLASS(CmIDLink, 0)

CmIDLink::~CmIDLink()
{
    if (m_list)
        m_list->forget(this);
}
