#pragma once

#include <cstdint>

#include "foundation/archive/fxmlobject.h"

class FXmlInstance;

// A later occurrence of an archived object: only its ID until it is resolved to the instance with
// that ID.
class FXmlReference : public FXmlObject {
    CM_DECLARE_CLASS(FXmlReference, FXmlObject)
public:
    explicit FXmlReference(int64_t id = 0) : FXmlObject(id) {}
    // Resolved at once; takes the instance's ID.
    explicit FXmlReference(FXmlInstance* instance);
    FXmlReference(const FXmlReference& other);
    ~FXmlReference() override;
    FXmlReference& operator=(const FXmlReference&) = delete;

    // Holds a reference to the instance (null unresolves).
    void resolve(FXmlInstance* instance);
    FXmlInstance* getInstance() const { return m_instance; }
    // Gives up the reference but keeps pointing at the instance while it lives: for a reference
    // inside the instance's own stored attributes, which would otherwise keep itself alive.
    void weaken();
    bool isWeak() const { return m_weak; }
    // Called by a dying instance on its weak references.
    void forgetInstance() { m_instance = nullptr; m_weak = false; }

    CmObject* getObject() override;
    FAttributes* getAttributes() override;

private:
    FXmlInstance* m_instance = nullptr; // one reference unless weak
    bool m_weak = false;
};
