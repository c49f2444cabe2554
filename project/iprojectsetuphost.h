#pragma once

#include <cstdint>
#include <vector>

class CmObject;
class MRoot;

// The studio's audio device ("PAudioDevice") as the project setup drives it. The device lives above
// the project model and answers through IProjectSetupHost. User-interface thread.
class IAudioDeviceSetup {
public:
    virtual double getSampleRate() = 0;
    virtual double getPullFactor() = 0;
    // False when the device refuses (an external sample clock, for one); it keeps what it runs at.
    virtual bool setSampleRate(double rate, double pullFactor) = 0;
    virtual int32_t getSampleSize() = 0;
    virtual bool setSampleSize(int32_t bits) = 0;
    virtual void setRecordFileType(int32_t type) = 0;
    virtual void setRecordSampleSize(int32_t bits) = 0;

protected:
    ~IAudioDeviceSetup() = default;
};

// What applying a project setup needs of the transport device, the audio device, the mixer and the
// pool, all of which live in libraries above the project model. The program installs one host at
// start-up; tests install fakes. Without a host nothing outside the document is touched.
// User-interface thread only.
class IProjectSetupHost {
public:
    // ---- transport device
    virtual bool isTransportRunning() = 0;
    virtual void stopTransport() = 0;
    virtual void startTransport() = 0;
    // Seconds.
    virtual double getTransportPosition() = 0;
    // Locates with the reason given and has the engine take up the new position.
    virtual void locateTransport(double seconds, int32_t reason) = 0;
    // The project start, the display offset (seconds) and the bar offset.
    virtual double getTransportStart() = 0;
    virtual double getTransportDisplayOffset() = 0;
    virtual int32_t getTransportBarOffset() = 0;
    virtual void setTransportOffsets(double start, double displayOffset) = 0;
    virtual void setTransportBarOffset(int32_t bars) = 0;
    // The frame type code; frame-based display formats follow a changed rate.
    virtual int32_t getTransportFrameType() = 0;
    virtual void setTransportFrameType(int32_t code) = 0;
    // The format code of the display domain.
    virtual int32_t getTransportTimeType() = 0;
    virtual void setTransportTimeType(int32_t code) = 0;

    // ---- the studio's devices; null when there is none
    virtual IAudioDeviceSetup* getAudioDevice() = 0;
    // The mixer device ("ZYKMixerDevice"): through IMixerPanSettings and IMixerDeviceTracks.
    virtual CmObject* getMixerDevice() = 0;

    // ---- the project's pool
    struct PoolClip {
        CmObject* clip;      // "PAudioClip"; not referenced: the pool keeps it while this runs
        double sampleRate;
        bool musical;        // the clip's data follows the tempo (its node's domain is musical)
        bool available;      // the clip's file is found
        int32_t useCount;
    };
    virtual void getPoolClips(MRoot& root, std::vector<PoolClip>& clips) = 0;
    virtual void convertClips(MRoot& root, const std::vector<CmObject*>& clips) = 0;
    // Every "MAudioTrack" and the time-based editors redraw after a rate change.
    virtual void refreshAudioViews(MRoot& root) = 0;

    static IProjectSetupHost* installed();
    // Null uninstalls; the caller keeps the host alive while installed.
    static void install(IProjectSetupHost* host);

protected:
    ~IProjectSetupHost() = default;
};
