#pragma once

#include "foundation/object/cmobject.h"

// A terminator: a named function run once at shutdown, only when the initialisers have run.
// Constructing one registers it; define them as static objects. Runs on the user-interface thread.
class FTerminator : public CmObject {
    CM_DECLARE_CLASS(FTerminator, CmObject)
public:
    using Function = bool (*)();

    FTerminator(Function function, const char* name);
    // Made by class name: no function, no name, and joins no list, so it never runs.
    FTerminator() : m_function(nullptr), m_name(nullptr) {}
    // A copy carries the fields but joins no list.
    FTerminator(const FTerminator& other);
    ~FTerminator() override;

    const char* getName() const { return m_name; }

    // When the initialisers have run, every function in list order whatever their results, answering
    // the last (true for an empty list); otherwise none, answering false. True when there is no list.
    // The list is gone afterwards.
    static bool runAll();
    // Drops the list unrun.
    static void discardAll();

private:
    Function m_function;
    const char* m_name; // constant text, not copied
};
