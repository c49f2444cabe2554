#pragma once

#include "project/audio/warp/audiowarpstreambase.h"

// The formant-keeping stretch of the clips whose stretch preset asks for it. Least form: keeps what
// the player sets (see AudioWarpStreamBase) and plays nothing until the warp engine fills it.
// Threads: one at a time.
class AudioZPlaneStream : public AudioWarpStreamBase {
    CM_DECLARE_CLASS(AudioZPlaneStream, AudioWarpStreamBase)
public:
    AudioZPlaneStream() = default;
    explicit AudioZPlaneStream(AudioStream* source) : AudioWarpStreamBase(source) {}
    AudioZPlaneStream(const AudioZPlaneStream& other) = default;
};
