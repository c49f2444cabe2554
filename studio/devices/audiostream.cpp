#include "studio/devices/audiostream.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(AudioStream, 0)
