#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/value/icontroller.h"

class MContext;
class MEvent;

// Binds one project object to user-interface values: answers the values a view asks for by name,
// turns edits of them into undoable commands and keeps them up to date. An event's controller is
// made on demand and cached on the event under its "Ctrl" attribute; the holders of the controller
// face count themselves with retain and releaseController, and the last one lets the event drop it.
// The base answers no values. Holds a reference to its event, none to its context.
// User-interface thread.
class MEventController : public CmObject, public IController {
    CM_DECLARE_CLASS(MEventController, CmObject)
public:
    MEventController() = default;
    MEventController(MEvent* event, MContext* context);
    MEventController(const MEventController&) = delete;
    MEventController& operator=(const MEventController&) = delete;
    ~MEventController() override;

    virtual void setContext(MContext* context) { m_context = context; }
    // What "Reset State" hands over as "Parent"; nothing here.
    virtual void resetState(CmObject* parent) { (void)parent; }

    MEvent* getEvent() const { return m_event; }
    MContext* getContext() const { return m_context; }
    int16_t getRetainCount() const { return m_retainCount; }

    // "TextEditTyping" goes on to the event's project root (1); anything else 0.
    int32_t notify(FMessage& message) override;

    // ---- IController
    void destroyAndDelete() override { releaseReference(); }
    void retain() override { ++m_retainCount; }
    // At the last holder the event drops the controller (or, when the event holds it no longer, the
    // controller lets itself go). The controller may be gone on return.
    void releaseController() override;
    CmObject* getOwner() override { return this; }
    // "Reset State": 1.
    int32_t handleMessage(FMessage& message) override;
    UValue* findValue(const char* name) override
    {
        (void)name;
        return nullptr;
    }

protected:
    MEvent* m_event = nullptr;     // one reference
    MContext* m_context = nullptr; // not referenced here
    int16_t m_retainCount = 0;
};
