#include "foundation/component/fmodule.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FModule, 0)

namespace {

using FactoryProc = Orvantide::FUnknown* (*)();

} // namespace

FModule::FModule()
{
    std::memset(&m_factoryInfo, 0, sizeof m_factoryInfo);
}

FModule::FModule(const std::string& path) : FModuleBase(path)
{
    std::memset(&m_factoryInfo, 0, sizeof m_factoryInfo);
}

FModule::~FModule()
{
    // Here, while this class's onUnload still runs: the factory goes before the library.
    unloadNow();
}

bool FModule::onLoaded()
{
    auto getFactoryProc = reinterpret_cast<FactoryProc>(getProcAddress("GetPluginFactory"));
    if (!getFactoryProc) {
        setError("the module has no \"GetPluginFactory\": " + getPath());
        return false;
    }
    m_factory = getFactoryProc();
    if (!m_factory)
        setError("the module answered no factory: " + getPath());
    return m_factory != nullptr;
}

void FModule::onUnload()
{
    if (m_factory)
        m_factory->release();
    m_factory = nullptr;
}

void FModule::setFactoryInfo(const FactoryInfo& info)
{
    std::memcpy(&m_factoryInfo, &info, sizeof m_factoryInfo);
    if (info.flags & kFactoryKeepLoaded)
        setFlags(getFlags() | kKeepLoaded);
}

Orvantide::FUnknown* FModule::getFactory(bool load)
{
    if (!m_factory && load)
        (void)this->load();
    return m_factory;
}
