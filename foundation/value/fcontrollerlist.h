#pragma once

#include <cstdint>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/value/icontroller.h"

// A controller made of named sub-controllers. User-interface descriptions reach a sub-controller by
// its name, or, with resolve-paths set, by a dotted path through nested lists ("mixer.channel");
// messages are offered to every sub-controller in turn. The list finds no values itself.
//
// Sub-controllers are retained while they are in the list. The interface hands objects out as
// CmObject, so `findObject` answers the object behind the sub-controller (its `getOwner`); the
// controller itself is reached with `findController`. User-interface thread only.
class FControllerList : public IController {
public:
    FControllerList();
    FControllerList(const FControllerList&) = delete;
    FControllerList& operator=(const FControllerList&) = delete;
    ~FControllerList() override;

    // Appends an entry with a copy of the name, retaining the controller; answers the controller.
    IController* addController(const char* name, IController* controller);
    // A nested list is recorded as such, so that dotted paths can be followed through it.
    IController* addController(const char* name, FControllerList* list);
    // Removes the first entry holding the controller; the entry gives the controller back.
    void removeController(IController* controller);
    int32_t countControllers() const { return m_entries.count(); }

    void setResolvePaths(bool resolve) { m_resolvePaths = resolve; }
    bool getResolvePaths() const { return m_resolvePaths; }

    // The sub-controller of the name or dotted path; null for a null or empty name or when none.
    IController* findController(const char* name);

    UValue* findValue(const char* name) override;
    CmObject* findObject(const char* name) override;
    // Offered to each sub-controller in order: 1 stops at once, 2 is remembered. A message that
    // reaches the list again while it is offering one is answered 0.
    int32_t handleMessage(FMessage& message) override;

private:
    IController* findEntryController(const char* name) const;
    // The sub-controller of one path piece below the given controller; null when it cannot be followed.
    IController* findChild(IController* controller, bool isList, const char* piece, bool& childIsList) const;

    CmLinkedList m_entries; // FControllerEntry, owned
    bool m_resolvePaths = false;
    bool m_busy = false;
};
