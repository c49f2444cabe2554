#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"
#include "transport/time/irecord.h"

class ZYKTimeBuffer;

// What the record object needs of the mixer's audio channels and of the transport. The audio
// multitrack device answers it over the mixer; channels are the mixer's channel objects.
class IZykRecordHost {
public:
    // Channel flags the record object reads and writes.
    static constexpr uint32_t kRecording = 0x10;
    static constexpr uint32_t kDropInPending = 0x08;
    static constexpr uint32_t kDropOutPending = 0x04;

    virtual int32_t countRecordChannels() = 0;
    virtual CmObject* getRecordChannel(int32_t index) = 0;
    virtual int32_t getRecordEnable(CmObject* channel) = 0;
    virtual void setRecordEnable(CmObject* channel, int32_t value) = 0;
    virtual uint32_t getChannelFlags(CmObject* channel) = 0;
    virtual void setChannelFlag(CmObject* channel, uint32_t flag, bool on) = 0;
    // The channel has, or can create, the file for its next recording.
    virtual bool prepareRecordFile(CmObject* channel) = 0;
    virtual void startRecordingAt(CmObject* channel, double time) = 0;
    virtual void stopRecordingAt(CmObject* channel, double time) = 0;
    // A drop-out is queued: the channel notes its time.
    virtual void noteDropOut(CmObject* channel, double time) = 0;
    virtual void setBufferSeconds(CmObject* channel, double seconds) = 0;
    virtual void suspendEngine() = 0;
    virtual void resumeEngine() = 0;
    virtual bool isTransportRecording() = 0;
    virtual double getTransportSeconds() = 0;

protected:
    ~IZykRecordHost() = default;
};

// Told of drops and record-enable changes; the audio multitrack device implements it.
class IZykRecorderCallback {
public:
    virtual void recordEnableChanged(CmObject* channel) = 0;
    virtual void channelDropped(CmObject* channel, bool dropIn) = 0;

protected:
    ~IZykRecorderCallback() = default;
};

// A queued drop-in or drop-out of one channel. The program counts the pending tasks of each kind;
// the preload reads the drop-outs.
class ZykDropTask : public CmObject {
    CM_DECLARE_CLASS(ZykDropTask, CmObject)
public:
    ZykDropTask(double time, CmObject* channel, bool dropIn);
    ZykDropTask(const ZykDropTask&) = delete;
    ZykDropTask& operator=(const ZykDropTask&) = delete;
    ~ZykDropTask() override;

    double getTime() const { return m_time; }
    CmObject* getChannel() const { return m_channel; }
    bool isDropIn() const { return m_dropIn; }

    static int32_t pendingDropIns();
    static int32_t pendingDropOuts();

private:
    double m_time;
    CmObject* m_channel;   // retained
    bool m_dropIn;
};

// The engine's record object: turns the transport's record start and stop, and record-enable
// changes while recording, into drop-ins and drop-outs of the channels concerned, all at one time
// value. Also holds the time-buffer length and the extra buffers the preload fills.
//
// Threads: startRecording and stopRecording on the transport's thread, recordEnableChanged on the
// user-interface thread; all drop handling under the object's lock.
class ZYKRecorder : public CmObject, public IRecord {
    CM_DECLARE_CLASS(ZYKRecorder, CmObject)
public:
    ZYKRecorder(IZykRecordHost* host, IZykRecorderCallback* callback);
    ZYKRecorder(const ZYKRecorder&) = delete;
    ZYKRecorder& operator=(const ZYKRecorder&) = delete;
    ~ZYKRecorder() override;

    void startRecording(double time) override { (void)recordStart(time); }
    void stopRecording(double time) override { (void)recordStop(time); }
    bool recordStart(double time);
    bool recordStop(double time);
    // False when enabling a channel that cannot get a record file (its enable is switched off).
    bool recordEnableChanged(CmObject* channel);
    bool isAnyChannelRecording();

    double getBufferSeconds() const { return m_bufferSeconds.load(); }
    // Seconds of every time buffer; values that are not positive and finite are refused.
    bool setBufferSeconds(double seconds);

    void addTimeBuffer(ZYKTimeBuffer* buffer);
    void removeTimeBuffer(ZYKTimeBuffer* buffer);
    // A copy of the registered buffers, taken under the lock.
    std::vector<ZYKTimeBuffer*> getTimeBuffers();

private:
    void queueDrop(double time, CmObject* channel, bool dropIn);
    void runPendingDrops();

    IZykRecordHost* m_host;
    IZykRecorderCallback* m_callback;
    std::atomic<double> m_bufferSeconds{2.0};
    std::vector<ZYKTimeBuffer*> m_timeBuffers;
    std::vector<Orvantide::IPtr<ZykDropTask>> m_pending;
    FLock m_lock;
};
