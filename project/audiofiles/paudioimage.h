#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "studio/devices/iaudiostream.h"

class AudioImage;
class AudioStream;
class TWarpContext;

namespace Orvantide {

// The waveform of a stream as views and components ask for it. Slot order is fixed.
class IAudioImage : public FUnknown {
public:
    virtual bool isReady() = 0;
    // True when the data is usable now; otherwise a build may have been started.
    virtual bool requestBuild() = 0;
    virtual bool isBuilding() = 0;
    // exact: the full level rules, otherwise one representative peak entry per column.
    virtual bool getLevels(int32_t firstColumn, int32_t columns, double framesPerColumn, bool exact,
                           float* out) = 0;
    virtual IAudioStream* getStream() = 0;

    static const TUID iid; // 5C238A80 F9E647F1 AAB991E7 AAB43CF4
};

} // namespace Orvantide

// A snapshot of an image's peak entries that stays readable while the source is locked.
struct PAudioLevelCache {
    std::vector<float> peaks; // pairs, entry = block * channels + channel
    int64_t entries = 0;
    int32_t channels = 0;
    int32_t framesPerPeak = 0;
};

// The waveform overview of one stream: owns the peak data (AudioImage), makes sure it exists
// without blocking the user interface (builds run as PAudioImageWorker jobs on the
// PImageWorkerThread), and turns it into levels: per pixel column and channel the pair (largest
// positive sample, largest magnitude of the negative samples), 8 bytes per channel per column.
//
// Threads: levels, requests and the level cache belong to the user-interface thread; the worker
// thread builds the data while the building flag is set, and the UI reads no peak data then. Work is
// requested from any thread through the posted "ThreadWork" message; results come back as deferred
// change notices.
class PAudioImage : public CmObject, public Orvantide::IAudioImage {
    CM_DECLARE_CLASS(PAudioImage, CmObject)
public:
    enum Flag : uint16_t { kBuilding = 0x1, kDetached = 0x2 };
    enum class Work : int32_t { kEnsure = 0, kCompute = 1, kComputeAndSave = 2, kSave = 3 };

    PAudioImage() = default;
    // A new data image over the source, without a peak file; null: an empty image.
    explicit PAudioImage(AudioStream* source);
    // Takes a reference to the data image (null: empty).
    explicit PAudioImage(AudioImage* data);
    // Over another stream, with the other image's peaks of its frames [startFrame, startFrame + frames).
    PAudioImage(AudioStream* source, const PAudioImage& other, int64_t startFrame, int64_t frames);
    // The same data image, no level cache, flags clear.
    PAudioImage(const PAudioImage& other);
    PAudioImage& operator=(const PAudioImage&) = delete;
    ~PAudioImage() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- Orvantide::IAudioImage
    bool isReady() override;
    bool requestBuild() override;
    bool isBuilding() override { return (m_flags.load(std::memory_order_acquire) & kBuilding) != 0; }
    bool getLevels(int32_t firstColumn, int32_t columns, double framesPerColumn, bool exact,
                   float* out) override;
    Orvantide::IAudioStream* getStream() override;

    AudioImage* getData() const { return m_data.get(); }
    AudioStream* getSource() const;
    int32_t getChannelCount() const;
    int32_t getLevelBytes(int32_t columns) const { return columns * getChannelCount() * 8; }
    bool isDetached() const { return (m_flags.load(std::memory_order_acquire) & kDetached) != 0; }
    // The last build failed; no automatic retry until retryBuild.
    bool hasBuildFailed() const { return m_buildFailed.load(std::memory_order_acquire); }

    // --- levels. framesPerColumn must be a finite number above 0. A warp turns view positions into
    // source frames; one not in the frame domain is set to it at the source's rate first.
    bool getLevels(float* out, int32_t firstColumn, int32_t columns, double framesPerColumn, TWarpContext* warp,
                   bool fast);
    bool getLevelsFast(float* out, int32_t firstColumn, int32_t columns, double framesPerColumn,
                       TWarpContext* warp)
    {
        return getLevels(out, firstColumn, columns, framesPerColumn, warp, true);
    }
    bool getLevelsForRange(float* out, int32_t firstFrame, int32_t frames, int32_t columns);

    // --- level cache
    PAudioLevelCache* getLevelCache();
    bool hasLevelCache() const { return m_levelCache != nullptr; }
    // Deletes it; answers whether the data held unsaved changes, and then posts a save job.
    bool releaseLevelCache();

    // --- background work
    void postWork(Work kind);
    // Clears a failed build's report and posts a build; false when there was none.
    bool retryBuild();
    void cancelWork();
    // The owner lets go: queued jobs skip the image from now on.
    void detach();
    // "ThreadWork" queues a job of the message's "Work" kind on the worker thread.
    int32_t notify(FMessage& message) override;

private:
    friend class PAudioImageWorker;
    friend class PImageWorkerThread;

    bool needsBuild() const;
    bool isUnavailable() const;
    void setFlag(uint16_t flag, bool on);
    bool readLevels(const float* peaks, int64_t entries, int32_t channels, int32_t framesPerPeak, float* out,
                    int32_t firstColumn, int32_t columns, double framesPerColumn, const TWarpContext* warp,
                    bool fast) const;
    bool computeLevelsFromAudio(float* out, int32_t firstColumn, int32_t columns, double framesPerColumn,
                                const TWarpContext* warp);
    void prepareWarp(TWarpContext* warp) const;

    Orvantide::IPtr<AudioImage> m_data;
    std::unique_ptr<PAudioLevelCache> m_levelCache;
    std::atomic<uint16_t> m_flags{0};
    std::atomic<bool> m_buildFailed{false};
    std::atomic<int32_t> m_jobCount{0}; // jobs made for the image and not yet released
};
