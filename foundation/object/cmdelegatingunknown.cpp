#include "foundation/object/cmdelegatingunknown.h"

#include <atomic>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/dialog/iplugstate.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fuid.h"

CM_REGISTER_CLASS(CmDelegatingUnknown, 0)
CM_REGISTER_PERSISTENT(CmDelegatingUnknown)

using Orvantide::IPlugState;
using Orvantide::IPtr;
using Orvantide::kResultOk;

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

IPtr<IPlugState> plugStateOf(Orvantide::FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(IPlugState::iid, &found) != kResultOk)
        return {};
    return IPtr<IPlugState>::adopt(static_cast<IPlugState*>(found));
}

// The delegate's state in new attributes, or null when it refuses.
IPtr<FAttributes> storedState(IPlugState& state)
{
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    if (state.store(static_cast<Orvantide::IAttributes*>(attributes.get())) != kResultOk)
        return {};
    return attributes;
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

bool CmDelegatingUnknown::writeObject(FObjectArchiveBase& archive)
{
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    auto attributes = storedState(*state);
    if (!attributes)
        return false;
    Orvantide::TUID classId = {0};
    if (state->getClassId(classId) != kResultOk)
        return false;
    CmUID uid(classId);
    // Both parts must arrive: a record without its identifier could never be read back.
    const bool uidWritten = uid.writeObject(archive);
    return attributes->writeObject(archive) && uidWritten;
}

bool CmDelegatingUnknown::readObject(FObjectArchiveBase& archive)
{
    CmUID uid;
    (void)uid.readObject(archive);
    recreate(uid.getFUID());
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    if (!attributes->readObject(archive))
        return false;
    return state->restore(static_cast<Orvantide::IAttributes*>(attributes.get())) == kResultOk;
}

bool CmDelegatingUnknown::storeAttributes(FAttributes& attributes)
{
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    Orvantide::TUID classId = {0};
    if (state->getClassId(classId) != kResultOk)
        return false;
    // The state first, so that a refusal leaves the archive untouched.
    auto data = storedState(*state);
    if (!data)
        return false;
    char text[FUID::kStringSize];
    FUID(classId).toString(text);
    attributes.setText("GUID", text, true);
    return attributes.setObject("ObjData", data.take(), true);
}

bool CmDelegatingUnknown::restoreAttributes(FAttributes& attributes)
{
    const char* text = attributes.getText("GUID");
    CmUID uid;
    if (!uid.getFUID().fromString(text ? text : ""))
        return false;
    recreate(uid.getFUID());
    auto state = plugStateOf(m_delegate);
    if (!state)
        return false;
    FAttributes* data = attributes.getAttributes("ObjData");
    return data && state->restore(static_cast<Orvantide::IAttributes*>(data)) == kResultOk;
}
