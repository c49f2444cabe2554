#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// One entry of the posted-message queue: a message and its target. The entry holds the one
// reference the poster handed over; the target is a plain pointer (a CmObject or a foreign object
// offering Orvantide::IMessageReceiver) that cancels its entries before it goes away.
// Belongs to the messenger's lists; delivered on the delivering thread.
class FPostedMessage : public CmObject {
    CM_DECLARE_CLASS(FPostedMessage, CmObject)

public:
    // Takes over the caller's reference to the message.
    FPostedMessage(FMessage* message, Orvantide::FUnknown* target);
    FPostedMessage(const FPostedMessage&) = delete;
    FPostedMessage& operator=(const FPostedMessage&) = delete;
    ~FPostedMessage() override;

    FMessage* getMessage() const { return m_message; }
    Orvantide::FUnknown* getTarget() const { return m_target; }

    // Hands the message to the target: through Orvantide::IMessageReceiver when it offers it,
    // else through CmObject::notify. The target's result, or -1 when it offers neither. The target
    // may destroy itself while it handles the message; nothing touches it afterwards.
    int32_t deliver();

private:
    FMessage* m_message;
    Orvantide::FUnknown* m_target;
};
