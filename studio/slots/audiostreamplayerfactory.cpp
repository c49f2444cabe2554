#include "studio/slots/audiostreamplayerfactory.h"

#include "foundation/startup/finitializer.h"
#include "project/audio/zykaudiostreamplayer.h"

namespace {

AudioStreamPlayerFactory s_streamPlayerFactory = nullptr;

CmObject* makeZykAudioStreamPlayer(int32_t channels)
{
    return new ZYKAudioStreamPlayer(channels);
}

bool installStreamPlayerFactory()
{
    setAudioStreamPlayerFactory(&makeZykAudioStreamPlayer);
    return true;
}

const FInitializer s_streamPlayerStep(&installStreamPlayerFactory, "ZYKAudioStreamPlayer");

} // namespace

CmObject* createAudioStreamPlayer(int32_t channels)
{
    if (!s_streamPlayerFactory || channels < 1)
        return nullptr;
    return s_streamPlayerFactory(channels);
}

void setAudioStreamPlayerFactory(AudioStreamPlayerFactory factory)
{
    s_streamPlayerFactory = factory;
}
