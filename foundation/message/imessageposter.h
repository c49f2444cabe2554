#pragma once

#include "foundation/object/funknown.h"

// The messenger's posting as components see it. Targets are held as plain pointers: a target
// cancels its messages before it goes away.
class IMessagePoster : public Orvantide::FUnknown {
public:
    // Posts a program message (an "FMessage") to the target; its reference passes to the queue.
    // Any other object is ignored and kResultFalse answered; the caller keeps its reference.
    virtual Orvantide::tresult post(Orvantide::FUnknown* target, Orvantide::FUnknown* message) = 0;
    // Removes the target's messages; with an "FMessage" filter only those of the filter's name.
    virtual Orvantide::tresult cancelPosted(Orvantide::FUnknown* target, Orvantide::FUnknown* filter) = 0;
    // kResultOk when a message for the target waits, kResultFalse otherwise.
    virtual Orvantide::tresult hasPosted(Orvantide::FUnknown* target) = 0;

    static const Orvantide::TUID iid; // C3BB1A7E 4A0042AB 95143F8E 6042499D
};
