#include "foundation/archive/fattrbuffer.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FAttrBuffer)
