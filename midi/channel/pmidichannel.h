#pragma once

#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/value/uintvalue.h"
#include "studio/devices/pchannel.h"

class PMidiEvent;
class PPort;

// The engine MIDI channel of a MIDI track: the node through which the track's MIDI reaches the
// engine. It remembers the ports the engine reads its input from and sends its output to; the
// ports belong to their devices (no references held; whoever removes a port resets the channel).
// The events a track plays pass through it to its output port, sent in its name, so that a stop
// takes back what is still queued. Ports, mute and filters change on the user-interface thread;
// events pass on the thread that renders the track.
class PMidiChannel : public PChannel {
    CM_DECLARE_CLASS(PMidiChannel, PChannel)
public:
    // Values by tag: monitoring and record enable of the channel's track (0 or 1; their
    // dependents hear a change at once).
    static constexpr int32_t kTagMonitor = 4001;
    static constexpr int32_t kTagRecordEnable = 4002;

    PMidiChannel();
    PMidiChannel(const char* name, const char* displayName, FNode* parent);
    PMidiChannel(const PMidiChannel& other);

    UIntValue& getMonitorValue() { return m_monitor; }
    UIntValue& getRecordEnableValue() { return m_recordEnable; }
    // "monitor" (4001) and "recordEnable" (4002).
    PParamAnswer parameterQuery(int32_t query, int32_t tagOrIndex, const char* key) override;

    PPort* getOutputPort() const { return m_outputPort; }
    void setOutputPort(PPort* port) { m_outputPort = port; }
    PPort* getInputPort() const { return m_inputPort; }
    void setInputPort(PPort* port) { m_inputPort = port; }

    // Remembers the state; the engine reads it when it plays the channel.
    bool applyMute(bool on) override;
    bool isMuted() const { return m_muted; }

    // Whether a port event may go out (the output filter); the MIDI setup's filters complete it.
    using OutputFilter = bool (*)(const PMidiEvent& event);
    void setOutputFilter(OutputFilter filter) { m_outputFilter = filter; }
    bool passesOutputFilter(const PMidiEvent& event) const { return !m_outputFilter || m_outputFilter(event); }
    // Hands the event to the output port with this channel as its sender; false without a port,
    // while muted or when the filter refuses it.
    bool sendEvent(PMidiEvent* event);
    // Answers how many went out.
    int32_t sendEvents(const std::vector<Orvantide::IPtr<PMidiEvent>>& events);
    // Frozen: the channel's instrument plays from its freeze file; settings stay locked meanwhile.
    void setFreezeLock(bool locked) { m_freezeLocked = locked; }
    bool isFreezeLocked() const { return m_freezeLocked; }
    // Takes back the events this channel queued on its output port.
    void stop();
    // "Reset MIDI" (with an optional "Channel" 1 to 16) resets the output port's receivers.
    int32_t notify(FMessage& message) override;

private:
    PPort* m_outputPort = nullptr;
    PPort* m_inputPort = nullptr;
    bool m_muted = false;
    bool m_freezeLocked = false;
    OutputFilter m_outputFilter = nullptr;
    UIntValue m_monitor{0, 1};
    UIntValue m_recordEnable{0, 1};
};
