#include "studio/ports/aspeakerarrangement.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(ASpeakerArrangement, 0)
