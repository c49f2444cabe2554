#include "foundation/component/fmodulebase.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/fstring.h"
#include "foundation/text/fdataresource.h"

CM_REGISTER_CLASS(FModuleBase, 0)

namespace {

using InitProc = bool (*)();
using ExitProc = bool (*)();
using ResourcesProc = const FBuiltinResource* (*)();

// Lets the foundation's delegating wrappers keep the modules that made their objects loaded.
void changeModuleUse(CmObject* module, int32_t delta)
{
    auto* owner = castTo<FModuleBase>(module);
    if (!owner)
        return;
    if (delta > 0)
        owner->addUse();
    else
        owner->removeUse();
}

const bool s_useCounterSet = (CmDelegatingUnknown::setModuleUseCounter(&changeModuleUse), true);

} // namespace

FModuleBase::FModuleBase(const std::string& path) : m_path(path) {}

int32_t FModuleBase::removeUse()
{
    if (m_useCount > 0)
        --m_useCount;
    if (m_useCount > 0)
        return m_useCount;
    if ((m_flags & kKeepLoaded) == 0)
        unload();
    return 0;
}

void FModuleBase::getName(Orvantide::String& name) const
{
    const size_t slash = m_path.find_last_of('/');
    std::string file = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        file.resize(dot);
    name.assign(file.c_str());
}

bool FModuleBase::load()
{
    if (isLoaded())
        return true;
    m_error.clear();
    if (m_path.empty()) {
        m_error = "no module path";
        return false;
    }
    if (!m_library.open(m_path)) {
        m_error = m_library.errorText().empty() ? "cannot load " + m_path : m_library.errorText();
        return false;
    }
    if (auto init = reinterpret_cast<InitProc>(getProcAddress("InitDll")); init && !init()) {
        // Refused: freed without "ExitDll", which belongs to a successful "InitDll".
        (void)m_library.close();
        m_error = "the module refused to start: " + m_path;
        return false;
    }
    // Before onLoaded: what a module starts may already look up its own texts.
    if (auto resources = reinterpret_cast<ResourcesProc>(getProcAddress("GetModuleResources"))) {
        m_resources = resources();
        FDataResource::addModule(m_resources);
    }
    if (onLoaded())
        return true;
    if (m_error.empty())
        m_error = "the module offers nothing to use: " + m_path;
    unloadNow();
    return false;
}

void FModuleBase::unload()
{
    unloadNow();
}

void FModuleBase::unloadNow()
{
    if (!isLoaded())
        return;
    onUnload();
    // Its bytes go with the library: nobody may read them through the handle afterwards.
    if (m_resources) {
        FDataResource::removeModule(m_resources);
        m_resources = nullptr;
    }
    if (auto exit = reinterpret_cast<ExitProc>(getProcAddress("ExitDll")))
        (void)exit();
    (void)m_library.close();
    m_useCount = 0;
}

void* FModuleBase::getProcAddress(const char* name) const
{
    return m_library.symbol(name);
}

bool FModuleBase::isEqual(const CmObject* other) const
{
    const auto* module = castTo<FModuleBase>(const_cast<CmObject*>(other));
    if (!module)
        return CmObject::isEqual(other);
    if (m_path.empty() || module->m_path.empty())
        return module == this || (m_path.empty() && module->m_path.empty());
    return m_path == module->m_path;
}
