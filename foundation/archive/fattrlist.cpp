#include "foundation/archive/fattrlist.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FAttrList)
