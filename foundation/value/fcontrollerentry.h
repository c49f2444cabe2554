#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class IController;

// One named sub-controller of an FControllerList. Retains its controller (`retain`) from
// construction to destruction (`releaseController`). Not copyable. User-interface thread.
class FControllerEntry : public CmObject {
    CM_DECLARE_CLASS(FControllerEntry, CmObject)
public:
    // The name is copied; a null controller is allowed and stays null. isList says the controller is
    // an FControllerList, whose entries dotted paths may walk.
    FControllerEntry(const char* name, IController* controller, bool isList = false);
    FControllerEntry(const FControllerEntry&) = delete;
    FControllerEntry& operator=(const FControllerEntry&) = delete;
    ~FControllerEntry() override;

    const Orvantide::String& getName() const { return m_name; }
    IController* getController() const { return m_controller; }
    bool isList() const { return m_isList; }

private:
    Orvantide::String m_name;
    IController* m_controller;
    bool m_isList;
};
