#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/engine/iaudioloader.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zyktimebuffer.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/devices/audiostream.h"
#include "project/audio/audioaccessor.h"

class AudioFile;
class CmObject;
class ZYKRecorder;

// Plays a frozen file in place of the chain (or instrument output) it was rendered from. The
// preload keeps a window of the file in the player's own time buffer, mapped from engine time to
// project time (a cycle maps one engine range to several project slices); per block the player
// copies its position's frames out of that window, so no file is touched on the engine's threads.
//
// Ownership: holds one reference to its stream and owns the accessor that reads it.
// Threads: process on the engine's threads (reads the time buffer, no lock); loadAudio and
// reloadIfStale on the loader threads under the buffer's lock; everything else on the
// user-interface thread with the preload paused and the engine suspended.
class ZykOpFreezePlayer : public ZykOpBus, public ZYKTimeBuffer, public IAudioLoader {
    CM_DECLARE_CLASS(ZykOpFreezePlayer, ZykOpBus)
public:
    ZykOpFreezePlayer();
    ZykOpFreezePlayer(const char* name, AudioStream* stream);
    // Its own stream reference, time buffer storage and accessor: nothing is freed twice.
    ZykOpFreezePlayer(const ZykOpFreezePlayer& other);
    ZykOpFreezePlayer& operator=(const ZykOpFreezePlayer&) = delete;
    ~ZykOpFreezePlayer() override;

    bool prepare(ABufferPool* pool) override;
    void setSampleRate(double rate) override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool process() override;
    void applyTimeOffsets(int64_t offset) override;
    int64_t collectTimeOffset() override { return m_ownTimeOffset; }
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- IAudioLoader
    int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) override;
    bool reloadIfStale(int64_t start, int64_t end) override;
    int64_t getPositionOffset() override { return 0; }

    void setStream(AudioStream* stream);
    AudioStream* getStream() const { return m_stream.get(); }
    // The record object whose preload list and buffer length the player uses; not owned.
    void setRecordObject(ZYKRecorder* recorder) { m_recorder = recorder; }
    void registerPreload();
    void unregisterPreload();
    bool isRegistered() const { return m_registered; }
    // The frozen file's path when the stream lives in a file, else null.
    CmObject* getFreezeFile() const;
    // A temporary freeze file deletes itself when its last user lets it go.
    AudioFile* setFileTemporary(bool temporary);
    // Finds the file again in projectFolder's "Freeze" folder after the project moved.
    bool relocate(const char* projectFolder);

    // Reads [start, end) of the stream into the buffers for an arrangement of `channels` channels:
    // 0, or a negative result with the buffers cleared.
    int32_t readStream(int64_t start, int64_t end, int32_t channels, float** buffers);

private:
    void sizeTimeBuffer();
    void releaseAccessor();

    Orvantide::IPtr<AudioStream> m_stream;
    Orvantide::IPtr<AudioAccessor> m_accessor;   // made on first load
    int32_t m_mappingStamp = -1;
    ZYKRecorder* m_recorder = nullptr;   // not owned
    bool m_registered = false;
    std::vector<float> m_work;   // interleaved frames of files with more than two channels
};
