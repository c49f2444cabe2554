#include "project/meventfilter.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(MEventFilter)
