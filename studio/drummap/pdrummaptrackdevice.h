#pragma once

#include "studio/drummap/pdrummapdevice.h"

class MMidiTrack;
class PMidiInput;
class PPort;

// A drum map device between a MIDI track and the track's MIDI ports. What the track plays arrives
// at "TrackOutPeer" (source kind 0) and is mapped out through the default and map outputs; what is
// played into "DrumMapInput" (source kind 1) is mapped back to instrument numbers and reaches the
// track through "TrackInPeer". The three peer ports are the device's own, outside its port lists.
// User-interface thread.
class PDrumMapTrackDevice : public PDrumMapDevice {
    CM_DECLARE_CLASS(PDrumMapTrackDevice, PDrumMapDevice)
public:
    static constexpr const char* kInputName = "DrumMapInput";
    static constexpr const char* kTrackInPeerName = "TrackInPeer";
    static constexpr const char* kTrackOutPeerName = "TrackOutPeer";

    PDrumMapTrackDevice();
    PDrumMapTrackDevice(PDrumMap* map, const char* displayName);
    ~PDrumMapTrackDevice() override;

    // The owner of the first port connected to "TrackInPeer" when it is a MIDI track; else null.
    MMidiTrack* getTrack() const;
    bool hasTrack() override;
    bool updateTrack() override;

    // Moves the track's port connections onto the device and puts the device in between.
    void attachTrack(MMidiTrack* track);
    // The reverse of attachTrack.
    void detachTrack(MMidiTrack* track);
    // The default output drops its connections and connects to the port (none for null); true.
    bool setDefaultTarget(PPort* port);
    // "DrumMapInput" drops its connections and connects to the port (none for null); true.
    bool setInputSource(PPort* port);

    PMidiInput* getMapInput() const { return m_input; }
    PMidiOutput* getTrackInPeer() const { return m_trackInPeer; }
    PMidiInput* getTrackOutPeer() const { return m_trackOutPeer; }

    // The display name of the track's channel when there is a track with a channel.
    const FString& getDeviceName() const override;
    using PDrumMapDevice::getDeviceName;
    // "SoloOn", "SoloOff" and "SetFreezeLock" go to the track (1); others to the device node.
    int32_t notify(FMessage& message) override;
    void receive(int32_t sourceKind, const PMidiEvent& event) override;

private:
    PMidiInput* m_input = nullptr;        // owned
    PMidiOutput* m_trackInPeer = nullptr; // owned
    PMidiInput* m_trackOutPeer = nullptr; // owned
};
