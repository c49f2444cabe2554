#include "foundation/object/cmdelegatingunknown.h"

#include <atomic>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fuid.h"

CM_REGISTER_CLASS(CmDelegatingUnknown, 0)

namespace {

// Constant-initialised, so the higher libraries may register from their static initialisers.
std::atomic<CmDelegatingUnknown::PluginCreator> s_pluginCreator{nullptr};
std::atomic<CmDelegatingUnknown::ModuleUseCounter> s_moduleUseCounter{nullptr};

void changeModuleUse(CmObject* module, int32_t delta)
{
    if (!module)
        return;
    if (const auto counter = s_moduleUseCounter.load())
        counter(module, delta);
}

} // namespace

CmDelegatingUnknown::PluginCreator CmDelegatingUnknown::setPluginCreator(PluginCreator creator)
{
    return s_pluginCreator.exchange(creator);
}

CmDelegatingUnknown::ModuleUseCounter CmDelegatingUnknown::setModuleUseCounter(ModuleUseCounter counter)
{
    return s_moduleUseCounter.exchange(counter);
}

CmDelegatingUnknown::CmDelegatingUnknown(Orvantide::FUnknown* delegate, CmObject* module)
    : m_delegate(delegate), m_module(module)
{
    changeModuleUse(m_module, 1);
}

CmDelegatingUnknown::CmDelegatingUnknown(const CmDelegatingUnknown& other)
    : CmObject(other), m_delegate(other.m_delegate)
{
    if (m_delegate)
        m_delegate->addRef();
}

CmDelegatingUnknown::~CmDelegatingUnknown()
{
    if (m_delegate)
        m_delegate->release();
    changeModuleUse(m_module, -1);
}

Orvantide::tresult CmDelegatingUnknown::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    if (!m_delegate) {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    return m_delegate->queryInterface(iid, obj);
}

bool CmDelegatingUnknown::isEqual(const CmObject* other) const
{
    if (other && other->isA(kClassName))
        return static_cast<const CmDelegatingUnknown*>(other)->m_module == m_module;
    return CmObject::isEqual(other);
}

void CmDelegatingUnknown::recreate(const FUID& classId)
{
    if (m_delegate) {
        Orvantide::FUnknown* old = m_delegate;
        m_delegate = nullptr;
        old->release();
    }
    if (const auto creator = s_pluginCreator.load())
        m_delegate = creator(classId);
}
