#include "ui/view/usubview.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(USubView)
