#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class CmContainer;

// An undoable edit of the project. Prepared first (nothing changes), then executed once through the
// root's executor, then undone and redone any number of times in strict alternation.
// Commands hold references to what they change. User-interface thread.
class MCommand : public CmObject {
    CM_DECLARE_CLASS(MCommand, CmObject)
public:
    MCommand() = default;
    MCommand(const MCommand& other) : CmObject(other), m_description(other.m_description) {}

    [[nodiscard]] virtual bool execute() = 0;
    [[nodiscard]] virtual bool undo() = 0;
    [[nodiscard]] virtual bool redo() { return execute(); }
    // Adds the objects the command will change (events and nodes); mode is the caller's and 0 asks
    // for every target.
    virtual void collectTargets(int32_t mode, CmContainer& list) const { (void)mode; (void)list; }

    const char* getDescription() const { return m_description.isEmpty() ? "" : m_description.getText(); }
    void setDescription(const char* text) { m_description.assign(text ? text : ""); }

protected:
    // Adds an object to a target list once.
    static void addTarget(CmContainer& list, CmObject* target);

private:
    Orvantide::String m_description;
};
