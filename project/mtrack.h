#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class MEvent;
class PDeviceNode;

// A track's track object (its channel link): the studio device node the track stands for and the
// link's own time offset, which contexts add to the track's. Made from a root and a device or from a
// stored track template. User-interface thread.
class MTrack : public CmObject {
    CM_DECLARE_CLASS(MTrack, CmObject)
public:
    MTrack() = default;
    // The device node is not referenced: the studio keeps it while a track uses it.
    explicit MTrack(PDeviceNode* device) : m_device(device) {}
    MTrack(const MTrack& other) = default;

    PDeviceNode* getDevice() const { return m_device; }
    void setDevice(PDeviceNode* device) { m_device = device; }
    double getTimeOffset() const { return m_timeOffset; }
    void setTimeOffset(double seconds) { m_timeOffset = seconds; }
    // A part of the track changed (the MIDI track's link reacts); nothing here.
    virtual void notifyMidiTrack(MEvent* part, int32_t a, int32_t b)
    {
        (void)part;
        (void)a;
        (void)b;
    }

private:
    PDeviceNode* m_device = nullptr;
    double m_timeOffset = 0.0;
};
