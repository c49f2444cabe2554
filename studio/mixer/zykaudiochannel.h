#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/engine/iaudioloader.h"
#include "studio/engine/iaudioplaybackstream.h"
#include "studio/engine/izykrenderchannel.h"
#include "studio/engine/zyktimebuffer.h"
#include "studio/mixer/iaudiochannel.h"
#include "studio/mixer/zykchannel.h"

class AudioAccessStream;
class AudioAccessor;
class AudioFile;
class IAudioTrackSource;
class TrackLoopHandler;
class ZykOperator;
class ZykOpRecorder;
class ZykOpTrack;

// The mixer channel of an audio track: its track operator ("Track", the head of its chain) plays
// what the channel's time buffer holds, and the preload fills that buffer through the channel's
// loader, which renders the track through an injectable source.
//
// Threads: render on the audio thread (reads the time buffer, never locks); loadAudio,
// reloadIfStale and getPositionOffset on the loader threads under the buffer's lock; everything else
// on the user-interface thread, the buffer's size and the loop handler with the preload paused.
//
// Recording: the record-file writer copies what the input's recorder ring holds into the record
// file, from at most the pre-record time before the record start up to the record end.
// prepareRecordFile, startRecordingAt and stopRecordingAt run on the thread of the record object;
// writeRecordedAudio on the preload thread; the positions they share are atomics, and the file is
// touched only by writeRecordedAudio once started. A write the format refuses (its size limit, a
// full disk) ends the recording with its message; what was written stays readable.
class ZYKAudioChannel : public ZYKChannel, public IAudioPlaybackStream, public IAudioLoader, public IAudioChannel,
                        public IZykRenderChannel {
    CM_DECLARE_CLASS(ZYKAudioChannel, ZYKChannel)
public:
    // Bits of the channel flags word.
    static constexpr uint32_t kDropOutPending = 0x04;
    static constexpr uint32_t kDropInPending = 0x08;
    static constexpr uint32_t kRecording = 0x10;
    // The mode of the preview channel.
    static constexpr int32_t kPreviewMode = 2;

    ZYKAudioChannel();
    ZYKAudioChannel(const char* name, const char* displayName, int32_t orderIndex = 0);
    ~ZYKAudioChannel() override;

    // Makes the track operator with the given speakers, the channel's playback stream and no input
    // source, and puts it at the head of the process unit's chain when there is one. Root suspended.
    ZykOpTrack* createMainOperator(const ASpeakerArrangement& arrangement);
    ZykOperator* getMainOperator() const;
    // The main operator when it is a track operator, else null.
    virtual ZykOpTrack* getTrackOperator() const;
    // The operator whose outputs the track monitors and records (the input bus's recorder).
    void setInputSource(ZykOperator* source);

    void setTrackSource(IAudioTrackSource* source) { m_trackSource = source; }
    IAudioTrackSource* getTrackSource() const { return m_trackSource; }
    virtual void setLoopHandler(TrackLoopHandler* handler) { m_loopHandler = handler; }
    TrackLoopHandler* getLoopHandler() const { return m_loopHandler; }
    // 2 for the preview channel; the track operator gets the same number.
    void setPlaybackMode(int32_t mode) override;
    int32_t getTrackChannelCount() const override { return trackChannelCount(); }
    bool testFlag4() const override { return testChannelFlag(kDropOutPending); }
    int32_t getPlaybackMode() const { return m_playbackMode.load(std::memory_order_acquire); }

    // seconds x rate frames for the track operator's channel count. Preload paused.
    void setBufferSeconds(double seconds, double engineRate);
    double getBufferSeconds() const { return m_bufferSeconds; }
    ZYKTimeBuffer& getTimeBuffer() { return m_timeBuffer; }
    // The track's audio changed under the held range: the next reloadIfStale reloads it.
    void markStale() { m_stale.store(true, std::memory_order_release); }

    uint32_t getChannelFlags() const { return m_channelFlags.load(std::memory_order_acquire); }
    void setChannelFlag(uint32_t bit, bool on);
    bool testChannelFlag(uint32_t bit) const { return (getChannelFlags() & bit) != 0; }

    // Renders the track for a timeline range as the engine plays it; the frames rendered (0 or less:
    // nothing).
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override;
    ZykOperator* getRenderTrackOperator() const override { return getMainOperator(); }
    // The playlist the channel plays (retained); until audio tracks reach the engine the track
    // source renders it.
    void setPlaylist(CmObject* playlist) override { m_playlist = Orvantide::IPtr<CmObject>::share(playlist); }
    CmObject* getPlaylist() const { return m_playlist.get(); }

    // --- recording
    static constexpr const char* kRecordWriteFailed = "The recording could not be written and was stopped.";
    // The file the next recording goes to, its sample size (16, 24 or 32 float) and the engine rate.
    void setRecordFile(const std::string& path, int32_t sampleSize, double engineRate);
    // The file for the next recording can be made: a path in an existing folder, a known size.
    [[nodiscard]] bool prepareRecordFile();
    // Drop-in at a transport time in seconds: the file starts at most the pre-record time earlier.
    [[nodiscard]] bool startRecordingAt(double time);
    // Drop-out: the file ends at this transport time; a drop-out pending flag until it is written.
    void stopRecordingAt(double time);
    // The most frames a record file takes: the stream refuses writes past the format's size limit
    // anyway; a lower limit here meets that refusal sooner. Set before the recording starts.
    void setRecordFrameLimit(int64_t frames) { m_recordFrameLimit = frames; }
    // Preload thread: writes what was recorded since the last call; answers whether it records.
    bool writeRecordedAudio();
    bool playsThroughTimeBuffer() const { return m_trackSource != nullptr && m_timeBuffer.getFrames() > 0; }
    // The last recording's file and frames, and the message it ended with (empty when none).
    const std::string& getLastRecordPath() const { return m_recordPath; }
    int64_t getRecordedFrames() const { return m_recordedFrames.load(std::memory_order_acquire); }
    const char* getRecordFailure() const { return m_recordFailure; }
    ZykOpRecorder* getRecorder() const { return m_recorder; }

    // --- IAudioPlaybackStream (audio thread)
    bool render(int64_t from, int64_t to, int16_t channels, float** buffers) override;
    // --- IAudioLoader (loader threads)
    int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) override;
    bool reloadIfStale(int64_t start, int64_t end) override;
    int64_t getPositionOffset() override;

