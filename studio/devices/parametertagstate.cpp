#include "studio/devices/parametertagstate.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ParameterTagState, 1)
