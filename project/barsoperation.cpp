#include "project/barsoperation.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(BarsOperation, 0)
