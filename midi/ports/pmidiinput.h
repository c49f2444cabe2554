#pragma once

#include <cstdint>

#include "studio/ports/pport.h"

class FMessage;
class IMidiEventReceiver;

// A MIDI input port (media type "midi"): it takes MIDI events into its device by handing each
// event it is sent to its receiver, tagged with the source kind that tells the receiver which of
// its inputs this is. The receiver is not owned and must outlive the port (normally the device
// that owns it). User-interface thread, or the thread the sending port runs on.
class PMidiInput : public PInput {
    CM_DECLARE_CLASS(PMidiInput, PInput)
public:
    PMidiInput() = default;
    PMidiInput(PDeviceNode* owner, const char* name, IMidiEventReceiver* receiver, int32_t sourceKind);
    PMidiInput(const PMidiInput& other) = default;

    const char* getMediaType() const override;
    // Hands a PMidiEvent to the receiver; false for anything else or without receiver.
    bool sendDirect(PEvent* event) override;

    // Takes back events of that sender still waiting for their time. A plain input holds none:
    // ports with a queue (driver sockets) override it. Answers how many were dropped.
    virtual int32_t dropEventsFrom(const CmObject* sender);

    // "UpdateAudioChannelAssociation" goes on to the owners of the ports that play into this one
    // (the MIDI tracks that use it announce a change).
    int32_t notify(FMessage& message) override;

    IMidiEventReceiver* getReceiver() const { return m_receiver; }
    int32_t getSourceKind() const { return m_sourceKind; }
    // Owners that number their inputs by position renumber them when one goes.
    void setSourceKind(int32_t kind) { m_sourceKind = kind; }

private:
    IMidiEventReceiver* m_receiver = nullptr;
    int32_t m_sourceKind = 0;
};
