#include "files/module/fmodulebase.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

CM_REGISTER_CLASS(FModuleBase, 0)

namespace {

using InitProc = bool (*)();
using ExitProc = bool (*)();

} // namespace

FModuleBase::FModuleBase(const FPath* path)
{
    if (auto* native = castTo<FNPath>(const_cast<FPath*>(path)))
        m_path = Orvantide::IPtr<FNPath>::adopt(new FNPath(*native));
}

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
    name.assign("");
    if (m_path)
        (void)m_path->getNameWithoutExtension(name, false);
}

bool FModuleBase::load()
{
    if (isLoaded())
        return true;
    if (!m_path) {
        unload();
        return false;
    }
    if (!m_library.open(m_path->getSystemText()))
        return false;
    if (auto init = reinterpret_cast<InitProc>(getProcAddress("InitDll")); init && !init()) {
        // Refused: freed without "ExitDll", which belongs to a successful "InitDll".
        (void)m_library.close();
        return false;
    }
    if (onLoaded())
        return true;
    unload();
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
    if (!m_path || !module->m_path)
        return module == this || (!m_path && !module->m_path);
    return m_path->isSamePath(*module->m_path);
}
