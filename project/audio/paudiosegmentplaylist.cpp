#include "project/audio/paudiosegmentplaylist.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(PAudioSegmentPlaylist)
