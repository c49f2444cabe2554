#pragma once

#include <cstdint>

#include "studio/ports/pport.h"

class ZykLinkDevice;

// "ZSL-Out n": a MIDI port the program sends to; each channel message goes around the link's ring
// to the "ZSL-In n" of every other computer, timed in this computer's samples. Other messages are
// accepted and dropped. sendDirect runs on the thread that sends (MIDI players, the user-interface
// thread for "Reset MIDI"); it only queues into the link's lock-free MIDI queue.
class ZslMidiInput : public PPort {
    CM_DECLARE_CLASS(ZslMidiInput, PPort)
public:
    ZslMidiInput() = default;
    // port: 0 .. 15, the name's number minus one.
    ZslMidiInput(PDeviceNode* owner, const char* name, int32_t port);
    ZslMidiInput(const ZslMidiInput& other) = default;

    const char* getMediaType() const override { return "midi"; }
    const char* getSubType() const override { return "extern"; }
    // False when the link is inactive or the object is no MIDI event; true otherwise.
    bool sendDirect(PEvent* event) override;
    // "Reset MIDI" goes onto the link as untimed packets.
    int32_t notify(FMessage& message) override;

    int32_t getPortNumber() const { return m_port; }

private:
    ZykLinkDevice* linkDevice() const;

    int32_t m_port = 0;
};
