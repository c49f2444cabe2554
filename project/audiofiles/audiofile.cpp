#include "project/audiofiles/audiofile.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(AudioFile, 0)
