#pragma once

class FMessage;

// The network messenger as the foundation reaches it: the networking library registers one with
// FMessenger::registerNetMessenger, and named messages sent or posted with forwarding go to its
// remote peers as well. Without one, forwarding does nothing.
class INetMessenger {
public:
    // Hands the receiver name and the message to every connected peer and returns at once; the
    // message stays the caller's, so the implementation copies what it sends.
    virtual void forwardMessage(const char* name, const FMessage& message) = 0;

protected:
    ~INetMessenger() = default;
};
