#include "project/audio/warp/audiowarpplaylist.h"

#include "studio/devices/pevent.h"

AudioWarpPlaylist::AudioWarpPlaylist(PFlatTransformer& flattener, double sampleRate)
    : m_flattener(flattener), m_sampleRate(sampleRate > 0.0 ? sampleRate : 44100.0)
{
}

Orvantide::IPtr<PEvent> AudioWarpPlaylist::next()
{
    return m_flattener.next();
}
