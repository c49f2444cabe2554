#include "files/image/ugraphicformat.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UGraphicFormat, 0)
