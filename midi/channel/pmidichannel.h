#pragma once

#include "studio/devices/pchannel.h"

class PPort;

// The engine MIDI channel of a MIDI track: the node through which the track's MIDI reaches the
// engine. It remembers the ports the engine reads its input from and sends its output to; the
// ports belong to their devices (no references held; whoever removes a port resets the channel).
// User-interface thread.
class PMidiChannel : public PChannel {
    CM_DECLARE_CLASS(PMidiChannel, PChannel)
public:
    PMidiChannel() = default;
    PMidiChannel(const char* name, const char* displayName, FNode* parent);
    PMidiChannel(const PMidiChannel& other) = default;

    PPort* getOutputPort() const { return m_outputPort; }
    void setOutputPort(PPort* port) { m_outputPort = port; }
    PPort* getInputPort() const { return m_inputPort; }
    void setInputPort(PPort* port) { m_inputPort = port; }

    // Remembers the state; the engine reads it when it plays the channel.
    bool applyMute(bool on) override;
    bool isMuted() const { return m_muted; }

private:
    PPort* m_outputPort = nullptr;
    PPort* m_inputPort = nullptr;
    bool m_muted = false;
};
