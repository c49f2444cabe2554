#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A pre-initialiser: a named function run at start-up before the initialisers, ordered by its
// number (equal numbers keep registration order). Constructing one registers it; define them as
// static objects. The list runs on the user-interface thread; nothing locks.
class FPreInitializer : public CmObject {
    CM_DECLARE_CLASS(FPreInitializer, CmObject)
public:
    using Function = bool (*)();

    FPreInitializer(Function function, const char* name, int32_t order);
    // A copy carries the fields but joins no list.
    FPreInitializer(const FPreInitializer& other);
    ~FPreInitializer() override;

    const char* getName() const { return m_name; }
    int32_t getOrder() const { return m_order; }

    // By order against another pre-initialiser; otherwise as any object.
    int32_t compare(const CmObject* other) const override;

    // Runs the list in order and stops at the first function that fails; answers the last result
    // (true for no list or an empty one). The list is gone afterwards.
    static bool runAll();
    // Drops the list unrun.
    static void discardAll();

private:
    Function m_function;
    const char* m_name; // constant text, not copied
    int32_t m_order;
};
