#include "files/filter/uobjectfilter.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UObjectFilter, 0)
