#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"
#include "foundation/thread/fthread.h"

class FThreadBarrier;
class FThreadSemaphore;
class IRecord;
class ZYKPreloadThread;
class ZYKRecorder;
class ZYKTimeBuffer;

namespace platform {
class Clock;
}

// What the preload needs of the engine, the mixer's audio channels and the transport; the audio
// multitrack device answers it. Called on the preload thread and on callers of preloadAt and
// prepareStart.
class IZykPreloadHost {
public:
    // The transport's preload mode.
    enum Mode : int32_t { kPlaying = 0, kStopped = 1, kScrubbing = 2 };

    virtual bool hasProcessRoot() = 0;
    virtual double getSampleRate() = 0;
    virtual int64_t getEnginePosition() = 0;
    // Tells the process root where the preload works, in seconds.
    virtual void notePreloadPosition(double seconds) = 0;
    virtual int32_t getPreloadMode() = 0;
    virtual bool isTransportRunning() = 0;
    // The scrub clock's position in frames; false without a scrub clock.
    virtual bool getScrubPosition(int64_t& frames) = 0;
    virtual void addRecordListener(IRecord* record) = 0;
    virtual void removeRecordListener(IRecord* record) = 0;

    virtual int32_t countPreloadChannels() = 0;
    // The channel's time buffer when its playback goes through it, else null.
    virtual ZYKTimeBuffer* getChannelTimeBuffer(int32_t index) = 0;
    // Writes what the channel recorded since the last call; answers whether it records.
    virtual bool writeRecordedAudio(int32_t index) = 0;
    // prepareStart waits for the channel: it is not recording and not excluded by its flags.
    virtual bool isWaitedFor(int32_t index) = 0;
    // The preview channel: writes its offline recording (answers whether it records), tops it up.
    virtual bool writePreviewRecording() { return false; }
    virtual void topUpPreview() {}

protected:
    ~IZykPreloadHost() = default;
};

// What one time buffer lacks in a pass; tasks order by size, smaller first.
class ZykPreloadTask : public CmObject {
    CM_DECLARE_CLASS(ZykPreloadTask, CmObject)
public:
    ZykPreloadTask(ZYKPreloadThread* preload, ZYKTimeBuffer* buffer, int64_t position, bool scrubbing, bool backward);
    ZykPreloadTask(const ZykPreloadTask&) = delete;
    ZykPreloadTask& operator=(const ZykPreloadTask&) = delete;

    int32_t compare(const CmObject* other) const override;
    bool isEqual(const CmObject* other) const override { return compare(other) == 0; }
    void run();

    ZYKTimeBuffer* getBuffer() const { return m_buffer; }
    int32_t getSize() const { return m_size; }

private:
    ZYKPreloadThread* m_preload;
    ZYKTimeBuffer* m_buffer;   // not owned
    int64_t m_position;
    bool m_scrubbing;
    bool m_backward;
    int32_t m_size = 0;
};

// Keeps every time buffer of the engine filled around the position that plays next: the channels'
// own and those registered with the record object. One "Preload Thread" computes per pass what each
// buffer lacks and shares the loading with six "Zyk Loader" threads; the same pass lets recording
// channels write their files and measures the disk load.
//
// Pausing is a count: pausePreload(true) waits for a running pass to end, and no pass starts while
// the count is above 0; no lock is held between the calls, so any number of threads may pause.
//
// Threads: the body on "Preload Thread"; tasks on it and the loaders; preloadAt and prepareStart on
// the caller's (transport) thread; pausePreload from any thread.
class ZYKPreloadThread {
public:
    enum Kind : int32_t { kPlay = 0, kLocate = 1, kScrub = 2 };
    static constexpr int32_t kLoaderCount = 6;
    // Deficits below this are left for a later pass.
    static constexpr int32_t kMinLoad = 4096;
    // A task more than this below the largest waits for a later pass.
    static constexpr int32_t kSpread = 8192;
    static constexpr int32_t kStartLimitMs = 1000;