private:
    int32_t trackChannelCount() const;
    bool finishRecordFile();
    bool failRecording();

    FLock m_lock;
    double m_bufferSeconds = 0.0;
    ZYKTimeBuffer m_timeBuffer;
    TrackLoopHandler* m_loopHandler = nullptr;   // not owned
    IAudioTrackSource* m_trackSource = nullptr;  // not owned
    Orvantide::IPtr<CmObject> m_playlist;
    std::atomic<int32_t> m_playbackMode{0};
    std::atomic<uint32_t> m_channelFlags{0};
    std::atomic<bool> m_stale{false};
    Orvantide::IPtr<ZykOperator> m_mainOperator;

    ZykOpRecorder* m_recorder = nullptr;   // the input's recorder; not owned
    std::string m_nextRecordPath;
    std::string m_recordPath;
    int32_t m_recordSampleSize = 32;
    double m_recordRate = 0.0;
    std::atomic<int64_t> m_recordStart{0};      // transport frames
    std::atomic<int64_t> m_recordEnd{INT64_MAX};
    std::atomic<int64_t> m_writePosition{INT64_MIN};   // the next transport frame to write
    std::atomic<int64_t> m_recordedFrames{0};
    int64_t m_recordFrameLimit = INT64_MAX;
    const char* m_recordFailure = "";
    Orvantide::IPtr<AudioFile> m_recordFile;
    AudioAccessStream* m_recordStream = nullptr;
    Orvantide::IPtr<AudioAccessor> m_recordAccessor;   // float frames in, the file's format out
    std::vector<float> m_recordScratch;
};
