#include "project/audio/warp/audiozplanestream.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(AudioZPlaneStream, 1)
