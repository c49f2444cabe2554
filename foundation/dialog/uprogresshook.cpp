#include "foundation/dialog/uprogresshook.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(UProgressHook, 0)