    explicit ZYKPreloadThread(IZykPreloadHost* host, const platform::Clock* clock = nullptr);
    ZYKPreloadThread(const ZYKPreloadThread&) = delete;
    ZYKPreloadThread& operator=(const ZYKPreloadThread&) = delete;
    ~ZYKPreloadThread();

    // Starts the loaders and the preload thread and registers the record object with the transport.
    bool startPreload(ZYKRecorder* recorder);
    void stopPreload(ZYKRecorder* recorder);
    bool isRunning() const;

    // One locate pass at the position, on the caller's thread. While the preload is paused it waits
    // for the pause to end, sleeping, at most prepareStart's limit; false when it gave up.
    bool preloadAt(int64_t position);
    // Stopped: a locate pass at seconds. Otherwise waits, sleeping between checks and at most 1 s,
    // until every waited-for channel holds its buffer up to seconds; answers whether they did.
    bool prepareStart(double seconds);
    void pausePreload(bool on);
    bool isPaused() const { return m_pauseCount.load() > 0; }
    int32_t getPauseCount() const { return m_pauseCount.load(); }

    float getDiskLoad() const { return m_diskLoad.load(); }
    bool isDiskOverloaded() const { return m_overloaded.load(); }
    double getCatchUpSeconds() const { return m_catchUp.load(); }

    // One pass of a kind on the calling thread: the preload thread's body runs play and scrub passes
    // with the loaders started. Exposed for the owner's tests and for locate.
    void runPass(int64_t position, int32_t kind, bool backward);
    // The range [start, end) a buffer should hold: from 2048 frames before the position (plus the
    // buffer's offset) one buffer length on; scrubbing backward, one length up to 2048 frames past
    // it, never below 0. Not scrubbing, the engine's position stands in for the given one.
    void preloadRange(ZYKTimeBuffer* buffer, int64_t position, bool scrubbing, bool backward, int64_t& start,
                      int64_t& end);
    // Loader threads; startPreload starts them, tests that drive runPass directly may too.
    void startLoaders();
    void stopLoaders();
    void setRecorder(ZYKRecorder* recorder) { m_recorder = recorder; }

private:
    friend class ZykPreloadTask;
    class Runner;
    class Loader;

    void threadBody(Runner& runner);
    void loaderBody(Loader& loader);
    ZykPreloadTask* nextTask();
    void reportLoad(int64_t load, bool behind);
    void runTasks();
    // The pass under the lock; answers the milliseconds to sleep after it.
    int32_t passLocked(int64_t position, int32_t kind, bool backward);
    int64_t passFrames() const;
    std::vector<ZYKTimeBuffer*> collectBuffers();

    IZykPreloadHost* m_host;
    const platform::Clock* m_clock;
    ZYKRecorder* m_recorder = nullptr;
    std::unique_ptr<Runner> m_runner;
    std::vector<std::unique_ptr<Loader>> m_loaders;
    std::unique_ptr<FThreadBarrier> m_startBarrier;
    std::unique_ptr<FThreadBarrier> m_endBarrier;
    std::unique_ptr<FThreadSemaphore> m_loaderGo;

    FLock m_lock;        // held for a whole pass
    FLock m_meterLock;   // the pass's meter values, reported by several workers
    std::atomic<int32_t> m_pauseCount{0};
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_overloaded{false};
    std::atomic<float> m_diskLoad{0.0f};
    bool m_passOverload = false;
    float m_passLoad = 0.0f;
    std::atomic<double> m_catchUp{0.0};
    // The pass's buffer length in frames and engine rate, set under m_lock before tasks run.
    int64_t m_frames = 0;
    double m_rate = 0.0;
    bool m_recordingPass = false;
    int64_t m_recordingSince = 0;
    std::vector<Orvantide::IPtr<ZykPreloadTask>> m_work;
    std::atomic<int32_t> m_workIndex{0};
};
