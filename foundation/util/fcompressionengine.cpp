#include "foundation/util/fcompressionengine.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FCompressionEngine)
