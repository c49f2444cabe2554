#pragma once

#include <cstdint>

class CmObject;

// The program-wide dependency manager: holds every (object, dependent) pair so that objects need
// not hold their dependents, delivers change notices at once or queues them for the user-interface
// thread. Not written yet: `instance` answers null, so the change operations of CmObject take their
// path for a program without a manager (adding dependents does nothing, notices call `onChanged`).
// The manager's bookkeeping completes this class; callers keep using these operations.
class FDependencies {
public:
    // The one manager, or null while none exists.
    static FDependencies* instance();

    bool addDependent(CmObject* object, CmObject* dependent);
    bool removeDependent(CmObject* object, CmObject* dependent);
    // Calls `update` of every dependent; true when at least one was called.
    bool notifyChanged(CmObject* object, int32_t message);
    // Queues the notice (equal notices merge), or calls the object's `onChanged` at once when it has
    // no dependents.
    void deferChanged(CmObject* object, int32_t message);
    void dropDeferredChanges(CmObject* object);

private:
    FDependencies() = default;
};
