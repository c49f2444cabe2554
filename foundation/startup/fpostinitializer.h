#pragma once

#include "foundation/object/cmobject.h"

// A post-initialiser: a named function run once when the message loop starts, in registration
// order. Constructing one registers it; define them as static objects. Runs on the user-interface
// thread; nothing locks.
class FPostInitializer : public CmObject {
    CM_DECLARE_CLASS(FPostInitializer, CmObject)
public:
    using Function = bool (*)();

    FPostInitializer(Function function, const char* name);
    // A copy carries the fields but joins no list.
    FPostInitializer(const FPostInitializer& other);
    ~FPostInitializer() override;

    const char* getName() const { return m_name; }

    // Runs the list in order and stops at the first function that fails; answers the last result
    // (true for no list or an empty one). The list is gone afterwards.
    static bool runAll();
    // Drops the list unrun.
    static void discardAll();

private:
    Function m_function;
    const char* m_name; // constant text, not copied
};
