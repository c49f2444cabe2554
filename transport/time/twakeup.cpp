#include "transport/time/twakeup.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TWakeup, 0)
