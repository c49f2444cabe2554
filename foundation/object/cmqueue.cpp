#include "foundation/object/cmqueue.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmQueue, 0)
