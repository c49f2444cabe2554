#include "project/mtrack.h"

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(MTrack, 2)
CM_REGISTER_PERSISTENT(MTrack)
