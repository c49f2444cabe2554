#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "studio/ports/pport.h"

class PMidiEvent;

// A MIDI output port (media type "midi"): events its device sends through it go to every port
// connected to it, in the order of connecting. Events with a time (above -1) wait in the port's
// time-ordered queue until the driver, or whoever plays the port, dispatches them as they fall
// due; events "at once" and sendDirect bypass the queue. Events of equal time keep their order.
// The queue is locked by the port itself: any thread may send, drop or dispatch. Connections
// change on the user-interface thread.
class PMidiOutput : public POutput {
    CM_DECLARE_CLASS(PMidiOutput, POutput)
public:
    PMidiOutput() = default;
    PMidiOutput(PDeviceNode* owner, const char* name);
    // The copy starts with an empty queue.
    PMidiOutput(const PMidiOutput& other);
    ~PMidiOutput() override;

    const char* getMediaType() const override;
    // A MIDI event with a time above -1 is queued (the port keeps a reference); anything else
    // goes out at once.
    void sendEvent(PEvent* event) override;
    // To every connection at once, bypassing the queue; false without connections or for an
    // event that is not MIDI.
    bool sendDirect(PEvent* event) override;
    // Live pass-through (the event's time is kept as it is): at once, as sendDirect.
    void send(PMidiEvent& event);

    // Sends every queued event whose time is not later than the given time, in time order.
    // Answers how many went out.
    int32_t dispatchDue(double time);
    // Takes back the queued events whose sender is the given object, then passes the request on
    // to the MIDI ports it is connected to. Answers how many it dropped itself.
    int32_t dropEventsFrom(const CmObject* sender);
    int32_t getQueuedCount() const;
    // The time of the earliest queued event; false when the queue is empty.
    bool nextDueTime(double& time) const;

private:
    mutable std::mutex m_queueLock;
    std::vector<Orvantide::IPtr<PMidiEvent>> m_queue; // by time, stable
};
