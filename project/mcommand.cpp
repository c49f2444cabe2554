#include "project/mcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"

CM_REGISTER_ABSTRACT_CLASS(MCommand, 0)

void MCommand::addTarget(CmContainer& list, CmObject* target)
{
    if (target && !list.contains(target))
        list.add(target);
}
