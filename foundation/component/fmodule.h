#pragma once

#include <cstdint>
#include <string>

#include "foundation/component/fmodulebase.h"
#include "foundation/component/ipluginfactory.h"

// A plug-in or component module: after loading it asks the library's "GetPluginFactory" for the
// module's factory (null refuses the load) and keeps it, with a copy of the factory's information
// record. The component manager makes one per module file and calls getFactory when it needs a
// class of the module. Destruction unloads. Not locked, as FModuleBase.
class FModule : public FModuleBase {
    CM_DECLARE_CLASS(FModule, FModuleBase)
public:
    using FactoryInfo = PFactoryInfo;
    // The factory's classes must not be discarded: the module stays loaded.
    static constexpr int32_t kFactoryKeepLoaded = PFactoryInfo::kKeepLoaded;

    FModule();
    explicit FModule(const std::string& path);
    ~FModule() override;

    bool onLoaded() override;
    void onUnload() override;

    // Copies the record; its flag 0x08 keeps the module loaded.
    void setFactoryInfo(const FactoryInfo& info);
    const FactoryInfo& getFactoryInfo() const { return m_factoryInfo; }
    // The factory (the module keeps its own reference), loading first when asked; null when none.
    Orvantide::FUnknown* getFactory(bool load);

private:
    FactoryInfo m_factoryInfo;
    Orvantide::FUnknown* m_factory = nullptr; // one reference held while loaded
};
