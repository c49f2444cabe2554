#pragma once

#include <cstdint>

class CmObject;

// How an object reaches the manager of its dependents, which lives above this folder
// (foundation/message) and installs its hooks during static initialisation. Without hooks an object
// has no dependents: adding one does nothing, and a deferred change reaches the object at once.
struct CmDependencyHooks {
    void (*addDependent)(CmObject* object, CmObject* dependent);
    void (*removeDependent)(CmObject* object, CmObject* dependent);
    void (*notifyChanged)(CmObject* object, int32_t message);
    // False when no manager queued the notice (it has gone at exit), so the object hears it at once.
    bool (*deferChanged)(CmObject* object, int32_t message);
};

// Installs the hooks (a static object, or null for none) and answers the previous ones. Any thread.
const CmDependencyHooks* cmSetDependencyHooks(const CmDependencyHooks* hooks);
