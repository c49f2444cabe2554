#pragma once

#include <cstdint>

#include "project/mtrackevent.h"

class MRoot;
class PDeviceNode;
class PSoloHandler;
class UValue;

// A track that stands for a device of the studio (a mixer channel, an effect's controller, an
// external MIDI device): it gives the device a place in the track list, where its automation tracks
// hang, and keeps its name in step with the device's. The track object refers to the device; the
// device kind classifies it (mixer channel types, effect types, MIDI device-manager objects).
//
// While active, the track is a dependent of the device's name parameter and hears renames; when the
// device goes away (it announces code 2 or 3 to the track), the track and its automation leave the
// project, and an emptied folder with them. User-interface thread only.
class MDeviceTrackEvent : public MTrackEvent {
    CM_DECLARE_CLASS(MDeviceTrackEvent, MTrackEvent)
public:
    // The track list's row setting for this track.
    static constexpr uint32_t kRowSettingKey = MEvent::fourCC('M', 'i', 'n', 'R');

    // An empty track (for the class registry), kind 0.
    MDeviceTrackEvent();
    // A track object for the device, an unnamed list node as content and a new automation node, all
    // bound to the root.
    MDeviceTrackEvent(MRoot* root, PDeviceNode* device, int32_t kind);
    MDeviceTrackEvent(const MDeviceTrackEvent& other);
    ~MDeviceTrackEvent() override;

    // The kind table: what kind a device makes; 0 for null or anything the table does not name.
    static int32_t kindOf(PDeviceNode* device);

    // The device node the track stands for, or null.
    PDeviceNode* getDevice() const;
    int32_t getKind() const { return m_kind; }

    // The device's name parameter takes the text too.
    void setName(const char* name) override;
    // The device's name while there is a device.
    const char* getName() const override;
    bool activate() override;
    bool deactivate() override;
    void update(CmObject* sender, int32_t message) override;
    // Never for the kinds 4 and 5.
    bool isEditLocked() const override;
    // The channel's solo handler when the device is a channel.
    PSoloHandler* getSoloHandler() const override;

private:
    UValue* nameParameter() const;
    void followName(UValue* parameter);
    void dropName();
    // The device went away: the track, its automation, and an emptied folder leave the project.
    void leaveProject();

    int32_t m_kind = 0;
    UValue* m_listenedName = nullptr; // this event is its dependent while set
};
