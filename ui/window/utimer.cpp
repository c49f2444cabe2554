#include "ui/window/utimer.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UTimer, 0)
