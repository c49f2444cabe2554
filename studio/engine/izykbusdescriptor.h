#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide::Zyk {

// The neutral description of one bus that crosses the interface boundary: its speakers as one pin
// per speaker bit (in increasing bit order), what each pin is connected to, and descriptors of its
// child buses. Driver buses fill descriptors and are set up from them; the mixer makes them.
// Integer results: 0 for success. User-interface thread.
class IBusDescriptor2 : public FUnknown {
public:
    // Removes all pins and children, then adds one pin per set bit.
    virtual int32_t setSpeakers(uint64_t mask) = 0;
    virtual int32_t getPinCount() = 0;
    // The pin's speaker bit; 0 for no such pin.
    virtual uint64_t getPinSpeaker(int32_t index) = 0;
    // The pin holds the object (one reference); an error for no such pin.
    virtual int32_t setPinConnection(int32_t index, FUnknown* connection) = 0;
    // No reference added; null when none.
    virtual FUnknown* getPinConnection(int32_t index) = 0;
    virtual int32_t removeAll() = 0;
    virtual int32_t getChildCount() = 0;
    virtual IBusDescriptor2* getChild(int32_t index) = 0;

    static const TUID iid; // E934BAB8 BE4E457C 9C0F1910 BF641ADC
};

} // namespace Orvantide::Zyk

// What a bus writes into the mixer's own descriptor class ("Zyk::BusDescriptor") beyond the
// interface: the bus's number and one child descriptor per child bus. The mixer's descriptor
// implements it; the engine finds it on the object behind the interface.
class IZykBusDescriptorTree {
public:
    static constexpr const char* kDescriptorClassName = "Zyk::BusDescriptor";

    virtual ~IZykBusDescriptorTree() = default;
    virtual void setBusIdentifier(int32_t uid) = 0;
    // Appends a child descriptor with the child bus's number and speaker mask.
    virtual void addChildDescriptor(int32_t uid, uint64_t speakerMask) = 0;
};
