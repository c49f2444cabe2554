#pragma once

#include <cstdint>
#include <deque>

#include "foundation/thread/flock.h"
#include "midi/ports/pmidiinput.h"

class PMidiEvent;

// A MIDI input that takes events on any thread (drivers, the link) and hands them to its receiver
// later, on the user-interface thread: the first event after a delivery posts one "Idle" message to
// the port through the program's messenger, and that message delivers everything queued by then, in
// arrival order. Events arriving during a delivery wait for the next one. The queue holds one
// reference per event and has its own lock; the receiver is never called under it.
class PDecoupledMidiInput : public PMidiInput {
    CM_DECLARE_CLASS(PDecoupledMidiInput, PMidiInput)
public:
    static constexpr const char* kDeliverMessage = "Idle";

    PDecoupledMidiInput() = default;
    PDecoupledMidiInput(PDeviceNode* owner, const char* name, IMidiEventReceiver* receiver, int32_t sourceKind);
    // Copies the queued events, each with its own reference.
    PDecoupledMidiInput(const PDecoupledMidiInput& other);
    // Withdraws its posted message and releases what is still queued.
    ~PDecoupledMidiInput() override;

    // Queues a MIDI event (nothing without a receiver or for another kind of event). True.
    bool sendDirect(PEvent* event) override;
    // "Idle": delivers the queue (1); anything else as a MIDI input.
    int32_t notify(FMessage& message) override;

    int32_t getPendingCount() const;

private:
    mutable FLock m_lock;
    std::deque<Orvantide::IPtr<PMidiEvent>> m_pending;
    bool m_posted = false; // a delivery message waits; under m_lock
};
