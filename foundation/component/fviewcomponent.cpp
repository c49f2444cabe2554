#include "foundation/component/fviewcomponent.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FViewComponent, 0)

FViewComponent::FViewComponent(const char* objectClass_, const char* role_, const char* displayName_,
                               FViewCreator creator_)
    : displayName(displayName_ ? displayName_ : ""), objectClass(objectClass_ ? objectClass_ : ""),
      role(role_ ? role_ : ""), creator(creator_)
{
}
