#include "project/mtrack.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(MTrack, 0)
