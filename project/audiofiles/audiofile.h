#pragma once

#include "studio/devices/audiostream.h"

// An audio stream whose samples live in a file on disk. Declared here with what the clusters ask
// of it (its class, to tell a file among a cluster's substreams); the file object itself, its
// format handlers and its access streams join it with the audio-file layer.
class AudioFile : public AudioStream {
    CM_DECLARE_CLASS(AudioFile, AudioStream)
public:
    AudioFile() = default;
    ~AudioFile() override = default;

    AudioFile* getAudioFile() override { return this; }

protected:
    AudioFile(const AudioFile& other) = default;
};
