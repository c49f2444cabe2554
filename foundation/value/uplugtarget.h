#pragma once

#include "foundation/object/cmobject.h"

// Connects a component's listener object to a value's target channel: the value sees this object as
// its target, and it passes changes (`valueChanged` with the value's interface and tag) and edit
// gestures ("BeginEdit"/"EndEdit", when the listener offers IValueEditListener) on to the listener.
// The listener is not reference counted; the component keeps it alive while it is connected.
// A clone holds the same listener. Runs on the thread that changes or edits the value.
class UPlugTarget : public CmObject {
    CM_DECLARE_CLASS(UPlugTarget, CmObject)
public:
    explicit UPlugTarget(Orvantide::FUnknown* listener = nullptr) : m_listener(listener) {}
    UPlugTarget(const UPlugTarget&) = default;

    Orvantide::FUnknown* getListener() const { return m_listener; }

    // Acts only for values.
    void update(CmObject* sender, int32_t message) override;
    // 1 for "BeginEdit" and "EndEdit", 0 for every other message.
    int32_t notify(FMessage& message) override;

private:
    Orvantide::FUnknown* m_listener;
};
