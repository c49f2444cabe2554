#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class IMessageAccess;

namespace Orvantide {

// Offered by a foreign object (a component's) that wants posted messages: it is handed the
// message's interface, never the program's message object.
class IMessageReceiver : public FUnknown {
public:
    // 1 handled, 0 not handled, -1 refused or failed. The message stays the caller's.
    virtual int32_t receiveMessage(IMessageAccess* message) = 0;

    static const TUID iid; // 47082185 6D5D4217 928DE11D B0418A03
};

} // namespace Orvantide
