#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"

class FComponentDescription;

// Makes an object of a built-in class; context is the caller's (may be null).
using FComponentCreator = CmObject* (*)(CmObject* context, FComponentDescription* entry);

// One creatable class of the component registry: a built-in class with its creator, or (as
// FPluginComponent) a class of a component module. Entries order by category, then name. Owned by
// the registry; user-interface thread only.
class FComponentDescription : public CmObject {
    CM_DECLARE_CLASS(FComponentDescription, CmObject)
public:
    static constexpr int32_t kManyInstances = 0x7FFFFFFF;

    FComponentDescription() = default;
    FComponentDescription(const char* category, const char* name, int32_t cardinality,
                          FComponentCreator creator, const FUID* classId);
    FComponentDescription(const FComponentDescription& other) = default;
    FComponentDescription& operator=(const FComponentDescription&) = delete;

    virtual const Orvantide::String& getName() const { return m_name; }
    virtual void setName(const char* name) { m_name.assign(name ? name : ""); }
    virtual const Orvantide::String& getCategory() const { return m_category; }
    virtual const FUID& getClassID() const { return m_classId; }
    virtual int32_t getCardinality() const { return m_cardinality; }
    virtual Orvantide::String getVendor() const;
    virtual Orvantide::String getUrl() const;
    virtual Orvantide::String getEmail() const;
    virtual Orvantide::String getModuleName() const;
    virtual Orvantide::String getModulePath() const;
    // A new object, or null; success sets the available flag.
    virtual Orvantide::IPtr<CmObject> createInstance(CmObject* context);

    // By category, then name, both by the program's default rule.
    int32_t compare(const CmObject* other) const override;

    bool isAvailable() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    // Given on the first request from a program-wide counter starting at 1.
    int32_t getSequenceNumber();

    int32_t getClassFlags() const { return m_classFlags; }
    const Orvantide::String& getSubCategories() const { return m_subCategories; }
    const Orvantide::String& getVersion() const { return m_version; }
    const Orvantide::String& getSdkVersion() const { return m_sdkVersion; }
    // For a module class, the module file's path relative to the folder scanned.
    const Orvantide::String& getDescription() const { return m_description; }
    void setDescription(const char* text) { m_description.assign(text ? text : ""); }

protected:
    int32_t m_classFlags = 0;
    Orvantide::String m_subCategories;
    Orvantide::String m_version;
    Orvantide::String m_sdkVersion;
    Orvantide::String m_description;
    FComponentCreator m_creator = nullptr;
    int32_t m_cardinality = kManyInstances;
    Orvantide::String m_name;
    Orvantide::String m_category;
    FUID m_classId;
    int32_t m_sequenceNumber = -1;
    bool m_available = true;
};
