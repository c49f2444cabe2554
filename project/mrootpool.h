#pragma once

#include "foundation/object/cmobject.h"

class MRoot;

// What a project root needs of its media pool. The pool itself lives in media/, above the project
// model: it derives from this class and registers its creator under the class name "PPool", which
// is also the name stored files give it. User-interface thread.
class MRootPool : public CmObject {
    CM_DECLARE_CLASS(MRootPool, CmObject)
public:
    static constexpr const char* kPoolClassName = "PPool";

    // A new pool from the class registered as "PPool", attached to root; null when no such class is
    // registered.
    [[nodiscard]] static Orvantide::IPtr<MRootPool> create(MRoot* root);

    // After construction and after loading: the pool belongs to root (not referenced; null detaches).
    virtual void attachRoot(MRoot* root) = 0;
    virtual bool isModified() const = 0;
    virtual void clearModified() = 0;
};
