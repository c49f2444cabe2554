#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"
#include "studio/engine/iofflinerecorder.h"
#include "studio/mixer/zykchannelvalues.h"
#include "studio/mixer/zykaudiochannel.h"

class ZYKRenderer;

// The engine-bound channel "Preview": its time buffer is loaded from the previewer's renderer and
// plays into the engine like a track (playback mode 2, so it plays while the transport stands).
// The preload tops it up one second ahead of its own position, or follows the scrub position.
//
// As Orvantide::IOfflineRecorder it records its input (the input bus's recorder ring) into a file
// from the newest block on; the preload writes the file as for any recording channel.
//
// Threads: render on the audio thread (reads the time buffer and atomics only); loadAudio and
// topUp on the preload's threads; the renderer is exchanged under the channel's renderer lock,
// which the loaders hold while they render from it; the rest on the user-interface thread.
class ZYKPreviewAudioChannel : public ZYKAudioChannel, public Orvantide::IOfflineRecorder {
    CM_DECLARE_CLASS(ZYKPreviewAudioChannel, ZYKAudioChannel)
public:
    // Bits of the preview flags.
    static constexpr uint32_t kPaused = 1;
    static constexpr uint32_t kScrub = 2;
    static constexpr uint32_t kSynced = 4;
    static constexpr const char* kStopMessage = "Stop";

    ZYKPreviewAudioChannel();
    ZYKPreviewAudioChannel(const ZYKPreviewAudioChannel&) = delete;
    ZYKPreviewAudioChannel& operator=(const ZYKPreviewAudioChannel&) = delete;
    ~ZYKPreviewAudioChannel() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- Orvantide::IOfflineRecorder
    Orvantide::FUnknown* recordTo(Orvantide::FUnknown* object, int32_t sampleSize) override;
    void stopRecording() override;

    // --- playback (audio thread) and loading (loader threads)
    bool render(int64_t from, int64_t to, int16_t channels, float** buffers) override;
    int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) override;
    // Fills the time buffer up to a second ahead; posts "Stop" to the renderer's owner once a
    // renderer that does not loop has ended and was played out.
    void topUp();

    void setPreviewPosition(int64_t position);
    void resetPreviewPosition();
    // A position of 0 or more moves the scrub clock; a negative one drops the buffer unless the
    // channel previews (mode 2).
    void setScrubTime(int64_t position);
    int64_t getPreviewPosition() const { return m_position.load(std::memory_order_acquire); }
    int64_t getScrubPosition() const { return m_scrubPosition.load(std::memory_order_acquire); }
    void setRenderer(ZYKRenderer* renderer);
    ZYKRenderer* getRenderer() const { return m_renderer.load(std::memory_order_acquire); }

    uint32_t getPreviewFlags() const { return m_previewFlags.load(std::memory_order_acquire); }
    void setPreviewFlag(uint32_t bit, bool on);
    bool testPreviewFlag(uint32_t bit) const { return (getPreviewFlags() & bit) != 0; }

    // The preview channel's fader (parameter 1025).
    ZYKVolumeValue* getVolumeValue() const { return m_volume.get(); }
    // The engine rate the channel plays at (frames per second).
    void setEngineRate(double rate) { m_engineRate = rate; }
    double getEngineRate() const { return m_engineRate; }

private:
    // The transport time of the newest block the input's recorder holds; false without one.
    bool newestInputTime(double& seconds);
    void fillAhead(int64_t position, int64_t frames);
    static void silence(int16_t channels, float** buffers, int64_t frames);

    FLock m_rendererLock;
    std::atomic<ZYKRenderer*> m_renderer{nullptr};   // not owned
    std::atomic<int64_t> m_position{0};
    std::atomic<int64_t> m_scrubPosition{0};
    std::atomic<uint32_t> m_previewFlags{0};
    std::atomic<bool> m_stopPosted{false};
    double m_engineRate = 44100.0;
    Orvantide::IPtr<ZYKVolumeValue> m_volume;
};
