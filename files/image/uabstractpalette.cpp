#include "files/image/uabstractpalette.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(UAbstractPalette, 0)
