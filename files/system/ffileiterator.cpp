#include "files/system/ffileiterator.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FFileIterator, 0)
