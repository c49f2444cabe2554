#pragma once

#include "project/iprojectsetuphost.h"

// What applying a project setup needs of the studio, answered by the transport device (running
// state, position, offsets, frame and display formats), the engine's frame rate and the main mixer.
// There is no audio device and no pool listing yet: the audio device and the clips are answered
// empty, so applying a setup touches neither. Installed for the whole program from start-up; it acts
// on whatever device exists (none: nothing happens). User-interface thread.
class TransportProjectSetupHost : public IProjectSetupHost {
public:
    static TransportProjectSetupHost& instance();

    bool isTransportRunning() override;
    void stopTransport() override;
    void startTransport() override;
    double getTransportPosition() override;
    void locateTransport(double seconds, int32_t reason) override;
    // The project start is the timecode offset plus the display offset.
    double getTransportStart() override;
    double getTransportDisplayOffset() override;
    int32_t getTransportBarOffset() override;
    void setTransportOffsets(double start, double displayOffset) override;
    void setTransportBarOffset(int32_t bars) override;
    int32_t getTransportFrameType() override;
    void setTransportFrameType(int32_t code) override;
    int32_t getTransportTimeType() override;
    void setTransportTimeType(int32_t code) override;

    IAudioDeviceSetup* getAudioDevice() override { return nullptr; }
    // The main mixer, or null.
    CmObject* getMixerDevice() override;

    void getPoolClips(MRoot& root, std::vector<PoolClip>& clips) override;
    void convertClips(MRoot& root, const std::vector<CmObject*>& clips) override;
    void refreshAudioViews(MRoot& root) override;

private:
    TransportProjectSetupHost();
    ~TransportProjectSetupHost();
};
