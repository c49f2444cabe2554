#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/archive/fxmlobject.h"

class FXmlReference;

// The first occurrence of an archived object: its class name and stored attributes. The object is
// made by class name on the first getObject, only for classes registered as persistent, and then
// restores itself from the attributes (which are dropped either way).
class FXmlInstance : public FXmlObject {
    CM_DECLARE_CLASS(FXmlInstance, FXmlObject)
public:
    FXmlInstance() = default;
    // Takes over the reference to attributes.
    FXmlInstance(int64_t id, const char* className, FAttributes* attributes);
    // Shares object and attributes, adding references.
    FXmlInstance(const FXmlInstance& other);
    ~FXmlInstance() override;
    FXmlInstance& operator=(const FXmlInstance&) = delete;

    CmObject* getObject() override;
    FAttributes* getAttributes() override;
    const char* getStoredClassName() const { return m_className.c_str(); }
    // The object made so far, without making it.
    CmObject* getCreatedObject() const { return m_object; }

    // References that point here without holding the instance; told when it goes.
    void addWeakReference(FXmlReference* reference);
    void removeWeakReference(FXmlReference* reference);

private:
    std::vector<FXmlReference*> m_weakReferences;
    CmObject* m_object = nullptr;        // one reference
    FAttributes* m_attributes = nullptr; // one reference
    std::string m_className;
};
