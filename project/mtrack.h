#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class MEvent;
class PDeviceNode;
class TTime;

// A track's track object (its device link): the studio device node the track stands for, the
// link's own time offset, which contexts add to the track's, and its mute. Made from a root and a
// device or from a stored track; its stored keys are its own. User-interface thread.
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
    // Follows the track's mute.
    bool isMuted() const { return m_muted; }
    virtual void setMuted(bool muted) { m_muted = muted; }
    // A part of the track changed (the MIDI track's link reacts); nothing here.
    virtual void notifyMidiTrack(MEvent* part, int32_t a, int32_t b)
    {
        (void)part;
        (void)a;
        (void)b;
    }

    // The track's content changed as a whole, or between start and end; the device link reacts.
    virtual void refresh() {}
    virtual void rangeChanged(const TTime& start, const TTime& end)
    {
        (void)start;
        (void)end;
    }

    // The link's connection keys come with the device link itself; an empty record until then.
    bool writeObject(FObjectArchiveBase& archive) override { (void)archive; return true; }
    bool readObject(FObjectArchiveBase& archive) override { (void)archive; return true; }
    bool storeAttributes(FAttributes& attributes) override { (void)attributes; return true; }
    bool restoreAttributes(FAttributes& attributes) override { (void)attributes; return true; }

private:
    PDeviceNode* m_device = nullptr;
    double m_timeOffset = 0.0;
    bool m_muted = false;
};
