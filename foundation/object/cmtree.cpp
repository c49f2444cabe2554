#include "foundation/object/cmtree.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(CmTree, 0)
