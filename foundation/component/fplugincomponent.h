#pragma once

#include <string>
#include <vector>

#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/ipluginfactory.h"

class FModule;
class FComponentRegistry;

// A class of a component module, made by the module's factory. The module belongs to the
// registry's module list and outlives the entry. Raw instances handed out (createPluginInstance
// with wrapped false) are recorded here, each holding a use of the module until released through
// the registry. User-interface thread only.
class FPluginComponent : public FComponentDescription {
    CM_DECLARE_CLASS(FPluginComponent, FComponentDescription)
public:
    FPluginComponent() = default;
    // The texts are read within their fields.
    FPluginComponent(FComponentRegistry* registry, FModule* module, const PClassInfo& info);
    FPluginComponent(const FPluginComponent& other) = default;

    Orvantide::String getVendor() const override;
    Orvantide::String getUrl() const override;
    Orvantide::String getEmail() const override;
    Orvantide::String getModuleName() const override;
    Orvantide::String getModulePath() const override;
    // Through the plug-in wrappers; without one that applies, the delegating holder itself.
    Orvantide::IPtr<CmObject> createInstance(CmObject* context) override;
    // wrapped: the instance in a delegating holder (a CmObject); otherwise the raw instance, with
    // one reference for the caller, recorded and holding a use of the module. Null on failure.
    virtual Orvantide::FUnknown* createPluginInstance(bool wrapped);

    FModule* getModule() const { return m_module; }
    void setClassPath(const char* path) { m_classPath = path ? path : ""; }
    // Takes the instance out of the list when recorded here.
    bool forgetInstance(Orvantide::FUnknown* instance);

private:
    // A new raw instance (FUnknown) with one reference, loading the module when needed.
    Orvantide::FUnknown* createRaw();

    FComponentRegistry* m_registry = nullptr;
    FModule* m_module = nullptr;
    std::string m_classPath;
    Orvantide::String m_ownVendor;
    std::vector<Orvantide::FUnknown*> m_instances;
};
