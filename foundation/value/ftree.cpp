#include "foundation/value/ftree.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FTree, 0)
