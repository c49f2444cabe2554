#pragma once

#include "studio/ports/pport.h"

class PMidiEvent;

// A MIDI output port (media type "midi"): events its device sends through it go to every port
// connected to it, in the order of connecting. User-interface thread, or the thread its device
// sends on.
class PMidiOutput : public POutput {
    CM_DECLARE_CLASS(PMidiOutput, POutput)
public:
    PMidiOutput() = default;
    PMidiOutput(PDeviceNode* owner, const char* name);
    PMidiOutput(const PMidiOutput& other) = default;

    const char* getMediaType() const override;
    // Sends the event to every connected port (PPort::sendEvent).
    void send(PMidiEvent& event);
};
