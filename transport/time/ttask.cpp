#include "transport/time/ttask.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TTask, 0)
