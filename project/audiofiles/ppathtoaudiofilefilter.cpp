#include "project/audiofiles/ppathtoaudiofilefilter.h"

#include "files/path/fnpath.h"
#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/paudioclip.h"

CM_REGISTER_CLASS(PPathToAudioFileFilter, 0)

bool PPathToAudioFileFilter::accepts(CmObject* object) const
{
    auto* path = castTo<FNPath>(object);
    return path && AudioFile::canOpen(*path, false);
}

Orvantide::IPtr<PAudioClip> PPathToAudioFileFilter::convert(CmObject* object) const
{
    auto* path = castTo<FNPath>(object);
    if (!path)
        return {};
    return Orvantide::IPtr<PAudioClip>::adopt(new PAudioClip(*path));
}
