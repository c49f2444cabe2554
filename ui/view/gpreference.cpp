#include "ui/view/gpreference.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(GPreference, 0)
