#include "project/audiofiles/codecattributes.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CodecAttributes, 0)
