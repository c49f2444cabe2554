#include "foundation/value/udialogcontroller.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(UDialogController, 0)
