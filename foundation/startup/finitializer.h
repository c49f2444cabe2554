#pragma once

#include "foundation/object/cmobject.h"

// An initialiser: a named start-up step that may name the step that must run before it. The runner
// works in passes: a step runs when it names no predecessor or its predecessor has run; a pass that
// runs nothing makes the next one run the rest in list order; a step that fails stops the start.
// Constructing one registers it; define them as static objects. Runs on the user-interface thread.
class FInitializer : public CmObject {
    CM_DECLARE_CLASS(FInitializer, CmObject)
public:
    using Function = bool (*)();

    // predecessor: the name of the step that must run first, or null.
    FInitializer(Function function, const char* name, const char* predecessor = nullptr);
    // Made by class name: no function, no name, and joins no list, so it never runs.
    FInitializer() : m_function(nullptr), m_name(nullptr), m_predecessor(nullptr) {}
    // A copy carries the fields but joins no list.
    FInitializer(const FInitializer& other);
    ~FInitializer() override;

    const char* getName() const { return m_name; }
    const char* getPredecessor() const { return m_predecessor; }

    // Marks the start as begun (terminators run only after it), then runs the list as above. False
    // when a step failed; the steps not yet run are dropped. The list is gone afterwards.
    [[nodiscard]] static bool runAll();
    // Drops the list unrun and forgets that a start began, so that no terminator runs.
    static void discardAll();
    // True once runAll has begun (and discardAll has not been called since).
    static bool hasStarted();

private:
    Function m_function;
    const char* m_name;        // constant text, not copied
    const char* m_predecessor; // constant text or null
};
