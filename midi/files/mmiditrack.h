#pragma once

#include "studio/devices/pdevicenode.h"

class IMidiEventReceiver;
class PMidiChannel;
class PMidiInput;
class PMidiOutput;

// The project's MIDI track as the devices between it and the MIDI ports see it: the node that owns
// the track's MIDI output (what the track plays) and MIDI input (what is played into it), and the
// engine channel it plays on, when it has one. Recorded events go to the receiver given at
// construction. Owns its two ports and holds a reference to its channel. User-interface thread.
class MMidiTrack : public PDeviceNode {
    CM_DECLARE_CLASS(MMidiTrack, PDeviceNode)
public:
    MMidiTrack();
    // recorder: takes what reaches the track's input; null drops it. Not owned.
    MMidiTrack(const char* name, IMidiEventReceiver* recorder);
    MMidiTrack(const MMidiTrack&) = delete;
    MMidiTrack& operator=(const MMidiTrack&) = delete;
    ~MMidiTrack() override;

    PMidiOutput* getOutputPort() const { return m_output; }
    PMidiInput* getInputPort() const { return m_input; }
    PMidiChannel* getChannel() const { return m_channel; }
    // Takes a reference to the channel (null allowed) and hands it the track's own ports.
    void setChannel(PMidiChannel* channel);

    // A device in front of the track changed what the track shows; announces change 1.
    virtual void refresh();

private:
    PMidiOutput* m_output = nullptr; // owned (one reference)
    PMidiInput* m_input = nullptr;   // owned (one reference)
    PMidiChannel* m_channel = nullptr;
};
