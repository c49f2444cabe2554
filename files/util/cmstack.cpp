#include "files/util/cmstack.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmStack, 0)
